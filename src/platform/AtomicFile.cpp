#include "platform/AtomicFile.h"

#include "platform/MessageFormat.h"
#include "platform/MessageFormatter.h"
#include "platform/TextLookup.h"

#include <QFile>

#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool Fail(int code, QString* error)
{
    if (error)
        *error = CMessageFormatter(code).m_strMessage;
    return false;
}

// The folder that holds path, as a path of its own.
QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The kernel follows a symbolic link in a sticky, world-writable folder
// (/tmp) only when the link belongs to the follower or to the folder's
// owner: anyone may plant a link there, and following it would let them
// choose which of the user's files a save replaces. The links followed
// here by hand obey the same rule.
bool MayFollow(const QByteArray& link, const struct stat& linkStat, QString* refusal)
{
    struct stat folder
    {
    };
    const QByteArray folderPath = FolderOf(link);
    if (::stat(folderPath.constData(), &folder) != 0)
        return true; // the save itself then fails with the system's reason
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid)
        return true;
    const QString pattern = LookupText(QStringLiteral("IDS_MSG_SHARED_FOLDER_LINK"));
    const QString linkName = QFile::decodeName(link);
    *refusal = pattern.isEmpty() ? linkName + QStringLiteral(": ") + CMessageFormatter(EACCES).m_strMessage
                                 : FormatMessageText(pattern, {linkName, QFile::decodeName(folderPath)});
    return false;
}

// The file a save to path replaces: the end of a chain of symbolic links
// (so a link keeps pointing at the saved file), or path itself. Something
// there that is not a regular file (a folder, a device node, a FIFO) is
// never replaced, nor is a link followed that the kernel would not follow;
// *code (or *refusal) then says why.
bool ResolveTarget(const QByteArray& path, QByteArray* target, int* code, QString* refusal)
{
    QByteArray current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st
        {
        };
        if (::lstat(current.constData(), &st) != 0) {
            if (errno != ENOENT) {
                *code = errno;
                return false;
            }
            *target = current;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode)) {
                *code = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
                return false;
            }
            *target = current;
            return true;
        }
        if (!MayFollow(current, st, refusal)) {
            *code = EACCES;
            return false;
        }
        QByteArray link(4096, '\0');
        const ssize_t n = ::readlink(current.constData(), link.data(), static_cast<size_t>(link.size()));
        if (n < 0 || n >= link.size()) {
            *code = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.truncate(n);
        if (!link.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            link.prepend(slash < 0 ? QByteArray("./") : current.left(slash + 1));
        }
        current = link;
    }
    *code = ELOOP;
    return false;
}

// A new file beside target, named target.XXXXXX, opened for writing. The
// mode of the open call lets the kernel apply the process's umask, so the
// umask is never changed (another thread creating a file at that moment
// would get the wrong mode).
int CreateTemporary(const QByteArray& target, QByteArray* temp)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = target + '.';
        quint32 bits = QRandomGenerator::system()->generate();
        for (int i = 0; i < 6; ++i, bits /= 62)
            name += kLetters[bits % 62];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            *temp = name;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}
} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, bool* refused)
{
    if (refused)
        *refused = false;
    QByteArray target;
    int code = 0;
    QString refusal;
    if (!ResolveTarget(QFile::encodeName(path), &target, &code, &refusal)) {
        if (!refusal.isEmpty()) {
            if (error)
                *error = refusal;
            if (refused)
                *refused = true;
            return false;
        }
        return Fail(code, error);
    }
    QByteArray temp;
    const int fd = CreateTemporary(target, &temp);
    if (fd < 0)
        return Fail(errno, error);
    auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temp.constData());
        return Fail(code, error);
    };
    // Keep the permissions of the file being replaced; a new file keeps the
    // mode it was created with.
    struct stat st
    {
    };
    if (::stat(target.constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return Fail(code, error);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return Fail(code, error);
    }
    return true;
}
