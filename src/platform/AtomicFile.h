#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to path as a whole: into a new file beside it, flushed to
// disk, then renamed over path. On any failure the previous file at path is
// untouched, the temporary file is removed and *error holds the system's
// reason. A symbolic link at path is followed, so the file it points to is
// replaced and the link stays; a folder, device node or FIFO at path is
// never replaced (the write fails).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
