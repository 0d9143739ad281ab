#include "device/BatchPlan.h"

#include "device/PlanSettings.h"
#include "language/ResourceDatabase.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <memory>

namespace
{
enum EColumn { kColumnPort, kColumnFile, kColumnTag, kColumnCount };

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

// A setting's cell as written: the apostrophe that the program's CSV
// writers (plan template among them) put before a text a spreadsheet would
// run as a formula is no part of the value.
QString SettingCell(const QString& field)
{
    if (field.size() > 1 && field.front() == QLatin1Char('\'') && QStringView(u"=+-@\t\r").contains(field.at(1)))
        return field.mid(1);
    return field;
}

void AddProblem(CBatchPlan& plan, int line, const QString& text)
{
    plan.m_vecProblems.push_back(PLANPROBLEM{line, text});
}
} // namespace

QString PlanText(const char* key, std::initializer_list<CFormatArg> args)
{
    return FormatMessageText(LangText(QString::fromLatin1(key)), args);
}

QString ReportFileStem(const BATCHROW& row)
{
    constexpr qsizetype kMaxLength = 100;
    const QString source = !row.strTag.isEmpty() ? row.strTag : row.strPort.section(QLatin1Char('/'), -1);
    QString stem;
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
    while (!stem.isEmpty() && trailing(stem.back()))
        stem.chop(1);
    return stem.isEmpty() ? QStringLiteral("device") : stem;
}

bool ReadCsvRecord(const QString& text, qsizetype* pos, QChar separator, QStringList* fields, int* lineEnds)
{
    fields->clear();
    QString field;
    bool quoted = false;    // inside quotes
    bool wasQuoted = false; // this field had quotes: its blanks are its own
    int ends = 0;
    const qsizetype n = text.size();
    qsizetype i = *pos;
    auto finish = [&] {
        *fields << (wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    auto done = [&](qsizetype next, bool ok) {
        *pos = next;
        if (lineEnds)
            *lineEnds = ends;
        if (ok)
            finish();
        return ok;
    };
    // The length of the line end at j (CR LF is one), 0 when there is none.
    auto lineEndAt = [&](qsizetype j) -> qsizetype {
        if (text.at(j) == QLatin1Char('\n'))
            return 1;
        if (text.at(j) != QLatin1Char('\r'))
            return 0;
        return j + 1 < n && text.at(j + 1) == QLatin1Char('\n') ? 2 : 1;
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                i += 2;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
                ++i;
            } else if (const qsizetype end = lineEndAt(i); end > 0) {
                // A line end inside quotes is part of the field.
                field += text.mid(i, end);
                ++ends;
                i += end;
            } else {
                field += c;
                ++i;
            }
            continue;
        }
        if (const qsizetype end = lineEndAt(i); end > 0)
            return done(i + end, true);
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
    return done(n, !quoted);
}

CBatchPlan CBatchPlan::Parse(const QByteArray& text, const QString& folder, const CPlanSettings* settings,
                             bool portRequired)
{
    std::unique_ptr<CPlanSettings> ownSettings;
    if (!settings) {
        ownSettings = std::make_unique<CPlanSettings>();
        settings = ownSettings.get();
    }
    CBatchPlan plan;
    QByteArrayView bytes(text);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    // Each line is decoded alone, so a line that is not UTF-8 is named; the
    // lines are joined with LF whatever ended them (LF, CR LF, CR). A line
    // that is not UTF-8 stays empty, and a record that spans it is dropped.
    QString plain;
    std::vector<bool> badLines{false}; // by line number, from 1
    for (qsizetype start = 0;;) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decoder.decode(bytes.sliced(start, end - start));
        const bool bad = decoder.hasError();
        if (bad)
            AddProblem(plan, static_cast<int>(badLines.size()), PlanText("IDS_CLI_PLAN_NOT_UTF8"));
        else
            plain += line;
        badLines.push_back(bad);
        if (end >= bytes.size())
            break;
        plain += QLatin1Char('\n');
        start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    }

    int columns[kColumnCount] = {-1, -1, -1};
    int columnCount = 0;
    // The setting column of each field of a row, -1 for the others.
    std::vector<int> settingOfField;
    bool header = false;
    int line = 1;
    for (qsizetype pos = 0; pos < plain.size();) {
        const qsizetype newline = plain.indexOf(QLatin1Char('\n'), pos);
        const qsizetype lineEnd = newline < 0 ? plain.size() : newline;
        const QStringView trimmed = QStringView(plain).mid(pos, lineEnd - pos).trimmed();
        if (badLines[line] || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            pos = lineEnd + 1;
            ++line;
            continue;
        }
        const int lineNumber = line;
        QStringList fields;
        int ends = 0;
        bool ok = true;
        if (!header) {
            // The header decides the separator: the one that gives it more
            // fields (a comma when both give one).
            QStringList byComma, bySemicolon;
            qsizetype afterComma = pos, afterSemicolon = pos;
            int commaEnds = 0, semicolonEnds = 0;
            const bool commaOk = ReadCsvRecord(plain, &afterComma, QLatin1Char(','), &byComma, &commaEnds);
            const bool semicolonOk =
                ReadCsvRecord(plain, &afterSemicolon, QLatin1Char(';'), &bySemicolon, &semicolonEnds);
            const bool semicolon = semicolonOk && bySemicolon.size() > byComma.size();
            plan.m_chSeparator = semicolon ? QLatin1Char(';') : QLatin1Char(',');
            ok = semicolon ? semicolonOk : commaOk;
            fields = semicolon ? bySemicolon : byComma;
            pos = semicolon ? afterSemicolon : afterComma;
            ends = semicolon ? semicolonEnds : commaEnds;
        } else {
            ok = ReadCsvRecord(plain, &pos, plan.m_chSeparator, &fields, &ends);
        }
        line += ends + 1;
        if (!ok) {
            // Everything after the quote would be part of its field.
            AddProblem(plan, lineNumber, PlanText("IDS_CLI_PLAN_OPEN_QUOTE"));
            break;
        }
        bool spansBadLine = false;
        for (int l = lineNumber; l <= lineNumber + ends && l < static_cast<int>(badLines.size()); ++l)
            spansBadLine = spansBadLine || badLines[l];
        if (spansBadLine)
            continue; // told as the line that is not UTF-8

        if (!header) {
            header = true;
            columnCount = static_cast<int>(fields.size());
            if (columnCount > kMaxColumns) {
                AddProblem(plan, lineNumber, PlanText("IDS_CLI_PLAN_TOO_MANY_COLUMNS", {columnCount, kMaxColumns}));
                return plan;
            }
            const size_t before = plan.m_vecProblems.size();
            settingOfField.assign(static_cast<size_t>(columnCount), -1);
            QStringList seen;
            for (int c = 0; c < columnCount; ++c) {
                const QString name = fields.at(c).toLower();
                if (seen.contains(fields.at(c).simplified(), Qt::CaseInsensitive)) {
                    AddProblem(plan, lineNumber, PlanText("IDS_CLI_PLAN_COLUMN_TWICE", {fields.at(c)}));
                    continue;
                }
                seen << fields.at(c).simplified();
                int known = -1;
                for (int k = 0; k < kColumnCount; ++k)
                    if (name == QLatin1String(kColumnNames[k]))
                        known = k;
                if (known >= 0) {
                    columns[known] = c;
                } else if (settings->NamesSetting(fields.at(c))) {
                    settingOfField[static_cast<size_t>(c)] = static_cast<int>(plan.m_listSettingColumns.size());
                    plan.m_listSettingColumns << fields.at(c);
                } else {
                    AddProblem(plan, lineNumber, PlanText("IDS_CLI_PLAN_UNKNOWN_COLUMN", {fields.at(c)}));
                }
            }
            for (int k : {kColumnPort, kColumnFile})
                if (columns[k] < 0 && (k != kColumnPort || portRequired))
                    AddProblem(plan, lineNumber,
                               PlanText("IDS_CLI_PLAN_MISSING_COLUMN", {QString::fromLatin1(kColumnNames[k])}));
            // Rows read against a wrong header would only add noise.
            if (plan.m_vecProblems.size() > before)
                return plan;
            plan.m_bHeaderRead = true;
            continue;
        }

        if (AllEmpty(fields))
            continue; // a spreadsheet's empty row: only separators
        // Trailing empty fields are what spreadsheets write for empty cells.
        while (fields.size() > columnCount && fields.back().isEmpty())
            fields.removeLast();
        if (fields.size() > columnCount) {
            AddProblem(plan, lineNumber, PlanText("IDS_CLI_PLAN_EXTRA_FIELDS", {columnCount}));
            continue;
        }
        if (plan.m_vecRows.size() >= static_cast<size_t>(kMaxRows)) {
            // Refused as a whole, as a plan too large is: its rows' problems
            // would only bury this one.
            plan.m_vecRows.clear();
            plan.m_vecProblems.clear();
            plan.m_bHeaderRead = false;
            AddProblem(plan, 0, PlanText("IDS_CLI_PLAN_TOO_MANY_ROWS", {kMaxRows}));
            return plan;
        }
        auto field = [&](int k) {
            return columns[k] >= 0 && columns[k] < fields.size() ? fields.at(columns[k]) : QString();
        };
        BATCHROW row;
        row.nLine = lineNumber;
        row.strPort = field(kColumnPort);
        row.strFile = field(kColumnFile);
        row.strTag = field(kColumnTag);
        for (qsizetype c = 0; c < fields.size(); ++c)
            if (settingOfField[static_cast<size_t>(c)] >= 0 && !fields.at(c).isEmpty())
                row.vecSettings.push_back(PLANCELL{settingOfField[static_cast<size_t>(c)], SettingCell(fields.at(c))});
        if (row.strPort.isEmpty() && portRequired)
            AddProblem(plan, lineNumber, PlanText("IDS_CLI_PLAN_NO_PORT"));
        if (row.strFile.isEmpty())
            AddProblem(plan, lineNumber, PlanText("IDS_CLI_PLAN_NO_FILE"));
        if ((row.strPort.isEmpty() && portRequired) || row.strFile.isEmpty())
            continue;
        row.strFilePath = QDir::cleanPath(QDir(folder).absoluteFilePath(row.strFile));
        plan.m_vecRows.push_back(row);
    }
    if (!header)
        AddProblem(plan, 0, PlanText("IDS_CLI_PLAN_NO_HEADER"));
    else if (plan.m_bHeaderRead && plan.m_vecRows.empty() && plan.m_vecProblems.empty())
        AddProblem(plan, 0, PlanText("IDS_CLI_PLAN_NO_ROWS"));
    // The lines that are not UTF-8 were found first.
    std::stable_sort(plan.m_vecProblems.begin(), plan.m_vecProblems.end(),
                     [](const PLANPROBLEM& a, const PLANPROBLEM& b) { return a.nLine < b.nLine; });
    return plan;
}
