/*
 * Gives the window tests their pictures, a switch to Japanese, event handling and pixel counts for
 * colour checks. CJapanese exchanges the global text database and the language module for as long
 * as it lives. LightPixels and DarkPixels each hand a colour test to CountPixels, which does the
 * trimming and counting.
 */
#include "ViewTestSupport.h"

#include "language/LanguageModule.h"
#include "support/PaletteCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

QString ViewTest::SaveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = QStringLiteral(ORV_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    return path;
}

ViewTest::CJapanese::CJapanese() : m_pSaved(g_pResourceDatabase)
{
    m_database.Create();
    m_database.Load(QStringLiteral("Japanese.lng"));
    g_pResourceDatabase = &m_database;
    LoadLanguageModule(1);
}

ViewTest::CJapanese::~CJapanese()
{
    // Loads module 0 whatever was loaded before; the global pointer is put back before m_database,
    // which it points to, is destroyed.
    LoadLanguageModule(0);
    g_pResourceDatabase = m_pSaved;
}

void ViewTest::ProcessEvents()
{
    // Handling one event may queue another, so a single pass may not be enough.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QPalette ViewTest::DarkPalette()
{
    return TestSupport::DarkPalette();
}

namespace
{
int CountPixels(const QImage& image, QRect area, const std::function<bool(const QColor&)>& test)
{
    // A cell of 20 by 10 is counted as 16 by 6; the intersection keeps every pixel read inside the
    // image, and an empty area gives 0.
    area = area.adjusted(2, 2, -2, -2) & image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}
} // namespace

int ViewTest::LightPixels(const QImage& image, const QRect& area, int light)
{
    return CountPixels(
        image, area, [light](const QColor& c) { return c.red() >= light && c.green() >= light && c.blue() >= light; });
}

int ViewTest::DarkPixels(const QImage& image, const QRect& area, int dark)
{
    return CountPixels(image, area,
                       [dark](const QColor& c) { return c.red() <= dark && c.green() <= dark && c.blue() <= dark; });
}
