/*
 * Creates record files under names nobody holds yet and makes folder entries durable. Both
 * functions report failure through their return value and put the system's reason in *reason.
 */
#include "device/RecordFolder.h"

#include "platform/AtomicFile.h"
#include "platform/MessageFormatter.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
QString SystemReason(int code)
{
    const QString text = CMessageFormatter(code).m_strMessage;
    return text.isEmpty() ? QString::number(code) : text;
}
} // namespace

QString ClaimNewFile(const QString& folder, const QString& name, QString* reason)
{
    const QFileInfo info(name);
    const QString stem = info.completeBaseName();
    // The number goes before the last extension only: "a.b.cfg" becomes "a.b-2.cfg".
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString candidate =
            folder + QLatin1Char('/') + (n == 1 ? name : stem + QStringLiteral("-%1").arg(n) + suffix);
        bool taken = false;
        // O_EXCL: a name somebody holds, a link too, is never reused.
        if (CreateNewFile(candidate, reason, &taken))
            return candidate;
        // A failure other than a taken name would meet the next candidate too, so the search ends
        // with the reason already set.
        if (!taken)
            return {};
    }
    *reason = SystemReason(EEXIST);
    return {};
}

bool FlushFolder(const QString& folder, QString* reason)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *reason = SystemReason(errno);
        return false;
    }
    const int result = ::fsync(fd);
    // Saved at once, because close may overwrite errno.
    const int code = errno;
    ::close(fd);
    // EINVAL means the file system offers no fsync for folders, which is not treated as a failure.
    if (result != 0 && code != EINVAL) {
        *reason = SystemReason(code);
        return false;
    }
    return true;
}
