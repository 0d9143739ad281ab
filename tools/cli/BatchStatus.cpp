#include "BatchStatus.h"

#include "BatchSummary.h"
#include "CliOptions.h"

#include <algorithm>

namespace
{
constexpr int kBarWidth = 20;
// Lines the terminal keeps free below the status lines (the prompt).
constexpr int kSpareRows = 2;
} // namespace

CBatchStatus::CBatchStatus(QTextStream& err, bool terminal, int columns, int rows, int devices)
    : m_err(err), m_bTerminal(terminal && devices + kSpareRows <= rows && columns >= 20), m_nColumns(columns)
{
}

void CBatchStatus::Write(const QString& text)
{
    m_err << text;
    m_err.flush();
}

void CBatchStatus::Step(const QString& name, const QString& text)
{
    if (!m_bTerminal)
        Write(CliText("IDS_CLI_BATCH_LINE", {PrintableText(name), PrintableText(text)}) + QLatin1Char('\n'));
}

void CBatchStatus::Message(const QString& name, const QString& text)
{
    QString lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines += CliText("IDS_CLI_BATCH_LINE", {PrintableText(name), PrintableText(line)}) + QLatin1Char('\n');
    if (m_bTerminal)
        m_listPending << lines;
    else
        Write(lines);
}

QString CBatchStatus::StatusLine(const DEVICESTATUS& device, int nameWidth, int columns)
{
    QString line = PadToWidth(ElideToWidth(PrintableText(device.strName), nameWidth), nameWidth) + QStringLiteral("  ");
    if (device.nPercent >= 0) {
        const int percent = std::clamp(device.nPercent, 0, 100);
        const int filled = percent * kBarWidth / 100;
        line += QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('-')) +
                QStringLiteral("] ") + QStringLiteral("%1% ").arg(percent, 3);
    }
    line += PrintableText(device.strText.section(QLatin1Char('\n'), 0, 0));
    // One column stays free: a line that fills the terminal would wrap
    // there, and the redraw counts lines.
    return ElideToWidth(line, columns - 1);
}

void CBatchStatus::Draw(const std::vector<DEVICESTATUS>& devices)
{
    if (!m_bTerminal)
        return;
    int nameWidth = 0;
    for (const DEVICESTATUS& d : devices)
        nameWidth = std::max(nameWidth, DisplayWidth(d.strName));
    // The names keep at least half the line for the bar and the step.
    nameWidth = std::min(nameWidth, m_nColumns / 2);
    QStringList lines;
    for (const DEVICESTATUS& d : devices)
        lines << StatusLine(d, nameWidth, m_nColumns);
    if (lines == m_listShown && m_listPending.isEmpty())
        return;
    QString text;
    // Back to the first status line, and everything below it away.
    if (!m_listShown.isEmpty())
        text += QStringLiteral("\x1b[%1A").arg(m_listShown.size());
    text += QStringLiteral("\r\x1b[J");
    text += m_listPending.join(QString());
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    m_listPending.clear();
    m_listShown = lines;
    Write(text);
}
