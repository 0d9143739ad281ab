/*
 * Sorts a path by stat() first and asks access() only about regular files, so folders and special
 * files are told apart whatever their permissions.
 */
#include "platform/PathKind.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

EPathKind PathKindOf(const QString& path, int* error)
{
    int ignored = 0;
    int& code = error ? *error : ignored;
    code = 0;
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0) {
        // stat() is skipped for an empty name and errno would be stale, so ENOENT stands in.
        code = name.isEmpty() ? ENOENT : errno;
        return code == ENOENT || code == ENOTDIR ? EPathKind::Missing : EPathKind::Unreadable;
    }
    if (S_ISDIR(st.st_mode))
        return EPathKind::Folder;
    if (!S_ISREG(st.st_mode))
        return EPathKind::Special;
    if (::access(name.constData(), R_OK) != 0) {
        code = errno;
        return EPathKind::Unreadable;
    }
    return EPathKind::Regular;
}
