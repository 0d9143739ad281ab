#pragma once

#include <QString>

// Whether Open takes the file at path as a plan (a .csv) rather than as a
// parameter file.
bool IsPlanPath(const QString& path);
