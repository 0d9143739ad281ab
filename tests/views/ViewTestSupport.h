#pragma once

#include "language/ResourceDatabase.h"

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
} // namespace ViewTest

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
