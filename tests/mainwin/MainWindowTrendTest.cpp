// The trend tab of the main window: fed by every status poll of a
// connection, a gap where the device did not answer, and a recording in the
// columns of the command-line monitor.
#include "MainWindowTestSupport.h"
#include "support/TestSupport.h"

#include "../tools/CliRun.h"
#include "device/LiveRecord.h"
#include "language/LanguageModule.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <cmath>

using namespace MainWindowTest;

namespace
{
// A CSV row without its first column (the time stamp).
QString WithoutStamp(const QString& row)
{
    return row.section(QLatin1Char(','), 1);
}
} // namespace

TEST(MainWindowTrend, TheSeventhDeviceTabShowsTheTrendPage)
{
    Window window(nullptr, 6);
    ASSERT_EQ(window->m_deviceTab.count(), 8);
    EXPECT_EQ(window->m_deviceTab.tabText(6), LangText(QStringLiteral("IDS_SEC26")));
    EXPECT_EQ(window->m_deviceTab.currentIndex(), 6);
    EXPECT_TRUE(window->m_trendPage.isVisible());
    EXPECT_FALSE(window->m_aoTestPage.isVisible());
    EXPECT_FALSE(window->m_aDevicePages[0].isVisible());
    // It lies inside the tab control, as the other pages do.
    EXPECT_TRUE(window->m_deviceTab.geometry().contains(window->m_trendPage.geometry()));

    window->m_deviceTab.setCurrentIndex(5);
    EXPECT_FALSE(window->m_trendPage.isVisible());
    EXPECT_TRUE(window->m_aoTestPage.isVisible());
}

TEST(MainWindowTrend, EveryPollOfTheConnectionIsPlottedAndAFailedPollIsAGap)
{
    Device device('T');
    device.Sim().HoldInput(400000);
    Window window(nullptr, 6);
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(WaitForPolls(*window, 3));

    const CTrendSeries& input = window->m_trendPage.InputSeries();
    const CTrendSeries& output = window->m_trendPage.OutputSeries();
    ASSERT_GE(input.Size(), 3u);
    ASSERT_GE(output.Size(), 1u);
    // The last point is the value the device pane shows.
    const CParBase* snapshot = window->DeviceSnapshot();
    ASSERT_NE(snapshot, nullptr);
    const QRegularExpressionMatch number =
        QRegularExpression(QStringLiteral("^\\s*(-?[0-9.]+)")).match(snapshot->GetItemText(60000));
    ASSERT_TRUE(number.hasMatch()) << snapshot->GetItemText(60000).toStdString();
    const double shown = number.captured(1).toDouble();
    EXPECT_NEAR(input.ValueAt(input.Size() - 1), shown, std::abs(shown) * 1e-6 + 1e-9);
    EXPECT_FALSE(std::isnan(output.ValueAt(output.Size() - 1)));

    // The device stops answering: the polls of that time are gaps, never
    // values made up from the last answer.
    device.Sim().HangUp();
    ASSERT_TRUE(WaitFor([&] { return window->State() == 1; }, 15000));
    ASSERT_TRUE(WaitForPolls(*window, 1));
    EXPECT_TRUE(std::isnan(input.ValueAt(input.Size() - 1)));
    EXPECT_TRUE(std::isnan(output.ValueAt(output.Size() - 1)));
    device.Sim().ComeBack();
    ASSERT_TRUE(WaitFor([&] { return window->State() == 2; }, 15000));
    ASSERT_TRUE(WaitForPolls(*window, 1));
    EXPECT_FALSE(std::isnan(input.ValueAt(input.Size() - 1)));
}

TEST(MainWindowTrend, ARecordingHasTheColumnsAndValuesOfTheCommandLineMonitorAndEndsWithTheConnection)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("loop.csv"));
    Device device('V');
    device.Sim().HoldInput(250000);
    FileDialogs dialogs;
    dialogs.Choose(path);
    Boxes boxes;
    {
        Window window(nullptr, 6);
        ASSERT_TRUE(window.ConnectTo(device));
        window->m_trendPage.RecordButton()->click();
        ASSERT_TRUE(window->m_trendPage.IsRecording());
        ASSERT_TRUE(WaitForPolls(*window, 4));
        EXPECT_TRUE(window->m_trendPage.FileLabel()->text().contains(QStringLiteral("loop.csv")));
        EXPECT_TRUE(
            window->m_trendPage.RowsLabel()->text().contains(QString::number(window->m_trendPage.Recorder().Rows())));
        // Written as it goes: the rows are in the file while it records.
        EXPECT_GE(TestSupport::FileLines(path).size(), 1 + 4);

        // A disconnect ends the recording cleanly: no message, the file whole.
        window->OnConnect();
        ASSERT_FALSE(window->IsConnected());
        EXPECT_FALSE(window->m_trendPage.IsRecording());
        EXPECT_EQ(boxes.Count(), 0u);
    }

    const QStringList recorded = TestSupport::FileLines(path);
    ASSERT_GE(recorded.size(), 5);
    const clitest::CliResult monitor =
        clitest::RunCli({QStringLiteral("--port"), device.Port(), QStringLiteral("monitor"), QStringLiteral("--csv"),
                         QStringLiteral("--count"), QStringLiteral("2")});
    ASSERT_EQ(monitor.nExitCode, 0) << monitor.strErr.toStdString();
    const QStringList logged = monitor.OutLines();
    ASSERT_EQ(logged.size(), 3);
    EXPECT_EQ(recorded.first(), logged.first());
    // With the input held, every row of both holds the same values; only
    // the time stamps differ. The first row comes from the poll under way
    // when the recording began: what that poll did not read is empty.
    const QStringList first = clitest::CsvFields(recorded[1]);
    const QStringList full = clitest::CsvFields(logged[1]);
    ASSERT_EQ(first.size(), full.size());
    for (qsizetype j = 1; j < first.size(); ++j)
        EXPECT_TRUE(first[j].isEmpty() || first[j] == full[j]) << j << " " << first[j].toStdString();
    for (int i = 2; i < recorded.size(); ++i)
        EXPECT_EQ(WithoutStamp(recorded[i]), WithoutStamp(logged[1])) << i;
}

// Each row holds every output as that poll read it, not as the first poll
// of the connection did: while recording, a poll reads them all.
TEST(MainWindowTrend, EveryRowHoldsEveryOutputAsThatPollReadIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("all.csv"));
    Device device('V');
    device.Sim().HoldInput(200000);
    FileDialogs dialogs;
    dialogs.Choose(path);
    Window window(nullptr, 6);
    ASSERT_TRUE(window.ConnectTo(device));
    window->m_trendPage.RecordButton()->click();
    ASSERT_TRUE(WaitForPolls(*window, 2));
    device.Sim().HoldInput(800000);
    ASSERT_TRUE(WaitForPolls(*window, 4));
    window->m_trendPage.StopButton()->click();
    const QStringList rows = TestSupport::FileLines(path);
    ASSERT_GE(rows.size(), 6);
    // The percent columns of the input and each output in the last row.
    const QStringList header = rows.first().split(QLatin1Char(','));
    const QStringList last = rows.last().split(QLatin1Char(','));
    ASSERT_EQ(last.size(), header.size()) << rows.last().toStdString();
    int percents = 0;
    for (qsizetype c = 0; c < header.size(); ++c) {
        if (!header[c].endsWith(QStringLiteral("_percent [%]")))
            continue;
        ++percents;
        bool number = false;
        EXPECT_NEAR(last[c].toDouble(&number), 80.0, 0.5) << header[c].toStdString() << " " << last[c].toStdString();
        EXPECT_TRUE(number) << last[c].toStdString();
    }
    EXPECT_EQ(percents, 5) << rows.first().toStdString(); // the input and four outputs
}

namespace
{
class MainWindowTrendShots : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { LoadLanguageModule(GetParam()); }
    void TearDown() override { LoadLanguageModule(0); }
};
} // namespace

// The window on its trend tab, recording, with the input moving.
TEST_P(MainWindowTrendShots, TheWindowOnItsTrendTabWhileRecording)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FileDialogs dialogs;
    dialogs.Choose(folder.filePath(QStringLiteral("commissioning-loop-12.csv")));
    Device device('V');
    Window window(nullptr, 6);
    ASSERT_TRUE(window.ConnectTo(device));
    window->m_trendPage.RecordButton()->click();
    ASSERT_TRUE(WaitForPolls(*window, 12));
    window->ShowSteadyLinkState();
    const QTabBar* bar = window->m_deviceTab.tabBar();
    EXPECT_LE(bar->sizeHint().width(), window->m_deviceTab.width());
    for (int tab = 0; tab < bar->count(); ++tab)
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->tabText(tab)), bar->tabRect(tab).width()) << tab;
    EXPECT_TRUE(window->grab().save(
        ShotPath(GetParam() == 1 ? QStringLiteral("main-window-trend-ja") : QStringLiteral("main-window-trend-en"))));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowTrendShots, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "ja" : "en"; });
