#pragma once

#include "CliTool.h"
#include "device/DownloadProcedure.h"
#include "parameters/ParBase.h"
#include "platform/Exception.h"

#include <QString>
#include <QTextStream>
#include <atomic>
#include <functional>
#include <memory>

class CCommInterface;
class CDeviceInterface;
class CParBase;
struct COMPARERESULT;

// Failures of the link and the device end the run with code 3, failures of
// files with code 4; the text is the one the program would show.
template <typename F> auto Phase(int exitCode, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const CCliFailure&) {
        throw;
    } catch (const CException& e) {
        throw CCliFailure(exitCode, e.GetErrorText());
    } catch (const std::exception& e) {
        throw CCliFailure(exitCode, CliText("IDS_CLI_UNEXPECTED", {QString::fromLocal8Bit(e.what())}));
    }
}

template <typename F> auto DevicePhase(F&& f) -> decltype(f())
{
    return Phase(kCliExitDevice, std::forward<F>(f));
}

template <typename F> auto FilePhase(F&& f) -> decltype(f())
{
    return Phase(kCliExitFile, std::forward<F>(f));
}

// The device operations of orvanto-cli on one open link: identification,
// the download (the device layer's CDownloadProcedure, with this tool's
// messages and exit codes) and its dry run, the upload. Result lines go to
// out; an upload runs through the transfer runner, which shows its progress
// (and may run it on another thread); a download runs on the calling thread
// and tells its steps and progress to the step sink. The single-device
// commands and the batch share them, so a device in a batch meets the same
// steps and messages.
class CDeviceSteps
{
public:
    // Runs operation, a transfer of device named by the message labelKey,
    // and returns when it has ended; its failure is thrown as DevicePhase
    // throws it.
    using TransferRunner =
        std::function<void(CDeviceInterface& device, const char* labelKey, const std::function<void()>& operation)>;

    // Every setting the program transfers: the channel bits of all four channels.
    static constexpr int kAllChannels = CParBase::kAllChannels;

    // port names the device in the commands a message gives (restoring a
    // backup, returning it to normal operation). abortFlag is the flag the
    // reads of the calling thread and of the runner's threads end on when
    // the run is stopped (null: never stopped). steps hears each step of a
    // download begin and its transfers' progress, and step None at its end.
    CDeviceSteps(CCommInterface& comm, QTextStream& out, TransferRunner runner, QString port = {},
                 const std::atomic<bool>* abortFlag = nullptr, CDownloadProcedure::Progress steps = {});

    // Loads a parameter file into a new set of the type its model names.
    static std::unique_ptr<CParBase> LoadParameterFile(const QString& path);

    // Reads the device's identity and gives the type number of the model it
    // names; an unknown model fails. IdentifyLocked expects the caller to
    // hold the link's mutex, Identify takes it.
    int IdentifyLocked(QString* identity);
    int Identify(QString* identity);
    // Uploads every setting of a device of the given type into a fresh set.
    std::unique_ptr<CParBase> UploadAll(int type);
    void PrintDifferences(const COMPARERESULT& result);

    // download [--verify] [--no-backup]: the steps of CDownloadProcedure
    // with options (read once for this download). filePath is the file's
    // name in the messages. The settings about to change are printed in
    // compare's line form with their count once the device has been read
    // and before anything is written; a device that already holds every
    // setting is told so and left alone (exit code 0). Returns the exit
    // code; throws CCliFailure. outcome, when given, is filled as far as the
    // steps got, also when they fail.
    //
    // A download that fails or is stopped (the abort flag) throws a text
    // that says why (the stop signal by name) and what the device holds
    // now: nothing of the file, the whole file, or part of it. A device left
    // with part of the file is first returned to normal operation (one
    // attempt, which a stop cannot cut short); the text says whether it
    // answered, where its backup is and the commands that restore it or
    // return it to normal operation. A stop ends with exit code 3.
    int Download(const CParBase& file, const QString& filePath, const DOWNLOADOPTIONS& options,
                 DOWNLOADOUTCOME* outcome = nullptr);
    // download --dry-run: the same steps up to the preview, which says no;
    // no backup, no operating mode, no write. A device the download would
    // refuse, or of another model, fails as the download would. Returns
    // what was found (pFound, changes).
    DOWNLOADOUTCOME DryRun(const CParBase& file, const QString& filePath);
    // The step a download is in, as the tool shows it; empty for a step
    // that shows nothing.
    static QString StepText(EDownloadStep step);
    // Why a device refuses settings, as its status shows it.
    static QString RefusalText(EDownloadRefusal refusal);
    // The rows a download is about to change and their count.
    void PrintChanges(const COMPARERESULT& result);

    // Whether the run was stopped (its abort flag is set).
    bool Stopped() const;
    // "Stopped by SIGTERM.": the first stop signal of the run, by name.
    static QString StopText();
    // reason (a failure's text, or StopText when stopped) followed by what a
    // download that got as far as done left in the device; for a failure
    // after Download itself has returned (the batch's report reading).
    QString OutcomeText(const QString& reason, const DOWNLOADOUTCOME& done, const QString& filePath) const;

    // One attempt to put the device into normal operation (operating mode
    // 0), with the reads on even when the run is being stopped: a signal
    // cannot be asked, and normal operation is the safe state. True when
    // the device answered.
    bool ReturnToNormalOperation();

private:
    // What the device does not hold: the download's failure or stop as
    // this tool words it, with its exit code.
    [[noreturn]] void ThrowEnd(const DOWNLOADOUTCOME& done, const CParBase& file, const QString& filePath) const;
    // A file of another model than the device's: the file, both models and
    // the port, then the download's own refusal.
    QString WrongModelText(const DOWNLOADOUTCOME& done, const CParBase& file, const QString& filePath) const;
    // Tells the step sink that the download has ended (step None).
    void EndSteps();
    // The lines after a completed writing.
    void PrintWritten(const CParBase& file, const QString& filePath);
    void PrintUntransferred(const CParBase& file);
    // A text for the command line that gives word to the shell as one word.
    static QString ShellWord(const QString& word);

    CCommInterface& m_comm;
    QTextStream& m_out;
    TransferRunner m_runner;
    QString m_strPort;
    const std::atomic<bool>* m_pAbortFlag;
    CDownloadProcedure::Progress m_steps;
};
