#pragma once

#include <QString>

// A cell's text as a tool tip: shown as it stands (no markup of its own is
// interpreted), with its line breaks, and wrapped when it is long.
QString ListToolTipMarkup(const QString& text);
