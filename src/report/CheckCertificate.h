#pragma once

#include "device/CheckResult.h"
#include "report/ReportWriter.h"

#include <QByteArray>
#include <QString>

struct DOCUMENTFORMS;

// The certificate of a calibration check: the device (model, identity, tag,
// port), the technician, the reference instruments, the tolerance and the
// overall result, then each run (as found, then as left) as one table with
// a row per test point and checked output: the point and its nominal input,
// the input applied, the device's reading and its spread, the input error,
// each output's expected and measured value (marked where the device's own
// reading stands in for a meter), its error and the result as a text.
//
// PDF (A4, the reports' page layout), HTML (one self-contained page) or CSV
// (one row per point and output of each run, UTF-8 with BOM, CR LF). Texts
// come from the loaded language file; the PDF needs a QGuiApplication.
class CCheckCertificate
{
public:
    explicit CCheckCertificate(CCheckResult result);

    QString Html() const;
    QByteArray Csv() const;
    QByteArray Pdf() const;
    QByteArray Render(EReportFormat format) const;
    // Number of pages of the last Pdf().
    int PageCount() const { return m_nPages; }

    // Writes the certificate whole and atomically: a failure leaves no
    // partial file and an earlier file at path as it was. Throws
    // CPrivateException ("IDS_MSG_CERTIFICATE_SAVE_FAILED" with the path and
    // the system's reason).
    void Save(const QString& path, EReportFormat format) const;

    // The HTML both the page and the PDF show.
    QString HtmlBody() const;
    QString HeadLine() const;

private:
    DOCUMENTFORMS Forms() const;
    CCheckResult m_result;
    mutable int m_nPages = 0;
};
