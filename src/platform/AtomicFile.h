#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to path as a whole: into a new file beside it, flushed to
// disk, then renamed over path. On any failure the previous file at path is
// untouched, the temporary file is removed and *error holds the system's
// reason. A symbolic link at path is followed, so the file it points to is
// replaced and the link stays, except where the kernel itself would refuse
// to follow it: in a sticky, world-writable folder (/tmp) only a link of
// the user or of the folder's owner is followed, any other is refused with
// that reason. A folder, device node or FIFO at path is never replaced (the
// write fails).
// *refused (when given) tells a refused link from a failed write.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, bool* refused = nullptr);
