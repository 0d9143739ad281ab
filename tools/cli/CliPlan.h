#pragma once

#include <QString>
#include <QStringList>

// Checks the words after "plan": "make PLAN OUTDIR" or "template FILE". On
// failure returns false with the reason in *error.
bool ParsePlanArguments(const QStringList& words, QString* error);
