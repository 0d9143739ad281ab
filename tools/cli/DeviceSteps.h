#pragma once

#include "CliTool.h"
#include "platform/Exception.h"

#include <QString>
#include <QTextStream>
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

// What one download did, beyond its messages (for a caller that reports
// on many devices).
struct DOWNLOADOUTCOME
{
    int nType = -1;
    QString strIdentity;
    // The backup file written; empty without one.
    QString strBackupPath;
    // The download itself was started: the device may hold some of the
    // file's settings (and may be in the setting mode if it failed).
    bool bWritingStarted = false;
    // The download ended: the device holds the file's settings.
    bool bWritten = false;
    // The settings read back by the verification; null without one.
    std::unique_ptr<CParBase> pReadBack;
    // Settings that differ from the file after the verification; -1 without one.
    int nDiffering = -1;
};

// The device operations of orvanto-cli on one open link: identification,
// the checks before a download, the download with its backup and
// verification, the upload. Result lines go to out; each transfer runs
// through the transfer runner, which shows its progress (and may run it on
// another thread). The single-device commands and the batch share them, so
// a device in a batch meets the same steps and messages.
class CDeviceSteps
{
public:
    // Runs operation, a transfer of device named by the message labelKey,
    // and returns when it has ended; its failure is thrown as DevicePhase
    // throws it.
    using TransferRunner =
        std::function<void(CDeviceInterface& device, const char* labelKey, const std::function<void()>& operation)>;

    // Every setting the program transfers: the channel bits of all four channels.
    static constexpr int kAllChannels = 0x0F00;

    CDeviceSteps(CCommInterface& comm, QTextStream& out, TransferRunner runner);

    // Loads a parameter file into a new set of the type its model names.
    static std::unique_ptr<CParBase> LoadParameterFile(const QString& path);

    // Reads the device's identity and gives the type number of the model it
    // names; an unknown model fails. IdentifyLocked expects the caller to
    // hold the link's mutex, Identify takes it.
    int IdentifyLocked(QString* identity);
    int Identify(QString* identity);
    // Download refuses a device whose settings are locked or whose outputs
    // are held fixed, as the window's editing lock does.
    void RefuseIfDeviceTakesNoSettings(int type);
    // Uploads every setting of a device of the given type into a fresh set.
    std::unique_ptr<CParBase> UploadAll(int type);
    void PrintDifferences(const COMPARERESULT& result);

    // download [--verify] [--no-backup]: identifies the device, refuses a
    // file of another model, saves the backup (withBackup), writes file,
    // and verifies. filePath is the file's name in the messages. Returns
    // the exit code; throws CCliFailure. outcome, when given, is filled as
    // far as the steps got, also when they fail.
    // printChanges: once the backup has read the device and before anything
    // is written, the settings about to change are printed in compare's
    // line form, with their count (no extra command: the backup's reading).
    int Download(const CParBase& file, const QString& filePath, bool verify, bool withBackup,
                 DOWNLOADOUTCOME* outcome = nullptr, bool printChanges = false);
    // The rows a download is about to change and their count.
    void PrintChanges(const COMPARERESULT& result);

private:
    CCommInterface& m_comm;
    QTextStream& m_out;
    TransferRunner m_runner;
};
