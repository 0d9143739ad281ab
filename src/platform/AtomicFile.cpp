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

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QByteArray temp = path.toLocal8Bit() + ".XXXXXX";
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
    const QByteArray target = path.toLocal8Bit();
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
