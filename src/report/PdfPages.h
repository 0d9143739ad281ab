#pragma once

#include <QByteArray>
#include <QString>

// The PDF of an HTML body laid out by Qt's text layout on A4 pages: a head
// line and a rule on each page, the page number at its foot. The reports
// and the check certificates share it. Needs a QGuiApplication (fonts and
// text layout); without one it throws CPrivateException instead of letting
// Qt end the process. *pages receives the number of pages.
QByteArray RenderPdfPages(const QString& htmlBody, const QString& headLine, int* pages);
