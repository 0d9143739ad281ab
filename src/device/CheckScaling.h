#pragma once

#include <QJsonObject>
#include <QString>
#include <vector>

class CParBase;

// A linearization table as the check uses it: points in percent, X rising.
struct CHECKTABLE
{
    bool bOn = false;
    std::vector<double> vecX;
    std::vector<double> vecY;

    // Y at x along the straight lines between the points; beyond the first
    // and the last point the end lines go on. A table with fewer than two
    // points leaves x as it is.
    double Map(double x) const;
};

// How a device turns its input into its outputs as its settings say: the
// input range and unit, each checked output's range and unit, and the
// linearization tables that are on (the input's, then the output's). The
// fine adjustment is not part of it: that is what a check judges.
class CCheckScaling
{
public:
    struct OUTPUT
    {
        int nChannel = 0; // 0 to 3
        double dLow = 0;  // the output at 0 % and 100 %, in strUnit
        double dHigh = 0;
        QString strUnit;
        int nDecimals = 3;
        CHECKTABLE table;
    };

    // From a device-side set that holds the input and output settings (and
    // the tables of type V, where they are on) of the channels given.
    static CCheckScaling FromSet(const CParBase& set, const std::vector<int>& channels);

    double InputSpan() const { return m_dInputHigh - m_dInputLow; }
    // The input at percent of the input range, in the input's unit.
    double NominalInput(double percent) const;
    // What output (an index into m_vecOutputs) should give for the input
    // value applied.
    double ExpectedOutput(size_t output, double applied) const;
    // (value - reference) in percent of the span.
    double InputError(double reading, double applied) const;
    double OutputError(size_t output, double measured, double expected) const;

    // A number as the check shows it: with its decimals, and without a sign
    // when it rounds to zero; with its unit after a blank when it has one.
    static QString NumberText(double value, int decimals);
    static QString ValueText(double value, int decimals, const QString& unit);

    QJsonObject ToJson() const;
    // Unreadable parts stay at their defaults; *ok false tells so.
    static CCheckScaling FromJson(const QJsonObject& object, bool* ok);

    double m_dInputLow = 0;
    double m_dInputHigh = 100;
    QString m_strInputUnit;
    int m_nInputDecimals = 3;
    CHECKTABLE m_inputTable;
    std::vector<OUTPUT> m_vecOutputs;
};
