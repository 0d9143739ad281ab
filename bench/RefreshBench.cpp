// Refresh of the parameter list on the largest type V section (a table:
// heading, use, size and 222 points). A status poll refreshes the device
// lists twice a second, so a Refresh whose values did not change must set
// no text at all, and one with every value changed must stay far below the
// poll period.
#include "language/ResourceDatabase.h"
#include "parameters/ParTypeV.h"
#include "views/ParameterListCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr double kChangedGoalMs = 50.0; // a tenth of the 500 ms poll period

int LargestSection(const CParTypeV& set)
{
    int largest = 0;
    for (int s = 0; set.GetItemCount(s) > 0; ++s)
        if (set.GetItemCount(s) > set.GetItemCount(largest))
            largest = s;
    return largest;
}

// Gives every row of the section another value.
void ChangeEveryValue(CParTypeV& set, int section, int round)
{
    for (int i = 0; i < set.GetItemCount(section); ++i) {
        const int item = set.GetItemId(section, i);
        if (item >= 65000)
            continue;
        if (item % 1000 == 0) // the table's use: a list of two entries
            set.SetItemValue(item, round % 2, false);
        else
            set.SetItemValue(item, (round % 2 ? 100000 : 200000) + i * 10, false);
    }
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CResourceDatabase texts;
    texts.Create();
    try {
        texts.Load(QStringLiteral("English.lng"));
    } catch (...) {
        std::fprintf(stderr, "English.lng not found beside the benchmark\n");
        return 1;
    }
    g_pResourceDatabase = &texts;

    CParTypeV set;
    const int section = LargestSection(set);
    CParameterListCtrl list;
    list.InitList();
    list.resize(420, 600);
    list.show();
    list.m_pSet = &set;
    list.m_nSection = section;
    list.Refresh();

    const qint64 before = list.TextWriteCount();
    list.Refresh();
    const qint64 unchangedWrites = list.TextWriteCount() - before;
    std::printf("section %d, %d rows\n", section, list.rowCount());
    std::printf("text writes of a Refresh without changes: %lld (goal 0)%s\n", static_cast<long long>(unchangedWrites),
                unchangedWrites == 0 ? "" : "  GOAL MISSED");

    std::vector<double> times;
    qint64 changedWrites = 0;
    for (int round = 0; round < 200; ++round) {
        ChangeEveryValue(set, section, round);
        const qint64 writes = list.TextWriteCount();
        QElapsedTimer clock;
        clock.start();
        list.Refresh();
        times.push_back(clock.nsecsElapsed() / 1e6);
        changedWrites = list.TextWriteCount() - writes;
        QCoreApplication::processEvents(); // painting, as in the program
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double worst = times.back();
    std::printf("text writes of a Refresh with every value changed: %lld of %d rows\n",
                static_cast<long long>(changedWrites), list.rowCount());
    std::printf("Refresh with every value changed: median %.3f ms, worst %.3f ms (goal below %.0f ms)%s\n", median,
                worst, kChangedGoalMs, median < kChangedGoalMs ? "" : "  GOAL MISSED");
    g_pResourceDatabase = nullptr;
    return 0;
}
