#pragma once

#include <QColor>

// Contrast of two colours as the web's accessibility rules measure it: 1
// (the same) to 21 (black on white). Text wants 4.5 at least.
double ContrastRatio(const QColor& a, const QColor& b);

// colour itself where it reads on background (contrast 4.5 or more), else
// the nearest shade of it towards white (on a dark background) or black (on
// a light one) that does: a series colour on whatever face the palette
// gives the widget.
QColor ReadableOn(const QColor& colour, const QColor& background);
