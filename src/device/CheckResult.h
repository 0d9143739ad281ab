#pragma once

#include "device/CheckScaling.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// One checked output at one test point.
struct CHECKOUTPUT
{
    int nChannel = 0;
    double dExpected = 0;
    // The device's own reading of the output, when it gave one.
    bool bDeviceRead = false;
    double dDevice = 0;
    // The value the judgement used: entered from a meter, else the device's
    // own (bFromDevice); none at all when neither is there.
    bool bMeasured = false;
    bool bFromDevice = false;
    double dMeasured = 0;
    double dError = 0; // percent of the output span
    bool bPass = false;
};

// One test point of a run.
struct CHECKPOINT
{
    double dPercent = 0; // of the input range
    double dNominal = 0; // the input at that point, in the input's unit
    double dApplied = 0; // what the calibrator gave
    bool bAppliedEntered = false;
    // The device's reading: the mean of three live reads and their spread.
    bool bRead = false;
    double dReading = 0;
    double dSpread = 0;
    double dInputError = 0; // percent of the input span
    std::vector<CHECKOUTPUT> vecOutputs;
    // Why the point could not be read (the link's message); empty when read.
    QString strFailure;
    bool bPass = false;
};

enum class ECheckRun { AsFound, AsLeft };

// One pass over the test points, as found or as left.
struct CHECKRUN
{
    ECheckRun eKind = ECheckRun::AsFound;
    QDateTime dtTime;
    CCheckScaling scaling;
    std::vector<CHECKPOINT> vecPoints;

    bool Passed() const;
};

// A reference instrument of the check: free texts.
struct CHECKREFERENCE
{
    QString strName;
    QString strSerial;
    QString strDue;

    // "name; serial; due" (the parts after the name may be left out).
    static CHECKREFERENCE FromText(const QString& text);
};

// The record of a calibration check: the runs (as found, and as left after
// a trim), the tolerance, the device, who checked it and with what. Kept as
// a file of its own (JSON) beside the backups, never replaced, so that an
// as-left run can be put beside the as-found run it follows.
//
// Layout: <data>/Vesnari/ORVANTO/checks/<model code>/
//         <model code>_<identity>_<yyyyMMdd-HHmmss>.json
// named as the backups are (CAsFoundBackup), "-2", "-3", ... for a second
// one within the same second.
class CCheckResult
{
public:
    // <data>/Vesnari/<program>/checks.
    static QString DefaultRoot();

    // Reads a result file; throws CKeyedException ("IDS_MSG_CHECK_RESULT_UNREADABLE"
    // with the path and the reason) for one that cannot be read or is no
    // check result.
    static CCheckResult Load(const QString& path);
    static CCheckResult FromJson(const QByteArray& bytes, QString* reason);
    QByteArray ToJson() const;

    // Writes the result whole and atomically at path; throws CKeyedException
    // ("IDS_MSG_CHECK_RESULT_SAVE_FAILED" with the path and the system's
    // reason).
    void Save(const QString& path) const;
    // Writes it as a new file of the model's folder under root and returns
    // its path; never replaces one.
    QString Keep(const QString& root = DefaultRoot()) const;

    // The run of that kind, or null.
    const CHECKRUN* Run(ECheckRun kind) const;
    // The last run passed.
    bool Passed() const;

    double m_dTolerance = 0.25;
    int m_nType = 0;
    QString m_strModel;
    QString m_strIdentity;
    QString m_strPort;
    QString m_strTag;
    QString m_strTechnician;
    std::vector<CHECKREFERENCE> m_vecReferences;
    // As found first, then as left.
    std::vector<CHECKRUN> m_vecRuns;
};
