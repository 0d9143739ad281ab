#pragma once

#include <QString>

class QEvent;
class QPoint;
class QTableWidget;

// A cell's text as a tool tip: shown as it stands (no markup of its own is
// interpreted), with its line breaks, and wrapped when it is long.
QString ListToolTipMarkup(const QString& text);

// Text of the cell under a point of a list's viewport, or "".
QString ListCellTextAt(const QTableWidget* list, const QPoint& viewportPos);

// Handles a tool-tip event of a list's viewport: shows the text of the cell
// under the pointer (or hides the tip over an empty cell). Returns whether
// e was a tool-tip event.
bool ShowCellToolTip(QTableWidget* list, QEvent* e);
