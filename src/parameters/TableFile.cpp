#include "parameters/TableFile.h"

#include "parameters/ParBase.h"
#include "parameters/ValueConversion.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Reads a file line by line, each cut at kMaxLineLength. A line ends at LF;
// a CR just before it belongs to the line end, so LF and CR LF files read
// alike. The last line may lack its LF.
class CLineReader
{
public:
    explicit CLineReader(QFile& file) : m_file(file) {}

    // False at the end of the file. *cut tells that the line was longer.
    bool Next(QByteArray* line, bool* cut)
    {
        line->clear();
        *cut = false;
        bool any = false;
        for (;;) {
            if (m_pos >= m_buffer.size() && !Fill())
                break;
            any = true;
            const qsizetype end = m_buffer.indexOf('\n', m_pos);
            const qsizetype stop = end < 0 ? m_buffer.size() : end;
            const qsizetype room = CTableFile::kMaxLineLength + 1 - line->size();
            if (room > 0)
                line->append(m_buffer.constData() + m_pos, std::min(stop - m_pos, room));
            m_pos = stop;
            if (end >= 0) {
                ++m_pos;
                break;
            }
        }
        if (!any)
            return false;
        if (line->size() > CTableFile::kMaxLineLength) {
            line->truncate(CTableFile::kMaxLineLength);
            *cut = true;
        } else if (line->endsWith('\r')) {
            line->chop(1);
        }
        return true;
    }

private:
    bool Fill()
    {
        m_buffer.resize(64 * 1024);
        const qint64 n = m_file.read(m_buffer.data(), m_buffer.size());
        if (n < 0)
            ThrowMessage("IDS_TFE_MSG01");
        m_buffer.resize(n);
        m_pos = 0;
        return n > 0;
    }

    QFile& m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

// A value text of a point line: percent with up to two decimals, further
// decimals dropped; leading spaces skipped, and after the number only the
// end or a space (and then anything). Empty or blank reads as 0.
bool ParsePercent(const QString& text, double* scaled)
{
    bool blank = true;
    for (const QChar c : text)
        blank = blank && c == QLatin1Char(' ');
    if (blank) {
        *scaled = 0;
        return true;
    }
    qsizetype rest = 0;
    const int32_t hundredths = ParseFixed(text, 2, false, &rest);
    if (rest < 0)
        return false;
    *scaled = static_cast<double>(static_cast<int64_t>(hundredths) * 100);
    return true;
}

// A table value as the integer the file shows, whatever the double holds.
int32_t ToScaled(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (v >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(v);
}
} // namespace

CTableFile::~CTableFile() = default;

void CTableFile::Read(const QString& path)
{
    m_vecX.clear();
    m_vecY.clear();
    m_vecPointLines.clear();
    m_nSkippedLines = 0;
    m_nFirstSkippedLine = 0;
    m_strFirstSkippedLine.clear();
    // Only a regular file: a FIFO or a device would block the reader or
    // never end.
    const QFileInfo info(path);
    if (!info.isFile())
        ThrowMessage("IDS_TFE_MSG01");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        ThrowMessage("IDS_TFE_MSG01");

    CLineReader reader(file);
    QByteArray bytes;
    bool cut = false;
    bool inBlock = false;
    bool first = true;
    int lineNumber = 0;
    const auto skip = [&](const QString& line) {
        if (m_nSkippedLines++ == 0) {
            m_nFirstSkippedLine = lineNumber;
            m_strFirstSkippedLine = line.trimmed();
        }
    };
    while (reader.Next(&bytes, &cut)) {
        ++lineNumber;
        // A spreadsheet's UTF-8 export may start with a byte-order mark.
        if (first && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        first = false;
        const QString line = QString::fromLatin1(bytes);
        qsizetype start = 0;
        while (start < line.size() && (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')))
            ++start;
        if (start >= line.size() || line.at(start) == QLatin1Char('/'))
            continue;
        const QChar lead = line.at(start);
        if (!inBlock) {
            inBlock = lead == QLatin1Char('{');
            continue;
        }
        if (lead == QLatin1Char('}')) {
            if (m_vecX.size() < 2)
                ThrowMessage("IDS_TFE_MSG03");
            return;
        }
        if (cut) {
            skip(line);
            continue;
        }
        const qsizetype comma = line.indexOf(QLatin1Char(','), start);
        if (comma < 0) {
            skip(line);
            continue;
        }
        double x = 0;
        double y = 0;
        if (!ParsePercent(line.mid(start, comma - start), &x) || !ParsePercent(line.mid(comma + 1), &y)) {
            skip(line);
            continue;
        }
        if (m_vecX.size() >= static_cast<size_t>(kMaxPoints))
            ThrowMessage("IDS_TFE_MSG04");
        if (x < kMinValue || x > kMaxValue || y < kMinValue || y > kMaxValue)
            ThrowMessage("IDS_TFE_MSG03");
        m_vecX.push_back(x);
        m_vecY.push_back(y);
        m_vecPointLines.push_back(lineNumber);
    }
    ThrowMessage("IDS_TFE_MSG03");
}

int CTableFile::FirstNonRisingPoint(const std::vector<double>& x)
{
    for (size_t i = 1; i < x.size(); ++i)
        if (!(x[i] > x[i - 1]))
            return static_cast<int>(i);
    return -1;
}

QByteArray CTableFile::ToText() const
{
    QByteArray text = "{\r\n";
    const size_t n = std::min(m_vecX.size(), m_vecY.size());
    for (size_t i = 0; i < n; ++i) {
        text += FormatScaled(ToScaled(m_vecX[i]), 2).toLatin1();
        text += ", ";
        text += FormatScaled(ToScaled(m_vecY[i]), 2).toLatin1();
        text += "\r\n";
    }
    text += "}\r\n";
    return text;
}

void CTableFile::Write(const QString& path) const
{
    // What makes the file impossible to create, told apart from a failed
    // write: no such folder, or something there that is not a file.
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (path.isEmpty() || (info.exists() && !info.isFile()) || !folder.isDir() || !folder.isWritable())
        ThrowMessage("IDS_TFE_MSG01");
    QString error;
    bool refused = false;
    if (WriteFileAtomically(path, ToText(), &error, &refused))
        return;
    // A link the save would not follow is named with the reason.
    if (refused)
        throw CPrivateException(error);
    ThrowMessage("IDS_TFE_MSG02");
}
