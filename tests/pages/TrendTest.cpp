// The trend page's store, plot, recording and page, without a device: sets
// stand in for the status polls' snapshots.
#include "PageTestSupport.h"
#include "PictureCheck.h"
#include "support/PaletteCheck.h"
#include "support/SharedFolder.h"
#include "support/TestSupport.h"

#include "device/LiveRecord.h"
#include "pages/TrendPage.h"
#include "pages/TrendPlot.h"
#include "pages/TrendRecorder.h"
#include "pages/TrendSeries.h"
#include "parameters/ParTypeV.h"
#include "platform/FileDialog.h"
#include "platform/MessageFormat.h"
#include "platform/ProgramFolder.h"
#include "widgets/DialogTemplate.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using PageTest::BoxRecorder;

namespace
{
// A NaN marks a poll without an answer. It compares unequal even to itself, so the checks need
// std::isnan.
const double kGap = std::nan("");

// A type V set as a poll leaves it: the input at percent of 4 to 20 mA,
// output 1 at outPercent of 0 to 10 V.
std::unique_ptr<CParTypeV> Polled(int percent, int outPercent = -1)
{
    // A negative output percent means that the output follows the input; 0 stays a real value.
    if (outPercent < 0)
        outPercent = percent;
    auto set = std::make_unique<CParTypeV>();
    set->m_bDeviceSide = true;
    set->m_nInScale0 = 40000;
    set->m_nInScale100 = 200000;
    // The range spans 160000 units, so one percent is 1600. At 50 percent the value is 40000 +
    // 80000 = 120000, which is 12 mA at 10000 units per mA.
    set->m_nInValue = 40000 + 1600 * percent;
    set->m_nInPercent = percent * 10000;
    set->m_anOutType[0] = 1;
    set->m_anOutScale0[0] = 0;
    set->m_anOutScale100[0] = 100000;
    set->m_anOutValue[0] = 1000 * outPercent;
    set->m_anOutPercent[0] = outPercent * 10000;
    set->m_anStatus[0] = 0x0F000000;
    // Marks the values as read from the device. Output 1, index 0, is the one output marked live.
    set->MarkLive(CParBase::kLiveInput | CParBase::kLiveInputRange | CParBase::kLiveStatus | CParBase::kLiveError |
                  CParBase::kLiveEnables | CParBase::LiveOutput(0) | CParBase::LiveOutputRange(0));
    return set;
}
} // namespace

TEST(TrendSeries, SamplesLandAtTheirTimesInOrder)
{
    CTrendSeries series(10);
    series.Append(1000, 1.5);
    series.Append(2000, kGap);
    series.Append(1500, 3.0); // a clock that went back stays in order
    // The late sample is kept, but under the time 2000 of the sample before it. Times therefore
    // never fall, which a search by time such as LowerBound depends on.
    ASSERT_EQ(series.Size(), 3u);
    EXPECT_EQ(series.TimeAt(0), 1000);
    EXPECT_EQ(series.ValueAt(0), 1.5);
    EXPECT_TRUE(std::isnan(series.ValueAt(1)));
    EXPECT_EQ(series.TimeAt(2), 2000);
    // LowerBound gives the index of the first sample at or after the time, and the size when there
    // is none.
    EXPECT_EQ(series.LowerBound(1001), 1u);
    EXPECT_EQ(series.LowerBound(5000), 3u);
    // The sample at 1000 is 100 ms away and within the reach of 200. From 1300 it is 300 ms away
    // and the next one 700 ms, so the answer is NaN.
    EXPECT_EQ(series.Nearest(1100, 200), 1.5);
    EXPECT_TRUE(std::isnan(series.Nearest(1300, 200)));
}

TEST(TrendSeries, NeverHoldsMoreThanItsCapacityAndDropsTheOldestFirst)
{
    CTrendSeries series(100);
    for (int i = 0; i < 1000; ++i) {
        series.Append(i * 100, i);
        // Checked after each sample, since a store that grew too far and shrank later would pass a
        // check at the end.
        ASSERT_LE(series.Size(), 100u);
    }
    EXPECT_EQ(series.Capacity(), 100u);
    // Samples 900 to 999 are left, at 90000 to 99900 ms. Time 95000 belongs to sample 950, now at
    // index 50: indexes count from the oldest sample still held.
    EXPECT_EQ(series.ValueAt(0), 900);
    EXPECT_EQ(series.ValueAt(99), 999);
    EXPECT_EQ(series.LowerBound(95000), 50u);
    // The default holds an hour of the fastest polls.
    EXPECT_GE(CTrendSeries().Capacity(), size_t(3600 * 16));
}

TEST(TrendSeries, ColumnsHoldTheLowestAndHighestValueOfTheirSpan)
{
    CTrendSeries series(1000);
    for (int i = 0; i < 100; ++i)
        series.Append(i * 10, i % 2 ? 10.0 : -10.0);
    // Ten columns over 1000 ms take 100 ms each. Ten samples fall into each one, five at -10 and
    // five at 10, so both extremes must survive the reduction.
    const auto columns = series.Reduce(0, 1000, 10, 5000);
    ASSERT_EQ(columns.size(), 10u);
    for (const auto& c : columns) {
        EXPECT_TRUE(c.bData);
        EXPECT_EQ(c.dMin, -10.0);
        EXPECT_EQ(c.dMax, 10.0);
    }
    // Nothing comes before the first sample, so no line can lead into its column.
    EXPECT_TRUE(columns[0].bBreakBefore);
    EXPECT_FALSE(columns[5].bBreakBefore);

    // The span picks the samples: the last 100 ms hold only the last ten.
    const auto last = series.Reduce(900, 1000, 1, 5000);
    ASSERT_TRUE(last[0].bData);
    // Samples 90 to 99 lie in this span. The even sample 90 is -10 and the odd sample 99 is 10, so
    // first and last follow time and not size.
    EXPECT_EQ(last[0].dFirst, -10.0);
    EXPECT_EQ(last[0].dLast, 10.0);
    EXPECT_FALSE(last[0].bBreakBefore) << "joined to the sample before the span";
    // A span that ends before the first sample must not borrow data from later ones.
    const auto before = series.Reduce(-1000, -1, 4, 5000);
    for (const auto& c : before)
        EXPECT_FALSE(c.bData);
}

TEST(TrendSeries, AnOfflineStretchOrALongPauseIsAGap)
{
    CTrendSeries series(1000);
    for (int i = 0; i < 10; ++i)
        series.Append(i * 100, 1.0);
    series.Append(1000, kGap); // the device did not answer
    for (int i = 11; i < 20; ++i)
        series.Append(i * 100, 2.0);
    for (int i = 40; i < 50; ++i) // 2 s without a sample
        series.Append(i * 100, 3.0);
    // Columns are 100 ms wide, so sample i lands in column i. The last argument is the longest
    // pause in milliseconds that a line may bridge. From 1900 to 4000 there are 2100 ms without a
    // sample: more than the 1000 given here, less than the 3000 used at the end.
    const auto columns = series.Reduce(0, 5000, 50, 1000);
    EXPECT_TRUE(columns[10].bBreakBefore == false || !columns[10].bData);
    ASSERT_TRUE(columns[11].bData);
    EXPECT_TRUE(columns[11].bBreakBefore) << "after the offline sample";
    EXPECT_FALSE(columns[12].bBreakBefore);
    ASSERT_TRUE(columns[40].bData);
    EXPECT_TRUE(columns[40].bBreakBefore) << "after the pause";
    // A pause the plot accepts joins the lines.
    EXPECT_FALSE(series.Reduce(0, 5000, 50, 3000)[40].bBreakBefore);
}

TEST(TrendSeries, LongSpansReduceFromSecondBlocksToTheSameColumns)
{
    // An hour, a sample every 100 ms, offline from 1800 s to 1830 s.
    CTrendSeries series;
    // The expected extremes are gathered here independently of the series. Each pair starts
    // inverted, so the first sample replaces both ends.
    std::vector<std::pair<double, double>> extremes(360, {1e300, -1e300});
    for (qint64 t = 0; t < 3600000; t += 100) {
        const bool offline = t >= 1800000 && t < 1830000;
        // A slow sine with a 700 ms sawtooth of 0 to 6 on top makes neighbouring samples differ,
        // so a column that skipped samples would be likely to miss an extreme.
        const double v = std::sin(t / 7000.0) * 50 + (t % 700) / 100.0;
        series.Append(t, offline ? kGap : v);
        if (!offline) {
            // Ten seconds share an entry, as they share a column: 1834500 ms goes to entry 183.
            auto& e = extremes[size_t(t / 10000)];
            e = {std::min(e.first, v), std::max(e.second, v)};
        }
    }
    // Ten seconds per column: whole blocks per column.
    const auto columns = series.Reduce(0, 3600000, 360, 5000);
    for (size_t x = 0; x < 360; ++x) {
        // Nothing in the three columns offline.
        ASSERT_EQ(columns[x].bData, x < 180 || x > 182) << x;
        if (!columns[x].bData)
            continue;
        // Exact comparison is right here, because a minimum or maximum is one of the stored values
        // and not a newly calculated one.
        EXPECT_EQ(columns[x].dMin, extremes[x].first) << x;
        EXPECT_EQ(columns[x].dMax, extremes[x].second) << x;
        // The offline half minute fills columns 180 to 182. Column 183 is the first with data
        // again and must not be joined across the gap; column 0 has nothing before it.
        EXPECT_EQ(columns[x].bBreakBefore, x == 0 || x == 183) << x;
    }
}

TEST(TrendRecorder, WritesTheHeaderAndALinePerPoll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trend.csv"));
    CTrendRecorder recorder;
    QString error;
    ASSERT_TRUE(recorder.Start(path, QStringLiteral("timestamp,a,b"), &error)) << error.toStdString();
    // Each line is in the file as soon as Append returns.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(recorder.Append(QStringLiteral("t%1,1,2").arg(i), &error));
        EXPECT_EQ(TestSupport::FileLines(path).size(), i + 2);
    }
    EXPECT_EQ(recorder.Rows(), 3);
    recorder.Stop();
    EXPECT_EQ(TestSupport::FileLines(path), (QStringList{"timestamp,a,b", "t0,1,2", "t1,1,2", "t2,1,2"}));
    EXPECT_FALSE(recorder.Append(QStringLiteral("late"), &error));
}

TEST(TrendRecorder, AFileThatCannotBeWrittenEndsTheRecordingAndKeepsItsLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.csv"));
    CTrendRecorder recorder;
    QString error;
    ASSERT_TRUE(recorder.Start(path, QStringLiteral("timestamp,value"), &error));
    // The file may not grow beyond 100 bytes: a full disk, as the writer sees it.
    struct rlimit old = {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    int written = 0;
    while (written < 50 && recorder.Append(QStringLiteral("2026-01-01T00:00:00.000Z,12.345mA"), &error))
        ++written;
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 50);
    // Every line written is whole; the one that failed is not there at all.
    const QStringList lines = TestSupport::FileLines(path);
    EXPECT_EQ(lines.size(), written + 1);
    for (const QString& line : lines.mid(1))
        EXPECT_EQ(line, QStringLiteral("2026-01-01T00:00:00.000Z,12.345mA"));

    // A folder removed under a recording ends it too.
    QTemporaryDir other;
    const QString inner = other.filePath(QStringLiteral("sub/trend.csv"));
    ASSERT_TRUE(QDir().mkpath(other.filePath(QStringLiteral("sub"))));
    ASSERT_TRUE(recorder.Start(inner, QStringLiteral("timestamp"), &error));
    ASSERT_TRUE(QDir(other.filePath(QStringLiteral("sub"))).removeRecursively());
    EXPECT_FALSE(recorder.Append(QStringLiteral("x"), &error));
    EXPECT_FALSE(recorder.IsRecording());
}

TEST(TrendRecorder, StartsNoRecordingThroughWhatAnotherUserPlantedInASharedFolder)
{
    // A sticky, world-writable folder like /tmp: another user's link there
    // (as the file's name, or as a folder on the way) would choose which of
    // the user's files the recording empties, and another user's file
    // there would let its owner read the recording. Both are refused and
    // left as they were; the user's own link is followed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other users can only be made by root here; "
                        "scripts/shared-link-check.sh records as an ordinary user next to another";
    const uid_t stranger = 4231;
    const CSharedFolderScene scene;
    ASSERT_TRUE(scene.IsValid());
    const QString planted = scene.Shared() + QStringLiteral("/planted.csv");
    {
        QFile file(planted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("theirs\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                            QFileDevice::WriteOther);
    }
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), stranger, static_cast<gid_t>(-1)), 0);

    const QString refused[] = {
        scene.PlantLink(QStringLiteral("trend.csv"), scene.Notes(), stranger),
        scene.PlantLink(QStringLiteral("docs"), scene.Victim(), stranger) + QStringLiteral("/notes.txt"), planted};
    for (const QString& path : refused) {
        CTrendRecorder recorder;
        QString error;
        EXPECT_FALSE(recorder.Start(path, QStringLiteral("timestamp,value"), &error)) << path.toStdString();
        EXPECT_FALSE(recorder.IsRecording());
        EXPECT_TRUE(error.contains(scene.Shared())) << error.toStdString();
    }
    EXPECT_EQ(scene.NotesText(), QByteArray("my notes"));
    EXPECT_EQ(TestSupport::FileLines(planted), QStringList{QStringLiteral("theirs")});

    const QString mine = scene.Victim() + QStringLiteral("/mine.csv");
    const QString own = scene.PlantLink(QStringLiteral("mine.csv"), mine, ::geteuid());
    CTrendRecorder recorder;
    QString error;
    ASSERT_TRUE(recorder.Start(own, QStringLiteral("timestamp,value"), &error)) << error.toStdString();
    ASSERT_TRUE(recorder.Append(QStringLiteral("t0,1"), &error)) << error.toStdString();
    recorder.Stop();
    EXPECT_EQ(TestSupport::FileLines(mine), (QStringList{"timestamp,value", "t0,1"}));
}

TEST(TrendPage, RecordsThePollsInTheColumnsOfTheMonitor)
{
    BoxRecorder boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.csv"));
    const auto previous = SetFileDialogHandler([&](const FILEDIALOGREQUEST& request, QString* chosen) {
        EXPECT_EQ(request.eMode, FileDialogMode::Save);
        EXPECT_EQ(request.strDefaultExtension, QStringLiteral("csv"));
        *chosen = path;
        return true;
    });
    CTrendPage page;
    // Nothing to record before a device answered.
    EXPECT_FALSE(page.RecordButton()->isEnabled());
    auto set = Polled(50);
    page.AddPoll(1000, set.get(), 0, nullptr);
    ASSERT_TRUE(page.RecordButton()->isEnabled());
    page.RecordButton()->click();
    ASSERT_TRUE(page.IsRecording());
    EXPECT_FALSE(page.RecordButton()->isEnabled());
    EXPECT_TRUE(page.StopButton()->isEnabled());
    page.AddPoll(1100, set.get(), 0, nullptr);
    page.AddPoll(1200, nullptr, 0, nullptr, QStringLiteral("no answer"));
    page.AddPoll(1300, Polled(60).get(), 0, nullptr);
    const CLiveRecord record(*set);
    const QStringList lines = TestSupport::FileLines(path);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], record.Header());
    const QString stamp = lines[1].section(QLatin1Char(','), 0, 0);
    EXPECT_EQ(lines[1], record.Row(stamp, *set));
    EXPECT_EQ(lines[2], record.FailedRow(lines[2].section(QLatin1Char(','), 0, 0), QStringLiteral("no answer")));
    // The readings as numbers, each in a column of its own.
    EXPECT_TRUE(lines[3].contains(QStringLiteral(",13.600,60.00,"))) << lines[3].toStdString();
    EXPECT_TRUE(page.RowsLabel()->text().contains(QStringLiteral("3"))) << page.RowsLabel()->text().toStdString();
    EXPECT_TRUE(page.FileLabel()->text().contains(QStringLiteral("record.csv")));
    // A disconnect ends the recording cleanly.
    page.Disconnected(1400);
    EXPECT_FALSE(page.IsRecording());
    EXPECT_EQ(TestSupport::FileLines(path).size(), 4);
    EXPECT_TRUE(boxes.Take().empty());
    SetFileDialogHandler(previous);
}

TEST(TrendPage, AFailedWriteStopsWithAMessageAndKeepsTheRows)
{
    BoxRecorder boxes;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/record.csv");
    const auto previous = SetFileDialogHandler([&](const FILEDIALOGREQUEST&, QString* chosen) {
        *chosen = path;
        return true;
    });
    CTrendPage page;
    auto set = Polled(20);
    page.AddPoll(0, set.get(), 0, nullptr);
    page.OnRecord();
    page.AddPoll(100, set.get(), 0, nullptr);
    const QStringList before = TestSupport::FileLines(path);
    ASSERT_EQ(before.size(), 2);
    const QString kept = dir.filePath(QStringLiteral("kept.csv"));
    ASSERT_TRUE(QFile::copy(path, kept));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    page.AddPoll(200, set.get(), 0, nullptr);
    EXPECT_FALSE(page.IsRecording());
    const auto shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, MessageIcon::Error);
    EXPECT_TRUE(shown[0].first.contains(path)) << shown[0].first.toStdString();
    EXPECT_EQ(TestSupport::FileLines(kept), before);
    // A file that cannot be made is refused at once.
    SetFileDialogHandler([&](const FILEDIALOGREQUEST&, QString* chosen) {
        *chosen = dir.filePath(QStringLiteral("no/such/folder.csv"));
        return true;
    });
    page.OnRecord();
    EXPECT_FALSE(page.IsRecording());
    EXPECT_EQ(boxes.Take().size(), 1u);
    SetFileDialogHandler(previous);
}

TEST(TrendPage, AReadingInAnotherUnitStopsTheRecordingAndNamesTheColumn)
{
    BoxRecorder boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("units.csv"));
    const auto previous = SetFileDialogHandler([&](const FILEDIALOGREQUEST&, QString* chosen) {
        *chosen = path;
        return true;
    });
    CTrendPage page;
    auto volts = Polled(30);
    page.AddPoll(0, volts.get(), 0, nullptr);
    page.OnRecord();
    ASSERT_TRUE(page.IsRecording());
    page.AddPoll(100, volts.get(), 0, nullptr);
    // Output 1 now gives milliamperes: its numbers would no longer be what
    // the header says they are.
    auto amperes = Polled(30);
    amperes->m_anOutType[0] = 2;
    page.AddPoll(200, amperes.get(), 0, nullptr);
    EXPECT_FALSE(page.IsRecording());
    const auto shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].first.contains(
        FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TREND_UNITS_CHANGED")),
                          {QStringLiteral("output1_value [V]"), QStringLiteral("output1_value [mA]")})))
        << shown[0].first.toStdString();
    EXPECT_EQ(TestSupport::FileLines(path).size(), 2);
    // A new recording takes the columns of the readings now.
    page.OnRecord();
    ASSERT_TRUE(page.IsRecording());
    page.AddPoll(300, amperes.get(), 0, nullptr);
    const QStringList lines = TestSupport::FileLines(path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("output1_value [mA]"))) << lines[0].toStdString();
    page.OnStop();
    SetFileDialogHandler(previous);
}

// The file is moved away under the recording and a link put in its place:
// the recording ends, and says where its rows are now (not that they are
// kept at the path, which leads elsewhere); a file removed took its rows.
TEST(TrendPage, AFileMovedAwayUnderTheRecordingIsToldWhereItsRowsAre)
{
    BoxRecorder boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.csv"));
    const QString moved = dir.filePath(QStringLiteral("moved.csv"));
    const QString other = dir.filePath(QStringLiteral("other.csv"));
    const auto previous = SetFileDialogHandler([&](const FILEDIALOGREQUEST&, QString* chosen) {
        *chosen = path;
        return true;
    });
    CTrendPage page;
    auto set = Polled(20);
    page.AddPoll(0, set.get(), 0, nullptr);
    page.OnRecord();
    for (int i = 1; i <= 6; ++i)
        page.AddPoll(100 * i, set.get(), 0, nullptr);
    ASSERT_EQ(page.Recorder().Rows(), 6);
    ASSERT_TRUE(QFile::rename(path, moved));
    QFile planted(other);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    ASSERT_EQ(::symlink("other.csv", QFile::encodeName(path).constData()), 0);
    page.AddPoll(800, set.get(), 0, nullptr);
    EXPECT_FALSE(page.IsRecording());
    auto shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TREND_STOPPED_MOVED")),
                                                {path, QStringLiteral("6"), moved}));
    EXPECT_EQ(TestSupport::FileLines(moved).size(), 7);
    EXPECT_EQ(QFileInfo(other).size(), 0);

    // Removed under the recording: the rows went with the file.
    ASSERT_TRUE(QFile::remove(path));
    page.OnRecord();
    ASSERT_TRUE(page.IsRecording());
    page.AddPoll(900, set.get(), 0, nullptr);
    ASSERT_TRUE(QFile::remove(path));
    page.AddPoll(1000, set.get(), 0, nullptr);
    EXPECT_FALSE(page.IsRecording());
    shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TREND_STOPPED_REMOVED")),
                                                {path, QStringLiteral("1")}));
    SetFileDialogHandler(previous);
}

TEST(TrendPage, TheSpanChoosesTheShownTimesAndAnOfflinePollIsAGap)
{
    CTrendPage page;
    page.resize(page.size());
    for (int s = 0; s <= 600; ++s) // ten minutes, a poll a second
        page.AddPoll(s * 1000LL, s >= 300 && s < 310 ? nullptr : Polled(s % 100).get(), 0, nullptr);
    EXPECT_EQ(page.InputSeries().Size(), 601u);

    // The plot's window ends at the last poll and reaches back by the span:
    // the time and values under the cursor at the plot's left edge say
    // where it begins, and the gap of the offline polls shows no value.
    page.Plot().SetClock(0, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    const struct
    {
        int nSpan;
        const char* pszLeftTime;
        double dLeftInput; // NaN: nothing polled there
    } spans[] = {
        {1, "00:00:00", 4.0},
        {0, "00:09:00", 4 + 0.16 * 40},
        {2, "23:10:00", kGap},
    };
    for (const auto& span : spans) {
        SCOPED_TRACE(span.nSpan);
        page.SetSpan(span.nSpan);
        EXPECT_EQ(page.Span(), span.nSpan);
        EXPECT_EQ(page.SpanBox()->currentIndex(), span.nSpan);
        page.Plot().Redraw();
        const QRect plot = page.Plot().PlotRect();
        ASSERT_GT(plot.width(), 50);
        const QStringList left =
            page.Plot().CursorText(QPoint(plot.left(), plot.center().y())).split(QLatin1Char('\n'));
        ASSERT_EQ(left.size(), 3);
        EXPECT_EQ(left[0], QLatin1String(span.pszLeftTime));
        const QString input = left[1].section(QStringLiteral(": "), 1);
        if (std::isnan(span.dLeftInput))
            EXPECT_EQ(input, QStringLiteral("-"));
        else
            EXPECT_NEAR(input.left(input.indexOf(QLatin1String("mA"))).toDouble(), span.dLeftInput, 0.01)
                << input.toStdString();
    }
    // Ten minutes: the offline stretch in the middle shows no input.
    page.SetSpan(1);
    page.Plot().Redraw();
    const QRect plot = page.Plot().PlotRect();
    const int offline = plot.left() + 305 * plot.width() / 600;
    EXPECT_TRUE(page.Plot().CursorText(QPoint(offline, plot.center().y())).contains(QStringLiteral(": -\n")));

    page.SetSpan(0);
    const int width = 100;
    const auto minute = page.InputSeries().Reduce(600000 - CTrendPage::SpanMs(0), 600000, width, 5000);
    const auto ten = page.InputSeries().Reduce(600000 - CTrendPage::SpanMs(1), 600000, width, 5000);
    // A minute shows sixty samples, one every column and two thirds; ten
    // minutes all of them, with the offline stretch as a gap in the middle.
    EXPECT_EQ(std::count_if(minute.begin(), minute.end(), [](const auto& c) { return c.bData; }), 61);
    EXPECT_GT(std::count_if(ten.begin(), ten.end(), [](const auto& c) { return c.bData; }), 95);
    EXPECT_TRUE(ten[51].bBreakBefore || !ten[51].bData) << "the ten seconds offline";
    EXPECT_FALSE(ten[20].bBreakBefore);
    // The input is 4 + 0.16 * percent mA.
    EXPECT_NEAR(page.InputSeries().Nearest(599000, 0), 4 + 0.16 * 99, 1e-9);
}

namespace
{
class TrendShots : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(TrendShots, AMinuteAndAnHourOfData)
{
    PageTest::Language language(GetParam());
    for (const int minutes : {1, 60}) {
        CTrendPage page;
        page.ApplyTexts();
        page.SetSpan(minutes == 1 ? 0 : 2);
        const qint64 end = minutes * 60000LL;
        // A poll every 100 ms, the input waving, offline for a while.
        for (qint64 t = 0; t <= end; t += 100) {
            const bool offline = t > end * 6 / 10 && t < end * 7 / 10;
            const int percent = int(50 + 40 * std::sin(double(t) / (end / 3.0)));
            page.AddPoll(t, offline ? nullptr : Polled(percent, 100 - percent / 2).get(), 0, nullptr);
        }
        page.show();
        const QImage picture = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(
            picture.save(PageTest::ShotPath(minutes == 1 ? "trend-page-minute" : "trend-page-hour", GetParam())));
        // Both series are drawn, each in its colour.
        const QRect plot = page.Plot().PlotRect().translated(page.Plot().pos());
        EXPECT_GT(PictureCheck::Count(picture, CTrendPlot::InputColour(), plot), 100);
        EXPECT_GT(PictureCheck::Count(picture, CTrendPlot::OutputColour(), plot), 100);
        for (QWidget* w : page.findChildren<QWidget*>())
            EXPECT_TRUE(page.rect().contains(w->geometry())) << ControlId(w);
        if (minutes == 1) {
            // The same on a dark desktop.
            page.setPalette(TestSupport::DarkPalette());
            EXPECT_TRUE(page.grab().save(PageTest::ShotPath("trend-page-dark", GetParam())));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TrendShots, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 1 ? "Japanese" : "English");
});

TEST(TrendPlot, RedrawsOnlyWhenSamplesComeOrTheSizeChanges)
{
    // The plot is given pointers to the series, so they are declared before it and outlive it.
    CTrendSeries input(100), output(100);
    CTrendPlot plot;
    plot.resize(300, 200);
    plot.SetSeries(&input, &output);
    plot.show();
    plot.grab();
    // The first grab has drawn the curves. The count is compared with this start value, so it does
    // not matter how often showing the plot drew them.
    const int drawn = plot.RedrawCount();
    plot.grab();
    plot.update();
    plot.grab();
    // Painting again without new data must reuse the finished drawing.
    EXPECT_EQ(plot.RedrawCount(), drawn);
    input.Append(10, 1.0);
    // Appending to a series does not tell the plot; without this call the next grab would show the
    // old drawing.
    plot.MarkChanged();
    plot.grab();
    EXPECT_EQ(plot.RedrawCount(), drawn + 1);
    plot.resize(320, 200);
    plot.grab();
    EXPECT_EQ(plot.RedrawCount(), drawn + 2);
    // The cursor shows the time and both values under the mouse.
    plot.SetWindow(20, 60000);
    plot.Redraw();
    const QRect r = plot.PlotRect();
    const QString text = plot.CursorText(QPoint(r.right() - 1, r.center().y()));
    // Two line breaks make three lines, the time and one for each series, even though the output
    // series is empty.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 2) << text.toStdString();
    // The widget's corner lies outside the plot area, where there is no time to show.
    EXPECT_TRUE(plot.CursorText(QPoint(0, 0)).isEmpty());
}

namespace
{
// A plot of a minute, the input and the output on the same scale, -10 to
// 10, with the clock at a whole minute at the first sample.
struct PlotOfAMinute
{
    explicit PlotOfAMinute(double (*outputOf)(double input))
    {
        CTrendPlot::AXIS in{QStringLiteral("Input"), QStringLiteral("mA"), true, -10, 10, 3};
        CTrendPlot::AXIS out{QStringLiteral("Output 1"), QStringLiteral("V"), true, -10, 10, 3};
        plot.SetAxes(in, out);
        plot.SetClock(0, QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        for (qint64 t = 0; t <= 70000; t += 250) {
            const double v = 9.5 * std::sin(double(t) / 9000.0);
            input.Append(t, v);
            output.Append(t, outputOf(v));
        }
        plot.SetSeries(&input, &output);
        plot.resize(420, 240);
        plot.SetWindow(70000, 60000);
        plot.show();
    }
    CTrendSeries input{1000}, output{1000};
    CTrendPlot plot;
};

double Same(double v)
{
    return v;
}

} // namespace

TEST(TrendPlot, AnOutputThatFollowsTheInputStaysInViewBesideItAndTheLegendNamesBoth)
{
    PlotOfAMinute shown(Same);
    const QImage picture = PictureCheck::Picture(shown.plot);
    const QRect r = shown.plot.PlotRect();
    // Every column of the plot shows both lines, one over the other.
    int columns = 0, both = 0;
    for (int x = r.left() + 8; x < r.right() - 8; ++x) {
        const QRect column(x, r.top(), 1, r.height());
        ++columns;
        both += PictureCheck::Count(picture, CTrendPlot::InputColour(), column) > 0 &&
                        PictureCheck::Count(picture, CTrendPlot::OutputColour(), column) > 0
                    ? 1
                    : 0;
    }
    EXPECT_GE(both, columns * 95 / 100) << both << " of " << columns;
    EXPECT_GT(CTrendPlot::OutputPenWidth(), CTrendPlot::InputPenWidth() + 2);
    // The legend: a piece of each line as drawn, each beside its caption.
    for (const auto& [key, colour, pen] :
         {std::tuple{shown.plot.InputKey(), CTrendPlot::InputColour(), CTrendPlot::InputPenWidth()},
          std::tuple{shown.plot.OutputKey(), CTrendPlot::OutputColour(), CTrendPlot::OutputPenWidth()}}) {
        ASSERT_FALSE(key.isEmpty());
        const QRect middle(key.center().x(), key.top(), 1, key.height());
        EXPECT_EQ(PictureCheck::Count(picture, colour, middle), pen);
        const QRect caption(key.right() + 2, key.top(), 40, key.height());
        EXPECT_GT(TestSupport::MostContrast(picture, caption, shown.plot.palette().color(QPalette::Button)), 3.0);
    }
    EXPECT_LT(shown.plot.InputKey().right(), shown.plot.OutputKey().left());
}

TEST(TrendPlot, TimeLabelsStayClearOfTheAxesLabels)
{
    // Whatever the time, no time label reaches under the axes' labels,
    // where "-10.000" ends the input's scale.
    PlotOfAMinute shown(Same);
    const QFontMetrics fm(shown.plot.font());
    const QColor face = shown.plot.palette().color(QPalette::Button);
    for (qint64 now = 60000; now <= 70000; now += 500) {
        shown.plot.SetWindow(now, 60000);
        const QImage picture = PictureCheck::Picture(shown.plot);
        const QRect r = shown.plot.PlotRect();
        const int top = r.bottom() + fm.height() / 2 + 2;
        const QRect underLeft(0, top, r.left() - 1, r.bottom() + fm.height() + 4 - top);
        const QRect underRight(r.right() + 2, top, shown.plot.width() - r.right() - 2, underLeft.height());
        EXPECT_EQ(PictureCheck::Count(picture, face, underLeft), underLeft.width() * underLeft.height()) << now;
        EXPECT_EQ(PictureCheck::Count(picture, face, underRight), underRight.width() * underRight.height()) << now;
    }
}

TEST(TrendPlot, EveryTextReadsOnTheFaceOfALightAndOfADarkPalette)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        PlotOfAMinute shown([](double v) { return v / 2; });
        if (dark)
            shown.plot.setPalette(TestSupport::DarkPalette());
        const QColor face = shown.plot.palette().color(QPalette::Button);
        const QImage picture = PictureCheck::Picture(shown.plot);
        const QRect r = shown.plot.PlotRect();
        const int h = QFontMetrics(shown.plot.font()).height();
        // Each axis's labels, each caption of the legend.
        const QRect areas[] = {
            QRect(0, r.top(), r.left() - 4, r.height()),
            QRect(r.right() + 4, r.top(), shown.plot.width() - r.right() - 4, r.height()),
            QRect(shown.plot.InputKey().right() + 2, 0, 60, h + 2),
            QRect(shown.plot.OutputKey().right() + 2, 0, shown.plot.width() - shown.plot.OutputKey().right() - 2,
                  h + 2),
        };
        for (const QRect& area : areas)
            EXPECT_GE(TestSupport::MostContrast(picture, area, face), TestSupport::kReads)
                << area.x() << "," << area.y();
        if (dark) {
            EXPECT_TRUE(picture.save(PageTest::ShotPath("trend-plot-dark", 0)));
        }
    }
}
