#pragma once

#include "parameters/SetComparison.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>

class CCommInterface;
class CParBase;
class CTransferProgress;

// What the profile says about downloads ("Settings": BackupBeforeDownload,
// PreviewBeforeDownload, VerifyAfterDownload, each on by default), read
// once into one value for one download, so a profile changed meanwhile
// cannot change a download half-way.
struct DOWNLOADOPTIONS
{
    // The settings found in the device are kept in a backup file.
    bool bBackup = true;
    // The preview is asked before anything is written.
    bool bPreview = true;
    // The device is read back and compared after the writing.
    bool bVerify = true;

    static DOWNLOADOPTIONS FromProfile();
};

// The steps of a download, in their order.
enum class EDownloadStep {
    None,
    Identifying,    // the device's identity: its model
    CheckingStatus, // its status word: settings locked, outputs fixed
    ReadingAsFound, // every setting it holds, as found
    SavingBackup,   // those settings into a backup file
    Previewing,     // the settings that will change, for the preview's answer
    Writing,
    ReadingBack, // every setting again, compared with the file
};

// How a download ended.
enum class EDownloadEnd {
    Written,     // the file is in the device (read back when asked: see nDiffering)
    AlreadyHeld, // the device held every setting: nothing written, the operating mode left alone
    Declined,    // the preview said no: nothing written
    Cancelled,   // the cancel callback said so (before the writing: nothing written)
    Refused,     // the device's settings are locked or its outputs fixed: nothing written
    Failed,      // eFailure says what
};

enum class EDownloadFailure {
    None,
    UnknownModel,  // the device answered an identity of no known model (strIdentity)
    WrongModel,    // the device is another model than the file's (nType)
    Link,          // the line or the device failed (pFailure)
    BackupRead,    // the reading failed while a backup was being taken (pFailure: the link's failure)
    BackupFolder,  // the backup file could not be saved (pFailure)
    DeviceChanged, // another model answered the read-back
};

enum class EDownloadRefusal {
    None,
    Locked,       // the device reports its settings locked
    OutputsFixed, // its outputs are held fixed (the loop test)
};

// What a download did, filled as far as it got, whatever its end.
struct DOWNLOADOUTCOME
{
    DOWNLOADOUTCOME();
    ~DOWNLOADOUTCOME();
    DOWNLOADOUTCOME(DOWNLOADOUTCOME&&) noexcept;
    DOWNLOADOUTCOME& operator=(DOWNLOADOUTCOME&&) noexcept;

    EDownloadEnd eEnd = EDownloadEnd::Failed;
    // The last step begun.
    EDownloadStep eStep = EDownloadStep::None;
    EDownloadFailure eFailure = EDownloadFailure::None;
    // The failure underneath (the link's, the backup folder's): a CException
    // told by message keys, worded only where FailureText is asked. Null
    // for the ends told by values alone.
    std::exception_ptr pFailure;
    EDownloadRefusal eRefusal = EDownloadRefusal::None;

    // The device's type and the identity it answered, once identified.
    int nType = -1;
    QString strIdentity;
    // The settings found in the device (a device-side set), once read.
    std::unique_ptr<CParBase> pFound;
    // The backup file written; empty without one.
    QString strBackupPath;
    // The device as found against the file, over the sections downloaded:
    // the rows that will change (valid once pFound is).
    COMPARERESULT changes;

    // The sections written (the selection), 0 while nothing was.
    int nWrittenSelection = 0;
    // The writing began: the device may hold part of the file.
    bool bWritingStarted = false;
    // The writing ended: the device holds the file.
    bool bWritten = false;
    // After a writing cut short: whether the device answered the one
    // attempt to return it to normal operation (false: it may still be in
    // setting mode).
    bool bBackInNormalOperation = false;

    // The read-back (with verify) and its comparison with the file;
    // nDiffering -1 without one.
    std::unique_ptr<CParBase> pReadBack;
    COMPARERESULT verification;
    int nDiffering = -1;

    // Nothing reached the device's settings: no write, no operating mode.
    bool NothingWritten() const { return !bWritingStarted; }
    // The failure's text in the language of the thread that asks, or an
    // empty text for ends told by values (a refusal, an unknown model, a
    // cancel): the one who shows them words them.
    QString FailureText() const;
};

// A download into the device on an open link, the same steps wherever it
// is started (the window, orvanto-cli download, each device of a batch):
//
//   identify -> refuse a device whose settings are locked or outputs fixed
//   -> read every setting as found (always: the preview and the "already
//   holds" check rest on it) -> save it as a backup file (when on) ->
//   compare with the file over the downloaded sections -> nothing differs:
//   write nothing, leave the operating mode alone -> preview (may say no)
//   -> write -> read back and compare (when verify is on).
//
// Runs on the caller's thread, each step under the link's mutex (released
// for the preview, which may wait for a user). Nothing is worded here: the
// steps and the progress go to a callback as values, and the outcome tells
// its end by values and keyed failures. No step throws out of Run.
class CDownloadProcedure
{
public:
    // Polled before each step and at each transfer step; true stops the
    // download there. A stop during the writing returns the device to
    // normal operation.
    using Cancelled = std::function<bool()>;
    // Asked once the device has been read (outcome holds pFound, the
    // changes, the backup) and something differs; false writes nothing.
    using Preview = std::function<bool(const DOWNLOADOUTCOME& outcome)>;
    // A step begins (percent -1); then, for a step that transfers, each
    // step of its transfer with its percent of that step (from 0 to 100).
    using Progress = std::function<void(EDownloadStep step, int percent)>;
    // The one attempt to put the device into normal operation after a
    // failure or a cancel once the writing began; true when the device
    // answered. By default, operating mode 0 under the link's mutex.
    using ReturnToNormal = std::function<bool()>;

    struct HOOKS
    {
        Cancelled cancelled;
        Preview preview;
        Progress progress;
        ReturnToNormal returnToNormal;
    };

    // backupRoot: the folder of the backups (CAsFoundBackup::DefaultRoot()
    // when empty).
    CDownloadProcedure(CCommInterface& comm, DOWNLOADOPTIONS options, HOOKS hooks = {}, QString backupRoot = {});

    // Downloads file into the sections of selection (channel bits).
    DOWNLOADOUTCOME Run(const CParBase& file, int selection);

    // Whether a device of type refuses settings now, from the status word
    // its own live reads give (every type reports one); a status word the
    // device did not give refuses nothing. The caller may hold the mutex.
    static EDownloadRefusal ReadRefusal(CCommInterface& comm, int type);

private:
    void Begin(EDownloadStep step);
    void CheckCancel();
    // The steps in their order; a failure or a cancel throws out of them.
    void Steps(const CParBase& file, int selection);
    // Reads every setting back into a fresh set and compares it with file.
    void ReadBack(const CParBase& file, int selection, CTransferProgress& progress);

    CCommInterface& m_comm;
    const DOWNLOADOPTIONS m_options;
    HOOKS m_hooks;
    QString m_strBackupRoot;
    DOWNLOADOUTCOME m_outcome;
};
