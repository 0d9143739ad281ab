#pragma once

#include "report/ReportWriter.h"

#include <QByteArray>
#include <QString>
#include <functional>

// One self-contained HTML page around body: the language of the texts, the
// title, the styles every document shares and its own.
QString StandalonePage(const QString& title, const QString& styles, const QString& body);

// The three forms of a document the program writes (a report, a
// certificate), each made only when it is asked for.
struct DOCUMENTFORMS
{
    std::function<QByteArray()> pdf;
    std::function<QString()> html;
    std::function<QByteArray()> csv;

    // The bytes of the form format names; empty for Unknown.
    QByteArray Render(EReportFormat format) const;
    // Writes that form whole and atomically at path. Throws
    // CPrivateException: the failureKey message with the path and the
    // system's reason; an Unknown format as an unexpected failure.
    void Save(const QString& path, EReportFormat format, const char* failureKey) const;
};
