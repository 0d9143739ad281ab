/*
 * Renders an HTML body as a paged A4 PDF in memory. The text is laid out once, against the PDF
 * writer and at the height left between header and footer; each page then paints head line, rule,
 * page number and its slice of that layout. Device, font and page size must be set before the
 * pages are counted, and the painter must end before the bytes are returned.
 */
#include "report/PdfPages.h"

#include "language/ResourceDatabase.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

QByteArray RenderPdfPages(const QString& htmlBody, const QString& headLine, int* pages)
{
    // Fonts and text layout need the GUI application; without one Qt ends
    // the process, so refuse instead.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw CPrivateException(LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE")));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                                     QPageLayout::Millimeter));
    writer.setTitle(headLine);
    writer.setCreator(QStringLiteral("ORVANTO"));

    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9);
    QFont small = font;
    small.setPointSizeF(8);

    // In units of the writer's 300 dots per inch: A4 less 15 mm on either side is 180 mm wide,
    // about 2126 units.
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    const int width = page.width();
    // Measured for the writer, not the screen, so the height is in the same units as the page.
    const int lineHeight = QFontMetrics(small, &writer).height();
    // Two lines each: the text takes one, and the other leaves room for the rule or a gap to the
    // body.
    const int headerHeight = lineHeight * 2;
    const int footerHeight = lineHeight * 2;
    const int bodyHeight = page.height() - headerHeight - footerHeight;

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    document.setDefaultFont(font);
    document.setHtml(htmlBody);
    document.setPageSize(QSizeF(width, bodyHeight));
    const int count = document.pageCount();
    if (pages)
        *pages = count;

    QPainter painter(&writer);
    for (int n = 0; n < count; ++n) {
        // The writer starts with its first page open, so a new one is needed only between pages.
        if (n > 0)
            writer.newPage();
        painter.setFont(small);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(small, &writer).elidedText(headLine, Qt::ElideRight, width));
        painter.drawLine(0, lineHeight + lineHeight / 3, width, lineHeight + lineHeight / 3);
        const QString number = FormatMessageText(LangText(QStringLiteral("IDS_REPORT_PAGE")), {n + 1, count});
        painter.drawText(QRect(0, page.height() - lineHeight, width, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                         number);

        painter.save();
        // Moves the slice of page n to just below the header: with a body height of 3000 and a
        // header of 80, page n = 2 shifts by 80 - 6000, so the document's line at 6000 lands at
        // 80.
        painter.translate(0, headerHeight - n * bodyHeight);
        // The rectangle also clips, which keeps text of the neighbouring pages out of header and
        // footer.
        document.drawContents(&painter, QRectF(0, n * bodyHeight, width, bodyHeight));
        painter.restore();
    }
    // Completes the PDF in the buffer, and so in bytes.
    painter.end();
    return bytes;
}
