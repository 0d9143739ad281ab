#pragma once

#include <QString>
#include <vector>

class CParBase;
class QDateTime;

// The live values of one status poll as a line of comma-separated values:
// what `orvanto-cli monitor --csv` prints and the trend page records, so the
// same tools read both. The columns are those of the device's type: a time
// stamp, then the live rows (the four channel sections of type V, the device
// information section of the other types, led by the input value where that
// section has none), without the model and software texts. Column names are
// fixed whatever the language; a value no read gave is an empty field.
class CLiveRecord
{
public:
    explicit CLiveRecord(const CParBase& set);

    const std::vector<int>& Items() const { return m_vecItems; }
    int Type() const { return m_nType; }

    QString Header() const;
    QString Row(const QString& stamp, const CParBase& set) const;
    // A poll that found no device: only the time and the reason, in the
    // status column (the last column for a type without one).
    QString FailedRow(const QString& stamp, const QString& reason) const;

    // UTC time with milliseconds in ISO form, as every row carries it.
    static QString Stamp(const QDateTime& time);
    static QString ColumnName(int item);
    // The live rows of a set, in the order of the columns.
    static std::vector<int> LiveItems(const CParBase& set);

private:
    int m_nType = 0;
    std::vector<int> m_vecItems;
};
