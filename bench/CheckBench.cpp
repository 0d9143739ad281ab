// The wire time of a calibration check: a type V device paced at 38400
// bit/s, five test points, one output; the settings read apart from the
// points (three input reads and one output read each).
#include "device/CheckProcedure.h"
#include "devsim/DeviceSimulator.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "platform/AppProfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kBaud = 38400;
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir profile;
    // Set before the application object and any profile access, so that the port name written
    // below goes to the temporary folder and not into the user's own settings.
    qputenv("XDG_CONFIG_HOME", profile.filePath(QStringLiteral("config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    CResourceDatabase texts;
    texts.Create();
    g_pResourceDatabase = &texts;

    // Each pass builds its own simulator, link and connection, so the second starts with fresh
    // counters and nothing left over from the first.
    for (const bool table : {false, true}) {
        QTemporaryDir dir;
        CSimOptions options;
        options.m_nBaud = kBaud;
        options.m_nInputPercent = 0;
        options.m_strLink = dir.filePath(QStringLiteral("port"));
        CDeviceSimulator sim(options);
        QString error;
        if (!sim.Start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        if (table)
            sim.SetValue(1, 95, "1"); // output 1's table on, with its points in use
        // Connect() takes no argument, so the simulator's port has to be in the profile before it
        // is called.
        AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), sim.PortPath());
        CCommInterface comm;
        comm.Connect();
        CHECKPLAN plan;
        // Outputs count from 0 here: entry 0 is the one printed as output 1.
        plan.vecOutputs = {0};
        CCheckProcedure check(comm, plan);
        QElapsedTimer clock;
        clock.start();
        check.Begin();
        // The simulator's counters run on from its start, so this snapshot, taken before the first
        // point, is what separates the settings from the points. Anything exchanged in Connect()
        // counts as settings here, while the wall clock starts only after it.
        const double settingsWire = sim.WireSeconds();
        const quint64 settingsCommands = sim.CommandCount();
        const double settingsWall = clock.nsecsElapsed() / 1e9;
        for (int i = 0; i < check.PointCount(); ++i) {
            // The input is set before the point is read. It is held in ten-thousandths of a
            // percent: a point at 25 % gives 250000.
            sim.HoldInput(static_cast<int>(check.PointPercent(i) * 10000));
            check.ReadPoint(i, std::nullopt);
        }
        const double wall = clock.nsecsElapsed() / 1e9;
        const double pointsWire = sim.WireSeconds() - settingsWire;
        std::printf("type V at %d bit/s, 5 points, output 1%s\n", kBaud,
                    table ? ", its table on (every point read)" : ", tables off");
        std::printf("  settings read: %llu commands, wire %.3f s, wall %.3f s\n",
                    static_cast<unsigned long long>(settingsCommands), settingsWire, settingsWall);
        std::printf("  5 points:      %llu commands, wire %.3f s (%.3f s a point), wall %.3f s\n",
                    static_cast<unsigned long long>(sim.CommandCount() - settingsCommands), pointsWire, pointsWire / 5,
                    wall - settingsWall);
        std::printf("  whole check:   wire %.3f s, wall %.3f s\n", sim.WireSeconds(), wall);
        comm.Close();
        sim.Stop();
    }
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load average while measured: %s", loadavg.readLine().constData());
    // Cleared while texts still exists, so the global never points to a destroyed database.
    g_pResourceDatabase = nullptr;
    // The figures are not held against a goal; only a simulator that fails to start gives exit
    // code 1.
    return 0;
}
