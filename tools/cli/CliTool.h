#pragma once

#include "CliOptions.h"
#include "device/DownloadProcedure.h"

#include <QString>
#include <QTextStream>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CCommInterface;
class CDeviceInterface;
class CDeviceSteps;
class CLiveRecord;
class CParBase;
struct COMPARERESULT;

// What monitor keeps from one reading to the next: the set of the device's
// model, its rows for the text lines and, with --csv, the columns its header
// named (made at the first reading that gave values).
struct MONITORLOG
{
    MONITORLOG();
    ~MONITORLOG();
    MONITORLOG(const MONITORLOG&) = delete;
    MONITORLOG& operator=(const MONITORLOG&) = delete;

    std::unique_ptr<CParBase> pSet;
    std::vector<int> vecItems;
    std::unique_ptr<CLiveRecord> pRecord;
};

// A failure that ends the run: the text for the user and the exit code.
class CCliFailure
{
public:
    CCliFailure(int exitCode, QString text) : m_nExitCode(exitCode), m_strText(std::move(text)) {}
    int m_nExitCode;
    QString m_strText;
};

// The commands of orvanto-cli on the program's own classes. Results go to
// the output stream, failures and progress to the error stream; the texts
// come from the loaded language file. Each command returns its exit code.
class CCliTool
{
public:
    CCliTool(const CCliOptions& options, QTextStream& out, QTextStream& err);
    ~CCliTool();
    CCliTool(const CCliTool&) = delete;
    CCliTool& operator=(const CCliTool&) = delete;

    // Runs the command of the options; failures are reported here.
    int Run();

    // Progress is written only while this is set (stderr is a terminal).
    bool m_bShowProgress = false;
    // Set from a signal handler to end a running monitor.
    static std::atomic<bool> s_bInterrupted;
    // Tells whether the output stream's destination failed (the program
    // checks the C stream under it); null: only the stream's own status.
    std::function<bool()> m_outputFailed;

    // The usage text of a command, or the general one for an empty name.
    static QString UsageText(const QString& command);

private:
    int Help();
    int Ports();
    int Identify();
    int Monitor();
    int Upload();
    int Download();
    // normal: operating mode 0, nothing else.
    int Normal();
    int Compare();
    // download --dry-run: what a download would change, nothing written.
    int DryRun(const CParBase& file);
    // compare FILE --with OTHER: two parameter files, no device.
    int CompareFiles();
    // Reads the device (of file's model, else wrongModelKey with exit 4)
    // and prints what differs from file as compare does; returns its exit code.
    int CompareWithDevice(const CParBase& file, const char* wrongModelKey);
    // report [--file FILE] [--compare FILE] OUT (CliReport.cpp).
    int Report();
    // table export|import (CliTable.cpp).
    int Table();
    // batch PLAN: many devices at once (CliBatch.cpp).
    int Batch();
    // plan make PLAN OUTDIR, plan template FILE, settings MODEL|FILE (CliPlan.cpp).
    int Plan();
    int PlanMake(const QString& planPath, const QString& outDir);
    int PlanTemplate(const QString& path);
    int Settings();
    // check OUT: a calibration check and its certificate (CliCheck.cpp).
    int Check();

    // The device steps on the open link, with this run's progress display.
    CDeviceSteps Steps();
    // Opens the link: the --port of this run, else the profile's port. The
    // profile is only read, never written.
    void OpenLink();
    // Reads the device's identity and gives the type number of the model it
    // names; an unknown model fails. IdentifyLocked expects the caller to
    // hold the link's mutex, IdentifyDevice takes it.
    int IdentifyDevice(QString* identity);
    int IdentifyLocked(QString* identity);
    // Loads a parameter file into a new set of the type its model names.
    std::unique_ptr<CParBase> LoadParameterFile(const QString& path);
    // On a terminal: the bar of the download's step under way (step None:
    // the download has ended).
    void ShowDownloadStep(EDownloadStep step, int percent);
    // Runs a device operation on a worker thread while the progress of
    // device is shown.
    void RunTransfer(CDeviceInterface& device, const char* labelKey, const std::function<void()>& operation);
    // Uploads every setting of a device of the given type into a fresh set.
    std::unique_ptr<CParBase> UploadAll(int type);
    void PrintDifferences(const COMPARERESULT& result);
    // One poll of monitor: opens the port when it is not open, identifies
    // the device (making the log's set on the first success) and reads its
    // live values. Returns the failure text of a poll that found no device,
    // in one line, empty on success.
    QString PollOnce(MONITORLOG& log);
    void WritePoll(const QString& stamp, const MONITORLOG& log);
    void WriteFailedPoll(const QString& stamp, const QString& failure, const MONITORLOG& log);
    // A failure's text as the terminal shows it: every line printable, and
    // the link's messages that name no port told with this run's port.
    QString ForTerminal(const QString& text) const;
    // Writes one line and makes sure it left: a failed write ends the run.
    void WriteLine(const QString& line);
    // withKey names the first set's side: "device", or "with" for a second file.
    void PrintCompareJson(const COMPARERESULT& result, const CParBase& device, const CParBase& file,
                          const QString& withKey = QStringLiteral("device"));

    const CCliOptions m_options;
    QTextStream& m_out;
    QTextStream& m_err;
    std::unique_ptr<CCommInterface> m_pComm;
    // The port OpenLink opened.
    QString m_strPortName;
    // The flag the device reads of this run end on when it is stopped by a
    // signal; null for the commands a signal ends at once (nothing written).
    const std::atomic<bool>* m_pAbortFlag = nullptr;
    // The download step whose bar is shown, and its percent (-1: none).
    EDownloadStep m_eShownStep = EDownloadStep::None;
    int m_nShownPercent = -1;
};

// The letter of a type number (0 V, 1 T, 2 R, 3 M, 4 S), or "?".
QString TypeLetter(int type);

// A file of another model than the device on port: the file and both
// models, as the plan check of a batch names them.
QString OtherModelText(const QString& filePath, const CParBase& file, const QString& port, int deviceType);
