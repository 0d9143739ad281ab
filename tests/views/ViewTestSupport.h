#pragma once

#include "language/ResourceDatabase.h"

#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>
#include <memory>
#include <ostream>

class QWidget;

namespace ViewTest
{
// Writes a picture of widget as <name>.png into the build folder's
// screenshot folder and returns its path.
QString SaveScreenshot(QWidget* widget, const QString& name);

// Japanese while it lives: the Japanese language file as the text database
// and the Japanese module for the template texts. Windows built meanwhile
// are Japanese. English comes back at the end.
class CJapanese
{
public:
    CJapanese();
    ~CJapanese();
    CJapanese(const CJapanese&) = delete;
    CJapanese& operator=(const CJapanese&) = delete;

private:
    CResourceDatabase m_database;
    CResourceDatabase* m_pSaved;
};

// Lets queued events (a closing drop-down list) run.
void ProcessEvents();

// A dark desktop palette: light text on dark backgrounds.
QPalette DarkPalette();

// Pixels of the area (inside its edges, grid lines left out) whose three
// channels are all at least light (light text), or all at most dark (dark
// text).
int LightPixels(const QImage& image, const QRect& area, int light = 200);
int DarkPixels(const QImage& image, const QRect& area, int dark = 80);
} // namespace ViewTest

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
