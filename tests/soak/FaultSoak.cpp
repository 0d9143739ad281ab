// Fault soak: orvanto-cli against a simulated transmitter that misbehaves in
// one way at a time, for every device type, over and over for a while. A
// run may fail, but only with a message and a non-zero exit code; a run that
// succeeds holds the device's true values; the device is never left outside
// normal operation while it can still be reached, and no file is ever left
// half-written.
//
//   soak_faults [SECONDS_PER_CASE] [FAULT]
#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "devsim/DeviceSimulator.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/SetComparison.h"
#include "platform/AppProfile.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <random>

namespace
{
// Used both for reading the true settings and for comparing them, so the two cover the same
// channels.
constexpr int kAllChannels = 0x0F00;

// One way of misbehaving. apply runs anew for each round, so a fault with a random count strikes
// at a different point of the exchange each time.
struct Fault
{
    const char* name;
    // Sets the fault on options; the random source varies its count.
    std::function<void(CSimOptions&, std::mt19937&)> apply;
    // The device may be unreachable afterwards (it never answers again), so
    // its operating mode cannot be required.
    bool mayBeUnreachable = false;
};

// Both ends are included, and low must not be greater than high.
int Uniform(std::mt19937& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Built once and kept for the whole run. The names head the report lines and are what the FAULT
// argument is matched against, letter for letter. Entries that leave out the last member keep
// mayBeUnreachable false, so their operating mode is checked after every run.
const std::vector<Fault>& Faults()
{
    static const std::vector<Fault> faults = {
        {"none", [](CSimOptions&, std::mt19937&) {}},
        {"no-answer-after", [](CSimOptions& o, std::mt19937& r) { o.m_nNoAnswerAfter = Uniform(r, 1, 1500); }, true},
        {"drop-every", [](CSimOptions& o, std::mt19937& r) { o.m_nDropEvery = Uniform(r, 4, 600); }},
        {"garbage-every", [](CSimOptions& o, std::mt19937& r) { o.m_nGarbageEvery = Uniform(r, 4, 600); }},
        {"lowercase-g", [](CSimOptions& o, std::mt19937&) { o.m_bLowercaseG = true; }},
        {"split-bytes", [](CSimOptions& o, std::mt19937&) { o.m_nSplitBytesMs = 1; }},
        {"hangup-return",
         [](CSimOptions& o, std::mt19937& r) {
             o.m_nHangupAfter = Uniform(r, 1, 1500);
             o.m_nReturnAfterMs = Uniform(r, 100, 1500);
         }},
        {"unknown-identity",
         [](CSimOptions& o, std::mt19937&) {
             o.m_bIdentitySet = true;
             o.m_baIdentity = "XY9000 Ver2.00";
         }},
        {"locked", [](CSimOptions& o, std::mt19937&) { o.m_bLocked = true; }},
        {"late-answer",
         [](CSimOptions& o, std::mt19937& r) {
             o.m_nLateAnswer = Uniform(r, 1, 1500);
             o.m_nLateAnswerMs = Uniform(r, 1050, 1900);
         }},
    };
    return faults;
}

// The program is looked for beside this executable, so both have to be built into the same
// directory.
QString Cli()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvanto-cli");
}

// The defaults describe a run that never finished: normalExit is false and -1 lies outside the
// accepted codes 1 to 4, so SoakCase reports such a run without a special case.
struct Run
{
    int exitCode = -1;
    bool normalExit = false;
    QString out;
    QString err;
};

Run RunCli(const QStringList& args, const QString& profileFolder)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets a profile folder of its own, apart from the one this process writes the port
    // name to in TrueSettings.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), profileFolder);
    process.setProcessEnvironment(env);
    process.start(Cli(), args);
    Run run;
    if (!process.waitForFinished(10 * 60 * 1000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        process.waitForFinished();
        run.err = QStringLiteral("<hung>");
        return run;
    }
    run.exitCode = process.exitCode();
    run.normalExit = process.exitStatus() == QProcess::NormalExit;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The device's true settings, read over the same port with its faults off.
std::unique_ptr<CParBase> TrueSettings(CDeviceSimulator& sim)
{
    sim.SetFaults(false);
    // A device that hung up may still be away. Up to 100 waits of 50 ms give it 5 seconds, well
    // beyond the longest return delay of 1500 ms set in Faults().
    for (int i = 0; i < 100 && !sim.IsPresent(); ++i)
        QThread::msleep(50);
    // Connect() takes no port, so the name goes into the profile beforehand.
    AppProfile::WriteString(QStringLiteral("ComSettings"), QStringLiteral("COMPortName"), sim.PortPath());
    CCommInterface comm;
    comm.Connect();
    CDeviceInterface device;
    device.m_pComm = &comm;
    device.UploadSettings(kAllChannels);
    // The set is moved out because device ends with this function; its progress sink is cleared
    // for the same reason, as the set lives on in the caller.
    std::unique_ptr<CParBase> set = std::move(device.m_pParSet);
    set->SetProgressSink(nullptr);
    sim.SetFaults(true);
    return set;
}

// type is the index of the device type, not its letter. The clone belongs to the caller and so may
// outlive the local type list.
std::unique_ptr<CParBase> Load(const QString& path, int type)
{
    CDeviceType types;
    std::unique_ptr<CParBase> set = types.SelectType(type)->Clone();
    set->LoadFile(path);
    return set;
}

// Each run counts as either succeeded or failed, but it can add several violations, so their
// number may exceed the runs.
struct Tally
{
    int runs = 0;
    int succeeded = 0;
    int failed = 0;
    QStringList violations;
};

// A file for download: a clean device's settings with a few changed, so a
// download really changes the device.
QString MakeDownloadFile(char type, const QString& folder, const QString& profile)
{
    // No fault is applied here: a failure in this step says nothing about fault handling and ends
    // the whole program.
    CSimOptions options;
    options.m_chType = type;
    CDeviceSimulator sim(options);
    QString error;
    if (!sim.Start(&error))
        qFatal("simulator: %s", qPrintable(error));
    const QString path = folder + QStringLiteral("/download-%1.cfg").arg(QLatin1Char(type));
    const Run run = RunCli({QStringLiteral("--port"), sim.PortPath(), QStringLiteral("upload"), path}, profile);
    if (run.exitCode != 0)
        qFatal("clean upload failed: %s", qPrintable(run.err));
    CDeviceType types;
    // The position of the letter is the type index: V is 0, T is 1, R is 2, M is 3 and S is 4.
    // SoakCase uses the same string, and the two must stay alike.
    const int number = QByteArrayLiteral("VTRMS").indexOf(type);
    std::unique_ptr<CParBase> set = Load(path, number);
    set->SetItemString(58, QStringLiteral("7"), true);
    set->SaveFile(path);
    return path;
}

// Records a violation and carries on, so one run can be reported for several reasons.
void Check(Tally& tally, bool condition, const QString& what)
{
    if (!condition)
        tally.violations << what;
}

// Repeats upload, download and monitor in turn, each against a newly started simulator, so no
// damage carries over from one round to the next. The time is looked at only between rounds; a
// round once begun is finished.
void SoakCase(const Fault& fault, char type, int seconds, const QString& folder, const QString& profile,
              const QString& downloadFile, std::mt19937& random, Tally& tally)
{
    const int number = QByteArrayLiteral("VTRMS").indexOf(type);
    const QStringList operations = {QStringLiteral("upload"), QStringLiteral("download"), QStringLiteral("monitor")};
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; clock.elapsed() < seconds * 1000LL; ++round) {
        CSimOptions options;
        options.m_chType = type;
        options.m_strLink = folder + QStringLiteral("/port");
        fault.apply(options, random);
        CDeviceSimulator sim(options);
        QString error;
        if (!sim.Start(&error))
            qFatal("simulator: %s", qPrintable(error));
        // Rounds 0, 1 and 2 upload, download and monitor; round 3 uploads again.
        const QString operation = operations.at(round % operations.size());
        const QString target = folder + QStringLiteral("/upload.cfg");
        // A file left by an earlier successful upload would otherwise be taken for the remains of
        // a failed one.
        QFile::remove(target);
        QStringList args{QStringLiteral("--port"), sim.PortPath(), operation};
        if (operation == QLatin1String("upload"))
            args << target;
        else if (operation == QLatin1String("download"))
            args << QStringLiteral("--verify") << downloadFile;
        else
            args << QStringLiteral("--count") << QStringLiteral("3") << QStringLiteral("--interval")
                 << QStringLiteral("0");
        const Run run = RunCli(args, profile);
        ++tally.runs;
        const QString label = QStringLiteral("%1 %2 %3 round %4")
                                  .arg(QLatin1String(fault.name))
                                  .arg(QLatin1Char(type))
                                  .arg(operation)
                                  .arg(round);

        Check(tally, run.normalExit, label + QStringLiteral(": did not end normally ") + run.err);
        if (run.exitCode == 0) {
            ++tally.succeeded;
            // Reading back can itself throw. That becomes a violation of this round instead of
            // ending the soak.
            try {
                if (operation == QLatin1String("upload")) {
                    const auto file = Load(target, number);
                    const auto truth = TrueSettings(sim);
                    Check(tally, CompareParameterSets(*truth, *file, kAllChannels).nDiffering == 0,
                          label + QStringLiteral(": the saved file differs from the device"));
                } else if (operation == QLatin1String("download")) {
                    const auto file = Load(downloadFile, number);
                    const auto truth = TrueSettings(sim);
                    Check(tally, CompareParameterSets(*truth, *file, kAllChannels).nDiffering == 0,
                          label + QStringLiteral(": the device does not hold the downloaded file"));
                }
            } catch (const CException& e) {
                Check(tally, false, label + QStringLiteral(": checking the result failed: ") + e.GetErrorText());
            }
        } else {
            ++tally.failed;
            // A hung run arrives here with -1 and is caught by the range.
            Check(tally, run.exitCode >= 1 && run.exitCode <= 4,
                  label + QStringLiteral(": exit code %1").arg(run.exitCode));
            Check(tally, !run.err.trimmed().isEmpty(), label + QStringLiteral(": failed without a message"));
            if (operation == QLatin1String("upload"))
                Check(tally, !QFile::exists(target), label + QStringLiteral(": a failed upload left a file"));
        }
        // Only the port link, the download file and a complete upload file
        // may be in the folder: never a temporary file.
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            Check(tally, name == QLatin1String("port") || name.endsWith(QLatin1String(".cfg")),
                  label + QStringLiteral(": left behind ") + name);
        // Asked while the simulator is still running, and after TrueSettings has used the device
        // on a successful upload or download.
        if (!fault.mayBeUnreachable)
            Check(tally, sim.OperatingMode() == 0,
                  label + QStringLiteral(": device left in operating mode %1").arg(sim.OperatingMode()));
        sim.Stop();
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 and is raised to 1 second. The time applies to each pair
    // of fault and device type: 10 faults by 5 types at the default 120 seconds take about 100
    // minutes.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir work;
    // Set before the first use of the profile, so that the port names written here stay in the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("own-profile")).toLocal8Bit());
    AppProfile::SetApplicationName(QStringLiteral("ORVANTO"));
    CResourceDatabase database;
    g_pResourceDatabase = &database;
    database.Load(QStringLiteral("English.lng"));
    const QString profile = work.filePath(QStringLiteral("cli-profile"));
    const QString folder = work.filePath(QStringLiteral("files"));
    QDir().mkpath(folder);

    // The fixed seed repeats the sequence of random counts, but how many are drawn for a case
    // depends on how many rounds fit into its time.
    std::mt19937 random(20261216);
    int violations = 0;
    std::printf("%-17s %-4s %6s %6s %6s  %s\n", "fault", "type", "runs", "ok", "failed", "violations");
    for (const Fault& fault : Faults()) {
        if (!only.isEmpty() && only != QLatin1String(fault.name))
            continue;
        for (const char type : {'V', 'T', 'R', 'M', 'S'}) {
            // Written to the parent of the folder that SoakCase inspects for leftovers.
            const QString downloadFile = MakeDownloadFile(type, work.path(), profile);
            Tally tally;
            SoakCase(fault, type, seconds, folder, profile, downloadFile, random, tally);
            std::printf("%-17s %-4c %6d %6d %6d  %d\n", fault.name, type, tally.runs, tally.succeeded, tally.failed,
                        static_cast<int>(tally.violations.size()));
            for (const QString& v : tally.violations)
                std::printf("    %s\n", qPrintable(v));
            // Shows each finished case at once, even when the output goes to a file or pipe.
            std::fflush(stdout);
            violations += static_cast<int>(tally.violations.size());
        }
    }
    std::printf("%s: %d violation(s)\n", violations == 0 ? "PASSED" : "FAILED", violations);
    // The database is local to main, so the global pointer must not outlast it.
    g_pResourceDatabase = nullptr;
    return violations == 0 ? 0 : 1;
}
