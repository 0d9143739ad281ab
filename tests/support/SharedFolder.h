#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

// A sticky, world-writable folder like /tmp, and beside it a folder of the
// user's own with notes.txt ("my notes"): the scene of the tests of what the
// writers do with what another user planted in a shared folder. Entries of
// other users can be made only by root (chown, lchown).
class CSharedFolderScene
{
public:
    CSharedFolderScene();

    // False when the folders could not be made as said.
    bool IsValid() const { return m_bValid; }
    QString Shared() const { return m_shared.path(); }
    QString Victim() const { return m_victim.path(); }
    QString Notes() const { return m_victim.filePath(QStringLiteral("notes.txt")); }
    QByteArray NotesText() const;

    // A symbolic link name -> target in the shared folder, owned by owner
    // (replacing one of that name); its path, or an empty one on failure.
    QString PlantLink(const QString& name, const QString& target, uid_t owner) const;

private:
    QTemporaryDir m_victim;
    QTemporaryDir m_shared;
    bool m_bValid = false;
};
