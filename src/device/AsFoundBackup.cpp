/*
 * Reads all of a device's settings and stores them as a new parameter file, in a folder per model
 * under a root. Read fills the found set and its identity, SaveFound turns those two members into
 * a file, and Save runs both under the link's mutex. SaveFound therefore needs a Read that
 * succeeded before it. Folder and file names go through one cleaning function, which lets the
 * search for a day's first backup rebuild the same prefix instead of taking names apart.
 */
#include "device/AsFoundBackup.h"

#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "device/RecordFolder.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/TransferProgress.h"
#include "platform/AppProfile.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/KeyedException.h"
#include "platform/MessageFormat.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <mutex>

namespace
{
// Every setting the program transfers: the channel bits of all four channels.
constexpr int kMaxNamePart = 64;

// Worded where it is shown: a download may run on a worker thread.
[[noreturn]] void ThrowFolderFailure(const QString& folder, const QString& reason)
{
    throw CKeyedException(QStringLiteral("IDS_MSG_BACKUP_FAILED"), {folder, reason});
}

void MakeFolder(const QString& folder)
{
    QString reason;
    if (!MakeFolders(folder, &reason))
        ThrowFolderFailure(folder, reason);
}
} // namespace

bool CAsFoundBackup::IsEnabled()
{
    // A profile without this entry counts as on, and so does every value but 0.
    return AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("BackupBeforeDownload"), 1) != 0;
}

void CAsFoundBackup::SetEnabled(bool enabled)
{
    AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("BackupBeforeDownload"), enabled ? 1 : 0);
}

QString CAsFoundBackup::DefaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vesnari/") +
           AppProfile::ApplicationName() + QStringLiteral("/backups");
}

QString CAsFoundBackup::ModelFolder(const QString& root, const QString& modelCode)
{
    // Cleaning the code keeps the folder directly below root: "../x" becomes "x".
    return root + QLatin1Char('/') + SafeFileNamePart(modelCode);
}

// A "_" in the text is itself not a kept character, so it merges with its neighbours: "P/51 (a)"
// gives "P_51_a_", then "P_51_a" once the ends are trimmed.
QString CAsFoundBackup::SafeFileNamePart(const QString& text)
{
    QString safe;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool keep =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '-';
        if (keep)
            safe += c;
        else if (!safe.endsWith(QLatin1Char('_')))
            safe += QLatin1Char('_');
    }
    auto trimmable = [](QChar c) { return c == QLatin1Char('_') || c == QLatin1Char('.'); };
    while (!safe.isEmpty() && trimmable(safe.front()))
        safe.remove(0, 1);
    while (!safe.isEmpty() && trimmable(safe.back()))
        safe.chop(1);
    if (safe.size() > kMaxNamePart) {
        safe.truncate(kMaxNamePart);
        // The cut can leave a "_" or "." at the new end; the front is already trimmed.
        while (!safe.isEmpty() && trimmable(safe.back()))
            safe.chop(1);
    }
    return safe.isEmpty() ? QStringLiteral("unknown") : safe;
}

QString CAsFoundBackup::FileName(const QString& modelCode, const QString& identity, const QDateTime& localTime)
{
    return SafeFileNamePart(modelCode) + QLatin1Char('_') + SafeFileNamePart(identity) + QLatin1Char('_') +
           localTime.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".cfg");
}

QString CAsFoundBackup::FindFirstOfDay(const QString& root, const QString& modelCode, const QString& identity,
                                       const QDate& day)
{
    // <model>_<identity>_<yyyyMMdd>-<HHmmss>[-<n>].cfg
    const QString prefix = SafeFileNamePart(modelCode) + QLatin1Char('_') + SafeFileNamePart(identity) +
                           QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
    const QDir folder(ModelFolder(root, modelCode));
    QString best;
    std::pair<QString, int> bestKey;
    // The cleaned prefix holds no wildcard characters, so only the "*" added here acts as one. A
    // folder that does not exist lists nothing, and the result stays empty.
    for (const QString& name : folder.entryList({prefix + QStringLiteral("*.cfg")}, QDir::Files)) {
        // What follows the prefix, less ".cfg": "142501-2" splits into time "142501" and suffix
        // "-2".
        const QString rest = name.mid(prefix.size()).chopped(4);
        const QString time = rest.left(6);
        const QString suffix = rest.mid(6);
        bool ok = time.size() == 6 && std::all_of(time.begin(), time.end(), [](QChar c) { return c.isDigit(); });
        int n = 1;
        // No suffix counts as 1, ahead of "-2"; a suffix that is not "-" and a number drops the
        // file.
        if (ok && !suffix.isEmpty())
            n = suffix.startsWith(QLatin1Char('-')) ? suffix.mid(1).toInt(&ok) : (ok = false, 0);
        if (!ok)
            continue;
        const std::pair<QString, int> key{time, n};
        // The number is compared as an integer, so "-10" comes after "-2", which text order would
        // reverse.
        if (best.isEmpty() || key < bestKey) {
            best = folder.filePath(name);
            bestKey = key;
        }
    }
    return best;
}

CAsFoundBackup::CAsFoundBackup(QString root) : m_strRoot(std::move(root))
{
}

// Defined here because the header only declares CParBase, and unique_ptr needs the complete type
// to delete it.
CAsFoundBackup::~CAsFoundBackup() = default;

void CAsFoundBackup::Read(CCommInterface& comm, int expectedType, CTransferProgress* progress)
{
    // Save already holds this mutex when it calls Read, so the mutex must allow the same thread to
    // lock it again.
    std::scoped_lock lock(comm.m_mutex);
    // Cleared first and filled only after the upload, so a failed read leaves no earlier device's
    // settings for SaveFound to write.
    m_pFoundSet.reset();
    m_strIdentity.clear();
    const QString identity = CDeviceInterface::ReadIdentityText(comm);
    CDeviceType types;
    const CParBase* prototype = types.Find(identity);
    if (prototype && prototype->m_nType != expectedType)
        throw CKeyedException(QStringLiteral("IDS_MSG_DIF_DEVIE_DOWNLOAD_ERROR"));
    std::unique_ptr<CParBase> set = prototype ? prototype->Clone() : CreateParameterSet(expectedType);
    if (!set)
        throw CKeyedException(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE"));
    set->m_bDeviceSide = true;
    set->SetProgressSink(progress);
    set->ResetProgress();
    set->SetProgressTotal(CParBase::kAllChannels);
    set->Upload(comm, CParBase::kAllChannels);
    set->SetItemString(CParBase::kModelItem, QString(), false);
    // The set outlives this call, and the caller's progress object may not.
    set->SetProgressSink(nullptr);
    m_pFoundSet = std::move(set);
    m_strIdentity = identity;
}

QString CAsFoundBackup::Save(CCommInterface& comm, int expectedType, CTransferProgress* progress)
{
    std::scoped_lock lock(comm.m_mutex);
    m_strLastPath.clear();
    m_bSettingsRead = false;
    try {
        Read(comm, expectedType, progress);
    } catch (const CException& e) {
        throw CPrivateException(
            FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_BACKUP_READ_FAILED")), {e.GetErrorText()}));
    }

    m_bSettingsRead = true;
    // Outside the try, so a folder failure is not reworded as a failed read.
    return SaveFound();
}

QString CAsFoundBackup::SaveFound()
{
    m_strLastPath.clear();
    if (!m_pFoundSet)
        throw CKeyedException(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE"));
    const CParBase& set = *m_pFoundSet;
    const QString folder = ModelFolder(m_strRoot, set.m_strModel);
    MakeFolder(folder);
    QString reason;
    const QString path =
        ClaimNewFile(folder, FileName(set.m_strModel, m_strIdentity, QDateTime::currentDateTime()), &reason);
    if (path.isEmpty())
        ThrowFolderFailure(folder, reason);
    if (!set.WriteParameterFile(path, &reason)) {
        // Removes the claimed name, or FindFirstOfDay could return an incomplete file as a backup.
        QFile::remove(path);
        ThrowFolderFailure(folder, reason);
    }
    if (!FlushFolder(folder, &reason))
        ThrowFolderFailure(folder, reason);
    // Set only after the folder is flushed; after any failure the path stays empty.
    m_strLastPath = path;
    return path;
}
