// Full upload (channel bits 0x0F00) of a simulated type V device: wall time
// against the time the exchanged bytes take on the wire, paced at 38400
// bit/s and unpaced, and the number of commands against the count of the
// transfer sequences; and what a line that loses one command in 200 costs
// (each loss waits out the one-second read time-out before its second
// attempt).
#include "device/DeviceInterface.h"
#include "devsim/DeviceSimulator.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "platform/AppProfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Commands of ReadIdentity plus the type V upload of every section named by
// the four channel bits of a new device (tables of two points), with the
// group cache saving repeated G commands and each pair read once.
int ExpectedCommands()
{
    const int identity = 1 + 2;                             // G05, I00 + D
    const int section0 = 1 + 11 * 2 - 3 * 2;                // G01, eleven rows of two commands, three pairs
    const int section1 = 6 * 2 - 2;                         // group 1 still selected, one pair
    const int sections2to4 = 3 * (1 + 6 * 2 - 2);           // G, six rows each, one pair
    const int display = 1 + 11 * 2;                         // G05, items 1 to 11
    const int table = 2 + 1 + 1 + 1 + 1 + 2 * 2;            // enable, I, DR, DZ, DR, the points in use
    const int tables = 1 + table + table + 3 * (1 + table); // tables 0 and 1 share group 1
    const int live = 1 + 3 * 2 + 2 + 1 + 2 * 2 + 1 + 2 * 2 + 4 * (1 + 2);
    const int monitors = 4 * (1 + 3 * 2 + 2);
    return identity + section0 + section1 + sections2to4 + display + tables + live + monitors;
}

// Median round trip of one byte over a bare pseudo-terminal (a thread on the
// master side echoes it): the turnaround cost that any program pays on this
// machine, whatever it does itself.
double PtyRoundTripSeconds()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    std::thread echo([master] {
        char c = 0;
        while (::read(master, &c, 1) == 1 && c != 'q' && ::write(master, &c, 1) == 1) {
        }
    });
    std::vector<double> trips;
    for (int i = 0; i < 2000; ++i) {
        QElapsedTimer clock;
        clock.start();
        char c = 'x';
        if (::write(slave, &c, 1) != 1 || ::read(slave, &c, 1) != 1)
            break;
        trips.push_back(clock.nsecsElapsed() / 1e9);
    }
    [[maybe_unused]] const ssize_t quit = ::write(slave, "q", 1);
    echo.join();
    ::close(slave);
    ::close(master);
    std::sort(trips.begin(), trips.end());
    return trips[trips.size() / 2];
}

struct Figures
{
    double wallSeconds;
    double wireSeconds;
    quint64 commands;
    unsigned long retries;
    unsigned long retryCommands;
};

Figures RunUpload(int baud, int dropEvery = 0)
{
    QTemporaryDir dir;
    CSimOptions options;
    options.m_nBaud = baud;
    options.m_nDropEvery = dropEvery;
    options.m_strLink = dir.filePath(QStringLiteral("port"));
    CDeviceSimulator sim(options);
    QString error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.toLocal8Bit().constData());
        std::exit(1);
    }
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), sim.PortPath());
    CCommInterface comm;
    comm.Connect();
    CDeviceInterface device;
    device.m_pComm = &comm;
    QElapsedTimer clock;
    clock.start();
    device.UploadSettings(0x0F00);
    const double wall = clock.nsecsElapsed() / 1e9;
    const Figures f{wall, sim.WireSeconds(), sim.CommandCount(), comm.RetryCount(), comm.RetryCommandCount()};
    comm.Close();
    sim.Stop();
    return f;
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

    const Figures paced = RunUpload(38400);
    const Figures unpaced = RunUpload(0);
    const Figures lossy = RunUpload(38400, 200);
    std::printf("commands: %llu (sequences give %d)\n", static_cast<unsigned long long>(paced.commands),
                ExpectedCommands());
    std::printf("paced 38400 bit/s: wall %.3f s, wire %.3f s, ratio %.3f (limit 1.05)\n", paced.wallSeconds,
                paced.wireSeconds, paced.wallSeconds / paced.wireSeconds);
    const double trip = PtyRoundTripSeconds();
    std::printf("pseudo-terminal round trip %.1f us; %llu of them take %.3f s, %.3f of the wire time\n", trip * 1e6,
                static_cast<unsigned long long>(paced.commands), trip * paced.commands,
                trip * paced.commands / paced.wireSeconds);
    std::printf("unpaced: wall %.3f s, wire %.3f s, own cost ratio %.4f (aim below 0.05)\n", unpaced.wallSeconds,
                unpaced.wireSeconds, unpaced.wallSeconds / unpaced.wireSeconds);
    std::printf("paced, 1 command in 200 lost: %llu commands, %lu sent once more costing %lu commands, wall %.3f s "
                "(%.3f s more than on a clean line, %.3f s a loss)\n",
                static_cast<unsigned long long>(lossy.commands), lossy.retries, lossy.retryCommands, lossy.wallSeconds,
                lossy.wallSeconds - paced.wallSeconds,
                lossy.retries ? (lossy.wallSeconds - paced.wallSeconds) / lossy.retries : 0.0);
    g_pResourceDatabase = nullptr;
    return paced.commands == static_cast<quint64>(ExpectedCommands()) ? 0 : 1;
}
