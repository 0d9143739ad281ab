#include "platform/AtomicFile.h"

#include "platform/MessageFormatter.h"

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

// The file a save to path replaces: the end of a chain of symbolic links
// (so a link keeps pointing at the saved file), or path itself. Something
// there that is not a regular file (a folder, a device node, a FIFO) is
// never replaced; *code then says why.
bool ResolveTarget(const QByteArray& path, QByteArray* target, int* code)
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

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QByteArray target;
    int code = 0;
    if (!ResolveTarget(path.toLocal8Bit(), &target, &code))
        return Fail(code, error);
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Fail(errno, error);
    auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temp.constData());
        return Fail(code, error);
    };
    // Keep the permissions of the file being replaced.
    struct stat st
    {
    };
    ::fchmod(fd, ::stat(target.constData(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode());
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
