/*
 * Builds the two folders, reads the notes back and plants links for the tests.
 */
#include "support/SharedFolder.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

CSharedFolderScene::CSharedFolderScene()
{
    QFile notes(Notes());
    // The chain stops at the first failure and leaves the scene invalid. Mode 01777 is the sticky
    // bit plus full access for everyone.
    m_bValid = m_victim.isValid() && m_shared.isValid() && notes.open(QIODevice::WriteOnly) &&
               notes.write("my notes") == 8 && ::chmod(QFile::encodeName(Shared()).constData(), 01777) == 0;
}

QByteArray CSharedFolderScene::NotesText() const
{
    QFile notes(Notes());
    return notes.open(QIODevice::ReadOnly) ? notes.readAll() : QByteArray("<unreadable>");
}

QString CSharedFolderScene::PlantLink(const QString& name, const QString& target, uid_t owner) const
{
    const QString path = m_shared.filePath(name);
    const QByteArray link = QFile::encodeName(path);
    ::unlink(link.constData());
    // lchown changes the link itself, not its target; a group of -1 leaves the group alone.
    if (::symlink(QFile::encodeName(target).constData(), link.constData()) != 0 ||
        ::lchown(link.constData(), owner, static_cast<gid_t>(-1)) != 0)
        return {};
    return path;
}
