#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class CCommInterface;
class CParBase;
class CTransferProgress;

// The as-found backup: before a download writes anything, every setting the
// device holds is read with the upload sequence and saved as a parameter
// file in the user's data folder, so the state the device was found in can
// always be put back (Open the file, Download it). Backups are never
// removed or replaced by the program.
//
// Layout: <data>/Vesnari/ORVANTO/backups/<model code>/
//         <model code>_<identity>_<yyyyMMdd-HHmmss>.cfg
// (<data> is $XDG_DATA_HOME, normally ~/.local/share; the identity is the
// device's answer with everything but letters, digits, "." and "-" made
// "_"; a second backup within the same second gets "-2", "-3", ...).
//
// Use from the window's operation thread: hand one over in the job of
// command 4 (DEVICEJOB::pBackup, when IsEnabled());
// CDeviceInterface::DownloadSettings then runs Save first, in the same
// locked sequence, and the progress covers both halves. It comes back in the
// command's result, where m_strLastPath names the file written.
class CAsFoundBackup
{
public:
    // The profile's "Settings"/"BackupBeforeDownload" (default on).
    static bool IsEnabled();
    static void SetEnabled(bool enabled);

    // <data>/Vesnari/<program>/backups, the program being the profile's name.
    static QString DefaultRoot();
    // The folder of one model's backups under root.
    static QString ModelFolder(const QString& root, const QString& modelCode);
    // The file name of a backup (without a collision suffix).
    static QString FileName(const QString& modelCode, const QString& identity, const QDateTime& localTime);
    // text with every character but ASCII letters, digits, "." and "-"
    // replaced by "_" (runs of them by one), no "_" or "." at either end, at
    // most 64 characters; "unknown" when nothing is left.
    static QString SafeFileNamePart(const QString& text);
    // The first backup taken on day (local date) of a device that answered
    // identity, a device of modelCode. Empty when there is none. Every
    // device of one model and software answers the same identity, so the
    // file found may be another device's: never take it for this device's
    // settings as found (a report takes the backup its own run made, or the
    // one the user names).
    static QString FindFirstOfDay(const QString& root, const QString& modelCode, const QString& identity,
                                  const QDate& day);

    explicit CAsFoundBackup(QString root = DefaultRoot());
    ~CAsFoundBackup();
    CAsFoundBackup(const CAsFoundBackup&) = delete;
    CAsFoundBackup& operator=(const CAsFoundBackup&) = delete;

    // The reading half of Save alone: the device's settings go into
    // m_pFoundSet (and its identity into m_strIdentity), nothing is saved.
    // A download's preview reads this way when backups are switched off.
    // Throws CPrivateException with the link's text, or the download's
    // wrong-model message for a device of another known model.
    void Read(CCommInterface& comm, int expectedType, CTransferProgress* progress = nullptr);

    // Holding the link's mutex: asks the device for its identity, reads
    // every setting into a fresh set of its type with the upload sequence
    // and saves it atomically (flushed, folder flushed) as a new file. The
    // device is only read. expectedType is the type of the set about to be
    // written: a device that names another known model is refused, an
    // unknown identity is read as that type (as an upload keeps the set's
    // class). progress, when given, receives the upload's counts.
    //
    // Throws CPrivateException: the folder that cannot be made or written,
    // with the system's reason; a failed read of the device, with the
    // link's text; each saying that nothing was written to the device.
    // Returns the path of the file written (also in m_strLastPath).
    QString Save(CCommInterface& comm, int expectedType, CTransferProgress* progress = nullptr);

    // The saving half of Save alone: writes what the last Read found
    // (m_pFoundSet, m_strIdentity) as a new backup file; the device is not
    // asked. Throws the folder failure as Save does (a CKeyedException,
    // worded where it is shown). Returns the path (also in m_strLastPath).
    QString SaveFound();

    QString m_strRoot;
    QString m_strLastPath;
    // What the last Read or Save found in the device (a device-side set of
    // every setting) and the identity the device answered. A download
    // compares it with what it is about to write: the preview costs no
    // command beyond this read.
    std::unique_ptr<CParBase> m_pFoundSet;
    QString m_strIdentity;
    // Whether the last Save read the device to its end (so a failure after
    // it was one of the folder).
    bool m_bSettingsRead = false;
};
