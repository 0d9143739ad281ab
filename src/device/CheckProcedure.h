#pragma once

#include "device/CheckResult.h"
#include "device/CheckScaling.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CCommInterface;
class CParBase;

// What a check is asked to do: the test points in percent of the input
// range, whether it goes back down again (for hysteresis), the tolerance in
// percent of span and the outputs to check (0 to 3; empty: every output of
// the type).
struct CHECKPLAN
{
    std::vector<double> vecPoints{0, 25, 50, 75, 100};
    bool bDown = false;
    double dTolerance = 0.25;
    std::vector<int> vecOutputs;

    // The profile's "Settings"/"CheckTolerance" (default 0.25).
    static double ProfileTolerance();
    // The points in the order they are taken: up, and with bDown back down
    // without the top point again (0, 25, 50, 75, 100, 75, 50, 25, 0).
    std::vector<double> Sequence() const;
    // Throws CKeyedException at once for a point outside 0 to 100 %, no
    // points at all, a tolerance outside 0 to 10 % or an output number
    // outside 1 to 4.
    void Validate() const;

    // A plain decimal number ("8", "-0.25", "8.010"), optionally followed by
    // the unit it is in; nullopt for anything else.
    static std::optional<double> ParseNumber(QString text, const QString& unit = {});
    // "0,25,50" as numbers; nullopt when a part is no number.
    static std::optional<std::vector<double>> ParseList(const QString& text);
};

// A calibration check of the device on a link: reads the settings it needs,
// then one test point after another the device's reading of the input
// applied and its outputs, and judges each point against the tolerance.
// Every device access takes the link's mutex for its own sequence, so it
// may run on any thread, one call at a time.
class CCheckProcedure
{
public:
    CCheckProcedure(CCommInterface& comm, CHECKPLAN plan);
    ~CCheckProcedure();
    CCheckProcedure(const CCheckProcedure&) = delete;
    CCheckProcedure& operator=(const CCheckProcedure&) = delete;

    // Identifies the device and reads the settings the computation needs
    // (input scale and unit, each checked output's scale and unit, the
    // linearization tables that are on). Throws the link's failure; a
    // CKeyedException for an unknown model, an output the device does not
    // have or has switched off, and a device whose outputs are held fixed
    // (they would not follow the input).
    void Begin();

    const CParBase& Set() const { return *m_pSet; }
    const QString& Identity() const { return m_strIdentity; }
    const CCheckScaling& Scaling() const { return m_scaling; }
    const CHECKPLAN& Plan() const { return m_plan; }
    // The checked outputs (0 to 3), in order.
    const std::vector<int>& Outputs() const { return m_vecOutputs; }
    int PointCount() const { return static_cast<int>(m_vecSequence.size()); }
    double PointPercent(int point) const { return m_vecSequence.at(point); }
    double NominalInput(int point) const { return m_scaling.NominalInput(PointPercent(point)); }

    // Reads the device at point with the input applied (the nominal input
    // when none is given): three live reads of the input, then each checked
    // output as the device reports it. A failure of the link fails the point
    // with the link's message (the link is reopened for the next one); the
    // point is judged as if no value were entered.
    CHECKPOINT ReadPoint(int point, std::optional<double> applied);
    // Judges the point with the measured values entered (one per checked
    // output; none: the device's own value).
    void Judge(CHECKPOINT& point, const std::vector<std::optional<double>>& measured) const;

    // A result of this device with no runs yet: the tolerance and the
    // device (model, identity, port).
    CCheckResult NewResult(const QString& port) const;
    // A run of the points read, with this check's scaling.
    CHECKRUN MakeRun(ECheckRun kind, std::vector<CHECKPOINT> points) const;

private:
    CCommInterface& m_comm;
    const CHECKPLAN m_plan;
    std::vector<double> m_vecSequence;
    std::vector<int> m_vecOutputs;
    std::unique_ptr<CParBase> m_pSet;
    QString m_strIdentity;
    CCheckScaling m_scaling;
};
