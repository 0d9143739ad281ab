// What making the parameter files of an instrument list costs: one
// "orvanto-cli plan make" of a plan of 1000 rows with ten setting columns
// each (lists and numbers, by key and by caption, every row its own
// values), all rows on one type V template. The time is the run's wall
// time, the memory its peak resident size, both of the tool's own process.
//
// Usage: bench_plan [RUNS]  (each figure the best of RUNS runs, default 3)
// The exit code is 1 when a goal is missed.
#include "device/DeviceType.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{
constexpr int kRows = 1000;
constexpr double kTimeGoal = 1.0;   // seconds
constexpr double kMemoryGoal = 100; // MB

// The plan: ten setting columns, three of them lists, each row its own
// range, filter time, display scale and channel 4 type.
QByteArray Plan()
{
    QByteArray text = "tag,port,file,Input/Input type,P51,Input/Input scale 100%,P53,Input/Display scale 100%,"
                      "Input/Decimal point,Input/Filter time,Output 4/Output type,Output 1/Output scale 0%,P1052\n";
    const char* types[] = {"-10 to +10 V DC", "-5 to +5 V DC", "0 to 20 mA DC"};
    const char* points[] = {"0", "0.0", "0.00", "0.000"};
    for (int n = 0; n < kRows; ++n) {
        const int type = n % 3;
        // A range inside each input type's own: -5..5 V fits all three tops.
        const double low = type == 2 ? 4 + (n % 7) * 0.5 : -4 + (n % 5) * 0.25;
        text += QStringLiteral("FT-%1,,v.cfg,%2,%3,%4,%5,%6,%7,%8,%9,")
                    .arg(n + 1, 4, 10, QLatin1Char('0'))
                    .arg(QString::fromLatin1(types[type]))
                    .arg(low, 0, 'f', 3)
                    .arg(low + 1 + (n % 3), 0, 'f', 3)
                    .arg(-(n % 100))
                    .arg(1000 + n)
                    .arg(QString::fromLatin1(points[n % 4]))
                    .arg(n % 31)
                    .arg(QString::fromLatin1(types[(n + 1) % 3]))
                    .toUtf8();
        text += QStringLiteral("%1,%2\n").arg(4 + (n % 8) * 0.5, 0, 'f', 3).arg(12.0 + (n % 8), 0, 'f', 3).toUtf8();
    }
    return text;
}

// The worst a plan within its limits asks: 1 MB of rows whose every one of
// 95 cells names a point of a table that is off with another value, so each
// is refused (and at most 1000 of them kept as problems).
QByteArray RefusedPlan()
{
    QByteArray text = "tag,file";
    for (int p = 1; p <= 95; ++p)
        text += QStringLiteral(",Input Table/Point %1 X").arg(p).toUtf8();
    text += '\n';
    QByteArray cells;
    for (int p = 0; p < 95; ++p)
        cells += ",1";
    for (int n = 0;; ++n) {
        const QByteArray row = QStringLiteral("T%1,v.cfg").arg(n).toUtf8() + cells + '\n';
        if (text.size() + row.size() > 1024 * 1024 || n >= 5000)
            break;
        text += row;
    }
    return text;
}

struct Run
{
    bool bOk = false;
    double dSeconds = 0;
    double dPeakMb = 0;
};

Run MakeFiles(const QString& tool, const QString& plan, const QString& out, int exitCode = 0, int files = kRows)
{
    QDir(out).removeRecursively();
    const QByteArray program = tool.toLocal8Bit(), planPath = plan.toLocal8Bit(), outPath = out.toLocal8Bit();
    std::vector<char*> argv{const_cast<char*>(program.constData()),
                            const_cast<char*>("plan"),
                            const_cast<char*>("make"),
                            const_cast<char*>(planPath.constData()),
                            const_cast<char*>(outPath.constData()),
                            nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.dPeakMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    run.bOk = WIFEXITED(status) && WEXITSTATUS(status) == exitCode && QDir(out).entryList(QDir::Files).size() == files;
    return run;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    CResourceDatabase database;
    database.Load(QStringLiteral("English.lng"));
    g_pResourceDatabase = &database;

    QTemporaryDir dir;
    QString error;
    if (!CreateParameterSet(0)->WriteParameterFile(dir.filePath(QStringLiteral("v.cfg")), &error)) {
        std::fprintf(stderr, "cannot write the template: %s\n", qPrintable(error));
        return 2;
    }
    const QString plan = dir.filePath(QStringLiteral("plan.csv"));
    {
        QFile file(plan);
        if (!file.open(QIODevice::WriteOnly) || file.write(Plan()) < 0)
            return 2;
    }
    // The environment the tool needs: its own profile, no display.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("profile")).toLocal8Bit());
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/orvanto-cli");

    Run best;
    for (int r = 0; r < runs; ++r) {
        const Run run = MakeFiles(tool, plan, dir.filePath(QStringLiteral("out")));
        if (!run.bOk) {
            std::fprintf(stderr, "plan make failed (see orvanto-cli plan make %s OUT)\n", qPrintable(plan));
            return 2;
        }
        if (r == 0 || run.dSeconds < best.dSeconds)
            best.dSeconds = run.dSeconds;
        if (r == 0 || run.dPeakMb < best.dPeakMb)
            best.dPeakMb = run.dPeakMb;
    }
    const bool timeOk = best.dSeconds < kTimeGoal;
    const bool memoryOk = best.dPeakMb < kMemoryGoal;
    std::printf("plan make, %d rows x 10 setting columns: %.3f s (goal < %.1f s) %s\n", kRows, best.dSeconds, kTimeGoal,
                timeOk ? "met" : "MISSED");
    std::printf("plan make, peak memory of the tool: %.1f MB (goal < %.0f MB) %s\n", best.dPeakMb, kMemoryGoal,
                memoryOk ? "met" : "MISSED");

    // No goal: the figures say what the limits bound.
    const QString refused = dir.filePath(QStringLiteral("refused.csv"));
    {
        QFile file(refused);
        if (!file.open(QIODevice::WriteOnly) || file.write(RefusedPlan()) < 0)
            return 2;
    }
    const Run worst = MakeFiles(tool, refused, dir.filePath(QStringLiteral("none")), 4, 0);
    if (!worst.bOk) {
        std::fprintf(stderr, "plan make did not refuse %s\n", qPrintable(refused));
        return 2;
    }
    std::printf("plan make, 1 MB plan with every cell refused: %.3f s, peak %.1f MB\n", worst.dSeconds, worst.dPeakMb);
    g_pResourceDatabase = nullptr;
    return timeOk && memoryOk ? 0 : 1;
}
