// What the as-found backup adds to a download: a type V download of every
// setting against the simulator paced at 38400 bit/s, with and without the
// backup, and the added wall time against the wire time of one upload.
#include "device/AsFoundBackup.h"
#include "device/DeviceInterface.h"
#include "devsim/DeviceSimulator.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ParBase.h"
#include "platform/AppProfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// Times four operations on the link (upload, backup, and download with and without backup) and
// turns them into one ratio and an exit code. Run() carries out one operation against a simulator
// of its own and returns wall and wire time, and Best() repeats it and keeps the fastest run. The
// runs share the temporary profile that main() sets up, which also carries the simulator's port
// name to the connection, so they must go one after another.
constexpr int kAllChannels = 0x0F00;
constexpr int kBaud = 38400;
constexpr double kRatioGoal = 1.05;
// The machine is shared: each figure is the best of a few runs.
constexpr int kRuns = 3;

struct Figures
{
    double wallSeconds = 0;
    double wireSeconds = 0;
};

enum class ERun { Upload, Backup, Download, DownloadWithBackup };

// Each call builds a new simulator, so a download never meets settings left by an earlier run and
// the wire time covers this run alone.
Figures Run(ERun what, const CParBase& source, const QString& backupRoot)
{
    QTemporaryDir dir;
    CSimOptions options;
    options.m_nBaud = kBaud;
    options.m_strLink = dir.filePath(QStringLiteral("port"));
    CDeviceSimulator sim(options);
    QString error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.toLocal8Bit().constData());
        std::exit(1);
    }
    // Connect() is given no port, so the simulator's path goes into the profile first.
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), sim.PortPath());
    CCommInterface comm;
    comm.Connect();
    CDeviceInterface device;
    device.m_pComm = &comm;
    CAsFoundBackup backup(backupRoot);
    QElapsedTimer clock;
    // Started only after connecting, so starting the simulator and opening the port stay out of
    // the wall time.
    clock.start();
    switch (what) {
    case ERun::Upload:
        device.UploadSettings(kAllChannels);
        break;
    case ERun::Backup:
        backup.Save(comm, 0);
        break;
    case ERun::Download:
        device.DownloadSettings(source, kAllChannels);
        break;
    case ERun::DownloadWithBackup:
        device.DownloadSettings(source, kAllChannels, &backup);
        break;
    }
    // Braced initialisers are evaluated left to right: the clock is read first, and both figures
    // are taken before the link closes.
    const Figures f{clock.nsecsElapsed() / 1e9, sim.WireSeconds()};
    comm.Close();
    sim.Stop();
    return f;
}

// Keeps the whole Figures of the fastest run, so wall and wire time come from the same run rather
// than being separate minima.
Figures Best(ERun what, const CParBase& source, const QString& backupRoot)
{
    Figures best = Run(what, source, backupRoot);
    for (int i = 1; i < kRuns; ++i) {
        const Figures f = Run(what, source, backupRoot);
        if (f.wallSeconds < best.wallSeconds)
            best = f;
    }
    return best;
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir profile;
    // Set before the application object and any profile access, so that the user's own settings
    // and data folders stay out of the runs.
    qputenv("XDG_CONFIG_HOME", profile.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", profile.filePath(QStringLiteral("data")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    CResourceDatabase texts;
    texts.Create();
    g_pResourceDatabase = &texts;

    const std::unique_ptr<CParBase> source = CreateParameterSet(0);
    source->SetItemString(58, QStringLiteral("9"), true);
    const QString root = profile.filePath(QStringLiteral("backups"));

    const Figures upload = Best(ERun::Upload, *source, root);
    const Figures alone = Best(ERun::Backup, *source, root);
    const Figures plain = Best(ERun::Download, *source, root);
    const Figures backed = Best(ERun::DownloadWithBackup, *source, root);
    // With 10.0 s plain, 12.0 s backed and an upload of 2.0 s on the wire, added is 2.0 and the
    // ratio 1.00, which meets the goal; 12.2 s would give 1.10 and exit code 1.
    const double added = backed.wallSeconds - plain.wallSeconds;
    const double ratio = added / upload.wireSeconds;

    std::printf("type V at %d bit/s, every setting, best of %d runs\n", kBaud, kRuns);
    std::printf("upload:                  wall %.3f s, wire %.3f s\n", upload.wallSeconds, upload.wireSeconds);
    std::printf("backup alone (read, save): wall %.3f s, wire %.3f s\n", alone.wallSeconds, alone.wireSeconds);
    std::printf("download without backup: wall %.3f s, wire %.3f s\n", plain.wallSeconds, plain.wireSeconds);
    std::printf("download with backup:    wall %.3f s, wire %.3f s\n", backed.wallSeconds, backed.wireSeconds);
    std::printf("added by the backup: %.3f s = %.3f of the upload's wire time (goal at most %.2f)%s\n", added, ratio,
                kRatioGoal, ratio <= kRatioGoal ? "" : "  GOAL MISSED");
    // The wire time is a floor no program reaches; against the upload's own
    // wall time the backup's cost beyond reading shows.
    std::printf("added by the backup against the upload's wall time: %.3f\n", added / upload.wallSeconds);
    // Other work on the machine stretches every paced figure.
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load average while measured: %s", loadavg.readLine().constData());
    // The global points at a local of main(), so it is cleared before texts is destroyed.
    g_pResourceDatabase = nullptr;
    return ratio <= kRatioGoal ? 0 : 1;
}
