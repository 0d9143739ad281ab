// The main window against a simulated transmitter:
//
// 1. Polling while online, with the simulator paced at 38400 bit/s, for each
//    device type: status polls per second against the paced maximum (one
//    poll's bytes on the wire, as the simulator counts them), the commands
//    of a later poll, and the program's CPU time per poll (user-interface
//    and status threads) against that wire time.
// 2. Text writes of the four device lists per poll once their rows are
//    stable and the polled values do not change.
// 3. Start-up to a shown main window (offscreen) and resident memory after
//    connecting, each against a minimal Qt widget program measured in the
//    same run (both as child processes of this benchmark).
#include "devsim/DeviceSimulator.h"
#include "language/LanguageModule.h"
#include "language/ResourceDatabase.h"
#include "platform/AppProfile.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "shell/NVXDlg.h"
#include "shell/StaticBuffer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace
{
constexpr double kPollRatioGoal = 0.95;
constexpr int kPacedBaud = 38400;

bool WaitFor(const std::function<bool()>& pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms)
            return false;
        // Sleeps in the event loop until something happens (or 10 ms).
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// CPU time of one thread of this process in seconds (on-CPU time the
// scheduler counts, in nanoseconds).
double ThreadCpuSeconds(const QString& tid)
{
    QFile file(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
    if (!file.open(QIODevice::ReadOnly))
        return 0.0;
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 0).toDouble() / 1e9;
}

QString ThreadName(const QString& tid)
{
    QFile file(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

// CPU time of the user-interface thread (the process's first) and of the
// worker threads that QThread starts (the status thread); the simulator's
// thread is not counted.
struct WindowCpu
{
    double ui = 0.0;
    double workers = 0.0;
};

WindowCpu WindowCpuSeconds()
{
    WindowCpu cpu;
    const QString self = QString::number(::getpid());
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid == self)
            cpu.ui += ThreadCpuSeconds(tid);
        else if (ThreadName(tid) == QLatin1String("QThread"))
            cpu.workers += ThreadCpuSeconds(tid);
    }
    return cpu;
}

double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 0).toDouble()
               : 0.0;
}

long ResidentKiB()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void Verdict(bool met)
{
    std::printf("  %s\n", met ? "goal met" : "GOAL MISSED");
}

struct Simulator
{
    explicit Simulator(int baud, std::optional<int> heldInput = std::nullopt, char type = 'V')
    {
        CSimOptions options;
        options.m_chType = type;
        options.m_nBaud = baud;
        options.m_strLink = dir.filePath(QStringLiteral("port"));
        sim = std::make_unique<CDeviceSimulator>(options);
        QString error;
        if (!sim->Start(&error))
            std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        sim->HoldInput(heldInput);
    }
    ~Simulator() { sim->Stop(); }
    QTemporaryDir dir;
    std::unique_ptr<CDeviceSimulator> sim;
};

std::unique_ptr<CNVXDlg> ConnectedWindow(const QString& port)
{
    g_StaticBuffer.m_pFileSet.reset();
    auto window = std::make_unique<CNVXDlg>();
    window->show();
    window->m_strPortOverride = port;
    window->OnConnect();
    if (!WaitFor([&] { return window->State() == 2 && window->OnlineRun() >= 2; }, 20000))
        std::fprintf(stderr, "the device did not come online\n");
    return window;
}

// With recording, the trend page is shown and records every poll into a
// CSV file while the polls are counted.
int PollingWhileOnline(double seconds, char type, bool recording = false)
{
    Simulator device(kPacedBaud, std::nullopt, type);
    auto window = ConnectedWindow(device.sim->PortPath());
    QTemporaryDir records;
    if (recording) {
        window->m_deviceTab.setCurrentIndex(6);
        const QString path = records.filePath(QStringLiteral("trend.csv"));
        const FileDialogHandler previous = SetFileDialogHandler([path](const FILEDIALOGREQUEST&, QString* chosen) {
            *chosen = path;
            return true;
        });
        window->m_trendPage.OnRecord();
        SetFileDialogHandler(previous);
        if (!window->m_trendPage.IsRecording())
            std::fprintf(stderr, "the trend page did not start recording\n");
    }
    // Measured from the end of one poll to the end of another.
    const int polls0 = window->PollCount();
    WaitFor([&] { return window->PollCount() > polls0; }, 5000);
    const int startPolls = window->PollCount();
    const quint64 startBytes = device.sim->BytesIn() + device.sim->BytesOut();
    const quint64 startCommands = device.sim->CommandCount();
    const WindowCpu startCpu = WindowCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    WaitFor([&] { return timer.elapsed() >= seconds * 1000; }, int(seconds * 1000) + 1000);
    const int target = window->PollCount() + 1;
    WaitFor([&] { return window->PollCount() >= target; }, 5000);
    const double elapsed = timer.elapsed() / 1000.0;
    const int polls = window->PollCount() - startPolls;
    const double bytes = double(device.sim->BytesIn() + device.sim->BytesOut() - startBytes);
    const WindowCpu endCpu = WindowCpuSeconds();
    const double uiCpu = endCpu.ui - startCpu.ui;
    const double cpu = uiCpu + endCpu.workers - startCpu.workers;
    const double commands = double(device.sim->CommandCount() - startCommands);
    const qint64 rows = window->m_trendPage.Recorder().Rows();
    window->OnConnect();
    if (polls <= 0) {
        std::printf("polling: no poll finished\n");
        return 1;
    }
    const double wirePerPoll = bytes * 10.0 / kPacedBaud / polls;
    const double pollsPerSecond = polls / elapsed;
    const double ratio = pollsPerSecond * wirePerPoll;
    std::printf("Polling a type %c device while online at %d bit/s%s (%d polls in %.1f s, %.0f bytes and %.1f "
                "commands per poll):\n",
                type, kPacedBaud, recording ? " with the trend page shown and recording" : "", polls, elapsed,
                bytes / polls, commands / polls);
    if (recording)
        std::printf("  rows recorded %lld\n", static_cast<long long>(rows));
    std::printf("  polls per second %.2f, paced maximum %.2f (wire time of one poll %.1f ms)\n", pollsPerSecond,
                1.0 / wirePerPoll, wirePerPoll * 1000.0);
    std::printf("  ratio %.3f, goal >= %.2f\n", ratio, kPollRatioGoal);
    Verdict(ratio >= kPollRatioGoal);
    std::printf("  CPU time per poll (user-interface and status threads) %.2f ms = %.3f of the poll's wire time\n",
                cpu / polls * 1000.0, cpu / polls / wirePerPoll);
    // Where the time beyond the wire goes. The window updates its pages
    // while the next poll runs, so its work (at most its thread's CPU time)
    // is off the poll's path; what remains is the turnaround of each command
    // on the link (host and simulator waking up for every command).
    const double period = elapsed / polls;
    const double turnaround = (period - wirePerPoll) / (commands / polls);
    std::printf("  time per poll %.1f ms: wire %.1f ms, %.1f commands with %.2f ms turnaround each; the window's work "
                "%.2f ms per poll runs beside the next poll (load average %.1f on %d cores)\n",
                period * 1000.0, wirePerPoll * 1000.0, commands / polls, turnaround * 1000.0, uiCpu / polls * 1000.0,
                LoadAverage(), QThread::idealThreadCount());
    return ratio >= kPollRatioGoal ? 0 : 1;
}

int TextWritesOfStableRows()
{
    Simulator device(0, 543210);
    auto window = ConnectedWindow(device.sim->PortPath());
    // Every channel read once more, then rows and values are stable.
    WaitFor([&] { return window->PollCount() >= 3; }, 5000);
    auto writes = [&] {
        qint64 n = 0;
        for (const auto& page : window->m_aDevicePages)
            n += page.m_list.TextWriteCount();
        return n;
    };
    const qint64 before = writes();
    const int polls = window->PollCount();
    WaitFor([&] { return window->PollCount() >= polls + 50; }, 30000);
    const int done = window->PollCount() - polls;
    const double perRefresh = double(writes() - before) / (done * 4);
    window->OnConnect();
    std::printf("Device lists with unchanged values (%d polls, 4 lists each):\n", done);
    std::printf("  text writes per list refresh %.3f, goal 0\n", perRefresh);
    Verdict(perRefresh == 0.0);
    return perRefresh == 0.0 ? 0 : 1;
}

// --- child processes for start-up and memory

// A child's own application object (the arguments must outlive it).
int g_nChildArgc = 1;
char g_szChildName[] = "ORVANTO";
char* g_apChildArgv[] = {g_szChildName, nullptr};

int ChildMinimal()
{
    QApplication app(g_nChildArgc, g_apChildArgv);
    QWidget widget;
    widget.resize(640, 480);
    widget.show();
    WaitFor([&] { return widget.windowHandle() && widget.windowHandle()->isExposed(); }, 10000);
    std::printf("shown\n");
    std::fflush(stdout);
    std::printf("rss %ld\n", ResidentKiB());
    std::fflush(stdout);
    return 0;
}

int ChildMainWindow(const QString& port)
{
    QApplication app(g_nChildArgc, g_apChildArgv);
    // As the program starts: its profile, its language, its file pane.
    AppProfile::SetApplicationName(QStringLiteral("ORVANTO"));
    SetMessageBoxHandler([](const QString&, const QString&, MessageIcon, MessageButtons) { return int(IDOK); });
    LoadLanguageModule(0);
    CNVXDlg window;
    window.show();
    WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000);
    std::printf("shown\n");
    std::fflush(stdout);
    window.m_strPortOverride = port;
    window.OnConnect();
    WaitFor([&] { return window.State() == 2 && window.OnlineRun() >= 2; }, 20000);
    std::printf("rss %ld\n", ResidentKiB());
    std::fflush(stdout);
    window.OnConnect();
    return 0;
}

struct ChildFigures
{
    double startMs = 0;
    long rssKiB = 0;
};

ChildFigures RunChild(const QStringList& args, const QString& profile)
{
    ChildFigures figures;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile);
    child.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    QByteArray out;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(100);
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "shown")
                figures.startMs = timer.nsecsElapsed() / 1e6;
            else if (line.startsWith("rss "))
                figures.rssKiB = line.mid(4).toLong();
        }
        if (timer.elapsed() > 60000)
            break;
    }
    child.waitForFinished(10000);
    return figures;
}

int StartUpAndMemory(int rounds)
{
    Simulator device(0);
    QTemporaryDir profile;
    double mainStart = 1e9, minimalStart = 1e9;
    long mainRss = 0, minimalRss = 0;
    // The best of several rounds: the machine's other work only slows down.
    for (int i = 0; i < rounds; ++i) {
        const ChildFigures minimal = RunChild({QStringLiteral("--child-minimal")}, profile.path());
        const ChildFigures main = RunChild({QStringLiteral("--child-main"), device.sim->PortPath()}, profile.path());
        minimalStart = std::min(minimalStart, minimal.startMs);
        mainStart = std::min(mainStart, main.startMs);
        minimalRss = std::max(minimalRss, minimal.rssKiB);
        mainRss = std::max(mainRss, main.rssKiB);
    }
    std::printf("Start-up to a shown window, offscreen (best of %d):\n", rounds);
    std::printf("  main window %.1f ms, minimal Qt widget program %.1f ms, ratio %.2f (no fixed goal)\n", mainStart,
                minimalStart, mainStart / minimalStart);
    std::printf("Resident memory:\n");
    std::printf("  main window connected %ld KiB, minimal Qt widget program %ld KiB, ratio %.2f (no fixed goal)\n",
                mainRss, minimalRss, minimalRss ? double(mainRss) / minimalRss : 0.0);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--child-minimal") == 0)
        return ChildMinimal();
    if (argc >= 3 && qstrcmp(argv[1], "--child-main") == 0)
        return ChildMainWindow(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir profile;
    qputenv("XDG_CONFIG_HOME", profile.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetMessageBoxHandler([](const QString& text, const QString&, MessageIcon, MessageButtons) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return int(IDOK);
    });
    const double seconds = argc >= 2 ? QString::fromLocal8Bit(argv[1]).toDouble() : 20.0;
    int failures = 0;
    for (const char type : {'V', 'T', 'R', 'M', 'S'})
        failures += PollingWhileOnline(seconds > 0 ? seconds : 20.0, type);
    failures += PollingWhileOnline(seconds > 0 ? seconds : 20.0, 'V', true);
    failures += TextWritesOfStableRows();
    failures += StartUpAndMemory(5);
    return failures == 0 ? 0 : 1;
}
