#include "pages/TrendRecorder.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

CTrendRecorder::~CTrendRecorder()
{
    Stop();
}

bool CTrendRecorder::Start(const QString& path, const QString& header, QString* error)
{
    Stop();
    // A size limit makes a write fail instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Through the program's one writer: a link or a file another user put
    // into a shared folder is refused there.
    const int fd = OpenFileToAppend(path, true, error);
    if (fd < 0)
        return false;
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        *error = Reason(errno);
        ::close(fd);
        return false;
    }
    m_nFd = fd;
    m_strPath = path;
    m_nRows = 0;
    m_nDevice = st.st_dev;
    m_nInode = st.st_ino;
    m_eWhere = EWhere::AtPath;
    m_strRowsPath = path;
    return Write(header, error);
}

bool CTrendRecorder::Append(const QString& line, QString* error)
{
    if (m_nFd < 0)
        return false;
    if (!Write(line, error))
        return false;
    ++m_nRows;
    return true;
}

bool CTrendRecorder::Write(const QString& line, QString* error)
{
    if (!StillAtItsPath(error)) {
        FindWhereTheRowsAre();
        Stop();
        return false;
    }
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_nFd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = Reason(n < 0 ? errno : ENOSPC);
            // The line written in part is taken back, so the file ends with
            // whole lines.
            if (done > 0 && ::ftruncate(m_nFd, ::lseek(m_nFd, 0, SEEK_CUR) - done) != 0) {
                // The part stays; the reason above is the one to tell.
            }
            Stop();
            return false;
        }
        done += n;
    }
    return true;
}

bool CTrendRecorder::StillAtItsPath(QString* error) const
{
    struct stat st = {};
    if (::stat(QFile::encodeName(m_strPath).constData(), &st) != 0) {
        *error = Reason(errno);
        return false;
    }
    // Both numbers are needed: an inode number is unique only within one device.
    if (st.st_dev != m_nDevice || st.st_ino != m_nInode) {
        *error = Reason(ENOENT);
        return false;
    }
    return true;
}

void CTrendRecorder::FindWhereTheRowsAre()
{
    // The system knows the open file's path now (Linux names it in /proc);
    // a file moved away under the recording took the rows with it.
    m_eWhere = EWhere::Unknown;
    m_strRowsPath.clear();
    QByteArray target(4096, '\0');
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_nFd);
    const ssize_t n = ::readlink(self.constData(), target.data(), static_cast<size_t>(target.size()));
    if (n <= 0 || n >= target.size())
        return;
    target.truncate(n);
    static const QByteArray kDeleted = " (deleted)";
    struct stat st = {};
    if (target.endsWith(kDeleted) && (::fstat(m_nFd, &st) != 0 || st.st_nlink == 0)) {
        m_eWhere = EWhere::Removed;
        return;
    }
    // Only a path that leads to the file itself.
    if (!target.startsWith('/') || ::stat(target.constData(), &st) != 0 || st.st_dev != m_nDevice ||
        st.st_ino != m_nInode)
        return;
    m_eWhere = EWhere::Moved;
    m_strRowsPath = QFile::decodeName(target);
}

void CTrendRecorder::Stop()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
    // With -1 a second Stop does nothing; the path and the row count can still be asked for.
    m_nFd = -1;
}
