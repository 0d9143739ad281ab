#pragma once

#include <QString>

// The folders of the records the program keeps and never replaces (the
// as-found backups, the check results).

// Makes a new, empty file for name in folder, "-2", "-3", ... before the
// extension when the name is taken, so that no earlier record is ever
// replaced. The path, or empty with the system's reason in *reason.
QString ClaimNewFile(const QString& folder, const QString& name, QString* reason);

// Puts folder's entries on disk, so that a rename into it is durable. False
// with the system's reason in *reason.
bool FlushFolder(const QString& folder, QString* reason);
