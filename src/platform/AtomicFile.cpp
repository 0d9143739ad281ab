#include "platform/AtomicFile.h"

#include "platform/MessageFormat.h"
#include "platform/MessageFormatter.h"
#include "platform/TextLookup.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
// The hops of a path through links before it counts as a loop, as the
// kernel counts them.
constexpr int kMaxLinks = 40;

// One open descriptor, closed when it goes.
class CDescriptor
{
public:
    explicit CDescriptor(int fd = -1) : m_fd(fd) {}
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    ~CDescriptor() { Reset(-1); }
    void Reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Why a path could not be written: the system's code, or a refusal, or a
// reason in the program's words that is no refusal.
struct FAILURE
{
    int nCode = 0;
    QString strRefusal;
    QString strReason;
};

// Where a path ends: the opened folder that holds its last name, the name,
// and what is there now (when anything is).
struct PLACE
{
    CDescriptor folder;
    QByteArray name;
    QByteArray text; // the path of the name, for messages
    QByteArray folderText;
    bool bExists = false;
    struct stat st = {};
};

QByteArray Join(const QByteArray& folder, const QByteArray& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QString Shown(const QByteArray& text)
{
    return QFile::decodeName(text.isEmpty() ? QByteArrayLiteral(".") : text);
}

// The names of a path in order; a path that ends in a slash names a folder.
QList<QByteArray> Split(const QByteArray& path)
{
    QList<QByteArray> names;
    for (const QByteArray& name : path.split('/'))
        if (!name.isEmpty())
            names << name;
    if (path.endsWith('/'))
        names << QByteArrayLiteral(".");
    return names;
}

bool IsShared(const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

// Anyone may put a link or a file into a sticky, world-writable folder, so
// there only those of the user or of the folder's owner are trusted, as the
// kernel trusts links there.
bool Trusted(const struct stat& folder, uid_t owner)
{
    return !IsShared(folder) || owner == ::geteuid() || owner == folder.st_uid;
}

QString Refusal(const char* key, const QByteArray& text, const QByteArray& folderText)
{
    const QString pattern = LookupText(QString::fromLatin1(key));
    return pattern.isEmpty() ? Shown(text) + QStringLiteral(": ") + CMessageFormatter(EACCES).m_strMessage
                             : FormatMessageText(pattern, {Shown(text), Shown(folderText)});
}

// Opens the folders of path one by one, each with O_NOFOLLOW, and follows a
// link found on the way by hand, under the rule above; the last name is
// followed too when followLast is set. The result is the folder holding
// the name the path ends in.
bool Walk(const QByteArray& path, bool followLast, PLACE* place, FAILURE* failure)
{
    QList<QByteArray> names = Split(path);
    if (names.isEmpty()) {
        failure->nCode = path.isEmpty() ? ENOENT : EISDIR;
        return false;
    }
    const bool absolute = path.startsWith('/');
    CDescriptor folder(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    QByteArray folderText = absolute ? QByteArrayLiteral("/") : QByteArray();
    int links = 0;
    while (true) {
        if (folder.Get() < 0) {
            failure->nCode = errno;
            return false;
        }
        const QByteArray name = names.takeFirst();
        const bool last = names.isEmpty();
        if (last && (name == "." || name == "..")) {
            failure->nCode = EISDIR;
            return false;
        }
        if (name == ".")
            continue;
        CDescriptor entry(::openat(folder.Get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st = {};
        if (entry.Get() < 0 || ::fstat(entry.Get(), &st) != 0) {
            if (last && errno == ENOENT) {
                place->folder.Reset(folder.Release());
                place->name = name;
                place->text = Join(folderText, name);
                place->folderText = folderText;
                place->bExists = false;
                return true;
            }
            failure->nCode = errno;
            return false;
        }
        if (S_ISLNK(st.st_mode) && (!last || followLast)) {
            struct stat folderStat = {};
            if (::fstat(folder.Get(), &folderStat) != 0) {
                failure->nCode = errno;
                return false;
            }
            if (!Trusted(folderStat, st.st_uid)) {
                failure->nCode = EACCES;
                failure->strRefusal = Refusal("IDS_MSG_SHARED_FOLDER_LINK", Join(folderText, name), folderText);
                return false;
            }
            if (++links > kMaxLinks) {
                failure->nCode = ELOOP;
                return false;
            }
            QByteArray target(4096, '\0');
            const ssize_t n = ::readlinkat(entry.Get(), "", target.data(), static_cast<size_t>(target.size()));
            if (n <= 0 || n >= target.size()) {
                failure->nCode = n < 0 ? errno : (n == 0 ? ENOENT : ENAMETOOLONG);
                return false;
            }
            target.truncate(n);
            names = Split(target) + names;
            if (target.startsWith('/')) {
                folder.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                folderText = QByteArrayLiteral("/");
            }
            if (names.isEmpty()) { // a link to "/"
                failure->nCode = EISDIR;
                return false;
            }
            continue;
        }
        if (last) {
            place->folder.Reset(folder.Release());
            place->name = name;
            place->text = Join(folderText, name);
            place->folderText = folderText;
            place->bExists = true;
            place->st = st;
            return true;
        }
        if (!S_ISDIR(st.st_mode)) {
            failure->nCode = ENOTDIR;
            return false;
        }
        folder.Reset(entry.Release());
        folderText = Join(folderText, name);
    }
}

// What a name that is no regular file is, in the program's words ("a FIFO
// (named pipe)"), for a reason that says why it is not written.
QString NotRegularReason(const PLACE& place)
{
    const mode_t mode = place.st.st_mode;
    const char* kind = S_ISFIFO(mode)                   ? "IDS_MSG_FILE_KIND_FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "IDS_MSG_FILE_KIND_DEVICE"
                       : S_ISSOCK(mode)                 ? "IDS_MSG_FILE_KIND_SOCKET"
                                                        : "IDS_MSG_FILE_KIND_OTHER";
    const QString pattern = LookupText(QStringLiteral("IDS_MSG_NOT_A_REGULAR_FILE"));
    const QString kindText = LookupText(QString::fromLatin1(kind));
    if (pattern.isEmpty() || kindText.isEmpty())
        return {};
    return FormatMessageText(pattern, {Shown(place.text), kindText});
}

// Whether what the path ends at may be written: nothing yet, or a regular
// file the rule trusts in its folder. Only its type is looked at, so a FIFO
// or a device is refused before anything opens (and waits on) it.
bool MayWrite(const PLACE& place, FAILURE* failure)
{
    if (!place.bExists)
        return true;
    if (!S_ISREG(place.st.st_mode)) {
        failure->nCode = S_ISDIR(place.st.st_mode) ? EISDIR : EEXIST;
        if (!S_ISDIR(place.st.st_mode))
            failure->strReason = NotRegularReason(place);
        return false;
    }
    struct stat folder = {};
    if (::fstat(place.folder.Get(), &folder) != 0) {
        failure->nCode = errno;
        return false;
    }
    if (!Trusted(folder, place.st.st_uid)) {
        failure->nCode = EACCES;
        failure->strRefusal = Refusal("IDS_MSG_SHARED_FOLDER_FILE", place.text, place.folderText);
        return false;
    }
    return true;
}

bool Report(const FAILURE& failure, QString* error, bool* refused)
{
    if (refused)
        *refused = !failure.strRefusal.isEmpty();
    if (error)
        *error = !failure.strRefusal.isEmpty()  ? failure.strRefusal
                 : !failure.strReason.isEmpty() ? failure.strReason
                                                : CMessageFormatter(failure.nCode).m_strMessage;
    return false;
}

bool Resolve(const QString& path, bool followLast, PLACE* place, FAILURE* failure)
{
    return Walk(QFile::encodeName(path), followLast, place, failure);
}

// A new file beside name in folder, named name.XXXXXX, opened for writing.
// The mode of the open call lets the kernel apply the process's umask, so
// the umask is never changed (another thread creating a file at that moment
// would get the wrong mode).
int CreateTemporary(int folder, const QByteArray& name, QByteArray* temp)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = name + '.';
        quint32 bits = QRandomGenerator::system()->generate();
        for (int i = 0; i < 6; ++i, bits /= 62)
            candidate += kLetters[bits % 62];
        const int fd =
            ::openat(folder, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            *temp = candidate;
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
    PLACE place;
    FAILURE failure;
    if (!Resolve(path, true, &place, &failure) || !MayWrite(place, &failure))
        return Report(failure, error, refused);
    const int folder = place.folder.Get();
    QByteArray temp;
    CDescriptor file(CreateTemporary(folder, place.name, &temp));
    auto abandon = [&](int code) {
        file.Reset(-1);
        ::unlinkat(folder, temp.constData(), 0);
        return Report({code, {}, {}}, error, refused);
    };
    if (file.Get() < 0)
        return Report({errno, {}, {}}, error, refused);
    // Keep the permissions of the file being replaced; a new file keeps the
    // mode it was created with.
    if (place.bExists)
        ::fchmod(file.Get(), place.st.st_mode & 07777);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(file.Get(), p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        p += n;
        left -= n;
    }
    if (::fsync(file.Get()) != 0)
        return abandon(errno);
    if (::close(file.Release()) != 0)
        return abandon(errno);
    if (::renameat(folder, temp.constData(), folder, place.name.constData()) != 0)
        return abandon(errno);
    return true;
}

int OpenFileToAppend(const QString& path, bool bEmpty, QString* error, bool* refused)
{
    if (refused)
        *refused = false;
    PLACE place;
    FAILURE failure;
    if (!Resolve(path, true, &place, &failure) || !MayWrite(place, &failure)) {
        Report(failure, error, refused);
        return -1;
    }
    // Not blocking, so that a FIFO put there meanwhile cannot hold the open.
    CDescriptor file(::openat(place.folder.Get(), place.name.constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        Report({errno, {}, {}}, error, refused);
        return -1;
    }
    // What was opened is checked again: the name may have been taken by
    // someone else between the look and the open.
    if (::fstat(file.Get(), &place.st) != 0) {
        Report({errno, {}, {}}, error, refused);
        return -1;
    }
    place.bExists = true;
    if (!MayWrite(place, &failure)) {
        Report(failure, error, refused);
        return -1;
    }
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        (bEmpty && ::ftruncate(file.Get(), 0) != 0)) {
        Report({errno, {}, {}}, error, refused);
        return -1;
    }
    return file.Release();
}

bool CreateNewFile(const QString& path, QString* error, bool* exists, bool* refused)
{
    if (exists)
        *exists = false;
    if (refused)
        *refused = false;
    PLACE place;
    FAILURE failure;
    if (!Resolve(path, false, &place, &failure))
        return Report(failure, error, refused);
    const int fd = ::openat(place.folder.Get(), place.name.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (exists)
            *exists = errno == EEXIST;
        return Report({errno, {}, {}}, error, refused);
    }
    ::close(fd);
    return true;
}

bool MakeFolders(const QString& path, QString* error, bool* refused)
{
    if (refused)
        *refused = false;
    const QByteArray bytes = QFile::encodeName(path);
    const QList<QByteArray> names = Split(bytes);
    QByteArray prefix = bytes.startsWith('/') ? QByteArrayLiteral("/") : QByteArray();
    // Each folder from the top, so that every one on the way is looked at
    // by the same rule before anything is made in it.
    for (const QByteArray& name : names) {
        prefix = Join(prefix, name);
        if (name == "." || name == "..")
            continue;
        for (int attempt = 0;; ++attempt) {
            PLACE place;
            FAILURE failure;
            if (!Resolve(QFile::decodeName(prefix), true, &place, &failure))
                return Report(failure, error, refused);
            if (place.bExists) {
                if (!S_ISDIR(place.st.st_mode))
                    return Report({ENOTDIR, {}, {}}, error, refused);
                break;
            }
            if (::mkdirat(place.folder.Get(), place.name.constData(), 0777) == 0)
                break;
            // Made by someone else meanwhile: looked at again.
            if (errno != EEXIST || attempt > 0)
                return Report({errno, {}, {}}, error, refused);
        }
    }
    return true;
}
