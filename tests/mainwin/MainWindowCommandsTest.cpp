// The main window's commands against a simulated transmitter: transfers,
// parameter files, the model menu, the language switch, device-list edits,
// Enter, and the question before outputs are left fixed.
#include "MainWindowTestSupport.h"
#include "pages/Templates.h"

#include "device/AsFoundBackup.h"
#include "device/DeviceType.h"
#include "language/LanguageModule.h"
#include "parameters/ParTypeV.h"
#include "platform/AppProfile.h"
#include "platform/MessageFormat.h"
#include "platform/ProfileFile.h"
#include "support/TestSupport.h"
#include "views/CompareDialog.h"
#include "widgets/DialogTemplate.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

using namespace MainWindowTest;

namespace
{
QString Message(const char* key)
{
    return TestSupport::Message(key);
}

// Every setting string of the set's file rows.
QStringList Settings(const CParBase& set)
{
    QStringList all;
    set.WalkRows([&](int item) { all << QStringLiteral("%1=%2").arg(item).arg(set.GetItemString(item)); });
    return all;
}

int RowOf(const CParameterListCtrl& list, int item)
{
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.item(row, 0)->data(Qt::UserRole).toInt() == item)
            return row;
    return -1;
}
} // namespace

TEST(MainWindowCommands, UploadOfAnotherModelReplacesTheFilePaneAndRebuildsItsTabs)
{
    Device device('T');
    Window window(nullptr, 0, 3);
    ASSERT_EQ(window->FileSet()->m_nType, 0);
    ASSERT_TRUE(window.ConnectTo(device));
    const QWidget* oldTab = window->m_fileTab.widget(0);
    window->Button(MainIds::Upload)->click();
    EXPECT_EQ(window->State(), 3);
    EXPECT_TRUE(window->ProgressBar()->isVisible());
    EXPECT_EQ(window->StatusLine()->text(), Message("IDS_MSG_UPLOAD"));
    ASSERT_TRUE(window.WaitForOperationEnd());
    EXPECT_EQ(window->State(), 2);
    ASSERT_NE(window->FileSet(), nullptr);
    EXPECT_EQ(window->FileSet()->m_nType, 1);
    EXPECT_FALSE(window->FileSet()->m_bDeviceSide);
    EXPECT_EQ(window->ModelName()->text(), CDeviceType::GetTypeText(1));
    // The type's own three sections; the tab shown is kept where it exists.
    EXPECT_EQ(window->m_fileTab.count(), 3);
    EXPECT_NE(window->m_fileTab.widget(0), oldTab);
    EXPECT_EQ(window->m_fileTab.currentIndex(), 2);
    EXPECT_EQ(window->FileTab(), 2);
    EXPECT_EQ(window->m_fileSettingPage.m_pSet, window->FileSet());
}

TEST(MainWindowCommands, UploadReadsWhatTheDeviceHolds)
{
    Device device('V');
    device.Sim().SetValue(1, 12, "40000 160000");
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    EXPECT_EQ(window->FileSet()->GetItemString(52), QStringLiteral("16.000"));
    // The poll owed meanwhile follows.
    ASSERT_TRUE(WaitForPolls(*window, 2));
    EXPECT_EQ(window->State(), 2);
}

TEST(MainWindowCommands, OnePollIsOnItsWayBeforeAndAfterAnUpload)
{
    Device device('V');
    Window window;
    std::vector<int> inFlight;
    window->m_onPolled = [&] { inFlight.push_back(window->PollsInFlight()); };
    ASSERT_TRUE(window.ConnectTo(device));
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    // The poll that came in during the upload was owed to its end.
    EXPECT_EQ(window->PollsInFlight(), 1);
    const size_t before = inFlight.size();
    ASSERT_TRUE(WaitForPolls(*window, 3));
    EXPECT_GT(inFlight.size(), before);
    // Every poll shown had posted the next one, and only that one.
    EXPECT_EQ(inFlight, std::vector<int>(inFlight.size(), 1));
    window->m_onPolled = nullptr;
}

TEST(MainWindowCommands, CompareAndDownloadRefuseAFilePaneOfAnotherModel)
{
    Boxes boxes;
    Device device('V');
    Window window(CreateParameterSet(1));
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    ASSERT_TRUE(window->Button(MainIds::Download)->isEnabled());
    const size_t commands = device.Sim().Commands().size();
    struct Case
    {
        int button;
        const char* key;
    };
    for (const Case& c :
         {Case{1044, "IDS_MSG_DIF_DEVIE_COMPARE_ERROR"}, Case{1046, "IDS_MSG_DIF_DEVIE_DOWNLOAD_ERROR"}}) {
        window->Button(c.button)->click();
        EXPECT_EQ(window->IsOperationRunning(), false) << c.key;
        EXPECT_EQ(window->State(), 2) << c.key;
        const std::vector<Box> shown = boxes.Take();
        ASSERT_EQ(shown.size(), 1u) << c.key;
        EXPECT_EQ(shown[0].text, Message(c.key));
        EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    }
    EXPECT_EQ(window->FileSet()->m_nType, 1);
    // Nothing but polls reached the device: no setting mode.
    for (const QByteArray& c : CommandsSince(device.Sim(), commands))
        EXPECT_NE(c, QByteArray("D3")) << "a download started";
    EXPECT_EQ(device.Sim().OperatingMode(), 0);
}

TEST(MainWindowCommands, AFailedUploadLeavesTheFilePaneUntouched)
{
    Boxes boxes;
    CSimOptions options = Device::Options('V');
    options.m_nNoAnswerAfter = 0;
    Device device(options);
    device.Sim().SetFaults(false);
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    const CParBase* before = window->FileSet();
    const QStringList settings = Settings(*before);

    device.Sim().SetFaults(true);
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    EXPECT_EQ(window->FileSet(), before);
    EXPECT_EQ(Settings(*window->FileSet()), settings);
    const std::vector<Box> shown = boxes.Take();
    ASSERT_GE(shown.size(), 1u);
    // The link's failure, and what the upload left.
    EXPECT_EQ(shown[0].text,
              Message("IDS_MSG_GICOMMAND_NOT_RESPONDING") + QLatin1Char('\n') + Message("IDS_MSG_UPLOAD_NOT_DONE"));
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    // The owed poll finds the device silent.
    ASSERT_TRUE(WaitFor([&] { return window->State() == 1; }, 15000));
}

TEST(MainWindowCommands, DownloadWritesACopyOfTheFilePane)
{
    const NoDownloadPreview noPreview;
    Device device('V');
    auto set = CreateParameterSet(0);
    set->SetItemString(52, QStringLiteral("12.000"), true);
    Window window(std::move(set));
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    window->Button(MainIds::Download)->click();
    ASSERT_TRUE(window->IsOperationRunning());
    // The thread writes its own copy, not the file pane's set.
    ASSERT_NE(window->DownloadSet(), nullptr);
    EXPECT_NE(window->DownloadSet(), window->FileSet());
    // Nothing is written before the backup has read the device.
    ASSERT_TRUE(CAsFoundBackup::IsEnabled());
    EXPECT_EQ(window->StatusLine()->text(), Message("IDS_MSG_READ_AS_FOUND"));
    EXPECT_TRUE(window->m_fileSettingPage.m_list.m_bReadOnly);
    EXPECT_FALSE(window->m_fileSettingPage.SectionButton()->isEnabled());
    // The timer moves the progress bar from the transfer's own counters.
    int progress = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (window->IsOperationRunning()) {
                window->OnTimer();
                progress = std::max(progress, window->ProgressBar()->value());
            }
            return !window->IsOperationRunning() && window->State() != 3;
        },
        60000));
    EXPECT_GT(progress, 0);
    EXPECT_LE(progress, 100);
    EXPECT_TRUE(device.Sim().Value(1, 12).endsWith(" 120000")) << device.Sim().Value(1, 12).constData();
    EXPECT_EQ(device.Sim().OperatingMode(), 0);
    EXPECT_FALSE(window->m_fileSettingPage.m_list.m_bReadOnly);
}

TEST(MainWindowCommands, DownloadKeepsTheDevicesSettingsAsFoundUnlessTheProfileSaysNot)
{
    const NoDownloadPreview noPreview;
    const QString backups = CAsFoundBackup::DefaultRoot();
    QDir(backups).removeRecursively();
    for (const bool enabled : {true, false}) {
        CAsFoundBackup::SetEnabled(enabled);
        Device device('V');
        // What the device holds before the download.
        const QByteArray asFound = device.Sim().Value(1, 12);
        auto set = CreateParameterSet(0);
        set->SetItemString(52, QStringLiteral("12.000"), true);
        Window window(std::move(set));
        ASSERT_TRUE(window.ConnectTo(device));
        window->EditingBox()->click();
        window->Button(MainIds::Download)->click();
        ASSERT_TRUE(window.WaitForOperationEnd(60000));
        EXPECT_TRUE(device.Sim().Value(1, 12).endsWith(" 120000"));
        QStringList files;
        QDirIterator it(backups, {QStringLiteral("*.cfg")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        if (!enabled) {
            EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
            continue;
        }
        ASSERT_EQ(files.size(), 1);
        auto kept = CreateParameterSet(0);
        ASSERT_NO_THROW(kept->LoadFile(files.first()));
        // The backup holds the input scale the device had, not the new one.
        EXPECT_NE(kept->GetItemString(52), QStringLiteral("12.000"));
        EXPECT_TRUE(asFound.endsWith(" " + QByteArray::number(kept->GetItemValue(52))))
            << asFound.constData() << " " << kept->GetItemString(52).toStdString();
        QDir(backups).removeRecursively();
    }
    CAsFoundBackup::SetEnabled(true);
}

// A table whose X does not rise is written only when the user says so:
// the question names the table and the point; No leaves the device alone.
TEST(MainWindowCommands, DownloadAsksBeforeWritingATableWhoseXDoesNotRise)
{
    const NoDownloadPreview noPreview;
    CAsFoundBackup::SetEnabled(false);
    for (const int answer : {int(IDNO), int(IDYES)}) {
        Boxes boxes;
        boxes.Answer(answer);
        Device device('V');
        auto set = CreateParameterSet(0);
        auto* v = dynamic_cast<CParTypeV*>(set.get());
        ASSERT_NE(v, nullptr);
        v->m_anTableEnable[0] = 1;
        v->m_anTableSize[0] = 3;
        const int x[] = {0, 700000, 300000};
        for (int p = 0; p < 3; ++p) {
            v->m_anTableX[0][p] = x[p];
            v->m_anTableY[0][p] = p * 500000;
        }
        Window window(std::move(set));
        ASSERT_TRUE(window.ConnectTo(device));
        window->EditingBox()->click();
        window->Button(MainIds::Download)->click();
        const std::vector<Box> asked = boxes.Take();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].buttons, MessageButtons::YesNo);
        EXPECT_TRUE(asked[0].text.contains(LangText(QStringLiteral("IDS_SEC7")))) << asked[0].text.toStdString();
        EXPECT_TRUE(asked[0].text.contains(QStringLiteral("30.00"))) << asked[0].text.toStdString();
        if (answer == IDNO) {
            EXPECT_EQ(window->IsOperationRunning(), false);
            EXPECT_EQ(window->State(), 2);
            EXPECT_TRUE(device.Sim().ModeHistory().empty());
            continue;
        }
        ASSERT_TRUE(window.WaitForOperationEnd(60000));
        EXPECT_EQ(device.Sim().TableSize(1, 45), 3);
        EXPECT_EQ(device.Sim().TableX(1, 45, 2), 300000);
    }
    CAsFoundBackup::SetEnabled(true);
}

TEST(MainWindowCommands, SaveWritesAReportWhenAReportTypeIsChosen)
{
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    Window window(CreateParameterSet(0));
    dialogs.Choose(dir.filePath(QStringLiteral("report.csv")));
    window->Button(MainIds::SaveFile)->click();
    EXPECT_EQ(boxes.Count(), 0u);
    // The save dialog offers the report types after the parameter files.
    ASSERT_FALSE(dialogs.m_requests.empty());
    EXPECT_TRUE(dialogs.m_requests.back().strFilter.startsWith(
        LangMessage(QStringLiteral("IDS_FILTER")).section(QLatin1Char('|'), 0, 1)));
    EXPECT_TRUE(dialogs.m_requests.back().strFilter.contains(QLatin1String("*.pdf")));
    QFile report(dir.filePath(QStringLiteral("report.csv")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8 with BOM: a report, not a parameter file
    EXPECT_FALSE(bytes.contains("[SETTING]"));
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(window->FileSet()->GetItemCaption(52)));
}

TEST(MainWindowCommands, ACloseRequestDuringADownloadWaitsForItsEnd)
{
    const NoDownloadPreview noPreview;
    Boxes boxes;
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    // The device differs from the file: a device holding it already is not
    // written.
    device.Sim().SetValue(1, 12, "40000 160000");
    window->EditingBox()->click();
    window->Button(MainIds::Download)->click();
    ASSERT_TRUE(window->IsOperationRunning());
    // Asked whether to cancel it: no.
    boxes.Answer(IDNO);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->IsClosePending());
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }, 60000));
    EXPECT_EQ(window->IsOperationRunning(), false);
    // The device was written to the end and is back in normal operation.
    const std::vector<CModeChange> modes = device.Sim().ModeHistory();
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back().m_nMode, 0);
    EXPECT_EQ(device.Sim().OperatingMode(), 0);
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST(MainWindowCommands, CompareShowsTheDifferencesAndChangesNothing)
{
    Device device('V');
    device.Sim().SetValue(1, 12, "40000 160000");
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    const QStringList settings = Settings(*window->FileSet());
    int differences = -1;
    QString resultLine;
    window.m_onModal = [&](QDialog& dialog) {
        auto* compare = dynamic_cast<CCompareDialog*>(&dialog);
        EXPECT_NE(compare, nullptr);
        if (!compare)
            return 0;
        // Meanwhile the window stays busy and owes its poll.
        EXPECT_EQ(window->State(), 3);
        compare->show();
        differences = compare->FirstDifferenceRow();
        resultLine = compare->ResultLine()->text();
        EXPECT_TRUE(compare->grab().save(ShotPath(QStringLiteral("main-window-compare-en"))));
        compare->close();
        return 0;
    };
    window->Button(MainIds::Compare)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    EXPECT_EQ(window.m_nModals, 1);
    EXPECT_GE(differences, 0);
    EXPECT_NE(resultLine, Message("IDS_CMP_MSG01"));
    EXPECT_EQ(Settings(*window->FileSet()), settings);
    ASSERT_TRUE(WaitForPolls(*window, 1));
    EXPECT_EQ(window->State(), 2);
}

namespace
{
struct OpenCase
{
    const char* name;
    std::function<void(const QString& path)> write; // the file to open
    const char* firstKey;                           // null: the loader's own text
    bool bNamesFile = false;                        // the first text takes the file's name
};

class OpeningABadFile : public ::testing::TestWithParam<OpenCase>
{
};
} // namespace

TEST_P(OpeningABadFile, ShowsTwoMessagesAndKeepsTheFilePane)
{
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.cfg"));
    GetParam().write(path);
    dialogs.Choose(path);
    Window window;
    const CParBase* before = window->FileSet();
    const QStringList settings = Settings(*before);
    window->Button(MainIds::OpenFile)->click();
    ASSERT_EQ(dialogs.m_requests.size(), 1u);
    EXPECT_EQ(dialogs.m_requests[0].eMode, FileDialogMode::Open);
    EXPECT_EQ(dialogs.m_requests[0].strDefaultExtension, QStringLiteral("cfg"));
    EXPECT_EQ(dialogs.m_requests[0].strFilter, Message("IDS_FILTER_OPEN"));
    EXPECT_EQ(dialogs.m_requests[0].strTitle, TextWithoutMnemonic(window->Button(MainIds::OpenFile)->text()));
    const std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 2u);
    if (GetParam().firstKey) {
        const QString first = Message(GetParam().firstKey);
        EXPECT_EQ(shown[0].text, GetParam().bNamesFile ? FormatMessageText(first, {path}) : first);
    }
    EXPECT_FALSE(shown[0].text.isEmpty());
    EXPECT_EQ(shown[0].icon, MessageIcon::None);
    EXPECT_EQ(shown[1].text, Message("IDS_MSG_LOAD_PAR_ERROR"));
    EXPECT_EQ(shown[1].icon, MessageIcon::Error);
    EXPECT_EQ(window->FileSet(), before);
    EXPECT_EQ(Settings(*window->FileSet()), settings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningABadFile,
    ::testing::Values(OpenCase{"UnknownModel",
                               [](const QString& path) {
                                   CProfileFile file;
                                   file.Write(QStringLiteral("SETTING"), QStringLiteral("P50"), QStringLiteral("2"));
                                   file.Write(QStringLiteral("HEAD"), QStringLiteral("MODEL"), QStringLiteral("ZX9-1"));
                                   QString error;
                                   ASSERT_TRUE(file.Save(path, &error));
                               },
                               "IDS_MSG_LOAD_PAR_DIF_MODEL"},
                      OpenCase{"Missing", [](const QString&) {}, "IDS_MSG_OPEN_MISSING", true},
                      OpenCase{"BadValue",
                               [](const QString& path) {
                                   CParTypeV set;
                                   set.SaveFile(path);
                                   QFile file(path);
                                   ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                                   QByteArray text = file.readAll();
                                   file.close();
                                   text.replace("P52=20.000", "P52=abc");
                                   ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                                   file.write(text);
                               },
                               nullptr}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST(MainWindowCommands, SaveAndOpenCarryTheFilePane)
{
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.cfg"));
    auto set = CreateParameterSet(0);
    set->SetItemString(52, QStringLiteral("16.000"), true);
    {
        Window window(std::move(set));
        dialogs.Choose(path);
        window->Button(MainIds::SaveFile)->click();
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(dialogs.m_requests.back().eMode, FileDialogMode::Save);
        EXPECT_EQ(boxes.Count(), 0u);
    }
    Window window(CreateParameterSet(0), 0, 2);
    const QWidget* oldTab = window->m_fileTab.widget(0);
    window->Button(MainIds::OpenFile)->click();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(window->FileSet()->GetItemString(52), QStringLiteral("16.000"));
    EXPECT_NE(window->m_fileTab.widget(0), oldTab);
    EXPECT_EQ(window->m_fileTab.currentIndex(), 2);

    // A file that cannot be written is reported; the window goes on.
    dialogs.Choose(dir.filePath(QStringLiteral("no-such-folder/saved.cfg")));
    window->Button(MainIds::SaveFile)->click();
    const std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(shown[0].text.contains(QLatin1String("no-such-folder"))) << shown[0].text.toStdString();
}

TEST(MainWindowCommands, TheModelMenuListsTheTypesWithATextAndResetsToAnotherModel)
{
    auto set = CreateParameterSet(0);
    set->SetItemString(52, QStringLiteral("16.000"), true);
    Window window(std::move(set));
    const CParBase* before = window->FileSet();
    window.m_nMenuChoice = 0;
    window->Button(MainIds::SelectModel)->click();
    ASSERT_EQ(window.m_menuTexts.size(), 5u);
    EXPECT_EQ(window.m_menuTexts[0], LangText(QStringLiteral("IDS_DEVICEID_TYPE_V")) + QStringLiteral(" [x]"));
    EXPECT_EQ(window.m_menuTexts[3], LangText(QStringLiteral("IDS_DEVICEID_TYPE_M")));
    // The model shown already: nothing changes.
    EXPECT_EQ(window->FileSet(), before);
    EXPECT_EQ(window->FileSet()->GetItemString(52), QStringLiteral("16.000"));

    window->OnChooseModel(3);
    EXPECT_EQ(window->FileSet()->m_nType, 3);
    window->OnChooseModel(0);
    EXPECT_EQ(window->FileSet()->m_nType, 0);
    EXPECT_EQ(window->FileSet()->GetItemString(52), QStringLiteral("20.000"));
    EXPECT_EQ(window->ModelName()->text(), LangText(QStringLiteral("IDS_DEVICEID_TYPE_V")));
}

TEST(MainWindowCommands, TheLanguageSwitchKeepsTheFileSetAndItsTabAndResetsTheDeviceTab)
{
    const CParBase* handedOver = nullptr;
    {
        Window window(CreateParameterSet(1), 4, 2);
        ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
        handedOver = window->FileSet();
        ASSERT_TRUE(window->Button(MainIds::Language)->isEnabled());
        window->Button(MainIds::Language)->click();
        EXPECT_EQ(window->result(), QDialog::Accepted);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(g_nLanguage, 1);
        EXPECT_EQ(AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), -1), 1);
    }
    {
        // The program shows the next window as it shows the first.
        Window window{Window::HandedOver()};
        EXPECT_EQ(window->FileSet(), handedOver);
        EXPECT_EQ(window->FileTab(), 2);
        EXPECT_EQ(window->m_fileTab.currentIndex(), 2);
        EXPECT_EQ(window->m_deviceTab.currentIndex(), 0);
        EXPECT_EQ(window->Button(MainIds::OpenFile)->text(), QString::fromUtf8("ファイル読込(&F)"));
        EXPECT_EQ(window->m_fileTab.tabText(0), QString::fromUtf8("入力・出力1"));
        ASSERT_TRUE(WaitFor([&] { return window->State() == 0; }));
        window->Button(MainIds::Language)->click();
        EXPECT_EQ(g_nLanguage, 0);
    }
    Window window{Window::HandedOver()};
    EXPECT_EQ(window->FileSet(), handedOver);
    EXPECT_EQ(window->Button(MainIds::OpenFile)->text(), QStringLiteral("Open &File."));
    AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 0);
}

TEST(MainWindowCommands, TheLanguageButtonWaitsForThePortToClose)
{
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    // The close waits for the poll the status thread may be in: the language
    // cannot be switched before, though the window is offline at once.
    SessionHeld held(window->Session());
    window->OnConnect();
    EXPECT_EQ(window->State(), 0);
    EXPECT_TRUE(window->Session().IsOpen());
    EXPECT_FALSE(window->Button(MainIds::Language)->isEnabled());
    window->OnLanguage();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(g_nLanguage, 0);
    held.Release();
    ASSERT_TRUE(WaitFor([&] { return window->Button(MainIds::Language)->isEnabled(); }));
    EXPECT_FALSE(window->Session().IsOpen());
}

TEST(MainWindowCommands, AnEditInADeviceListReachesTheDeviceAndTheNextPollReadsEverything)
{
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    ASSERT_TRUE(window->EditingBox()->isChecked());

    // A normal poll reads the shown channel and the live input only.
    size_t mark = device.Sim().Commands().size();
    ASSERT_TRUE(WaitForPolls(*window, 2));
    std::vector<QByteArray> normal = CommandsSince(device.Sim(), mark);
    EXPECT_EQ(CountOf(normal, "I81"), 0);
    EXPECT_LE(CountOf(normal, "I61"), 3);

    // The list's editor ends with an accepted text for the input scale; the
    // list writes it to the group the link has selected.
    // The write is a job of the status thread: the group is selected by a
    // job posted just before it, with no poll between the two.
    CParameterListCtrl& list = window->m_aDevicePages[0].m_list;
    mark = device.Sim().Commands().size();
    window->Session().PostJob(&list, {[](CCommInterface& comm) { comm.SelectGroup(1); }, {}});
    list.m_nEditItem = 52;
    list.m_Edit.m_nResult = 2;
    list.m_Edit.m_strText = QStringLiteral("12");
    list.m_Edit.m_nMove = 0;
    list.Update(&list.m_Edit);
    EXPECT_TRUE(list.IsWriting());
    ASSERT_TRUE(WaitFor([&] { return !list.IsWriting(); }));
    EXPECT_TRUE(device.Sim().Value(1, 12).endsWith(" 120000")) << device.Sim().Value(1, 12).constData();

    // The notification is handled; the poll after the one in flight reads
    // every channel and the fine adjustment. That poll may have begun before
    // this thread saw the write end: its commands are counted from the write
    // on. Every channel is the output (item 61) of groups 1 to 4, of which
    // the normal polls of channel 1 read group 1 only.
    ASSERT_TRUE(WaitForPolls(*window, 3));
    const std::vector<QByteArray> after = CommandsSince(device.Sim(), mark);
    EXPECT_GE(CountOf(after, "I81"), 1);
    EXPECT_GE(CountOf(after, "I61"), 4);
    std::set<QByteArray> outputsRead;
    QByteArray group;
    for (const QByteArray& command : after) {
        if (command.startsWith('G'))
            group = command;
        else if (command == "I61" && !group.isEmpty()) // the poll in flight may have selected it before
            outputsRead.insert(group);
    }
    EXPECT_EQ(outputsRead, (std::set<QByteArray>{"G01", "G02", "G03", "G04"}));
    // Seen by the window: the status thread's own flag is written by the
    // next poll while this thread would read it.
    EXPECT_GE(window->OnlineRun(), 1);
}

TEST(MainWindowCommands, EnterInADeviceListWithoutASelectedRowDoesNothing)
{
    Boxes boxes;
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    QApplication::setActiveWindow(&*window);
    CParameterListCtrl& list = window->m_aDevicePages[0].m_list;
    list.clearSelection();
    list.setFocus();
    ASSERT_TRUE(WaitFor([&] { return list.hasFocus(); }, 2000));
    QTest::keyClick(&list, Qt::Key_Return);
    window->OnEnter();
    EXPECT_FALSE(list.m_editors.IsAnyVisible());
    EXPECT_EQ(list.m_nEditItem, -1);
    EXPECT_EQ(boxes.Count(), 0u);

    // With a row selected in the file list, Enter opens its editor.
    CParameterListCtrl& fileList = window->m_fileSettingPage.m_list;
    fileList.selectRow(RowOf(fileList, 52));
    fileList.setFocus();
    ASSERT_TRUE(WaitFor([&] { return fileList.hasFocus(); }, 2000));
    window->OnEnter();
    EXPECT_TRUE(fileList.m_editors.IsAnyVisible());
    EXPECT_EQ(fileList.m_nEditItem, 52);
}

namespace
{
struct QuestionCase
{
    const char* name;
    int answer;
    bool connectedAfter;
    int modeAfter;
};

class LeavingTheOutputsFixed : public ::testing::TestWithParam<QuestionCase>
{
};
} // namespace

TEST_P(LeavingTheOutputsFixed, AsksBeforeTheDisconnect)
{
    Boxes boxes;
    Device device('V');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    window->m_aoTestPage.OnFixedOutput();
    ASSERT_TRUE(WaitFor([&] { return device.Sim().OperatingMode() == 2; }));
    boxes.Take();
    boxes.Answer(GetParam().answer);
    window->Button(MainIds::Connect)->click();
    const std::vector<Box> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(shown[0].text.startsWith(Message("IDS_MSG_RETURN_TO_NORMAL").section(QLatin1Char('%'), 0, 0)));
    EXPECT_EQ(window->IsConnected(), GetParam().connectedAfter);
    EXPECT_EQ(device.Sim().OperatingMode(), GetParam().modeAfter);
}

INSTANTIATE_TEST_SUITE_P(Answers, LeavingTheOutputsFixed,
                         ::testing::Values(QuestionCase{"Yes", IDYES, false, 0}, QuestionCase{"No", IDNO, false, 2},
                                           QuestionCase{"Cancel", IDCANCEL, true, 2}),
                         [](const ::testing::TestParamInfo<QuestionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MainWindowCommands, ClosingWithTheOutputsFixedAsksToo)
{
    Boxes boxes;
    Device device('V');
    {
        // Outputs following the input: no question.
        Window window;
        ASSERT_TRUE(window.ConnectTo(device));
        window->close();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(boxes.Count(), 0u);
    }
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    window->m_aoTestPage.OnFixedOutput();
    boxes.Answer(IDCANCEL);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    boxes.Answer(IDYES);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(device.Sim().OperatingMode(), 0);
    EXPECT_EQ(boxes.Take().size(), 2u);
    EXPECT_EQ(window->FileSet(), nullptr);
}

// A send reaches the device through the session; one that does not is said
// with the link's reason.
TEST(MainWindowCommands, AFineAdjustmentIsSentThroughTheSessionAndAFailedSendIsSaid)
{
    Boxes boxes;
    CSimOptions options = Device::Options('V');
    // Answers until its faults are switched on, then nothing.
    options.m_nNoAnswerAfter = 0;
    Device device(options);
    device.Sim().SetFaults(false);
    Window window(nullptr, 4);
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    ASSERT_TRUE(WaitForPolls(*window, 2));
    ASSERT_TRUE(window->m_adjustPage.m_info.m_bValid);
    window->m_adjustPage.m_info.m_anOutputZero[0] = 1234;
    window->m_adjustPage.NotifyObservers();
    ASSERT_TRUE(WaitFor([&] { return window->Session().SendCount() >= 1; }));
    // The notification of a poll from before the send may still be queued:
    // wait for the value itself.
    EXPECT_TRUE(WaitFor([&] { return device.Sim().Value(1, 91) == QByteArray("1234"); }));
    EXPECT_EQ(boxes.Count(), 0u);

    device.Sim().SetFaults(true);
    window->m_adjustPage.m_info.m_anOutputZero[0] = 4321;
    window->m_adjustPage.NotifyObservers();
    ASSERT_TRUE(WaitFor([&] { return boxes.Count() > 0; }, 20000));
    const std::vector<Box> shown = boxes.Take();
    EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(shown[0].text, FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_ADJUST_NOT_SENT")),
                                               {TestSupport::Message("IDS_MSG_GICOMMAND_NOT_RESPONDING")}));
}

// While another sequence holds the link, a device-list write and a loop test
// command return at once: the window goes on, the control takes nothing
// more until the device has answered, then the result shows.
TEST(MainWindowCommands, WritesAndLoopTestCommandsNeverWaitForTheLinkOnTheWindowsThread)
{
    Boxes boxes;
    Device device('V');
    Window window(nullptr, 0);
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    ASSERT_TRUE(window->EditingBox()->isChecked());
    CParameterListCtrl& list = window->m_aDevicePages[0].m_list;
    const QByteArray before = device.Sim().Value(1, 12);
    {
        SessionHeld held(window->Session());
        // The row is written to the group the link has selected.
        window->Session().PostJob(&list, {[](CCommInterface& comm) { comm.SelectGroup(1); }, {}});
        list.m_nEditItem = 52;
        list.m_Edit.m_nResult = 2;
        list.m_Edit.m_strText = QStringLiteral("13");
        list.m_Edit.m_nMove = 0;
        list.Update(&list.m_Edit);
        // Back on the window's thread with the link still held: nothing sent.
        EXPECT_TRUE(list.IsWriting());
        EXPECT_EQ(device.Sim().Value(1, 12), before);
        list.StartEdit(RowOf(list, 52), QChar());
        EXPECT_FALSE(list.m_editors.IsAnyVisible()) << "no edit while the write is on its way";
        QApplication::processEvents();
    }
    ASSERT_TRUE(WaitFor([&] { return !list.IsWriting(); }));
    EXPECT_NE(device.Sim().Value(1, 12), before);
    EXPECT_EQ(boxes.Count(), 0u);

    window->EditingBox()->click();
    window->m_deviceTab.setCurrentIndex(5);
    ASSERT_TRUE(WaitForPolls(*window, 2));
    CAOTestPage& page = window->m_aoTestPage;
    {
        SessionHeld held(window->Session());
        DlgItem<QPushButton>(&page, LoopTestIds::FixedOutput)->click();
        EXPECT_TRUE(page.IsBusy());
        EXPECT_FALSE(DlgItem(&page, LoopTestIds::FixedOutput)->isEnabled());
        EXPECT_NE(device.Sim().OperatingMode(), 2);
        QApplication::processEvents();
    }
    ASSERT_TRUE(WaitFor([&] { return !page.IsBusy(); }));
    EXPECT_EQ(device.Sim().OperatingMode(), 2);
    EXPECT_EQ(page.Edit(0)->text().isEmpty(), false);
    // Normal operation again, waited for as a close does.
    page.ReturnToNormal();
    EXPECT_EQ(device.Sim().OperatingMode(), 0);

    // A disconnect returns at once too; the port closes after the poll.
    {
        SessionHeld held(window->Session());
        window->Button(MainIds::Connect)->click();
        EXPECT_FALSE(window->IsConnected());
        EXPECT_TRUE(window->Session().IsOpen());
    }
    ASSERT_TRUE(WaitFor([&] { return !window->Session().IsOpen(); }));

    // Connecting again before that close has run keeps the new link.
    ASSERT_TRUE(window.ConnectTo(device));
    {
        SessionHeld held(window->Session(), 300);
        window->Button(MainIds::Connect)->click();
        window->Button(MainIds::Connect)->click();
        EXPECT_TRUE(window->IsConnected());
    }
    ASSERT_TRUE(WaitForPolls(*window, 3));
    EXPECT_TRUE(window->Session().IsOpen());
    EXPECT_EQ(window->State(), 2);
    EXPECT_EQ(boxes.Count(), 0u);
}
