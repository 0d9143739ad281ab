// The main window on a dark desktop, in both languages: every text of the
// meters and the trend reads on what it is drawn on, and the output meter's
// caption box is the channel box.
#include "MainWindowTestSupport.h"
#include "support/PaletteCheck.h"

#include "language/LanguageModule.h"
#include "pages/Meter.h"
#include "pages/MeterPage.h"
#include "pages/MeterPanel.h"
#include "pages/TrendPlot.h"
#include "widgets/DialogTemplate.h"

#include <QFontMetrics>
#include <QPalette>
#include <algorithm>

using namespace MainWindowTest;
using TestSupport::kReads;
using TestSupport::MostContrast;

namespace
{
// The desktop's palette while it lives.
class DesktopPalette
{
public:
    explicit DesktopPalette(const QPalette& palette) : m_saved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~DesktopPalette() { QApplication::setPalette(m_saved); }
    DesktopPalette(const DesktopPalette&) = delete;
    DesktopPalette& operator=(const DesktopPalette&) = delete;

private:
    QPalette m_saved;
};

QRect InWindow(const QWidget& widget, const QWidget& window)
{
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

class DarkDesktop : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { LoadLanguageModule(GetParam()); }
    void TearDown() override { LoadLanguageModule(0); }
};
} // namespace

TEST_P(DarkDesktop, TheMetersAndTheTrendRead)
{
    const DesktopPalette dark(TestSupport::DarkPalette());
    Device device('V');
    Window window(nullptr, 6);
    ASSERT_TRUE(window.ConnectTo(device));
    ASSERT_TRUE(WaitForPolls(*window, 30));
    window->ShowSteadyLinkState();
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(picture.save(
        ShotPath(GetParam() == 1 ? QStringLiteral("main-window-dark-ja") : QStringLiteral("main-window-dark-en"))));

    // The meters: caption and value lines in their boxes, the tick labels on
    // the face.
    const QColor face = QApplication::palette().color(QPalette::Button);
    const int h = QFontMetrics(window->m_meterPanel.Page(0)->Meter().font()).height();
    for (int i = 0; i < 2; ++i) {
        const CMeter& meter = window->m_meterPanel.Page(i)->Meter();
        const QRect m = InWindow(meter, *window);
        const QRect bar = meter.BarRect().translated(m.topLeft());
        const QRect values(m.left(), bar.bottom() + 1, m.width(), m.bottom() - bar.bottom());
        EXPECT_GE(MostContrast(picture, values, Qt::white), kReads) << i;
        const QRect ticks(bar.right() + 1, bar.top(), m.right() - bar.right(), bar.height());
        EXPECT_GE(MostContrast(picture, ticks, face), kReads) << i;
        if (i == 0) {
            EXPECT_GE(MostContrast(picture, QRect(m.left(), m.top(), m.width(), h + 2), Qt::white), kReads);
        } else {
            // The output meter's caption box is the channel box, whole: no
            // white part of a box beside it.
            const QRect channel = DlgItem(&*window, MainIds::Channel)->geometry();
            EXPECT_LE(channel.left(), m.left());
            EXPECT_GE(channel.right(), m.right());
        }
    }
    // The trend: the axes' labels and the legend's captions.
    const CTrendPlot& plot = window->m_trendPage.Plot();
    const QRect p = InWindow(plot, *window);
    const QRect r = plot.PlotRect().translated(p.topLeft());
    const QRect areas[] = {
        QRect(p.left(), r.top(), r.left() - p.left() - 4, r.height()),
        QRect(r.right() + 4, r.top(), p.right() - r.right() - 4, r.height()),
        QRect(plot.InputKey().translated(p.topLeft()).right() + 2, p.top(), 40, h + 2),
        QRect(plot.OutputKey().translated(p.topLeft()).right() + 2, p.top(),
              p.right() - plot.OutputKey().translated(p.topLeft()).right() - 2, h + 2),
    };
    for (const QRect& area : areas)
        EXPECT_GE(MostContrast(picture, area, face), kReads) << area.x() << "," << area.y();
}

INSTANTIATE_TEST_SUITE_P(Languages, DarkDesktop, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "Japanese" : "English");
                         });
