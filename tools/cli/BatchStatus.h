#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <vector>

// The state of one device as its status line shows it.
struct DEVICESTATUS
{
    QString strName;   // tag and port
    QString strText;   // the step under way, or the result
    int nPercent = -1; // progress of the step; -1: no bar
};

// The batch's status on standard error. On a terminal one line per device
// stays at the bottom and is redrawn in place, a progress bar in each, and
// the devices' messages scroll above it. Otherwise (a pipe, a log file)
// every step and message is a plain line of its own, named by its device.
class CBatchStatus
{
public:
    // columns and rows: the terminal's size; a terminal with too few rows
    // for every device gets plain lines too.
    CBatchStatus(QTextStream& err, bool terminal, int columns, int rows, int devices);

    // A step begins (plain lines only: on a terminal the status line shows it).
    void Step(const QString& name, const QString& text);
    // A message of a device: every line of text, named by the device.
    void Message(const QString& name, const QString& text);
    // On a terminal: writes the messages that came and redraws the status
    // lines when anything changed. Plain: nothing (lines are written at once).
    void Draw(const std::vector<DEVICESTATUS>& devices);

    bool IsTerminal() const { return m_bTerminal; }

    // The status line of a device, at most columns wide.
    static QString StatusLine(const DEVICESTATUS& device, int nameWidth, int columns);

private:
    void Write(const QString& text);

    QTextStream& m_err;
    bool m_bTerminal;
    int m_nColumns;
    QStringList m_listPending; // messages not yet written above the status lines
    QStringList m_listShown;   // the status lines on the screen now
};
