#include "PlanProblems.h"

#include "CliOptions.h"
#include "platform/PrintableText.h"

#include <algorithm>

namespace
{
// Problems of a plan shown at most: about a screenful.
constexpr size_t kMaxShownProblems = 20;
} // namespace

void PrintPlanProblems(QTextStream& err, const QString& planPath, std::vector<PLANPROBLEM> problems,
                       const char* lastLineKey, size_t unkept)
{
    // In the plan's order, and no more than a screen holds: a plan of
    // thousands of bad rows is told by its first ones and their count.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const PLANPROBLEM& a, const PLANPROBLEM& b) { return a.nLine < b.nLine; });
    const size_t shown = std::min(problems.size(), kMaxShownProblems);
    for (size_t i = 0; i < shown; ++i) {
        const PLANPROBLEM& p = problems[i];
        // The plan's own texts (ports, files, tags) may hold anything.
        const QString text = p.nLine > 0 ? CliText("IDS_CLI_PLAN_LINE", {planPath, p.nLine, p.strText})
                                         : CliText("IDS_CLI_PLAN_PROBLEM", {planPath, p.strText});
        err << PrintableText(text) << '\n';
    }
    const size_t all = problems.size() + unkept;
    if (shown < all)
        err << CliText("IDS_CLI_PLAN_MORE_PROBLEMS", {static_cast<long long>(all - shown), static_cast<long long>(all)})
            << '\n';
    err << CliText(lastLineKey) << '\n';
    err.flush();
}
