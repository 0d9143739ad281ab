/*
 * Renders and saves a document without knowing its content: the document supplies a callback for
 * each form, Render calls just the one asked for, and Save has all the bytes in memory before it
 * touches the file. StandalonePage wraps an HTML body into a full page.
 */
#include "report/DocumentFile.h"

#include "language/ResourceDatabase.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/MessageFormat.h"

QByteArray DOCUMENTFORMS::Render(EReportFormat format) const
{
    switch (format) {
    case EReportFormat::Pdf:
        return pdf();
    case EReportFormat::Html:
        return html().toUtf8();
    case EReportFormat::Csv:
        return csv();
    case EReportFormat::Unknown:
        break;
    }
    return {};
}

void DOCUMENTFORMS::Save(const QString& path, EReportFormat format, const char* failureKey) const
{
    // Refused before rendering: Render would give no bytes, and an empty file would then take the
    // place of the one at path.
    if (format == EReportFormat::Unknown)
        throw CPrivateException(LangMessage(QStringLiteral("IDS_MSG_UNEXPECTED_FAILURE")));
    const QByteArray bytes = Render(format);
    QString error;
    if (!WriteFileAtomically(path, bytes, &error))
        throw CPrivateException(FormatMessageText(LangMessage(QString::fromLatin1(failureKey)), {path, error}));
}

// Escapes the title itself but inserts styles and body as they are, so the caller must have
// escaped the texts inside body.
QString StandalonePage(const QString& title, const QString& styles, const QString& body)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\" />\n")
                       .arg(LangText(QStringLiteral("IDS_REPORT_HTML_LANG")).toHtmlEscaped());
    html += QStringLiteral("<title>%1</title>\n").arg(title.toHtmlEscaped());
    // Everything the page needs is in this one file.
    html += QStringLiteral("<style>\n"
                           "body { font-family: sans-serif; font-size: 10pt; margin: 2em; }\n"
                           "h1 { font-size: 16pt; }\n"
                           "table.head th { padding-right: 1em; text-align: left; }\n");
    // Placed after the shared rules, so at equal specificity the document's own rule wins.
    html += styles;
    html += QStringLiteral("@media print { thead { display: table-header-group; } tr { break-inside: avoid; } }\n"
                           "</style>\n</head>\n<body>\n");
    html += body;
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}
