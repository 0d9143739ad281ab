// Repaint of the meter panel and of the plot: a paint request when nothing
// changed (the cached picture is copied) against one after a change (the
// picture is drawn anew first). Runs offscreen.
#include "language/ResourceDatabase.h"
#include "pages/Graph.h"
#include "pages/Meter.h"
#include "pages/MeterPage.h"
#include "pages/MeterPanel.h"
#include "parameters/ParTypeV.h"
#include "widgets/DialogTemplate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr int kRounds = 2000;
// Goals: a repaint without a change draws nothing and costs at most a
// third of a repaint after a change, and stays under 1 ms.
constexpr double kMaxRatio = 1.0 / 3;
constexpr double kMaxUnchangedUs = 1000;

double MedianUs(const std::function<void(int)>& round)
{
    std::vector<double> times;
    times.reserve(kRounds);
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        round(i);
        times.push_back(clock.nsecsElapsed() / 1000.0);
    }
    std::nth_element(times.begin(), times.begin() + kRounds / 2, times.end());
    return times[kRounds / 2];
}

// Paint requests reach a window only once the platform has exposed it.
void WaitExposed(QWidget& w)
{
    QElapsedTimer clock;
    clock.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    w.repaint();
}

void Report(const char* what, double unchangedUs, double changedUs, int extraRedraws)
{
    const double ratio = unchangedUs / changedUs;
    const bool met = ratio <= kMaxRatio && unchangedUs <= kMaxUnchangedUs && extraRedraws == 0;
    std::printf("%s: repaint without change %.1f us (goal below %.0f us), after a change %.1f us, "
                "ratio %.3f (goal at most %.3f), drawings without change %d (goal 0): %s\n",
                what, unchangedUs, kMaxUnchangedUs, changedUs, ratio, kMaxRatio, extraRedraws,
                met ? "goal met" : "GOAL MISSED");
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
    }
    g_pResourceDatabase = &texts;

    CParTypeV set;
    set.m_nInScale0 = 40000;
    set.m_nInScale100 = 200000;
    set.m_anChEnable[0] = 1;
    set.m_anOutScale100[0] = 200000;
    set.m_anStatus[0] = 1 << 24;
    // As a status poll leaves it: the meters show only values that were read.
    set.m_bDeviceSide = true;
    set.MarkLive(CParBase::kLiveInput | CParBase::kLiveInputRange | CParBase::kLiveStatus | CParBase::kLiveEnables |
                 CParBase::LiveOutput(0) | CParBase::LiveOutputRange(0));

    CMeterPanel panel;
    panel.setFont(DialogFont());
    panel.resize(MapDialogRect(&panel, QRect(0, 0, 252, 124)).size());
    panel.CreatePages();
    panel.ShowDevice(set, 0);
    panel.show();
    WaitExposed(panel);
    CMeter& in = panel.Page(0)->Meter();
    CMeter& out = panel.Page(1)->Meter();
    const auto drawings = [&] { return in.RedrawCount() + out.RedrawCount(); };

    int before = drawings();
    const double meterUnchanged = MedianUs([&](int) {
        panel.ShowDevice(set, 0); // the same values as the poll before
        panel.repaint();
    });
    const int meterExtra = drawings() - before;
    before = drawings();
    const double meterChanged = MedianUs([&](int i) {
        set.m_nInValue = 40000 + (i % 1000) * 160;
        set.m_anOutValue[0] = (i % 1000) * 200;
        panel.ShowDevice(set, 0);
        panel.repaint();
    });
    const int meterChangedDrawings = drawings() - before;

    CGraph graph;
    graph.resize(MapDialogRect(&panel, QRect(0, 0, 226, 162)).size());
    graph.setFont(DialogFont());
    graph.m_bLabelMargins = true;
    graph.m_bNegativeX = true;
    graph.m_nDrawMode = 2;
    graph.SetRanges(-7.0, 107.0, -7.0, 107.0);
    for (int p = 0; p < 111; ++p)
        graph.AddPoint(p * 100.0 / 110, 100.0 / (1.0 + std::exp(-(p - 55) / 11.0)));
    graph.show();
    WaitExposed(graph);
    before = graph.RedrawCount();
    const double plotUnchanged = MedianUs([&](int) { graph.repaint(); });
    const int plotExtra = graph.RedrawCount() - before;
    before = graph.RedrawCount();
    const double plotChanged = MedianUs([&](int) {
        graph.m_bRedraw = true;
        graph.repaint();
    });
    const int plotChangedDrawings = graph.RedrawCount() - before;
    // A change that draws nothing would make the comparison meaningless.
    if (meterChangedDrawings < kRounds || plotChangedDrawings < kRounds) {
        std::printf("repaints after a change drew %d (meters) and %d (plot) pictures, expected at least %d: "
                    "the paint requests did not arrive, no figures\n",
                    meterChangedDrawings, plotChangedDrawings, kRounds);
        return 1;
    }

    std::printf("%d rounds each, medians\n", kRounds);
    Report("meter panel (two meters)", meterUnchanged, meterChanged, meterExtra);
    Report("plot (111 points)", plotUnchanged, plotChanged, plotExtra);
    // A missed time goal is reported above; drawing without a change is a fault.
    return meterExtra == 0 && plotExtra == 0 ? 0 : 1;
}
