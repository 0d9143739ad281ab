// How soon the program's first command reaches the device after the program
// is started with --connect, beside how long a minimal Qt program of one
// window takes to reach its event loop on this machine. The program itself
// runs as a process of its own (offscreen) against a simulator in this one.
//
//   bench_first_command           the comparison, five runs each
//   bench_first_command --minimal the minimal program (prints its time)
#include "devsim/DeviceSimulator.h"
#include "devsim/SimOptions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
qint64 NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int RunMinimal(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    QTimer::singleShot(0, &app, [&] {
        std::printf("%lld\n", static_cast<long long>(NowMs()));
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--minimal") == 0)
        return RunMinimal(argc, argv);
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ORVANTO"));
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));

    std::vector<double> minimal, first;
    for (int run = 0; run < 5; ++run) {
        QProcess process;
        process.setProcessEnvironment(env);
        const qint64 start = NowMs();
        process.start(self, {QStringLiteral("--minimal")});
        process.waitForFinished(30000);
        minimal.push_back(QString::fromLatin1(process.readAllStandardOutput()).trimmed().toLongLong() - start);
    }
    for (int run = 0; run < 5; ++run) {
        CSimOptions options;
        options.m_chType = 'V';
        options.m_strLink = home.filePath(QStringLiteral("port"));
        CDeviceSimulator sim(options);
        QString error;
        if (!sim.Start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        QProcess process;
        process.setProcessEnvironment(env);
        const qint64 start = NowMs();
        process.start(program, {QStringLiteral("--port"), sim.PortPath(), QStringLiteral("--connect")});
        while (sim.CommandCount() == 0 && NowMs() - start < 20000)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        first.push_back(static_cast<double>(NowMs() - start));
        process.kill();
        process.waitForFinished(5000);
        sim.Stop();
    }
    const double beyond = Median(first) - Median(minimal);
    std::printf("minimal Qt program to its event loop:  %6.0f ms (median of 5)\n", Median(minimal));
    std::printf("start to the first command on the wire: %6.0f ms (median of 5)\n", Median(first));
    std::printf("beyond the minimal program:            %6.0f ms   goal <= 30 ms: %s\n", beyond,
                beyond <= 30 ? "met" : "MISSED");
    return 0;
}
