// What crosses the wire for the program's common operations, against the
// simulator paced at 38400 bit/s (ratios within one run, where the machine's
// load cancels out):
//
// 1. A type V upload of a new device (tables of two points): commands and
//    wall time, against the same upload reading whole tables (the walk of
//    every point, as a backup that keeps the unused points reads).
// 2. A download of a file that changes five settings, with the backup and
//    the read-back: wall time, against the same download reading whole
//    tables.
// 3. Later status polls per second of each type, against the paced maximum
//    (one later poll's bytes on the wire) and, for type V, against the rate
//    measured before later polls left out their repeats.
// 4. CPU time per command of an unpaced upload (the program's own thread).
//
// The exit code is 1 when a goal is missed.
#include "device/DeviceInterface.h"
#include "device/DownloadProcedure.h"
#include "devsim/DeviceSimulator.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ParTypeV.h"
#include "platform/AppProfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace
{
constexpr int kAllChannels = 0x0F00;
constexpr int kBaud = 38400;
constexpr double kUploadGoal = 0.25;
constexpr double kDownloadGoal = 0.6;
constexpr double kPollGoal = 1.5;
constexpr double kPollPacedGoal = 0.95;
// Later polls of type V per second at 38400 bit/s before they left out the
// identity, model and enables they repeated (this benchmark, same machine).
constexpr double kTypeVPollsBefore = 9.2;
constexpr double kPollSeconds = 4.0;

double ThreadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// One simulator and a link to it, for one measured operation.
class CBench
{
public:
    CBench(char type, int baud, bool wholeTables)
    {
        CSimOptions options;
        options.m_chType = type;
        options.m_nBaud = baud;
        options.m_strLink = m_dir.filePath(QStringLiteral("port"));
        m_pSim = std::make_unique<CDeviceSimulator>(options);
        QString error;
        if (!m_pSim->Start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", error.toLocal8Bit().constData());
            std::exit(1);
        }
        AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), m_pSim->PortPath());
        AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("ReadWholeTables"), wholeTables ? 1 : 0);
        m_comm.Connect();
        m_device.m_pComm = &m_comm;
    }
    ~CBench()
    {
        m_comm.Close();
        m_pSim->Stop();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CDeviceSimulator> m_pSim;
    CCommInterface m_comm;
    CDeviceInterface m_device;
};

struct Figures
{
    double wallSeconds = 0;
    double wireSeconds = 0;
    double cpuSeconds = 0;
    quint64 commands = 0;
    int differing = -1;
};

Figures Upload(int baud, bool wholeTables)
{
    CBench bench('V', baud, wholeTables);
    QElapsedTimer clock;
    clock.start();
    const double cpu = ThreadCpuSeconds();
    bench.m_device.UploadSettings(kAllChannels);
    return {clock.nsecsElapsed() / 1e9, bench.m_pSim->WireSeconds(), ThreadCpuSeconds() - cpu,
            bench.m_pSim->CommandCount()};
}

Figures DownloadFiveChanges(bool wholeTables)
{
    CBench bench('V', kBaud, wholeTables);
    // The file: the device as it is, with five settings changed.
    bench.m_device.UploadSettings(kAllChannels);
    std::unique_ptr<CParBase> file = bench.m_device.m_pParSet->Clone();
    file->m_bDeviceSide = false;
    auto& v = dynamic_cast<CParTypeV&>(*file);
    v.m_nFilterTime += 1;
    v.m_nBrightness = v.m_nBrightness == 1 ? 2 : 1;
    v.m_nDispTimeout += 1;
    v.m_nDispChangeTime += 1;
    v.m_anOutZero[0] += 100;
    const quint64 before = bench.m_pSim->CommandCount();
    const double wireBefore = bench.m_pSim->WireSeconds();
    DOWNLOADOPTIONS options;
    options.bBackup = true;
    options.bPreview = false;
    options.bVerify = true;
    QTemporaryDir backups;
    CDownloadProcedure procedure(bench.m_comm, options, {}, backups.path());
    QElapsedTimer clock;
    clock.start();
    const DOWNLOADOUTCOME outcome = procedure.Run(*file, kAllChannels);
    Figures f;
    f.wallSeconds = clock.nsecsElapsed() / 1e9;
    f.wireSeconds = bench.m_pSim->WireSeconds() - wireBefore;
    f.commands = bench.m_pSim->CommandCount() - before;
    f.differing = outcome.eEnd == EDownloadEnd::Written ? outcome.nDiffering : -2;
    return f;
}

struct PollFigures
{
    double perSecond = 0;
    double pacedMaximum = 0;
    double commandsPerPoll = 0;
    double bytesPerPoll = 0;
};

PollFigures LaterPolls(char type)
{
    CBench bench(type, kBaud, false);
    // The first poll reads everything; the later ones are measured.
    bench.m_device.PollDevice();
    const quint64 commands = bench.m_pSim->CommandCount();
    const quint64 bytes = bench.m_pSim->BytesIn() + bench.m_pSim->BytesOut();
    QElapsedTimer clock;
    clock.start();
    int polls = 0;
    while (clock.nsecsElapsed() / 1e9 < kPollSeconds) {
        bench.m_device.PollDevice();
        ++polls;
    }
    const double elapsed = clock.nsecsElapsed() / 1e9;
    PollFigures f;
    f.perSecond = polls / elapsed;
    f.commandsPerPoll = double(bench.m_pSim->CommandCount() - commands) / polls;
    f.bytesPerPoll = double(bench.m_pSim->BytesIn() + bench.m_pSim->BytesOut() - bytes) / polls;
    f.pacedMaximum = kBaud / 10.0 / f.bytesPerPoll;
    return f;
}

bool Line(const char* what, double figure, double goal, bool atMost)
{
    const bool met = atMost ? figure <= goal : figure >= goal;
    std::printf("  %s %.3f (goal %s %.2f)%s\n", what, figure, atMost ? "at most" : "at least", goal,
                met ? "" : "  GOAL MISSED");
    return met;
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir profile;
    qputenv("XDG_CONFIG_HOME", profile.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    CResourceDatabase texts;
    texts.Create();
    g_pResourceDatabase = &texts;
    bool met = true;

    const Figures upload = Upload(kBaud, false);
    const Figures whole = Upload(kBaud, true);
    std::printf("type V upload of a new device at %d bit/s:\n", kBaud);
    std::printf("  tables as far as their count: %llu commands, wall %.3f s, wire %.3f s\n",
                static_cast<unsigned long long>(upload.commands), upload.wallSeconds, upload.wireSeconds);
    std::printf("  whole tables:                 %llu commands, wall %.3f s, wire %.3f s\n",
                static_cast<unsigned long long>(whole.commands), whole.wallSeconds, whole.wireSeconds);
    met &= Line("commands against whole tables", double(upload.commands) / whole.commands, kUploadGoal, true);
    met &= Line("wall time against whole tables", upload.wallSeconds / whole.wallSeconds, kUploadGoal, true);

    const Figures download = DownloadFiveChanges(false);
    const Figures wholeDownload = DownloadFiveChanges(true);
    std::printf("type V download of five changed settings with backup and read-back at %d bit/s:\n", kBaud);
    std::printf("  tables as far as their count: %llu commands, wall %.3f s, wire %.3f s, %d differing after\n",
                static_cast<unsigned long long>(download.commands), download.wallSeconds, download.wireSeconds,
                download.differing);
    std::printf("  whole tables:                 %llu commands, wall %.3f s, wire %.3f s, %d differing after\n",
                static_cast<unsigned long long>(wholeDownload.commands), wholeDownload.wallSeconds,
                wholeDownload.wireSeconds, wholeDownload.differing);
    met &=
        Line("wall time against whole tables", download.wallSeconds / wholeDownload.wallSeconds, kDownloadGoal, true);
    if (download.differing != 0 || wholeDownload.differing != 0) {
        std::printf("  the read-back differs from the file  GOAL MISSED\n");
        met = false;
    }

    std::printf("later status polls at %d bit/s, %.0f s each:\n", kBaud, kPollSeconds);
    for (const char type : {'V', 'T', 'R', 'M', 'S'}) {
        const PollFigures f = LaterPolls(type);
        std::printf("  type %c: %.2f polls/s, %.1f commands and %.0f bytes a poll, paced maximum %.2f/s\n", type,
                    f.perSecond, f.commandsPerPoll, f.bytesPerPoll, f.pacedMaximum);
        met &= Line("    against the paced maximum", f.perSecond / f.pacedMaximum, kPollPacedGoal, false);
        if (type == 'V')
            met &= Line("    against the rate before", f.perSecond / kTypeVPollsBefore, kPollGoal, false);
    }

    const Figures unpaced = Upload(0, false);
    std::printf("unpaced type V upload: %llu commands, CPU of the program's thread %.1f us a command (no fixed "
                "goal)\n",
                static_cast<unsigned long long>(unpaced.commands), unpaced.cpuSeconds * 1e6 / unpaced.commands);
    std::printf("goals: %s\n", met ? "met" : "MISSED");
    g_pResourceDatabase = nullptr;
    return met ? 0 : 1;
}
