#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class CParBase;
class QDateTime;

// The live values of one status poll as a line of comma-separated values:
// what `orvanto-cli monitor --csv` prints and the trend page records, so the
// same tools read both. The columns are those of the device's type: a time
// stamp, then the live rows (the four channel sections of type V, the device
// information section of the other types, led by the input value where that
// section has none), without the model and software texts. A reading is a
// number in a column of its own (the input and each output also a
// percentage in the next one), with its unit in the column's name
// ("input_value [mA]", "input_percent [%]"), so a spreadsheet computes with
// it; status and error rows are their texts. Column names are fixed whatever
// the language; a value no read gave is an empty field.
class CLiveRecord
{
public:
    // The columns of set, with the units its readings have now.
    explicit CLiveRecord(const CParBase& set);

    const std::vector<int>& Items() const { return m_vecItems; }
    int Type() const { return m_nType; }
    // The names of the columns, the time stamp first.
    const QStringList& ColumnNames() const { return m_listNames; }
    // Whether the rows of set fit these columns: a set of the same type
    // whose readings have the units the columns name. Otherwise, for a set
    // of the same type, *was and *now (when given) name the first column
    // that changed, as these columns and set's name it.
    bool Fits(const CParBase& set, QString* was = nullptr, QString* now = nullptr) const;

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
    // The caption of a live row: the set's own, else the one the type V
    // layout gives the same row (a type whose catalogue does not list the
    // live input it reads).
    static QString Caption(const CParBase& set, int item);

private:
    int m_nType = 0;
    std::vector<int> m_vecItems;
    QStringList m_listNames;
};
