// What commissioning many devices at once costs: N simulated type V
// transmitters paced at 38400 bit/s, each its own orvanto-devsim process
// on its own pseudo-terminal, and one "orvanto-cli batch --verify" run
// (backup, download, verification) over all of them, against a single
// "orvanto-cli download --verify" of one device. The tool's CPU time comes
// from its own resource usage, apart from the simulators', which share the
// machine with it.
//
// Two series: the simulators hand each answer over in one piece when its
// last byte is through (--whole-answers, as a USB adapter delivers a packet;
// they sleep between answers), and byte by byte at exact byte times (they
// spin for them, which costs a large share of a core each).
//
// Usage: bench_batch [RUNS]  (each figure the best of RUNS runs, default 1)
// The exit code is 1 when a goal is missed with whole answers, the series
// that stands for the serial hubs the batch is for; the byte-by-byte
// series says plainly where it misses but does not fail the run.
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParBase.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
constexpr int kBaud = 38400;
const int kCounts[] = {1, 4, 8, 16};

struct Goal
{
    int devices;
    double ratio;
};
const Goal kWallGoals[] = {{8, 1.10}, {16, 1.25}};
constexpr double kCpuGoal = 0.05; // of one device's wire time, per device

using Clock = std::chrono::steady_clock;

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double CpuSeconds(const rusage& usage)
{
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Starts a program with its standard output and error in files.
pid_t Spawn(const QStringList& args, const QString& outFile, const QString& errFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(outFile);
    const QByteArray err = QFile::encodeName(errFile);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the process; its exit code and resource usage.
int Reap(pid_t pid, rusage* usage)
{
    int status = 0;
    while (wait4(pid, &status, 0, usage) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Simulator
{
    pid_t pid = -1;
    QString link;
    QString out;
};

struct Simulators
{
    std::vector<Simulator> list;
    double cpuSeconds = 0;
    double wireSeconds = 0; // all of them together
};

Simulators StartSimulators(const QString& bin, const QString& folder, int count, bool whole)
{
    Simulators sims;
    for (int i = 0; i < count; ++i) {
        Simulator sim;
        sim.link = QStringLiteral("%1/port%2").arg(folder).arg(i);
        sim.out = QStringLiteral("%1/sim%2.out").arg(folder).arg(i);
        QStringList args{bin + QStringLiteral("/orvanto-devsim"),
                         QStringLiteral("--type"),
                         QStringLiteral("V"),
                         QStringLiteral("--baud"),
                         QString::number(kBaud),
                         QStringLiteral("--link"),
                         sim.link};
        if (whole)
            args << QStringLiteral("--whole-answers");
        sim.pid = Spawn(args, sim.out, sim.out + QStringLiteral(".err"));
        sims.list.push_back(sim);
    }
    for (const Simulator& sim : sims.list) {
        for (int waited = 0; !QFileInfo::exists(sim.link); waited += 10) {
            if (waited > 10000) {
                std::fprintf(stderr, "the simulator for %s did not start\n", qPrintable(sim.link));
                std::exit(2);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return sims;
}

// Ends the simulators; their CPU time and the wire time of the bytes they
// exchanged (from the counts each prints when it ends).
void StopSimulators(Simulators& sims)
{
    for (const Simulator& sim : sims.list)
        ::kill(sim.pid, SIGTERM);
    for (const Simulator& sim : sims.list) {
        rusage usage{};
        Reap(sim.pid, &usage);
        sims.cpuSeconds += CpuSeconds(usage);
        QFile out(sim.out);
        unsigned long long commands = 0, in = 0, sent = 0;
        if (out.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = out.readAll().trimmed().split('\n');
            std::sscanf(lines.last().constData(), "orvanto-devsim: %llu commands, %llu bytes in, %llu bytes out",
                        &commands, &in, &sent);
        }
        sims.wireSeconds += static_cast<double>(in + sent) * 10.0 / kBaud;
    }
}

struct Figures
{
    double wallSeconds = 0;
    double toolCpuSeconds = 0;
    double simCpuSeconds = 0;
    double wireSeconds = 0; // of all devices together
};

Figures RunOnce(const QString& bin, const QString& folder, const QString& file, int devices, bool whole)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // devices 0: the single download, on one simulator.
    Simulators sims = StartSimulators(bin, folder, std::max(devices, 1), whole);
    QStringList args{bin + QStringLiteral("/orvanto-cli")};
    if (devices == 0) {
        args << QStringLiteral("--port") << sims.list.front().link << QStringLiteral("download")
             << QStringLiteral("--verify") << file;
    } else {
        QFile plan(folder + QStringLiteral("/plan.csv"));
        plan.open(QIODevice::WriteOnly);
        plan.write("tag,port,file\n");
        for (int i = 0; i < devices; ++i)
            plan.write(QStringLiteral("TT-%1,%2,%3\n").arg(101 + i).arg(sims.list[i].link, file).toUtf8());
        plan.close();
        args << QStringLiteral("batch") << QStringLiteral("--verify") << plan.fileName();
    }
    const Clock::time_point start = Clock::now();
    const pid_t tool = Spawn(args, folder + QStringLiteral("/tool.out"), folder + QStringLiteral("/tool.err"));
    rusage usage{};
    const int code = Reap(tool, &usage);
    Figures f;
    f.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    f.toolCpuSeconds = CpuSeconds(usage);
    StopSimulators(sims);
    f.simCpuSeconds = sims.cpuSeconds;
    f.wireSeconds = sims.wireSeconds;
    if (code != 0) {
        QFile err(folder + QStringLiteral("/tool.err"));
        err.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "orvanto-cli ended with %d:\n%s\n", code, err.readAll().constData());
        std::exit(2);
    }
    return f;
}

// The best of runs (the machine is shared): the shortest wall time.
Figures Best(const QString& bin, const QString& folder, const QString& file, int devices, bool whole, int runs)
{
    Figures best = RunOnce(bin, folder, file, devices, whole);
    for (int i = 1; i < runs; ++i) {
        const Figures f = RunOnce(bin, folder, file, devices, whole);
        if (f.wallSeconds < best.wallSeconds)
            best = f;
    }
    return best;
}

void PrintLoad()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load average: %s", loadavg.readLine().constData());
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    QTemporaryDir work;
    // The tool's profile and backups stay in the bench's own folders.
    qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", work.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    CResourceDatabase texts;
    texts.Create();
    g_pResourceDatabase = &texts;

    // A file that changes a few settings of the simulator's defaults.
    const QString file = work.filePath(QStringLiteral("tt.cfg"));
    const std::unique_ptr<CParBase> set = CreateParameterSet(0);
    set->SetItemString(58, QStringLiteral("7"), true);
    set->SetItemString(30009, QStringLiteral("45"), true);
    set->SaveFile(file);
    const QString folder = work.filePath(QStringLiteral("run"));

    std::printf("type V download with backup and verify, simulators paced at %d bit/s, each its own process;\n"
                "best of %d run(s); machine with %u cores\n",
                kBaud, runs, std::thread::hardware_concurrency());
    bool missed[2] = {false, false}; // byte by byte, whole answers
    for (const bool whole : {true, false}) {
        std::printf(whole ? "== answers handed over whole (--whole-answers)\n"
                          : "== answers byte by byte at exact byte times\n");
        PrintLoad();
        const Figures single = Best(bin, folder, file, 0, whole, runs);
        const double wire = single.wireSeconds;
        std::printf("single device (download --verify): wall %.2f s, wire %.2f s, tool CPU %.3f s = %.4f of the wire "
                    "time, simulator CPU %.2f s\n",
                    single.wallSeconds, wire, single.toolCpuSeconds, single.toolCpuSeconds / wire,
                    single.simCpuSeconds);
        std::fflush(stdout);
        for (const int n : kCounts) {
            const Figures f = Best(bin, folder, file, n, whole, runs);
            const double ratio = f.wallSeconds / single.wallSeconds;
            const double cpuPerDevice = f.toolCpuSeconds / n;
            const double cpuShare = cpuPerDevice / wire;
            double goal = 0;
            for (const Goal& g : kWallGoals)
                if (g.devices == n)
                    goal = g.ratio;
            const bool wallMissed = goal > 0 && ratio > goal;
            const bool cpuMissed = cpuShare >= kCpuGoal;
            missed[whole] = missed[whole] || wallMissed || cpuMissed;
            char wallGoal[64] = "no goal";
            if (goal > 0)
                std::snprintf(wallGoal, sizeof wallGoal, "goal at most %.2f", goal);
            std::printf("N=%-2d batch wall %.2f s = %.3f of the single device's (%s)%s\n", n, f.wallSeconds, ratio,
                        wallGoal, wallMissed ? "  GOAL MISSED" : "");
            std::printf(
                "     tool CPU %.3f s, per device %.3f s = %.4f of one device's wire time (goal under %.2f)%s\n",
                f.toolCpuSeconds, cpuPerDevice, cpuShare, kCpuGoal, cpuMissed ? "  GOAL MISSED" : "");
            std::printf("     simulators' CPU %.2f s (%.2f s each), wire %.2f s each\n", f.simCpuSeconds,
                        f.simCpuSeconds / n, f.wireSeconds / n);
            std::fflush(stdout);
        }
    }
    PrintLoad();
    g_pResourceDatabase = nullptr;
    std::printf("goals with whole answers: %s; byte by byte: %s\n", missed[1] ? "MISSED" : "met",
                missed[0] ? "MISSED" : "met");
    return missed[1] ? 1 : 0;
}
