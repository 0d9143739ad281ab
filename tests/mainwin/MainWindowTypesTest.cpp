// The main window with a transmitter of each of the one-input, two-output
// types: the device pane, its meters and pages, the file pane's own tabs
// and models, and pictures of both panes in both languages.
#include "MainWindowTestSupport.h"
#include "pages/Templates.h"

#include "device/DeviceType.h"
#include "language/LanguageModule.h"
#include "pages/Meter.h"
#include "pages/MeterPage.h"
#include "parameters/ParTypeS.h"
#include "widgets/DialogTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using namespace MainWindowTest;

namespace
{
// The position of a letter in this string is the type number that m_nType holds: V is 0, T is 1, R
// is 2, M is 3 and S is 4. Reordering the letters breaks the comparisons with m_nType.
const char kTypes[] = "VTRMS";

// Searches a std::string made from the array, so the closing null is not part of the search. 'M'
// gives 3. The letter has to be one of kTypes: for another one, find returns npos, which is no
// type number.
int TypeNumber(char letter)
{
    return static_cast<int>(std::string(kTypes).find(letter));
}

// Captions and values the list shows, row by row.
QStringList Rows(const CParameterListCtrl& list, int column)
{
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row)
        rows << list.item(row, column)->text();
    return rows;
}

// The parameter is the type letter of the simulated device. Type V is left out of the values
// below, because the test expects a channel box of two entries and disabled tabs for the missing
// channels.
class TypedWindow : public ::testing::TestWithParam<char>
{
};
} // namespace

TEST_P(TypedWindow, TheDevicePaneShowsTheDeviceInformationAndTheTypesOutputs)
{
    const char letter = GetParam();
    // Declared before the window, so it is destroyed after it: the window and its session are gone
    // before the simulator stops.
    Device device(letter);
    // The simulator counts in ten-thousandths of a percent: 300000 / 10000 is the 30.00% that the
    // meters are checked against below.
    device.Sim().HoldInput(300000);
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    const CParBase* snapshot = window->DeviceSnapshot();
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(snapshot->m_nType, TypeNumber(letter));

    // The first tab lists the device information section, every row read.
    CParameterListCtrl& list = window->m_aDevicePages[0].m_list;
    // Section 10 is the device information. The same number gives the expected row count from the
    // snapshot.
    EXPECT_EQ(list.m_nSection, 10);
    ASSERT_EQ(list.rowCount(), snapshot->CountSectionItems(10));
    for (int row = 0; row < list.rowCount(); ++row) {
        // The first column carries the parameter's item number as user data, so each row is
        // compared with the snapshot by item and not by its position in the list.
        const int item = list.item(row, 0)->data(Qt::UserRole).toInt();
        EXPECT_FALSE(list.item(row, 1)->text().isEmpty()) << item;
        // Every row shows something: type M and S devices give no error
        // word, and their error rows say so.
        EXPECT_FALSE(list.item(row, 2)->text().isEmpty()) << item;
        // Items 61001 and 61002 are the error rows. For types M and S they are expected to hold
        // the "not read" status text, for T and R the value formatted from the snapshot.
        const bool errorRow = item == 61001 || item == 61002;
        if (errorRow && (letter == 'M' || letter == 'S'))
            EXPECT_EQ(list.item(row, 2)->text(),
                      LangParameterText(QStringLiteral("STATUS"), QStringLiteral("IDS_STATUS_NOT_READ")));
        else
            EXPECT_EQ(list.item(row, 2)->text(), snapshot->FormatItemValue(item, snapshot->GetItemValue(item), true));
    }
    // Output 1 of types M and S gives its range only to an upload: the
    // meter draws the level against 0 to 100 % of it and says so.
    const CMeterPage& firstOutput = *window->m_meterPanel.Page(1);
    const bool percentOnly = letter == 'M' || letter == 'S';
    EXPECT_EQ(firstOutput.IsPercentScale(), percentOnly);
    EXPECT_TRUE(firstOutput.Meter().HasScale());
    EXPECT_EQ(firstOutput.Meter().Note().isEmpty(), !percentOnly);
    if (percentOnly) {
        // With the percent scale the meter's value is itself a percentage, so the held input of
        // 300000 has to appear as about 30 and not as a value in the output's unit.
        EXPECT_NEAR(firstOutput.LastValue(), 30.0, 0.5);
    }
    // The channel pages of channels the type does not have stay, disabled.
    EXPECT_EQ(window->m_deviceTab.count(), 8);
    // Tabs 2 and 3 belong to the channels that are missing here, so 0, 1, 4, 5 and 6 must be
    // enabled. The loop stops before the eighth tab, whose state is not checked.
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_EQ(window->m_deviceTab.isTabEnabled(tab), tab != 2 && tab != 3) << tab;
    EXPECT_EQ(window->ChannelBox()->count(), 2);

    // The meters: the live input and the output of the channel box.
    window->ChannelBox()->setCurrentIndex(1);
    // QComboBox does not emit activated when the index is set from code, so the handler is called
    // directly. Index 1 is the second output, whose live value is item 60002; the two polls that
    // follow bring its values to the meter.
    window->OnDisplayChannel(1);
    ASSERT_TRUE(WaitForPolls(*window, 2));
    // The snapshot is fetched again after the polls. No wait follows before the comparisons, so
    // the meters and the snapshot are read with no further poll handled in between.
    const CParBase* shown = window->DeviceSnapshot();
    const CMeter& input = window->m_meterPanel.Page(0)->Meter();
    const CMeter& output = window->m_meterPanel.Page(1)->Meter();
    EXPECT_TRUE(input.ShowsValue());
    EXPECT_EQ(input.Value2(), QStringLiteral("30.00%"));
    // The part before the first comma is the measured value, without the percentage: of a text
    // "a,b" it takes "a".
    EXPECT_EQ(input.Value1(), shown->GetItemText(60000).section(QLatin1Char(','), 0, 0));
    EXPECT_TRUE(output.ShowsValue());
    EXPECT_EQ(output.Value1(), shown->GetItemText(60002).section(QLatin1Char(','), 0, 0));
    EXPECT_TRUE(output.HasScale());
    EXPECT_TRUE(output.Note().isEmpty());
    // Only type S keeps its input range out of its live reads: until an
    // upload, its input meter shows the percent.
    EXPECT_TRUE(input.HasScale());
    EXPECT_EQ(window->m_meterPanel.Page(0)->IsPercentScale(), letter == 'S');
}

// The test names end in the type letter, for example "T" for the first.
INSTANTIATE_TEST_SUITE_P(Types, TypedWindow, ::testing::Values('T', 'R', 'M', 'S'),
                         [](const ::testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

TEST(MainWindowTypes, AnInputRangeOnlyAnUploadReadsComesFromTheLastUploadOfTheConnection)
{
    Device device('S');
    // The low and high end of the input range in ten-thousandths of a degree: 300000 is 30 and
    // 2400000 is 240.
    device.Sim().SetValue(1, 6, "300000 2400000");
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    // The reference is used through the upload, the disconnect and the second connection, so the
    // meter page has to stay the same object throughout.
    const CMeterPage& input = *window->m_meterPanel.Page(0);
    EXPECT_TRUE(input.IsPercentScale());
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    // The upload brings the range, but the meter is checked after two further polls, which redraw
    // it with that range.
    ASSERT_TRUE(WaitForPolls(*window, 2));
    ASSERT_FALSE(input.IsPercentScale());
    ASSERT_TRUE(input.Meter().HasScale());
    // 30 to 240 degrees with the meter's margins of 5 %.
    EXPECT_NEAR(input.Low(), 30 - 10.5, 1e-9);
    // The span is 240 - 30 = 210 degrees and 5 % of it is 10.5, so the scale runs from 19.5 to
    // 250.5.
    EXPECT_NEAR(input.High(), 240 + 10.5, 1e-9);
    // A new connection knows nothing of it.
    ASSERT_TRUE(window.Disconnect());
    ASSERT_TRUE(window.ConnectTo(device));
    EXPECT_TRUE(input.IsPercentScale());
}

TEST(MainWindowTypes, ADeviceThatStopsAnsweringShowsTheLinkStateNotItsLastValues)
{
    Device device('T');
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_GT(window->m_aDevicePages[0].m_list.rowCount(), 0);
    device.Sim().HangUp();
    ASSERT_TRUE(
        WaitFor([&] { return window->LinkStateText() == LangText(QStringLiteral("IDS_COM_STATE_NO_ANSWER")); }, 15000));
    // State 1 is a connection whose device does not answer, state 2 one that is online. The port
    // is still connected here, unlike after a disconnect.
    EXPECT_EQ(window->State(), 1);
    EXPECT_EQ(window->m_aDevicePages[0].m_list.rowCount(), 0);
    EXPECT_FALSE(window->m_meterPanel.isVisible());
    EXPECT_EQ(window->StatusLine()->text(), LangMessage(QStringLiteral("IDS_MSG_DISCONNECT")));
    // OnConnect is not called again: the connection that lost the device has to find it by itself
    // and fill the list anew.
    device.Sim().ComeBack();
    ASSERT_TRUE(WaitFor([&] { return window->State() == 2; }, 15000));
    EXPECT_GT(window->m_aDevicePages[0].m_list.rowCount(), 0);
}

TEST(MainWindowTypes, TheFilePaneShowsTheSectionsOfTheFileSetsOwnType)
{
    Window window;
    for (int type = 0; type < CDeviceType::kTypeCount; ++type) {
        SCOPED_TRACE(type);
        window->OnChooseModel(type);
        // Taken after OnChooseModel in each round, since choosing a model changes the window's
        // file set.
        const CParBase& set = *window->FileSet();
        ASSERT_EQ(set.m_nType, type);
        EXPECT_EQ(window->ModelName()->text(), CDeviceType::GetTypeText(type));
        EXPECT_TRUE(window->ModelName()->text().startsWith(set.m_strModel));
        // Type 0 has 11 sections, types 1 and 2 have 3, and types 3 and 4 have 5.
        const int sections = type == 0 ? 11 : type <= 2 ? 3 : 5;
        ASSERT_EQ(window->m_fileTab.count(), sections);
        QStringList titles;
        for (int tab = 0; tab < sections; ++tab) {
            const QString title = window->m_fileTab.tabText(tab);
            EXPECT_FALSE(title.isEmpty()) << tab;
            EXPECT_EQ(title, set.GetSectionTitle(tab));
            titles << title;
            // The tabs share one list, which is filled for the selected tab. Its rows can be
            // compared with a section once that tab is current.
            window->m_fileTab.setCurrentIndex(tab);
            const CParameterListCtrl& list = window->m_fileSettingPage.m_list;
            ASSERT_EQ(list.rowCount(), set.GetItemCount(tab)) << tab;
            for (const QString& caption : Rows(list, 1))
                EXPECT_FALSE(caption.isEmpty()) << tab;
        }
        // removeDuplicates returns how many entries it removed, so 0 means that no two tabs of
        // this type share a title.
        EXPECT_EQ(titles.removeDuplicates(), 0) << titles.join(QLatin1Char('|')).toStdString();
        // The next type may have fewer sections: type 0 ends on tab 10, while type 1 has tabs 0 to
        // 2. Each round therefore starts from the first tab.
        window->m_fileTab.setCurrentIndex(0);
    }
    // The second output's section of the two-output types is titled as such.
    window->OnChooseModel(1);
    EXPECT_EQ(window->m_fileTab.tabText(1), LangText(QStringLiteral("IDS_SEC3")));
}

TEST(MainWindowTypes, TheModelMenuOffersAllFiveTypes)
{
    Window window;
    // With m_nMenuChoice still at -1 the menu is answered with no action. This call records the
    // entries and leaves the type V set, whose entry carries the check mark.
    window->OnSelectModel();
    ASSERT_EQ(window.m_menuTexts.size(), 5u);
    for (int type = 0; type < 5; ++type) {
        EXPECT_TRUE(window.m_menuTexts[type].startsWith(CDeviceType::GetTypeText(type))) << type;
        EXPECT_FALSE(CDeviceType::GetTypeText(type).isEmpty()) << type;
    }
    EXPECT_TRUE(window.m_menuTexts[0].endsWith(QStringLiteral(" [x]")));
    // Menu positions equal type numbers, so 4 picks type S, which has five sections.
    window.m_nMenuChoice = 4;
    window->OnSelectModel();
    EXPECT_EQ(window->FileSet()->m_nType, 4);
    EXPECT_EQ(window->m_fileTab.count(), 5);
}

TEST(MainWindowTypes, ATypeTFileMadeWithoutADeviceIsSavedLoadedAndDownloaded)
{
    Boxes boxes;
    FileDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("type-t.cfg"));
    Window window;
    window.m_nMenuChoice = 1;
    window->OnSelectModel();
    ASSERT_EQ(window->FileSet()->m_nType, 1);
    // Output 2's scale and the cold-junction temperature, as typed.
    CParBase* set = window->m_fileSettingPage.m_pSet;
    // The page edits the window's own set and not a copy, so the values typed here are the ones
    // that are saved below.
    ASSERT_EQ(set, window->FileSet());
    set->SetItemString(1102, QStringLiteral("16.000"), true);
    set->SetItemString(254, QStringLiteral("1"), true);
    set->SetItemString(255, QStringLiteral("23.50"), true);
    dialogs.Choose(path);
    window->OnSaveFile();
    ASSERT_TRUE(QFile::exists(path));

    // Back to type V first, so that type 1 and the typed values found afterwards can only have
    // come from the opened file. The same dialog path answers both the save and the open.
    window->OnChooseModel(0);
    window->OnOpenFile();
    ASSERT_EQ(window->FileSet()->m_nType, 1);
    EXPECT_EQ(window->FileSet()->GetItemString(1102), QStringLiteral("16.000"));
    EXPECT_EQ(window->FileSet()->GetItemString(255), QStringLiteral("23.50"));
    EXPECT_EQ(window->m_fileTab.count(), 3);
    EXPECT_EQ(boxes.Count(), 0u);

    // It needs a name: an unnamed object would be destroyed at the end of this statement and
    // switch the preview on again before the download.
    const NoDownloadPreview noPreview;
    Device device('T');
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    ASSERT_TRUE(window->Button(MainIds::Download)->isEnabled());
    window->Button(MainIds::Download)->click();
    ASSERT_TRUE(window.WaitForOperationEnd(60000));
    EXPECT_EQ(boxes.Count(), 0u);
    // The device holds 16.000 as 160000, ten-thousandths again, at the end of a longer value. The
    // leading space makes the whole last number match, so 2160000 would fail. In the same way
    // 23.50 becomes 235000.
    EXPECT_TRUE(device.Sim().Value(2, 62).endsWith(" 160000")) << device.Sim().Value(2, 62).constData();
    EXPECT_EQ(device.Sim().Value(1, 78), QByteArray("235000"));
    // Mode 0 is normal operation: the download must not leave the outputs held.
    EXPECT_EQ(device.Sim().OperatingMode(), 0);
}

TEST(MainWindowTypes, LoopTestOfATwoOutputDeviceEndToEnd)
{
    Boxes boxes;
    Device device('R');
    Window window(nullptr, 5);
    ASSERT_TRUE(window.ConnectTo(device));
    CAOTestPage& page = window->m_aoTestPage;
    ASSERT_TRUE(page.isEnabled());
    EXPECT_FALSE(DlgItem(&page, LoopTestIds::Normal)->isEnabled()) << "Normal. needs fixed outputs";
    DlgItem<QPushButton>(&page, LoopTestIds::FixedOutput)->click();
    // This wait looks at the simulator. The page learns of the fixed outputs from a later poll,
    // which is why its buttons are checked after two more.
    ASSERT_TRUE(WaitFor([&] { return device.Sim().OperatingMode() == 2; }));
    // The next poll reads the fixed state from the status word.
    ASSERT_TRUE(WaitForPolls(*window, 2));
    EXPECT_TRUE(DlgItem(&page, LoopTestIds::Set)->isVisible());
    EXPECT_TRUE(DlgItem(&page, LoopTestIds::Normal)->isEnabled());
    DlgItem<QPushButton>(&page, 1103)->click(); // 50 %
    DlgItem<QPushButton>(&page, LoopTestIds::Set)->click();
    ASSERT_TRUE(WaitFor([&] { return device.Sim().Value(2, 5) == QByteArray("500000"); }));
    // Checked without a wait of its own: output 1 has to be written before output 2, which the
    // line above waited for. 50 % is 500000 in the device.
    EXPECT_EQ(device.Sim().Value(1, 5), QByteArray("500000"));
    ASSERT_TRUE(WaitForPolls(*window, 2));
    EXPECT_TRUE(window->DeviceSnapshot()->GetItemText(60001).endsWith(QStringLiteral("50.00%")));
    EXPECT_TRUE(page.IsOutputFixed());
    DlgItem<QPushButton>(&page, LoopTestIds::Normal)->click();
    EXPECT_TRUE(WaitFor([&] { return device.Sim().OperatingMode() == 0; }));
    ASSERT_TRUE(WaitForPolls(*window, 2));
    EXPECT_FALSE(page.IsOutputFixed());
    EXPECT_FALSE(DlgItem(&page, LoopTestIds::Set)->isVisible());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(MainWindowTypes, FineAdjustmentOfATwoOutputDeviceEndToEnd)
{
    Device device('M');
    Window window(nullptr, 4);
    ASSERT_TRUE(window.ConnectTo(device));
    window->EditingBox()->click();
    // The adjustment data must have been read before it is changed, which m_bValid confirms.
    ASSERT_TRUE(WaitForPolls(*window, 2));
    ASSERT_TRUE(window->m_adjustPage.m_info.m_bValid);
    EXPECT_EQ(window->m_adjustPage.m_info.m_nDeviceType, 3);
    // Index 1 is the second output. The number reaches the device unscaled, as -2500, once
    // NotifyObservers has started the send.
    window->m_adjustPage.m_info.m_anOutputZero[1] = -2500;
    window->m_adjustPage.NotifyObservers();
    ASSERT_TRUE(WaitFor([&] { return window->Session().SendCount() >= 1; }));
    // The notification of a poll from before the send may still be queued:
    // the send is over once the device is back in normal operation.
    ASSERT_TRUE(WaitFor([&] { return device.Sim().Value(2, 91) == QByteArray("-2500"); }));
    ASSERT_TRUE(WaitFor([&] { return device.Sim().OperatingMode() == 0; }));
}

TEST(MainWindowTypes, ThePagesTakeTheTextsOfTheLanguageFile)
{
    // A language file whose loop test and fine adjustment texts differ from
    // the templates': the window applies them once it has loaded the file.
    QTemporaryDir dir;
    QFile source(ProgramFolder() + QStringLiteral("/English.lng"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    const int fixed = text.indexOf("<text name=\"1065\">");
    ASSERT_GE(fixed, 0);
    const int fixedText = fixed + int(qstrlen("<text name=\"1065\">"));
    // Replaces the bytes from the end of the opening tag up to the next closing tag. With a text
    // starting at 100 and its closing tag at 112, 12 bytes are replaced.
    text.replace(fixedText, text.indexOf("</text>", fixedText) - fixedText, "Hold outputs");
    // Searched after the replacement above, which may have moved everything behind it. Starting
    // the search for 1039 at this dialog's tag passes over the same number in dialogs before it.
    const int adjust = text.indexOf("<gui name=\"130\">");
    ASSERT_GE(adjust, 0);
    const int reset = text.indexOf("<text name=\"1039\">", adjust);
    ASSERT_GT(reset, adjust);
    text.insert(reset + int(qstrlen("<text name=\"1039\">")), "Edited ");
    QFile copy(dir.filePath(QStringLiteral("English.lng")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text);
    // Closing writes out what is still buffered, so the window reads a complete file.
    copy.close();
    // Read while the database still has the unedited text; after the window has loaded the copy,
    // it would already include "Edited ".
    const QString edited = g_pResourceDatabase->GetGuiText(130, 1039);
    OverrideProgramFolder(dir.path());
    {
        // The window loads the language file as it is created, so the folder is overridden before
        // this. The block ends its life before the folder changes again.
        Window window;
        EXPECT_EQ(DlgItem<QPushButton>(&window->m_aoTestPage, LoopTestIds::FixedOutput)->text(),
                  QStringLiteral("Hold outputs"));
        EXPECT_EQ(DlgItem<QPushButton>(&window->m_adjustPage, AdjustPageIds::ResetInput)->text(),
                  QStringLiteral("Edited ") + edited);
    }
    OverrideProgramFolder(QString());
}

namespace
{
class TypedWindowShots : public ::testing::TestWithParam<std::tuple<char, int>>
{
protected:
    // The language is loaded before the test body creates its window. TearDown returns to language
    // 0, so that later tests do not run in Japanese.
    void SetUp() override { LoadLanguageModule(std::get<1>(GetParam())); }
    void TearDown() override { LoadLanguageModule(0); }
};
} // namespace

TEST_P(TypedWindowShots, ConnectedWindowWithTheFilePaneOfTheType)
{
    const char letter = std::get<0>(GetParam());
    Device device(letter);
    device.Sim().HoldInput(650000);
    Window window;
    ASSERT_TRUE(window.ConnectTo(device));
    window->Button(MainIds::Upload)->click();
    ASSERT_TRUE(window.WaitForOperationEnd());
    ASSERT_TRUE(WaitForPolls(*window, 2));
    // The window started with a type V set, so the device's type here shows that the upload
    // replaced it.
    ASSERT_EQ(window->FileSet()->m_nType, TypeNumber(letter));
    window->m_fileTab.setCurrentIndex(1);
    window->ShowSteadyLinkState();
    // Every tab title fits its tab.
    const QTabBar* bar = window->m_fileTab.tabBar();
    for (int tab = 0; tab < bar->count(); ++tab)
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->tabText(tab)), bar->tabRect(tab).width()) << tab;
    // The name tells type and language apart, for example main-window-type-t-ja, so the eight
    // combinations do not overwrite each other's pictures.
    const QString name = QStringLiteral("main-window-type-%1-%2")
                             .arg(QChar::fromLatin1(letter).toLower())
                             .arg(std::get<1>(GetParam()) == 1 ? QStringLiteral("ja") : QStringLiteral("en"));
    EXPECT_TRUE(window->grab().save(ShotPath(name)));
}

INSTANTIATE_TEST_SUITE_P(TypesAndLanguages, TypedWindowShots,
                         ::testing::Combine(::testing::Values('T', 'R', 'M', 'S'), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<char, int>>& info) {
                             return std::string(1, std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == 1 ? "_ja" : "_en");
                         });
