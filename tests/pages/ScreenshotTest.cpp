// Pictures of the meter panel, the plot and the banner in both languages,
// written into the build folder for a look by eye; the checks below hold
// what such a look checks: every control where its template puts it, and
// no text cut that fits.
#include "PageTestSupport.h"
#include "TemplateCheck.h"
#include "pages/Graph.h"
#include "pages/MessagePage.h"
#include "pages/Meter.h"
#include "pages/MeterPage.h"
#include "pages/MeterPanel.h"
#include "pages/Templates.h"

#include "language/LanguageModule.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParTypeV.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
using PageTest::Language;
using PageTest::ShotPath;

// A dialog that holds the plot on its frame control, as the table editor
// does.
const DIALOGTEMPLATE g_dlgPlotHost = {990,
                                      "PlotHost",
                                      "",
                                      DLGF_CHILD,
                                      240,
                                      176,
                                      {
                                          {1038, DlgClass::Frame, "", DLGS_NONE, 7, 7, 226, 162},
                                      }};

void ExpectFits(const QFontMetrics& fm, const QString& text, int room, const char* what)
{
    EXPECT_LE(fm.horizontalAdvance(text), room) << what << ": \"" << text.toStdString() << "\"";
}

// What a status poll leaves in the set: 12.5 mA in a 4 to 20 mA input,
// output 2 (0 to 10 V) at 5.3 V.
std::unique_ptr<CParTypeV> PolledSet()
{
    auto set = std::make_unique<CParTypeV>();
    set->m_nInScale0 = 40000;
    set->m_nInScale100 = 200000;
    set->m_nInValue = 125000;
    set->m_nInPercent = 531250;
    set->m_anChEnable[1] = 1;
    set->m_anOutScale0[1] = 0;
    set->m_anOutScale100[1] = 100000;
    set->m_anOutValue[1] = 53125;
    set->m_anOutPercent[1] = 531250;
    set->m_anStatus[0] = 1 << 25;
    return set;
}

class Screenshots : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(Screenshots, MeterPanelWithValues)
{
    Language language(GetParam());
    CMeterPanel panel;
    panel.setFont(DialogFont());
    // The panel's place in the main window: 252 x 124 dialog units.
    panel.resize(MapDialogRect(&panel, QRect(0, 0, 252, 124)).size());
    panel.CreatePages();
    panel.ShowDevice(*PolledSet(), 1);
    const QImage shot = panel.grab().toImage();
    ASSERT_TRUE(shot.save(ShotPath("meter-panel", GetParam())));

    for (int i = 0; i < 2; ++i) {
        CMeterPage& page = *panel.Page(i);
        TemplateCheck::ExpectPlacedAsTemplate(page, g_dlgMeterPage);
        const CMeter& meter = page.Meter();
        // Two pages of 126 units can round to a pixel more than the panel's
        // 252; the meters themselves lie inside it.
        EXPECT_TRUE(panel.rect().contains(QRect(meter.mapTo(&panel, QPoint(0, 0)), meter.size()))) << i;
        const QFontMetrics fm(meter.font());
        EXPECT_FALSE(meter.Caption().isEmpty());
        ExpectFits(fm, meter.Caption(), meter.width(), "caption");
        ExpectFits(fm, meter.Value1(), meter.width(), "value line 1");
        ExpectFits(fm, meter.Value2(), meter.width(), "value line 2");
        for (const double t : meter.Ticks())
            ExpectFits(fm, meter.TickLabel(t), meter.width() - meter.BarRect().width() - 1, "tick label");
        // The value lines fit under the bar, the caption above it.
        EXPECT_GE(meter.height() - meter.BarRect().bottom(), 2 * fm.height());
        EXPECT_GE(meter.BarRect().top(), 2 * fm.height());
    }
}

TEST_P(Screenshots, PlotWithAnSCurve)
{
    Language language(GetParam());
    QWidget host;
    auto* graph = new CGraph;
    CreateDialogControls(&host, g_dlgPlotHost, {{1038, graph}});
    TemplateCheck::ExpectPlacedAsTemplate(host, g_dlgPlotHost);
    graph->m_bLabelMargins = true;
    graph->m_bNegativeX = true;
    graph->m_nDrawMode = 2;
    graph->SetRanges(-7.0, 107.0, -7.0, 107.0);
    graph->Reset();
    for (int x = 0; x <= 100; x += 5)
        graph->AddPoint(x, 100.0 / (1.0 + std::exp(-(x - 50) / 10.0)));
    graph->update();
    const QImage shot = host.grab().toImage();
    ASSERT_TRUE(shot.save(ShotPath("plot", GetParam())));

    // Every label lies inside the control.
    const QFontMetrics fm(graph->font());
    const QRect plot = graph->PlotRect();
    for (const QString& label : graph->YLabels())
        EXPECT_GE(plot.left() - fm.horizontalAdvance(label) - 1, 0) << label.toStdString();
    const QString last = graph->XLabels().last();
    const int lastColumn = plot.left() + int(107.0 / 114 * plot.width());
    EXPECT_LE(lastColumn - fm.horizontalAdvance(last) / 2 + fm.horizontalAdvance(last), graph->width());
    EXPECT_LE(plot.bottom() + 1 + fm.height(), graph->height());
}

TEST_P(Screenshots, Banner)
{
    Language language(GetParam());
    QWidget host;
    host.setFont(DialogFont());
    auto* banner = new CMessagePage(&host);
    host.resize(banner->size() + QSize(16, 16));
    banner->move(8, 8);
    const QImage shot = host.grab().toImage();
    ASSERT_TRUE(shot.save(ShotPath("banner", GetParam())));
    TemplateCheck::ExpectPlacedAsTemplate(*banner, g_dlgMessagePage);
    const auto* text = DlgItem<QLabel>(banner, 1055);
    ExpectFits(QFontMetrics(text->font()), text->text(), text->width(), "banner");
}

INSTANTIATE_TEST_SUITE_P(Languages, Screenshots, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 1 ? "Japanese" : "English"); });
