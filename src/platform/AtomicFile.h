#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes goes through these functions (all but the
// profile, which Qt's settings write in the user's own folder).
//
// A path is opened folder by folder, never by the system's lookup of the
// whole path, so that one rule holds for every name on the way: a symbolic
// link, as a folder partway down or as the last name, is followed only
// where the kernel would follow it in a shared folder. In a sticky,
// world-writable folder (/tmp) anyone may plant a link, so there a link is
// followed only when it belongs to the user or to the folder's owner; any
// other is refused with that reason, and nothing is written. In such a
// folder a file that belongs to neither is not written either: its owner
// could read what goes into it. Everywhere else every link is followed, and
// a user's own links keep working.
//
// *error holds the system's reason (or the refusal); *refused (when given)
// tells a refusal by that rule from a failed write.

// Writes bytes to path as a whole: into a new file beside the target,
// flushed to disk, then renamed over it. On any failure the previous file
// is untouched and the temporary file is removed. A link at path is
// followed, so the file it points to is replaced and the link stays. A
// folder, device node or FIFO is never replaced (the write fails).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, bool* refused = nullptr);

// Opens path for writing at its end, made when missing and emptied first
// when bEmpty: a descriptor (close-on-exec) or -1. Only a regular file is
// opened; a link at path is followed as above.
int OpenFileToAppend(const QString& path, bool bEmpty, QString* error, bool* refused = nullptr);

// Makes path as a new, empty file. A name already taken, by a link too
// (never followed), fails with *exists set, so nothing is ever replaced.
bool CreateNewFile(const QString& path, QString* error, bool* exists = nullptr, bool* refused = nullptr);

// Makes the folder path and every folder above it that is missing.
bool MakeFolders(const QString& path, QString* error, bool* refused = nullptr);
