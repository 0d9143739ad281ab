#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One linearization table as a small text file of its own, so that a table
// can be kept, exchanged or prepared outside the program:
//
//     // any lines before the block; those starting with "/" are comments
//     {
//     -5.00, 0.00
//     105.00, 100.00
//     }
//
// Values are percent with up to two decimals, -5.00 to 105.00, held here in
// ten-thousandths (12.34 % is 123400.0). A read table has 2 to 111 points.
class CTableFile
{
public:
    static constexpr int kMaxPoints = 111;
    static constexpr double kMinValue = -50000.0;
    static constexpr double kMaxValue = 1050000.0;
    // Longest line kept; the rest of a longer line is dropped unread, so any
    // input is read with bounded memory. Such a line still starts or ends
    // the block by its first character, but never gives a point.
    static constexpr int kMaxLineLength = 4096;

    CTableFile() = default;
    CTableFile(const CTableFile&) = default;
    CTableFile& operator=(const CTableFile&) = default;
    virtual ~CTableFile();

    // Replaces the table with the file's. Fails with "IDS_TFE_MSG01" when the
    // file cannot be opened or read (or is no regular file), "IDS_TFE_MSG03"
    // when the block is missing or unended, holds fewer than 2 points or a
    // value outside -5.00 to 105.00, and "IDS_TFE_MSG04" beyond 111 points.
    // After a failure the table holds what was read up to it: read into a
    // scratch table and take it only on success.
    void Read(const QString& path);

    // Writes the table (CR LF line ends) as a whole through the atomic
    // writer, so a failed save leaves the previous file as it was. Fails
    // with "IDS_TFE_MSG01" when the file cannot be created there and
    // "IDS_TFE_MSG02" when writing fails.
    void Write(const QString& path) const;

    // The file's text of the table, as Write stores it.
    QByteArray ToText() const;

    // The first point whose X does not lie above the X of the point before
    // (0-based, so at least 1), or -1 when X rises strictly throughout. The
    // device needs rising X to look a value up.
    static int FirstNonRisingPoint(const std::vector<double>& x);
    int FirstNonRisingPoint() const { return FirstNonRisingPoint(m_vecX); }

    std::vector<double> m_vecX;
    std::vector<double> m_vecY;

    // Of the last Read: the line of each point in the file (from 1), so a
    // point can be named where it is to be mended.
    std::vector<int> m_vecPointLines;
    // Of the last Read: the lines inside the block that gave no point (no
    // comma, a value that is no number, a line too long), how many, and the
    // first of them by its line number in the file (from 1) and its text.
    int m_nSkippedLines = 0;
    int m_nFirstSkippedLine = 0;
    QString m_strFirstSkippedLine;
};
