/*
 * Turns the bytes of a plan into rows and problems, and a row into the file stem of its report.
 * Parse works line by line: it decodes a line, has SplitCsvLine cut it into fields, takes the
 * first usable line as the header that fixes separator and column positions, and reads later lines
 * against these. A bad row is recorded and left out, while a bad header ends the parse. Good rows
 * stay beside recorded problems, so a filled m_vecRows does not mean the plan was free of them.
 */
#include "BatchPlan.h"

#include "CliOptions.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringList>

namespace
{
enum EColumn { kColumnPort, kColumnFile, kColumnTag, kColumnCount };

// Indexed by EColumn, so both must keep the same order. The names are lower case because Parse
// lowers the header names before comparing.
const char* const kColumnNames[kColumnCount] = {"port", "file", "tag"};

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool AllEmpty(const QStringList& fields)
{
    for (const QString& f : fields)
        if (!f.isEmpty())
            return false;
    return true;
}

void AddProblem(CBatchPlan& plan, int line, const QString& text)
{
    plan.m_vecProblems.push_back(PLANPROBLEM{line, text});
}
} // namespace

// The tag "../a b" first becomes ".._a_b" and then "a_b". A port without "/" is used whole.
// Different rows can give the same stem, as "a b" and "a/b" do; nothing here keeps them apart.
QString ReportFileStem(const BATCHROW& row)
{
    constexpr qsizetype kMaxLength = 100;
    const QString source = !row.strTag.isEmpty() ? row.strTag : row.strPort.section(QLatin1Char('/'), -1);
    QString stem;
    // Walks whole code points, so a letter stored as a surrogate pair is judged and copied as one
    // character.
    for (const char32_t u : source.toUcs4()) {
        const bool keep = QChar::isLetterOrNumber(u) || u == U'-' || u == U'_' || u == U'.';
        if (keep)
            stem += QString::fromUcs4(&u, 1);
        else if (!stem.endsWith(QLatin1Char('_')))
            stem += QLatin1Char('_');
    }
    auto leading = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-'); };
    auto trailing = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('_'); };
    while (!stem.isEmpty() && leading(stem.front()))
        stem.remove(0, 1);
    if (stem.size() > kMaxLength) {
        stem.truncate(kMaxLength);
        // Never half a surrogate pair.
        if (stem.back().isHighSurrogate())
            stem.chop(1);
    }
    // Has to follow the cut to kMaxLength, which can leave a dot or "_" at the new end.
    while (!stem.isEmpty() && trailing(stem.back()))
        stem.chop(1);
    return stem.isEmpty() ? QStringLiteral("device") : stem;
}

// With a comma as separator, the line a , "b, ""c""" gives the fields a and b, "c". A quote in the
// middle of an unquoted field is an ordinary character, and an empty line gives one empty field.
bool SplitCsvLine(const QString& line, QChar separator, QStringList* fields)
{
    fields->clear();
    QString field;
    bool quoted = false;    // inside quotes
    bool wasQuoted = false; // this field had quotes: its blanks are its own
    qsizetype i = 0;
    auto finish = [&] {
        *fields << (wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (quoted) {
            // The doubled quote must be tested before the single one, or its first half would
            // close the field.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                i += 2;
                continue;
            }
            if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
            ++i;
            continue;
        }
        if (c == separator) {
            finish();
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !wasQuoted) {
            // An opening quote, blanks before it aside.
            field.clear();
            quoted = true;
            wasQuoted = true;
        } else if (wasQuoted) {
            // After the closing quote only blanks may follow.
            if (!IsBlank(c))
                field += c;
        } else {
            field += c;
        }
        ++i;
    }
    // The unfinished field is not added, so on failure the list holds only the fields before it.
    if (quoted)
        return false;
    finish();
    return true;
}

CBatchPlan CBatchPlan::Parse(const QByteArray& text, const QString& folder)
{
    CBatchPlan plan;
    QByteArray bytes = text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Splitting the bytes before decoding is possible because a newline byte never occurs inside a
    // UTF-8 sequence. It confines a decoding error to its own line and keeps the line numbers
    // right.
    const QList<QByteArray> lines = bytes.split('\n');

    // Position of each known column in the header, -1 while it has not been seen.
    int columns[kColumnCount] = {-1, -1, -1};
    int columnCount = 0;
    bool header = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNumber = static_cast<int>(n + 1);
        QByteArray raw = lines.at(n);
        if (raw.endsWith('\r'))
            raw.chop(1);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder.decode(raw);
        if (decoder.hasError()) {
            AddProblem(plan, lineNumber, CliText("IDS_CLI_PLAN_NOT_UTF8"));
            continue;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;

        if (!header) {
            // The header decides the separator: the one that gives it more
            // fields (a comma when both give one).
            QStringList byComma, bySemicolon;
            const bool commaOk = SplitCsvLine(line, QLatin1Char(','), &byComma);
            const bool semicolonOk = SplitCsvLine(line, QLatin1Char(';'), &bySemicolon);
            // For "port;file;tag" the comma gives one field and the semicolon three, so the
            // semicolon wins. A semicolon split that failed on an open quote is not considered.
            plan.m_chSeparator =
                semicolonOk && bySemicolon.size() > byComma.size() ? QLatin1Char(';') : QLatin1Char(',');
            if (!(plan.m_chSeparator == QLatin1Char(',') ? commaOk : semicolonOk)) {
                AddProblem(plan, lineNumber, CliText("IDS_CLI_PLAN_OPEN_QUOTE"));
                return plan;
            }
            const QStringList names = plan.m_chSeparator == QLatin1Char(',') ? byComma : bySemicolon;
            header = true;
            columnCount = static_cast<int>(names.size());
            for (int c = 0; c < columnCount; ++c) {
                const QString name = names.at(c).toLower();
                int known = -1;
                for (int k = 0; k < kColumnCount; ++k)
                    if (name == QLatin1String(kColumnNames[k]))
                        known = k;
                if (known < 0)
                    AddProblem(plan, lineNumber, CliText("IDS_CLI_PLAN_UNKNOWN_COLUMN", {names.at(c)}));
                else if (columns[known] >= 0)
                    AddProblem(plan, lineNumber, CliText("IDS_CLI_PLAN_COLUMN_TWICE", {names.at(c)}));
                else
                    columns[known] = c;
            }
            for (int k : {kColumnPort, kColumnFile})
                if (columns[k] < 0)
                    AddProblem(plan, lineNumber,
                               CliText("IDS_CLI_PLAN_MISSING_COLUMN", {QString::fromLatin1(kColumnNames[k])}));
            // Rows read against a wrong header would only add noise.
            if (!plan.m_vecProblems.empty())
                return plan;
            continue;
        }

        QStringList fields;
        if (!SplitCsvLine(line, plan.m_chSeparator, &fields)) {
            AddProblem(plan, lineNumber, CliText("IDS_CLI_PLAN_OPEN_QUOTE"));
            continue;
        }
        if (AllEmpty(fields))
            continue; // a spreadsheet's empty row: only separators
        // Trailing empty fields are what spreadsheets write for empty cells.
        while (fields.size() > columnCount && fields.back().isEmpty())
            fields.removeLast();
        // With two columns, "p,f,," has already shrunk from four fields to two and passes, while
        // "p,f,,x" keeps four and is reported.
        if (fields.size() > columnCount) {
            AddProblem(plan, lineNumber, CliText("IDS_CLI_PLAN_EXTRA_FIELDS", {columnCount}));
            continue;
        }
        // Gives an empty string for a column the header lacks or a row too short to reach it, so
        // short rows need no check of their own.
        auto field = [&](int k) {
            return columns[k] >= 0 && columns[k] < fields.size() ? fields.at(columns[k]) : QString();
        };
        BATCHROW row;
        row.nLine = lineNumber;
        row.strPort = field(kColumnPort);
        row.strFile = field(kColumnFile);
        row.strTag = field(kColumnTag);
        if (row.strPort.isEmpty())
            AddProblem(plan, lineNumber, CliText("IDS_CLI_PLAN_NO_PORT"));
        if (row.strFile.isEmpty())
            AddProblem(plan, lineNumber, CliText("IDS_CLI_PLAN_NO_FILE"));
        // Tested after both checks above, so a row lacking port and file reports both.
        if (row.strPort.isEmpty() || row.strFile.isEmpty())
            continue;
        // An absolute name ignores the folder. With folder "/plans", "../fw/a.bin" becomes
        // "/fw/a.bin".
        row.strFilePath = QDir::cleanPath(QDir(folder).absoluteFilePath(row.strFile));
        plan.m_vecRows.push_back(row);
    }
    if (!header)
        AddProblem(plan, 0, CliText("IDS_CLI_PLAN_NO_HEADER"));
    else if (plan.m_vecRows.empty() && plan.m_vecProblems.empty())
        AddProblem(plan, 0, CliText("IDS_CLI_PLAN_NO_ROWS"));
    return plan;
}
