#pragma once

#include "device/BatchPlan.h"

#include <QString>
#include <QTextStream>
#include <vector>

// Writes the problems of the plan at planPath to err in the plan's order, at
// most a screenful of them and the count of the rest, then the text of
// lastLineKey (what was not done). unkept problems more were only counted.
void PrintPlanProblems(QTextStream& err, const QString& planPath, std::vector<PLANPROBLEM> problems,
                       const char* lastLineKey, size_t unkept = 0);
