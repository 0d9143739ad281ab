// The trend page, offscreen, with synthetic status polls:
//
// 1. Drawing: the time of one repaint after new samples with a full hour
//    shown against one with a minute shown (goal: at most 2 times), and
//    against the wire time of one status poll of a type V device at
//    38400 bit/s (goal: under 0.05).
// 2. Memory: resident memory after an hour of polls (simulated time, 16
//    polls a second) with recording on, against after ten minutes (goal:
//    equal within 1 MiB: the store is bounded).
#include "language/ResourceDatabase.h"
#include "pages/TrendPage.h"
#include "parameters/ParTypeV.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr double kMaxHourToMinute = 2.0;
constexpr double kMaxToPollWire = 0.05;
constexpr double kMaxGrowthKiB = 1024;
// A later status poll of a type V device: 398 bytes at 38400 bit/s.
constexpr double kPollWireMs = 398 * 10 * 1000.0 / 38400;
// The step between polls is the integer quotient 1000 / 16 = 62 ms, so the simulated hour takes
// 58065 polls, slightly more than 16 a second.
constexpr int kPollsPerSecond = 16;

void Verdict(bool met)
{
    std::printf("  %s\n", met ? "goal met" : "GOAL MISSED");
}

long ResidentKiB()
{
    // Reads the process's own entry in Linux's proc file system. A line "VmRSS: 51200 kB" gives
    // 51200; an unreadable file or a missing line gives 0.
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

CParTypeV& Polled(CParTypeV& set, qint64 ms)
{
    const double wave = std::sin(double(ms) / 40000.0);
    // Swings between 100000 and 900000, in units of 1/10000 %, about once in 251 s. The values
    // below fit the scales set in LiveSet(): at 500000 the input is 40000 + 80000 = 120000 and the
    // output 50000, both the middle of their range.
    const int percent = int(500000 + 400000 * wave);
    set.m_nInValue = 40000 + percent * 16 / 100;
    set.m_nInPercent = percent;
    set.m_anOutValue[0] = percent / 10;
    set.m_anOutPercent[0] = percent;
    return set;
}

std::unique_ptr<CParTypeV> LiveSet()
{
    auto set = std::make_unique<CParTypeV>();
    set->m_bDeviceSide = true;
    set->m_nInScale0 = 40000;
    set->m_nInScale100 = 200000;
    set->m_anOutType[0] = 1;
    set->m_anOutScale0[0] = 0;
    set->m_anOutScale100[0] = 100000;
    set->m_anStatus[0] = 0x0F000000;
    // Marks the input, output 0, both their ranges and the status, error and enable data as live,
    // since no real poll ever fills this set.
    set->MarkLive(CParBase::kLiveInput | CParBase::kLiveInputRange | CParBase::kLiveStatus | CParBase::kLiveError |
                  CParBase::kLiveEnables | CParBase::LiveOutput(0) | CParBase::LiveOutputRange(0));
    return set;
}

// Median time of a repaint after one new sample, in milliseconds.
double RepaintMs(CTrendPage& page, CParTypeV& set, qint64& now, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        // The caller's clock is advanced, so sample times keep rising from one measurement to the
        // next.
        now += 1000 / kPollsPerSecond;
        page.AddPoll(now, &Polled(set, now), 0, nullptr);
        QElapsedTimer clock;
        clock.start();
        // Only the drawing is timed; taking in the sample happens before the clock starts.
        page.Plot().Redraw();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    // Partial sorting is enough to put the median in its place. With an even count it is the upper
    // of the two middle values, and rounds must be at least 1.
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return times[rounds / 2];
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageBoxHandler([](const QString& text, const QString&, MessageIcon, MessageButtons) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return int(IDOK);
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trend.csv"));
    // Has to be installed before OnRecord(), so that the request for a file name is answered with
    // the temporary path instead of a dialog.
    SetFileDialogHandler([&](const FILEDIALOGREQUEST&, QString* chosen) {
        *chosen = path;
        return true;
    });

    int failures = 0;
    auto set = LiveSet();
    CTrendPage page;
    page.resize(page.size() * 2);
    page.show();
    qint64 now = 0;
    page.AddPoll(now, set.get(), 0, nullptr);
    page.OnRecord();
    // Without a running recording the memory figures would not cover the recorder, so the
    // benchmark stops here.
    if (!page.IsRecording()) {
        std::printf("recording did not start\n");
        return 1;
    }

    const long startKiB = ResidentKiB();
    long tenMinutesKiB = 0;
    // Time is only counted up, not waited for, and the event loop does not run in between.
    for (; now < 3600LL * 1000; now += 1000 / kPollsPerSecond) {
        page.AddPoll(now, &Polled(*set, now), 0, nullptr);
        // Zero stands for "not yet taken", so the reading is made once, at the first poll past ten
        // minutes (600036 ms).
        if (now >= 600LL * 1000 && tenMinutesKiB == 0)
            tenMinutesKiB = ResidentKiB();
    }
    const long hourKiB = ResidentKiB();
    std::printf("Memory with recording on (%lld rows written, %zu samples per series held):\n",
                static_cast<long long>(page.Recorder().Rows()), page.InputSeries().Size());
    std::printf("  resident at start %ld KiB, after ten minutes %ld KiB, after an hour %ld KiB\n", startKiB,
                tenMinutesKiB, hourKiB);
    std::printf("  growth from ten minutes to an hour %ld KiB, goal <= %.0f KiB\n", hourKiB - tenMinutesKiB,
                kMaxGrowthKiB);
    Verdict(hourKiB - tenMinutesKiB <= kMaxGrowthKiB);
    failures += hourKiB - tenMinutesKiB <= kMaxGrowthKiB ? 0 : 1;

    // An optional first argument sets the number of rounds. Text that is not a number converts to
    // 0 and is raised to 5, like any smaller number.
    const int rounds = argc >= 2 ? std::max(5, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    page.SetSpan(0);
    const double minuteMs = RepaintMs(page, *set, now, rounds);
    // The hour's figure relies on the memory part above having filled the series with an hour of
    // samples.
    page.SetSpan(2);
    const double hourMs = RepaintMs(page, *set, now, rounds);
    std::printf("Repaint after a new sample, plot %dx%d px (median of %d):\n", page.Plot().width(),
                page.Plot().height(), rounds);
    std::printf("  a minute shown %.3f ms, an hour shown %.3f ms: ratio %.2f, goal <= %.1f\n", minuteMs, hourMs,
                hourMs / minuteMs, kMaxHourToMinute);
    Verdict(hourMs / minuteMs <= kMaxHourToMinute);
    std::printf("  an hour's repaint against a status poll's wire time (%.1f ms): %.4f, goal < %.2f\n", kPollWireMs,
                hourMs / kPollWireMs, kMaxToPollWire);
    // The wire time is 3980 bits / 38400 bit/s = 103.6 ms, so an hour's repaint must stay under
    // about 5.2 ms.
    Verdict(hourMs / kPollWireMs < kMaxToPollWire);
    failures += hourMs / minuteMs <= kMaxHourToMinute ? 0 : 1;
    failures += hourMs / kPollWireMs < kMaxToPollWire ? 0 : 1;
    page.OnStop();
    return failures == 0 ? 0 : 1;
}
