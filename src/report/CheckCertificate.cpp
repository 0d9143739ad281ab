/*
 * Turns the result of a calibration check into a certificate as HTML, PDF or CSV. HtmlBody builds
 * the tables for two of the forms: Html wraps them in a standalone page and Pdf lays them out on
 * paper pages, while Csv walks the same runs and points by itself and writes bare numbers. Forms
 * bundles the three as callbacks, through which Render and Save pick one by format. The result is
 * changed in the constructor only; after that the one thing that moves is the page count, which
 * Pdf updates.
 */
#include "report/CheckCertificate.h"

#include "language/ResourceDatabase.h"
#include "platform/CsvField.h"
#include "platform/MessageFormat.h"
#include "platform/PrintableText.h"
#include "report/DocumentFile.h"
#include "report/PdfPages.h"

#include <cmath>

namespace
{
// The palette of a pass and a fail on paper: light tints under a text that
// says it, so the result reads in black and white too.
const char* const kPassColour = "#c8ebc8";
const char* const kFailColour = "#f5b4b4";
const char* const kHeadingColour = "#e8e8e8";

QString Text(const char* key, std::initializer_list<CFormatArg> args = {})
{
    return FormatMessageText(LangText(QString::fromLatin1(key)), args);
}

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A fixed form from year to second, so the times look the same whatever the language of the texts.
QString TimeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Number(double value, int decimals)
{
    return CCheckScaling::NumberText(value, decimals);
}

QString WithUnit(double value, int decimals, const QString& unit)
{
    return CCheckScaling::ValueText(value, decimals, unit);
}

// Three decimals, as the tolerance in the head has, so an error can be held against its limit by
// eye.
QString Percent(double value)
{
    return Text("IDS_CERT_PERCENT", {Number(value, 3)});
}

QString PassText(bool pass)
{
    return Text(pass ? "IDS_CERT_PASS" : "IDS_CERT_FAIL");
}

QString RunText(ECheckRun kind)
{
    return Text(kind == ECheckRun::AsLeft ? "IDS_CERT_RUN_AS_LEFT" : "IDS_CERT_RUN_AS_FOUND");
}

// Names a point by its percentage, at two decimals, and by its nominal input in the decimals and
// unit of the run's own scaling.
QString PointText(const CHECKRUN& run, const CHECKPOINT& p)
{
    return Text("IDS_CERT_POINT", {Number(p.dPercent, 2),
                                   WithUnit(p.dNominal, run.scaling.m_nInputDecimals, run.scaling.m_strInputUnit)});
}

QString CsvLine(const QStringList& fields)
{
    return CsvRow(fields) + QStringLiteral("\r\n");
}

// Matches by channel number, not by position in the list. The pointer leads into run and must not
// outlive it; it is nullptr when the scaling has no such channel, so callers need a fallback.
const CCheckScaling::OUTPUT* OutputScale(const CHECKRUN& run, int channel)
{
    for (const CCheckScaling::OUTPUT& o : run.scaling.m_vecOutputs)
        if (o.nChannel == channel)
            return &o;
    return nullptr;
}
} // namespace

// Takes the result by value and moves it in, so the certificate can change the identity below
// without touching the caller's copy.
CCheckCertificate::CCheckCertificate(CCheckResult result) : m_result(std::move(result))
{
    // The device's own text reaches terminals and viewers as it is.
    m_result.m_strIdentity = PrintableText(m_result.m_strIdentity);
}

// Serves as the title of the HTML page and as the head line of each PDF page. An empty tag and a
// missing run are left out, separator included.
QString CCheckCertificate::HeadLine() const
{
    QStringList parts{Text("IDS_CERT_TITLE"), m_result.m_strModel};
    if (!m_result.m_strTag.isEmpty())
        parts << m_result.m_strTag;
    // The last run in the list dates the certificate, here and in the head table of HtmlBody.
    if (!m_result.m_vecRuns.empty())
        parts << TimeText(m_result.m_vecRuns.back().dtTime);
    return parts.join(QStringLiteral("  |  "));
}

// Inline attributes such as bgcolor and align carry the look into the PDF, where the page's style
// sheet is not applied; the class names are there for the styles that Html adds.
QString CCheckCertificate::HtmlBody() const
{
    QString html;
    html += QStringLiteral("<h1>%1</h1>\n").arg(Escaped(Text("IDS_CERT_TITLE")));
    html += QStringLiteral("<table class=\"head\" cellspacing=\"0\" cellpadding=\"2\">\n");
    // Drops a row whose value is empty, so the head shows no label without content. A colour
    // shades the value cell alone.
    auto field = [&](const QString& label, const QString& value, const char* colour = nullptr) {
        if (value.isEmpty())
            return;
        const QString shade = colour ? QStringLiteral(" bgcolor=\"%1\"").arg(QLatin1String(colour)) : QString();
        // arg() with several texts fills all markers in one pass, so a value that itself contains
        // "%1" is not taken for a marker.
        html += QStringLiteral("<tr><th align=\"left\">%1</th><td%2>%3</td></tr>\n")
                    .arg(Escaped(label), shade, Escaped(value));
    };
    field(Text("IDS_REPORT_MODEL"), m_result.m_strModel);
    field(Text("IDS_REPORT_IDENTITY"), m_result.m_strIdentity);
    field(Text("IDS_CERT_TAG"), m_result.m_strTag);
    field(Text("IDS_REPORT_PORT"), m_result.m_strPort);
    if (!m_result.m_vecRuns.empty())
        field(Text("IDS_REPORT_DATE"), TimeText(m_result.m_vecRuns.back().dtTime));
    field(Text("IDS_CERT_TECHNICIAN"), m_result.m_strTechnician);
    field(Text("IDS_CERT_TOLERANCE"), Text("IDS_CERT_TOLERANCE_VALUE", {Number(m_result.m_dTolerance, 3)}));
    // Asked once, so the text and the colour of the overall result cannot disagree.
    const bool pass = m_result.Passed();
    field(Text("IDS_CERT_RESULT"), PassText(pass), pass ? kPassColour : kFailColour);
    html += QStringLiteral("</table>\n");

    if (!m_result.m_vecReferences.empty()) {
        html += QStringLiteral("<p><b>%1</b></p>\n").arg(Escaped(Text("IDS_CERT_REFERENCES")));
        html += QStringLiteral("<table class=\"references\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n"
                               "<tr><th align=\"left\">%1</th><th align=\"left\">%2</th><th align=\"left\">%3</th>"
                               "</tr>\n")
                    .arg(Escaped(Text("IDS_CERT_REF_NAME")), Escaped(Text("IDS_CERT_REF_SERIAL")),
                         Escaped(Text("IDS_CERT_REF_DUE")));
        for (const CHECKREFERENCE& r : m_result.m_vecReferences)
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                        .arg(Escaped(r.strName), Escaped(r.strSerial), Escaped(r.strDue));
        html += QStringLiteral("</table>\n");
    }

    // Set by the first value that the device measured itself, in whichever run; it decides whether
    // the note follows the last table.
    bool fromDevice = false;
    for (const CHECKRUN& run : m_result.m_vecRuns) {
        // Has to equal the number of headings below and of cells in a full row: two for the point,
        // two for the reading, four for the output and one for the result.
        const int columns = 9;
        // The head rows stand in a thead so that they are repeated when the table goes on over a
        // page break.
        html +=
            QStringLiteral("<p></p>\n<table id=\"%1\" class=\"run\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
                           "width=\"100%\">\n<thead>\n")
                .arg(run.eKind == ECheckRun::AsLeft ? QStringLiteral("as-left") : QStringLiteral("as-found"));
        html += QStringLiteral("<tr><th align=\"left\" colspan=\"%1\" bgcolor=\"%2\"><big>%3</big></th></tr>\n")
                    .arg(columns)
                    .arg(QLatin1String(run.Passed() ? kPassColour : kFailColour),
                         Escaped(Text("IDS_CERT_RUN_HEAD",
                                      {RunText(run.eKind), TimeText(run.dtTime), PassText(run.Passed())})));
        html += QStringLiteral("<tr>");
        // The keys are in the order of the cells written further down; moving one means moving the
        // other.
        for (const char* key : {"IDS_CERT_COL_POINT", "IDS_CERT_COL_APPLIED", "IDS_CERT_COL_READING",
                                "IDS_CERT_COL_INPUT_ERROR", "IDS_CERT_COL_OUTPUT", "IDS_CERT_COL_EXPECTED",
                                "IDS_CERT_COL_MEASURED", "IDS_CERT_COL_OUTPUT_ERROR", "IDS_CERT_COL_RESULT"})
            html += QStringLiteral("<th align=\"left\" bgcolor=\"%1\">%2</th>")
                        .arg(QLatin1String(kHeadingColour), Escaped(Text(key)));
        html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
        const CCheckScaling& s = run.scaling;
        for (const CHECKPOINT& p : run.vecPoints) {
            // A point with two outputs takes two table rows: its own cells span both, and only the
            // output cells change. A point without outputs still needs one row, hence the minimum
            // of 1.
            const int rows = std::max<int>(1, static_cast<int>(p.vecOutputs.size()));
            const QString span = rows > 1 ? QStringLiteral(" rowspan=\"%1\"").arg(rows) : QString();
            const QString shade =
                QStringLiteral(" bgcolor=\"%1\"").arg(QLatin1String(p.bPass ? kPassColour : kFailColour));
            html += p.bPass ? QStringLiteral("<tr class=\"pass\">") : QStringLiteral("<tr class=\"fail\">");
            // "%1" stands here twice, and arg() puts the same span into both cells.
            html += QStringLiteral("<td%1>%2</td><td%1>%3</td>")
                        .arg(span, Escaped(PointText(run, p)),
                             Escaped(WithUnit(p.dApplied, s.m_nInputDecimals, s.m_strInputUnit)));
            // Without a reading, the failure text takes the place of both the reading and the
            // input error cell, so the columns after them stay in line.
            if (p.bRead)
                html += QStringLiteral("<td%1>%2</td><td%1>%3</td>")
                            .arg(span,
                                 Escaped(Text("IDS_CERT_READING",
                                              {WithUnit(p.dReading, s.m_nInputDecimals, s.m_strInputUnit),
                                               Number(p.dSpread, s.m_nInputDecimals)})),
                                 Escaped(Percent(p.dInputError)));
            else
                html += QStringLiteral("<td%1 colspan=\"2\">%2</td>")
                            .arg(span, Escaped(Text("IDS_CERT_NOT_READ", {p.strFailure})));
            // The first output goes on in the row opened above, and each later one opens its own.
            // All of them close their row at the end of the loop body.
            for (size_t i = 0; i < p.vecOutputs.size(); ++i) {
                const CHECKOUTPUT& o = p.vecOutputs[i];
                // An output that the scaling does not describe is still listed, with three
                // decimals and no unit.
                const CCheckScaling::OUTPUT* scale = OutputScale(run, o.nChannel);
                const int decimals = scale ? scale->nDecimals : 3;
                const QString unit = scale ? scale->strUnit : QString();
                if (i > 0)
                    html += QStringLiteral("<tr>");
                // Stays empty when nothing was measured, as does the error cell, so a missing
                // value cannot be read as zero.
                QString measured;
                if (o.bMeasured) {
                    measured = WithUnit(o.dMeasured, decimals, unit);
                    if (o.bFromDevice) {
                        measured += QLatin1Char(' ') + Text("IDS_CERT_FROM_DEVICE_MARK");
                        fromDevice = true;
                    }
                }
                // Channels count from 0 in the data and from 1 on paper: nChannel 0 is shown as
                // output 1.
                html += QStringLiteral("<td>%1</td><td>%2</td><td>%3</td><td>%4</td>")
                            .arg(Escaped(Text("IDS_CERT_OUTPUT_N", {o.nChannel + 1})),
                                 Escaped(WithUnit(o.dExpected, decimals, unit)), Escaped(measured),
                                 o.bMeasured ? Escaped(Percent(o.dError)) : QString());
                // The result belongs to the point as a whole, so it is written once, in the first
                // row, and spans the rows of the other outputs.
                if (i == 0)
                    html += QStringLiteral("<td%1%2><b>%3</b></td>").arg(span, shade, Escaped(PassText(p.bPass)));
                html += QStringLiteral("</tr>\n");
            }
            // The loop above did not run, so the row is still open: four empty output cells and
            // the result complete the nine columns and close it.
            if (p.vecOutputs.empty())
                html += QStringLiteral("<td></td><td></td><td></td><td></td><td%1><b>%2</b></td></tr>\n")
                            .arg(shade, Escaped(PassText(p.bPass)));
        }
        html += QStringLiteral("</tbody>\n</table>\n");
    }
    if (fromDevice)
        html += QStringLiteral("<p class=\"note\">%1</p>\n").arg(Escaped(Text("IDS_CERT_FROM_DEVICE_NOTE")));
    return html;
}

// Adds rules for this document's own tables only; the head table gets its style from
// StandalonePage.
QString CCheckCertificate::Html() const
{
    return StandalonePage(
        HeadLine(),
        QStringLiteral("table.run, table.references { border-collapse: collapse; margin-top: 1.5em; }\n"
                       "table.run th, table.run td, table.references th, table.references td "
                       "{ border: 1px solid #999; text-align: left; }\n"),
        HtmlBody());
}

// Writes one row for each output and repeats the run, point and device fields on it, so a row can
// be sorted or filtered without its neighbours.
QByteArray CCheckCertificate::Csv() const
{
    QStringList header;
    // These titles and the fields list below must keep the same order and number, or values end up
    // under the wrong title.
    for (const char* key :
         {"IDS_CERT_COL_RUN",         "IDS_CERT_COL_TIME",        "IDS_CERT_COL_POINT_PERCENT", "IDS_CERT_COL_NOMINAL",
          "IDS_CERT_COL_APPLIED",     "IDS_CERT_COL_INPUT_UNIT",  "IDS_CERT_COL_READING_MEAN",  "IDS_CERT_COL_SPREAD",
          "IDS_CERT_COL_INPUT_ERROR", "IDS_CERT_COL_OUTPUT",      "IDS_CERT_COL_EXPECTED",      "IDS_CERT_COL_MEASURED",
          "IDS_CERT_COL_OUTPUT_UNIT", "IDS_CERT_COL_MEASURED_BY", "IDS_CERT_COL_OUTPUT_ERROR",  "IDS_CERT_COL_RESULT",
          "IDS_CERT_COL_FAILURE",     "IDS_REPORT_MODEL",         "IDS_REPORT_IDENTITY",        "IDS_CERT_TAG",
          "IDS_CERT_TOLERANCE",       "IDS_CERT_TECHNICIAN"})
        header << Text(key);
    QString text = CsvLine(header);
    // Numbers as a spreadsheet reads them: a point, no unit, full decimals.
    auto number = [](double value) { return QString::number(value, 'f', 6); };
    for (const CHECKRUN& run : m_result.m_vecRuns) {
        const CCheckScaling& s = run.scaling;
        for (const CHECKPOINT& p : run.vecPoints) {
            // A point without outputs gets one default CHECKOUTPUT so that it still makes a row.
            // hasOutput keeps its channel, expected value and unit empty; the measured fields go
            // by bMeasured alone and count on a fresh CHECKOUTPUT being unmeasured.
            const std::vector<CHECKOUTPUT> outputs = p.vecOutputs.empty() ? std::vector<CHECKOUTPUT>(1) : p.vecOutputs;
            for (const CHECKOUTPUT& o : outputs) {
                const bool hasOutput = !p.vecOutputs.empty();
                const CCheckScaling::OUTPUT* scale = hasOutput ? OutputScale(run, o.nChannel) : nullptr;
                // A field without a value becomes an empty text, neither a zero nor left out, so
                // the fields after it keep their columns.
                QStringList fields{
                    RunText(run.eKind),
                    TimeText(run.dtTime),
                    number(p.dPercent),
                    number(p.dNominal),
                    number(p.dApplied),
                    s.m_strInputUnit,
                    p.bRead ? number(p.dReading) : QString(),
                    p.bRead ? number(p.dSpread) : QString(),
                    p.bRead ? number(p.dInputError) : QString(),
                    hasOutput ? QString::number(o.nChannel + 1) : QString(),
                    hasOutput ? number(o.dExpected) : QString(),
                    o.bMeasured ? number(o.dMeasured) : QString(),
                    scale ? scale->strUnit : QString(),
                    o.bMeasured ? Text(o.bFromDevice ? "IDS_CERT_MEASURED_BY_DEVICE" : "IDS_CERT_MEASURED_BY_METER")
                                : QString(),
                    o.bMeasured ? number(o.dError) : QString(),
                    PassText(p.bPass),
                    p.strFailure,
                    m_result.m_strModel,
                    m_result.m_strIdentity,
                    m_result.m_strTag,
                    number(m_result.m_dTolerance),
                    m_result.m_strTechnician};
                text += CsvLine(fields);
            }
        }
    }
    // The byte order mark tells spreadsheets the file is UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Stores the page count through a mutable member, which is why a const method can do it. PageCount
// is 0 until the first PDF, and a refused rendering leaves the earlier count.
QByteArray CCheckCertificate::Pdf() const
{
    return RenderPdfPages(HtmlBody(), HeadLine(), &m_nPages);
}

// The callbacks capture this, so what is returned must not outlive the certificate. Nothing is
// rendered until one of them is called.
DOCUMENTFORMS CCheckCertificate::Forms() const
{
    return {[this] { return Pdf(); }, [this] { return Html(); }, [this] { return Csv(); }};
}

QByteArray CCheckCertificate::Render(EReportFormat format) const
{
    return Forms().Render(format);
}

// The key picks the message of a failed write; path and system reason are filled in by
// DOCUMENTFORMS::Save.
void CCheckCertificate::Save(const QString& path, EReportFormat format) const
{
    Forms().Save(path, format, "IDS_MSG_CERTIFICATE_SAVE_FAILED");
}
