#pragma once

#include <QString>

// What a path names, found without opening it: opening a FIFO waits for a
// writer, a device may answer anything. Links are followed.
enum class EPathKind {
    Missing,    // nothing there
    Folder,     // a folder
    Regular,    // a regular file that can be read
    Special,    // a FIFO, a device or a socket
    Unreadable, // there, but it (or a folder on the way) cannot be read
};

// The kind of path; for Unreadable (and Missing) the errno of the look in
// *error when given.
EPathKind PathKindOf(const QString& path, int* error = nullptr);
