// The window's download against a simulated transmitter: the preview of the
// settings that will change, Write and Cancel, the read-back that verifies
// the download, the faults on the way, and pictures of both windows.
#include "MainWindowTestSupport.h"

#include "device/AsFoundBackup.h"
#include "device/DeviceInterface.h"
#include "language/LanguageModule.h"
#include "link/ComSettings.h"
#include "link/CommInterface.h"
#include "parameters/SetComparison.h"
#include "platform/MessageFormat.h"
#include "support/ChangedFile.h"
#include "support/TestSupport.h"
#include "views/CompareDialog.h"
#include "views/DownloadPreviewDialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <map>
#include <set>

using namespace MainWindowTest;

namespace
{
// Every setting the device holds, read as an upload reads it; the port is
// free again afterwards.
std::unique_ptr<CParBase> ReadDevice(Device& device)
{
    // Opens the port with a link of its own, so the callers do this before the window connects or
    // after it has disconnected.
    CComSettings settings;
    settings.m_strCOMPortName = device.Port();
    settings.m_strCOMPortDisplayName = device.Port();
    CCommInterface comm;
    comm.Connect(settings);
    CDeviceInterface reader;
    reader.m_pComm = &comm;
    // The row counts in the tests pass the same value to CompareParameterSets; keep the two equal,
    // or the counts no longer belong to what was read here.
    reader.UploadSettings(0x0F00);
    // Taken out of the reader, which would otherwise destroy the set at the end of this function.
    std::unique_ptr<CParBase> set = std::move(reader.m_pParSet);
    // The set outlives the reader and the link, so it must not go on reporting progress to
    // anything from here.
    set->SetProgressSink(nullptr);
    comm.Close();
    return set;
}

std::map<int, QString> Strings(const CParBase& set)
{
    // Keyed by item number, so two sets can be compared item by item or as a whole with ==,
    // whatever order WalkRows() visits the rows in.
    std::map<int, QString> strings;
    set.WalkRows([&](int item) { strings[item] = set.GetItemString(item); });
    return strings;
}

// The items whose setting strings differ between two sets of one type.
std::set<int> ChangedItems(const CParBase& a, const CParBase& b)
{
    std::set<int> items;
    const auto sa = Strings(a);
    const auto sb = Strings(b);
    // Walks the items of a and looks each up in b; at() throws if b lacks one, which is why both
    // sets must be of one type.
    for (const auto& [item, text] : sa)
        if (sb.at(item) != text)
            items.insert(item);
    return items;
}

// The file pane's set: what the device holds, with the filter time, the
// input scale and the display timeout changed.
std::unique_ptr<CParBase> ChangedCopy(const CParBase& found)
{
    // Changes go into a clone, so the set as found stays usable as the reference for what the
    // device held.
    std::unique_ptr<CParBase> set = found.Clone();
    // The set was read from a device; without this the clone would still count as the device's
    // side instead of the file's.
    set->m_bDeviceSide = false;
    // Picks whichever of two values the device does not hold, so the item differs in any case: 7
    // becomes 8, and anything else becomes 7.
    set->SetItemString(58, found.GetItemString(58) == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7"),
                       true);
    // Set without a look at the old value. The tests count three changes, so the simulated device
    // must hold something other than 12.000 here.
    set->SetItemString(52, QStringLiteral("12.000"), true);
    set->SetItemString(
        30009, found.GetItemString(30009) == QStringLiteral("45") ? QStringLiteral("50") : QStringLiteral("45"), true);
    return set;
}

// The texts of a comparison list's rows (only those marked as differing
// when onlyDiffering).
QStringList RowTexts(const CCompareList& list, bool onlyDiffering)
{
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        // Bit 0 of the number kept with the first cell marks a differing row; the other bits are
        // masked out and do not matter here.
        if (onlyDiffering && !(list.item(row, 0)->data(Qt::UserRole).toInt() & 1))
            continue;
        // The cells are joined with bars, so callers can compare whole rows as text or look for
        // one cell by its text between two bars.
        QStringList cells;
        for (int column = 0; column < list.columnCount(); ++column)
            cells << list.item(row, column)->text();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The profile's switches, put back afterwards.
struct Switches
{
    Switches(bool preview, bool verify, bool backup)
    {
        CDownloadPreviewDialog::SetEnabled(preview);
        CNVXDlg::SetVerifyEnabled(verify);
        CAsFoundBackup::SetEnabled(backup);
    }
    // Putting back means switching on: all three become true, whatever they were before. As a
    // destructor it also runs when an ASSERT leaves the test early.
    ~Switches()
    {
        CDownloadPreviewDialog::SetEnabled(true);
        CNVXDlg::SetVerifyEnabled(true);
        CAsFoundBackup::SetEnabled(true);
    }
};

// Returns as soon as the download has been started, so callers follow it with a wait for the
// operation's end. A failed ASSERT in here leaves this helper but not the calling test.
void StartDownload(Window& window)
{
    window->EditingBox()->click();
    ASSERT_TRUE(window->Button(MainIds::Download)->isEnabled());
    window->Button(MainIds::Download)->click();
}

// Downloads a file the device turns out to hold already: no window opens,
// nothing is written or verified; the text of the one message shown.
QString DownloadOfAHeldFile(Device& device, std::unique_ptr<CParBase> file)
{
    Boxes boxes;
    Window window(std::move(file));
    // EXPECT instead of ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return a text.
    EXPECT_TRUE(window.ConnectTo(device));
    StartDownload(window);
    EXPECT_TRUE(window.WaitForOperationEnd(60000));
    EXPECT_EQ(window.m_nModals, 0);
    // An empty mode history is the sign that no writing was begun: a download that does write
    // leaves entries in it.
    EXPECT_TRUE(device.Sim().ModeHistory().empty());
    EXPECT_TRUE(window->VerifyResult().isEmpty());
    const std::vector<Box> shown = boxes.Take();
    EXPECT_EQ(shown.size(), 1u);
    // EXPECT lets the run go on, so this return keeps shown[0] from reaching into an empty vector;
    // the empty text then fails the caller's comparison as well.
    if (shown.size() != 1u)
        return {};
    EXPECT_EQ(shown[0].icon, MessageIcon::Information);
    return shown[0].text;
}
} // namespace

// Follows three changed settings through the whole path: the compare list, the preview, the result
// of the verification and at last a fresh reading of the device. Each stage must agree with the
// one before.
TEST(MainWindowDownload, PreviewListsWhatCompareListsAndWriteChangesExactlyThose)
{
    const Switches switches(true, true, true);
    Boxes boxes;
    Device device('V');
    const std::unique_ptr<CParBase> before = ReadDevice(device);
    std::unique_ptr<CParBase> file = ChangedCopy(*before);
    // Taken now, because the set moves into the window two lines down and the final reading is
    // checked against these strings.
    const std::map<int, QString> target = Strings(*file);
    Window window(std::move(file));
    ASSERT_TRUE(window.ConnectTo(device));

    QStringList compared;
    QStringList previewed;
    QString countLine;
    QString verifyLine;
    QStringList verifyRows;
    // Serves three dialogs in turn: the compare window asked for by button, the preview, and the
    // compare window that tells the verification's result.
    window.m_onModal = [&](QDialog& dialog) {
        if (auto* preview = dynamic_cast<CDownloadPreviewDialog*>(&dialog)) {
            // Nothing is written while the question is open, and the window
            // behind it says so.
            EXPECT_TRUE(device.Sim().ModeHistory().empty());
            // State 3 covers the download from its start, the open question included; 2 is the
            // state of a window that is online and polling.
            EXPECT_EQ(window->State(), 3);
            EXPECT_EQ(window->StatusLine()->text(), LangMessage(QStringLiteral("IDS_MSG_PREVIEW_WAITING")));
            previewed = RowTexts(preview->m_list, false);
            countLine = preview->CountLine()->text();
            // The click ends the dialog with the same result a user's click gives, and result()
            // hands that on to the window.
            preview->WriteButton()->click();
            return preview->result();
        }
        auto* compare = dynamic_cast<CCompareDialog*>(&dialog);
        EXPECT_NE(compare, nullptr);
        if (!compare)
            return 0;
        // Both compare windows are of one class. The verification's text tells them apart: it is
        // still empty when the first one opens.
        if (window->VerifyResult().isEmpty()) {
            compared = RowTexts(compare->m_list, true);
        } else {
            verifyLine = compare->ResultLine()->text();
            verifyRows = RowTexts(compare->m_list, true);
            compare->show();
            EXPECT_TRUE(compare->grab().save(ShotPath(QStringLiteral("download-verified-en"))));
            compare->close();
        }
        return 0;
    };
    window->Button(MainIds::Compare)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    // The three items that ChangedCopy() alters. Stops here if they are not, since the later
    // counts build on them.
    ASSERT_EQ(compared.size(), 3);

    StartDownload(window);
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    EXPECT_EQ(boxes.Take().size(), 0u);
    // List equality covers the order as well as the texts, so the preview must show the same rows
    // in the same sequence as Compare.
    EXPECT_EQ(previewed, compared);
    EXPECT_EQ(countLine, FormatMessageText(LangText(QStringLiteral("IDS_DLPREVIEW_COUNT")), {3}));

    // Verified: every compared row of the download, none differing, told
    // beside the preview's count.
    const int rows = static_cast<int>(CompareParameterSets(*before, *before, 0x0F00).vecRows.size());
    const QString verified = FormatMessageText(LangText(QStringLiteral("IDS_VERIFY_OK_CHANGED")), {3, rows});
    EXPECT_EQ(window->VerifyResult(), verified);
    EXPECT_EQ(verifyLine, verified);
    EXPECT_TRUE(verifyRows.isEmpty());
    // Mode 0 is normal operation: the download has to bring the device back to it after writing.
    EXPECT_EQ(device.Sim().OperatingMode(), 0);

    // Frees the port, which ReadDevice() needs for itself.
    ASSERT_TRUE(window.Disconnect());
    const std::unique_ptr<CParBase> after = ReadDevice(device);
    // This names the items that moved, so an extra or a missing one shows by number. The next
    // check compares the strings with the file's, so that a right item with a wrong value fails
    // too.
    EXPECT_EQ(ChangedItems(*before, *after), (std::set<int>{52, 58, 30009}));
    EXPECT_EQ(Strings(*after), target);
}

namespace
{
struct CancelCase
{
    // Becomes the end of the test's name, so it has to be letters, digits or underscores, without
    // spaces.
    const char* name;
    // Gets the preview while it is shown and must close it by itself; the test checks afterwards
    // that it is no longer visible.
    std::function<void(CDownloadPreviewDialog&)> cancel;
};

class CancellingThePreview : public ::testing::TestWithParam<CancelCase>
{
};
} // namespace

// Runs once for each way of leaving the preview without Write. Beyond the untouched device it
// checks that the window says so and goes back to polling.
TEST_P(CancellingThePreview, WritesNothingAndLeavesTheDeviceInNormalOperation)
{
    const Switches switches(true, true, true);
    Boxes boxes;
    Device device('V');
    const std::unique_ptr<CParBase> before = ReadDevice(device);
    Window window(ChangedCopy(*before));
    ASSERT_TRUE(window.ConnectTo(device));
    int previews = 0;
    window.m_onModal = [&](QDialog& dialog) {
        auto* preview = dynamic_cast<CDownloadPreviewDialog*>(&dialog);
        EXPECT_NE(preview, nullptr) << "only the preview is shown";
        if (!preview)
            return 0;
        ++previews;
        // The dialog has to be on screen first: the keys and close() are to act on it as they
        // would for a user, and the check for invisibility below would otherwise pass without any
        // cancelling.
        preview->show();
        GetParam().cancel(*preview);
        EXPECT_FALSE(preview->isVisible());
        return preview->result();
    };
    StartDownload(window);
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(boxes.Take().empty());
    EXPECT_TRUE(device.Sim().ModeHistory().empty());
    EXPECT_EQ(device.Sim().OperatingMode(), 0);
    EXPECT_TRUE(window->VerifyResult().isEmpty());
    // Said where it stays in sight.
    EXPECT_EQ(window->FeedbackLine()->text(), LangText(QStringLiteral("IDS_DLPREVIEW_CANCELLED")));
    // Back online: polls go on.
    ASSERT_TRUE(WaitForPolls(*window, 1));
    // Checked after a further poll, so the state is that of a window at work again and not a
    // passing one.
    EXPECT_EQ(window->State(), 2);

    ASSERT_TRUE(window.Disconnect());
    // The mode history tells that no writing was begun; reading the device anew tells that its
    // settings are the same ones.
    EXPECT_TRUE(ChangedItems(*before, *ReadDevice(device)).empty());
}

// Enter counts as a way to cancel: a Return key pressed as the preview opens must not start the
// writing. A change of the default button would show here.
INSTANTIATE_TEST_SUITE_P(
    Ways, CancellingThePreview,
    ::testing::Values(CancelCase{"CancelButton", [](CDownloadPreviewDialog& d) { d.CancelButton()->click(); }},
                      CancelCase{"Escape", [](CDownloadPreviewDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
                      CancelCase{"CloseButton", [](CDownloadPreviewDialog& d) { d.close(); }},
                      CancelCase{"Enter", [](CDownloadPreviewDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// With or without the preview or the backup: the device is read first in
// every case, and a device that holds the file is left alone.
TEST(MainWindowDownload, ADeviceThatHoldsTheFileAlreadyIsNotWritten)
{
    // The first entry names std::pair so that the element type can be deduced; the others are
    // converted to it.
    for (const auto& [preview, backup] : {std::pair{true, true}, {false, true}, {false, false}}) {
        // Adds the switches to failures reported from inside the helper, which could not tell the
        // passes apart otherwise.
        SCOPED_TRACE(testing::Message() << "preview " << preview << ", backup " << backup);
        const Switches switches(preview, true, backup);
        // A new device for each pass, so its mode history starts empty.
        Device device('V');
        std::unique_ptr<CParBase> same = ReadDevice(device);
        same->m_bDeviceSide = false;
        EXPECT_EQ(DownloadOfAHeldFile(device, std::move(same)),
                  LangText(QStringLiteral("IDS_DLPREVIEW_NOTHING_WRITTEN")));
    }
}

TEST(MainWindowDownload, VerifyListsTheSettingsADeviceRefused)
{
    // The backup is off, yet the device is still read before the preview, which needs the values
    // to compare.
    const Switches switches(true, true, false);
    Boxes boxes;
    Device device('V');
    const std::unique_ptr<CParBase> before = ReadDevice(device);
    std::unique_ptr<CParBase> file = ChangedCopy(*before);
    // Read before the set moves into the window and leaves this pointer empty.
    const QStringList captions{file->GetItemCaption(52), file->GetItemCaption(58), file->GetItemCaption(30009)};
    Window window(std::move(file));
    ASSERT_TRUE(window.ConnectTo(device));
    QStringList refused;
    window.m_onModal = [&](QDialog& dialog) {
        if (dynamic_cast<CDownloadPreviewDialog*>(&dialog)) {
            // From now on the device answers every write but keeps its
            // settings, as a locked device does.
            device.Sim().SetLocked(true);
            // Accepts without showing or clicking the preview; the window goes by the returned
            // code.
            return static_cast<int>(QDialog::Accepted);
        }
        if (auto* compare = dynamic_cast<CCompareDialog*>(&dialog)) {
            refused = RowTexts(compare->m_list, true);
            EXPECT_EQ(compare->ResultLine()->text(), window->VerifyResult());
        }
        return 0;
    };
    StartDownload(window);
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    EXPECT_TRUE(boxes.Take().empty());
    // All three changes are refused, so the count of differences equals the count of settings that
    // were to change.
    EXPECT_EQ(window->VerifyResult(), FormatMessageText(LangText(QStringLiteral("IDS_VERIFY_DIFFERS")), {3}));
    ASSERT_EQ(refused.size(), 3);
    // The bars on both sides match the caption as a whole cell, so a longer caption that merely
    // contains it is not counted. Each item must give one row.
    for (const QString& caption : captions)
        EXPECT_EQ(refused.filter(QLatin1Char('|') + caption + QLatin1Char('|')).size(), 1) << caption.toStdString();
}

TEST(MainWindowDownload, AFailedReadBeforeThePreviewWritesNothing)
{
    const Switches switches(true, true, false);
    Boxes boxes;
    // A device that falls silent at once when its faults are switched on.
    CSimOptions options = Device::Options('V');
    options.m_nNoAnswerAfter = 0;
    Device device(options);
    // Off for now, so that the reading below and the connecting succeed although the options ask
    // for silence.
    device.Sim().SetFaults(false);
    Window window(ChangedCopy(*ReadDevice(device)));
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    // Switched on last, right before the click, so that the reading at the start of the download
    // is what meets the silent device.
    device.Sim().SetFaults(true);
    window->Button(MainIds::Download)->click();
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    // The reading fails before there is anything to preview, so the error box is the sole thing
    // shown.
    EXPECT_EQ(window.m_nModals, 0);
    const std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(device.Sim().ModeHistory().empty());
    EXPECT_TRUE(window->VerifyResult().isEmpty());
}

TEST(MainWindowDownload, ADeviceGoneBetweenPreviewAndWriteFailsAndNothingIsVerified)
{
    const Switches switches(true, true, false);
    const NoIncompleteDownload noRecord;
    Boxes boxes;
    Device device('V');
    Window window(ChangedCopy(*ReadDevice(device)));
    ASSERT_TRUE(window.ConnectTo(device));
    int compares = 0;
    window.m_onModal = [&](QDialog& dialog) {
        if (dynamic_cast<CDownloadPreviewDialog*>(&dialog)) {
            // The settings have been read and the preview is up, so the link breaks exactly
            // between the question and the first write.
            device.Sim().HangUp();
            return static_cast<int>(QDialog::Accepted);
        }
        // Any other dialog would be a verification's result, which a failed download must not
        // show.
        ++compares;
        return 0;
    };
    StartDownload(window);
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    const std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    EXPECT_FALSE(shown[0].text.isEmpty());
    EXPECT_EQ(compares, 0);
    EXPECT_TRUE(window->VerifyResult().isEmpty());
    // The device was gone before the download could change its mode, so it saw no part of the
    // writing.
    EXPECT_TRUE(device.Sim().ModeHistory().empty());
}

TEST(MainWindowDownload, WithoutThePreviewTheDownloadWritesAndVerifies)
{
    const Switches switches(false, true, true);
    Boxes boxes;
    Device device('V');
    const std::unique_ptr<CParBase> before = ReadDevice(device);
    // Comparing the set with itself yields each compared row and no difference, so the size is the
    // number of settings the verification should report.
    const int rows = static_cast<int>(CompareParameterSets(*before, *before, 0x0F00).vecRows.size());
    Window window(ChangedCopy(*before));
    ASSERT_TRUE(window.ConnectTo(device));
    int previews = 0;
    window.m_onModal = [&](QDialog& dialog) {
        // Counts previews apart from m_nModals, which also counts the verification's window.
        previews += dynamic_cast<CDownloadPreviewDialog*>(&dialog) ? 1 : 0;
        return 0;
    };
    StartDownload(window);
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(window.m_nModals, 1); // the verification's result
    // The backup's reading counts what changed.
    EXPECT_EQ(window->VerifyResult(), FormatMessageText(LangText(QStringLiteral("IDS_VERIFY_OK_CHANGED")), {3, rows}));
    EXPECT_FALSE(device.Sim().ModeHistory().empty());

    // And with the verification off too, nothing is read back. (Download
    // waits for the poll that reads the device written.)
    CNVXDlg::SetVerifyEnabled(false);
    // m_nModals keeps counting over the window's life, so the second download is measured from
    // here.
    const int modals = window.m_nModals;
    ASSERT_TRUE(WaitFor([&] { return window->Button(MainIds::Download)->isEnabled(); }));
    window->Button(MainIds::Download)->click();
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    EXPECT_EQ(window.m_nModals, modals);
    // The first download's result must not stay behind as if it belonged to the second.
    EXPECT_TRUE(window->VerifyResult().isEmpty());
}

namespace
{
// The parameter is the language module: 1 is Japanese and 0 English. The module is loaded before
// the test body creates its window, and 0 is loaded again afterwards, also when the test fails.
class DownloadShots : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { LoadLanguageModule(GetParam()); }
    void TearDown() override { LoadLanguageModule(0); }
    QString Name(const char* base) const
    {
        // The language goes into the file name so that the two runs do not overwrite each other's
        // picture: "download-preview" gives "download-preview-ja" for 1 and "download-preview-en"
        // for 0.
        return QString::fromLatin1(base) + (GetParam() == 1 ? QStringLiteral("-ja") : QStringLiteral("-en"));
    }
};

// Measures the text as one line in the label's own font, so a text 210 pixels wide fails in a
// label of 200. The label needs its final size, so the dialog must have been shown before.
void ExpectLabelFits(const QLabel* label)
{
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
        << label->text().toStdString();
}
} // namespace

TEST_P(DownloadShots, PreviewAndVerification)
{
    const Switches switches(true, true, false);
    Boxes boxes;
    Device device('V');
    Window window(ChangedCopy(*ReadDevice(device)));
    ASSERT_TRUE(window.ConnectTo(device));
    int shots = 0;
    window.m_onModal = [&](QDialog& dialog) {
        dialog.show();
        // Lets the events that follow show() run, so that sizes are final and the picture is
        // painted before either is used.
        QApplication::processEvents();
        if (auto* preview = dynamic_cast<CDownloadPreviewDialog*>(&dialog)) {
            ExpectLabelFits(preview->CountLine());
            for (QPushButton* button : {preview->WriteButton(), preview->CancelButton()})
                EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width());
            EXPECT_TRUE(dialog.grab().save(ShotPath(Name("download-preview"))));
            ++shots;
            dialog.close();
            // The filter time is refused: the verification shows it.
            device.Sim().SetLocked(true);
            return static_cast<int>(QDialog::Accepted);
        }
        if (auto* compare = dynamic_cast<CCompareDialog*>(&dialog)) {
            ExpectLabelFits(compare->ResultLine());
            EXPECT_TRUE(dialog.grab().save(ShotPath(Name("download-verify"))));
            ++shots;
        }
        dialog.close();
        return 0;
    };
    StartDownload(window);
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    // One picture of the preview and one of the verification; fewer means that a window did not
    // open.
    EXPECT_EQ(shots, 2);
    EXPECT_FALSE(window->VerifyResult().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, DownloadShots, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Japanese" : "English");
                         });

// Save as a report after a download: the device's values as found (its
// first backup of the day) stand beside the file pane's.
TEST(MainWindowDownload, AReportAfterADownloadShowsTheValuesAsFound)
{
    // Verification is off since the report needs the backup alone, which is on.
    const Switches switches(true, false, true);
    // Clears what earlier tests left, or one of their backups could stand as the day's first
    // instead of this download's.
    QDir(CAsFoundBackup::DefaultRoot()).removeRecursively();
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    Device device('V');
    const std::unique_ptr<CParBase> before = ReadDevice(device);
    std::unique_ptr<CParBase> file = ChangedCopy(*before);
    // Both texts are formatted the same way, from the set as read and from the changed one, so
    // they can be searched for in the report as it prints them.
    const QString asFound = before->FormatItemValue(58, before->GetItemValue(58), true);
    const QString written = file->FormatItemValue(58, file->GetItemValue(58), true);
    Window window(std::move(file));
    const QString beforePath = dir.filePath(QStringLiteral("before.csv"));
    dialogs.Choose(beforePath);
    window->OnSaveFile();
    ASSERT_TRUE(window.ConnectTo(device));
    window.m_onModal = [](QDialog& dialog) {
        // Accepts the preview and turns away anything else, so the download runs through without a
        // user.
        return static_cast<int>(dynamic_cast<CDownloadPreviewDialog*>(&dialog) ? QDialog::Accepted : QDialog::Rejected);
    };
    StartDownload(window);
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    const QString afterPath = dir.filePath(QStringLiteral("after.csv"));
    dialogs.Choose(afterPath);
    window->OnSaveFile();
    EXPECT_TRUE(boxes.Take().empty());

    const QString header = LangText(QStringLiteral("IDS_REPORT_COL_AS_FOUND"));
    // Gives the first line, which holds the column heads, and the first line with the caption of
    // item 58. Without such a line the row is empty and the checks for the values fail.
    auto rowOf = [&](const QString& path) {
        QFile csv(path);
        EXPECT_TRUE(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"));
        const QString caption = before->GetItemCaption(58);
        for (const QString& line : lines)
            if (line.contains(caption))
                return std::make_pair(lines.first(), line);
        return std::make_pair(lines.value(0), QString());
    };
    // No download yet in this connection: no column.
    EXPECT_FALSE(rowOf(beforePath).first.contains(header));
    const auto [head, row] = rowOf(afterPath);
    EXPECT_TRUE(head.contains(header)) << head.toStdString();
    EXPECT_TRUE(row.contains(asFound)) << row.toStdString();
    // The as-found value and the new one must stand in the same row; ChangedCopy() made them
    // differ.
    EXPECT_TRUE(row.contains(written)) << row.toStdString();
}

namespace
{
class TwoOutputDownload : public ::testing::TestWithParam<char>
{
};
} // namespace

// Settings a two-output type never transfers: not previewed as a change, not
// counted as written and verified, named once in the preview and once with
// the verification.
TEST_P(TwoOutputDownload, SettingsTheTypeNeverTransfersAreNeitherChangedNorWritten)
{
    const Switches switches(true, true, false);
    Boxes boxes;
    Device device(GetParam());
    const std::unique_ptr<CParBase> before = ReadDevice(device);
    // With true the file also differs in item 58, which the type does transfer; with false, as in
    // the next test, it differs just in settings that are left out.
    std::unique_ptr<CParBase> file = TestSupport::ChangedFile(*before, true);
    const QString note = UntransferredText(*file);
    ASSERT_FALSE(note.isEmpty());
    int settings = 0;
    // Headings are rows without a value and do not count as settings. What the type leaves out is
    // then subtracted: 100 settings with 4 of them untransferred would give 96, the number the
    // result must name.
    file->WalkRows([&](int item) { settings += file->GetCatalogKind(item) != PARKIND_HEADING; });
    const int transferred = settings - static_cast<int>(file->UntransferredRows().size());
    Window window(std::move(file));
    ASSERT_TRUE(window.ConnectTo(device));

    QStringList previewed;
    QString countLine, previewNote, verifyNote;
    QStringList verifyRows;
    window.m_onModal = [&](QDialog& dialog) {
        if (auto* preview = dynamic_cast<CDownloadPreviewDialog*>(&dialog)) {
            previewed = RowTexts(preview->m_list, false);
            countLine = preview->CountLine()->text();
            previewNote = preview->NoteLine()->text();
            return static_cast<int>(QDialog::Accepted);
        }
        if (auto* compare = dynamic_cast<CCompareDialog*>(&dialog)) {
            verifyRows = RowTexts(compare->m_list, true);
            verifyNote = compare->NoteLine()->text();
        }
        return 0;
    };
    StartDownload(window);
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    EXPECT_TRUE(boxes.Take().empty());
    // One row although the file differs in more: the settings left out must not be listed as
    // changes.
    ASSERT_EQ(previewed.size(), 1);
    EXPECT_TRUE(previewed.front().contains(QLatin1Char('|') + before->GetItemCaption(58) + QLatin1Char('|')));
    // A single change has a text of its own, here and in the result below, instead of the plural
    // one with a number.
    EXPECT_EQ(countLine, LangText(QStringLiteral("IDS_DLPREVIEW_ONE")));
    EXPECT_EQ(previewNote, note);
    EXPECT_EQ(window->VerifyResult(),
              FormatMessageText(LangText(QStringLiteral("IDS_VERIFY_OK_CHANGED_ONE")), {1, transferred}));
    EXPECT_TRUE(verifyRows.isEmpty());
    // The preview and the verification must name the left-out settings in the same words.
    EXPECT_EQ(verifyNote, note);
    EXPECT_EQ(device.Sim().OperatingMode(), 0);
}

// A file that differs only there is held already: nothing is written, and
// the message says what the type leaves out.
TEST_P(TwoOutputDownload, AFileDifferingOnlyInSettingsNeverTransferredIsNotWritten)
{
    const Switches switches(true, true, false);
    Device device(GetParam());
    std::unique_ptr<CParBase> file = TestSupport::ChangedFile(*ReadDevice(device), false);
    // Taken from the file before it is moved into the helper.
    const QString note = UntransferredText(*file);
    EXPECT_EQ(DownloadOfAHeldFile(device, std::move(file)),
              LangText(QStringLiteral("IDS_DLPREVIEW_NOTHING_WRITTEN")) + QLatin1Char('\n') + note);
}

// The string constructor takes a count and a character, so 'T' gives the suffix "T".
INSTANTIATE_TEST_SUITE_P(Types, TwoOutputDownload, ::testing::Values('T', 'R', 'M', 'S'),
                         [](const auto& info) { return std::string(1, info.param); });

// Each status text tells the step that really runs: the reading first (for
// the backup, or only for the preview), then behind the preview that nothing
// is written yet, then the writing and the read-back; "complete" only once
// the read-back is done.
TEST(MainWindowDownload, EachStatusTellsTheStepThatRuns)
{
    // The backup decides which text is due at the start, so both cases are run, each with its own
    // device and window.
    for (const bool backup : {true, false}) {
        const Switches switches(true, true, backup);
        Boxes boxes;
        CSimOptions options = Device::Options('V');
        options.m_nTurnaroundMs = 1;
        Device device(options);
        Window window(ChangedCopy(*ReadDevice(device)));
        ASSERT_TRUE(window.ConnectTo(device));
        QString behindPreview;
        window.m_onModal = [&](QDialog& dialog) {
            if (dynamic_cast<CDownloadPreviewDialog*>(&dialog)) {
                behindPreview = window->StatusLine()->text();
                return static_cast<int>(QDialog::Accepted);
            }
            return 0;
        };
        StartDownload(window);
        // Before any event: nothing is written while the device is read.
        EXPECT_EQ(window->StatusLine()->text(), LangMessage(backup ? QStringLiteral("IDS_MSG_READ_AS_FOUND")
                                                                   : QStringLiteral("IDS_MSG_READ_FOR_PREVIEW")))
            << backup;
        // A mark that differs from the expected empty text: if the verifying status is never seen,
        // the check below fails instead of passing unnoticed.
        QString feedbackWhileVerifying = QStringLiteral("(not seen)");
        ASSERT_TRUE(WaitFor(
            [&] {
                // Looked at on each turn of the wait, because this status is gone once the
                // operation has ended.
                if (window->StatusLine()->text() == LangText(QStringLiteral("IDS_VERIFYING")))
                    feedbackWhileVerifying = window->FeedbackLine()->text();
                // Both are asked for, so that the wait does not end while the window is still in
                // the state it has during the preview.
                return !window->IsOperationRunning() && window->State() != 3;
            },
            60000));
        EXPECT_EQ(behindPreview, LangMessage(QStringLiteral("IDS_MSG_PREVIEW_WAITING"))) << backup;
        EXPECT_EQ(feedbackWhileVerifying, QString()) << backup;
        const QString done = window->FeedbackLine()->toolTip();
        EXPECT_TRUE(done.startsWith(
            FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_DOWNLOAD_VERIFIED")), {window->VerifyResult()})))
            << done.toStdString();
        // The message must name the backup folder exactly when a backup was taken, so the expected
        // value is the switch itself.
        EXPECT_EQ(done.contains(CAsFoundBackup::DefaultRoot()), backup) << done.toStdString();
        EXPECT_TRUE(boxes.Take().empty());
    }
}

namespace
{
// Takes the language set-up and Name() from its base; as a class of its own it gives the test a
// separate suite name and instantiation.
class DownloadCounts : public DownloadShots
{
};
} // namespace

// The preview counts the settings that change, the result both: what
// changed and all that was written, so that the two never read as a
// contradiction.
TEST_P(DownloadCounts, ThePreviewAndTheResultCountWhatChangedAndWhatWasWritten)
{
    const Switches switches(true, true, false);
    Boxes boxes;
    Device device('V');
    const std::unique_ptr<CParBase> before = ReadDevice(device);
    const int rows = static_cast<int>(CompareParameterSets(*before, *before, 0x0F00).vecRows.size());
    Window window(ChangedCopy(*before));
    ASSERT_TRUE(window.ConnectTo(device));
    QString countLine;
    QString resultLine;
    window.m_onModal = [&](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        if (auto* preview = dynamic_cast<CDownloadPreviewDialog*>(&dialog)) {
            countLine = preview->CountLine()->text();
            EXPECT_TRUE(dialog.grab().save(ShotPath(Name("download-preview-count"))));
            dialog.close();
            return static_cast<int>(QDialog::Accepted);
        }
        if (auto* compare = dynamic_cast<CCompareDialog*>(&dialog)) {
            resultLine = compare->ResultLine()->text();
            ExpectLabelFits(compare->ResultLine());
            EXPECT_TRUE(dialog.grab().save(ShotPath(Name("download-result-count"))));
        }
        dialog.close();
        return 0;
    };
    StartDownload(window);
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    EXPECT_EQ(countLine, FormatMessageText(LangText(QStringLiteral("IDS_DLPREVIEW_COUNT")), {3}));
    EXPECT_EQ(resultLine, FormatMessageText(LangText(QStringLiteral("IDS_VERIFY_OK_CHANGED")), {3, rows}));
    // The wording is spelled out for English alone: with 120 rows it reads "3 settings changed;
    // all 120 written and verified."
    if (GetParam() == 0) {
        EXPECT_EQ(resultLine, QStringLiteral("3 settings changed; all %1 written and verified.").arg(rows));
    }
    EXPECT_EQ(window->VerifyResult(), resultLine);
    EXPECT_TRUE(boxes.Take().empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, DownloadCounts, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Japanese" : "English");
                         });

// Two devices of one model and firmware answer the same identity: a report
// takes its as-found values only from the backup this connection's download
// took of the device, names that backup, and without one shows no as-found
// column.
TEST(MainWindowDownload, AReportTakesTheAsFoundValuesOnlyFromThisConnectionsBackup)
{
    // With the verification off, the previews are the dialogs to answer and the backups are still
    // taken.
    const Switches switches(true, false, true);
    QDir(CAsFoundBackup::DefaultRoot()).removeRecursively();
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    Device first('V');
    Device second('V');
    // The second device's input scale ends at 16 mA, the first's at 20 mA.
    second.Sim().SetValue(1, 12, "40000 160000");
    const std::unique_ptr<CParBase> foundFirst = ReadDevice(first);
    const std::unique_ptr<CParBase> foundSecond = ReadDevice(second);
    const QString firstValue = foundFirst->FormatItemValue(52, foundFirst->GetItemValue(52), true);
    const QString secondValue = foundSecond->FormatItemValue(52, foundSecond->GetItemValue(52), true);
    // If both devices printed the same value, the checks on the report's row could not tell whose
    // backup it came from.
    ASSERT_NE(firstValue, secondValue);
    Window window(ChangedCopy(*foundFirst));
    window.m_onModal = [](QDialog& dialog) {
        return static_cast<int>(dynamic_cast<CDownloadPreviewDialog*>(&dialog) ? QDialog::Accepted : QDialog::Rejected);
    };
    // A failed ASSERT leaves this lambda but not the test, so the checks on the backup's path
    // after each call catch a download that did not run.
    auto download = [&](Device& device) {
        ASSERT_TRUE(window.ConnectTo(device));
        StartDownload(window);
        ASSERT_TRUE(window.WaitForOperationEnd(60000));
    };
    // The report's head and the row of item 52.
    auto report = [&](const QString& name) {
        // The name's ending matters: the same call is used for a .csv and for an .html report.
        const QString path = dir.filePath(name);
        dialogs.Choose(path);
        window->OnSaveFile();
        QFile csv(path);
        EXPECT_TRUE(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        const QString caption = foundFirst->GetItemCaption(52);
        // Returns the whole text along with the row, as the checks on the column and on the
        // backup's path need more than the one line.
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            if (line.contains(caption))
                return std::make_pair(text, line);
        return std::make_pair(text, QString());
    };
    const QString column = LangText(QStringLiteral("IDS_REPORT_COL_AS_FOUND"));

    download(first);
    const QString firstBackup = window->AsFoundBackup();
    ASSERT_FALSE(firstBackup.isEmpty());
    ASSERT_TRUE(window.Disconnect());
    download(second);
    const QString secondBackup = window->AsFoundBackup();
    ASSERT_FALSE(secondBackup.isEmpty());
    // Both devices have the same identity and are read in one run, yet the second download must
    // not reuse or replace the first one's backup.
    EXPECT_NE(secondBackup, firstBackup);
    const auto [text, row] = report(QStringLiteral("second.csv"));
    EXPECT_TRUE(text.contains(column));
    EXPECT_TRUE(row.contains(secondValue)) << row.toStdString();
    // The file pane holds 12.000 for this item, so the first device's value could get into the row
    // just by way of the wrong backup.
    EXPECT_FALSE(row.contains(firstValue)) << row.toStdString();
    // The page names the backup it used.
    const QString page = report(QStringLiteral("second.html")).first;
    EXPECT_TRUE(page.contains(QDir::toNativeSeparators(secondBackup))) << page.toStdString();
    EXPECT_FALSE(page.contains(QDir::toNativeSeparators(firstBackup))) << page.toStdString();

    // A connection without a download of its own: no as-found column, though
    // the day holds backups of that identity.
    ASSERT_TRUE(window.Disconnect());
    ASSERT_TRUE(window.ConnectTo(first));
    // Connecting again forgets the earlier path, even for a device that was backed up in this run.
    EXPECT_TRUE(window->AsFoundBackup().isEmpty());
    const auto [plain, plainRow] = report(QStringLiteral("first-again.csv"));
    EXPECT_FALSE(plain.contains(column)) << plain.toStdString();
    EXPECT_TRUE(boxes.Take().empty());
}
