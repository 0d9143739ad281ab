#pragma once

#include <QStringList>

class CParBase;

// The linearization tables of a set that a download writes and that the
// device cannot use as they are, because their X does not rise from point
// to point: one line per table, naming the table and the first such point.
// Empty when every table can be right (and for types without tables).
// Only enabled tables count; the device does not look up the others.
QStringList NonRisingTables(const CParBase& set);

// Before a download: asks whether to go on when NonRisingTables finds any.
// True to go on.
bool ConfirmTablesBeforeDownload(const CParBase& set);
