/*
 * Runs a calibration check against a connected device, from the validated plan to judged test
 * points. Begin identifies the device, settles which outputs are checked, uploads the settings
 * they need and turns them into the scaling; it must succeed before ReadPoint, which uses the
 * parameter set and scaling it leaves behind. ReadPoint computes the expected values, takes the
 * live readings and hands the point to Judge, which can run again once meter values are entered.
 * Outputs are addressed by their position in m_vecOutputs, shared by the scaling, each point and
 * the entered values. MakeRun and NewResult package the outcome for the record.
 */
#include "device/CheckProcedure.h"

#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "link/CommInterface.h"
#include "parameters/ParBase.h"
#include "parameters/ParTypeV.h"
#include "parameters/ValueConversion.h"
#include "platform/AppProfile.h"
#include "platform/Exception.h"
#include "platform/KeyedException.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace
{
constexpr double kDefaultTolerance = 0.25;
constexpr double kMaxTolerance = 10.0;
// Reads of the input whose mean is the device's reading.
constexpr int kInputReads = 3;
// The rounding of numbers kept in ten-thousandths is no error.
constexpr double kSlack = 1e-9;

// The live input and output k as numbers in their units, from the set's
// own values (never from the texts the lists show). The one place that
// knows how the set keeps them.
std::optional<double> LiveNumber(const CParBase& set, int item)
{
    const LIVEREADING reading = set.GetLiveReading(item);
    if (!reading.bRead)
        return std::nullopt;
    return reading.nValue / 10000.0;
}

bool OutputsFixed(const CParBase& set)
{
    // A set without live status words counts as not fixed, so the status word is looked at only
    // after HasLive.
    return set.HasLive(CParBase::kLiveStatus) && (set.GetStatusWord(0) & CParBase::kStatusOutputFixed) != 0;
}

// The setting section that holds output k: type V has one per channel
// after the input's; the two-output types keep output 1 with the input.
int OutputSection(const CParBase& set, int k)
{
    return set.LiveOutputCount() > 2 ? k + 1 : k;
}

// Whether table t of a type V device is on: its enable alone, so that the
// points are read only for a table in use.
bool TableIsOn(CCommInterface& comm, int t)
{
    // Tables 0 (input) and 1 (output 0) are both reached through group 1, table t from 2 up
    // through group t. The group has to be selected before the item is read.
    comm.SelectGroup(t <= 1 ? 1 : t);
    const int item = CParTypeV::DeviceItemOf(CParTypeV::Resolve(CParTypeV::TableEnableItem(t)));
    int32_t enable = 0;
    return ScanIntegers(comm.ReadItem(item), 1, &enable) == 1 && enable != 0;
}
} // namespace

double CHECKPLAN::ProfileTolerance()
{
    bool ok = false;
    const double value =
        AppProfile::GetString(QStringLiteral("Settings"), QStringLiteral("CheckTolerance")).trimmed().toDouble(&ok);
    // Missing text, a non-number, zero, a negative value or one above 10 falls back to the
    // default; exactly 10 is accepted. Validate is laxer at the low end and lets a plan have a
    // tolerance of 0.
    return ok && std::isfinite(value) && value > 0 && value <= kMaxTolerance ? value : kDefaultTolerance;
}

std::vector<double> CHECKPLAN::Sequence() const
{
    std::vector<double> sequence = vecPoints;
    // The constructor builds the sequence before it validates the plan, so an empty list must get
    // through here: rbegin() + 1 would step past its end.
    if (bDown && vecPoints.size() > 1)
        sequence.insert(sequence.end(), vecPoints.rbegin() + 1, vecPoints.rend());
    return sequence;
}

void CHECKPLAN::Validate() const
{
    if (vecPoints.empty())
        throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_NO_POINTS"));
    for (double point : vecPoints)
        if (!std::isfinite(point) || point < 0 || point > 100)
            throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_POINT_RANGE"), {QString::number(point)});
    if (!std::isfinite(dTolerance) || dTolerance < 0 || dTolerance > kMaxTolerance)
        throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_TOLERANCE_RANGE"), {QString::number(dTolerance)});
    // Outputs count from 0 in code and from 1 in messages, so k = 4 is reported as output 5. This
    // checks only the general range; Begin compares with what the identified type has.
    for (int k : vecOutputs)
        if (k < 0 || k > 3)
            throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_NO_OUTPUT"), {k + 1});
}

std::optional<double> CHECKPLAN::ParseNumber(QString text, const QString& unit)
{
    text = text.trimmed();
    if (!unit.isEmpty() && text.endsWith(unit))
        text = text.chopped(unit.size()).trimmed();
    static const QRegularExpression kForm(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!kForm.match(text).hasMatch())
        return std::nullopt;
    const double value = text.toDouble();
    // A string of digits too long for a double passes the form but converts to infinity, and is
    // refused here.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// An empty part is no number, so empty text and a trailing comma ("0,25,") both give nullopt.
// Ranges are left to Validate.
std::optional<std::vector<double>> CHECKPLAN::ParseList(const QString& text)
{
    std::vector<double> values;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const std::optional<double> value = ParseNumber(part);
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

// The sequence is built from m_plan, not from the moved-from argument. This relies on m_plan being
// declared before m_vecSequence in the class.
CCheckProcedure::CCheckProcedure(CCommInterface& comm, CHECKPLAN plan)
    : m_comm(comm), m_plan(std::move(plan)), m_vecSequence(m_plan.Sequence())
{
    m_plan.Validate();
}

// Defined here because the header only forward-declares CParBase, and unique_ptr needs the
// complete type to delete it.
CCheckProcedure::~CCheckProcedure() = default;

void CCheckProcedure::Begin()
{
    std::scoped_lock lock(m_comm.m_mutex);
    m_strIdentity = CDeviceInterface::ReadIdentityText(m_comm);
    CDeviceType types;
    const CParBase* prototype = types.Find(m_strIdentity);
    if (!prototype)
        throw CKeyedException(QStringLiteral("IDS_MSG_UNKNOWN_MODEL"), {m_strIdentity});
    m_pSet = prototype->Clone();
    CParBase& set = *m_pSet;
    set.m_bDeviceSide = true;

    // The live reads tell whether the outputs follow the input at all, and
    // which channels are on.
    set.Upload(m_comm, CParBase::kLiveInputSection);
    if (OutputsFixed(set))
        throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_OUTPUTS_FIXED"));
    // For a type without live enables every output counts as on.
    const bool enables = set.HasLive(CParBase::kLiveEnables);
    m_vecOutputs = m_plan.vecOutputs;
    // With no outputs named, those switched off are left out silently; an output named in the plan
    // that is off or absent stops the check below.
    if (m_vecOutputs.empty()) {
        for (int k = 0; k < set.LiveOutputCount(); ++k)
            if (!enables || set.GetItemValue(CParBase::ChannelEnableItem(k)) != 0)
                m_vecOutputs.push_back(k);
    }
    for (int k : m_vecOutputs) {
        if (k >= set.LiveOutputCount())
            throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_NO_OUTPUT"), {k + 1});
        if (enables && set.GetItemValue(CParBase::ChannelEnableItem(k)) == 0)
            throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_OUTPUT_OFF"), {k + 1});
    }

    // The settings the computation needs, each section once.
    std::set<int> sections{0};
    for (int k : m_vecOutputs)
        sections.insert(OutputSection(set, k));
    for (int section : sections)
        set.Upload(m_comm, section);
    if (set.m_nType == 0) {
        // Table 0 belongs to the input and table k + 1 to output k, so outputs 0 and 2 need tables
        // 0, 1 and 3, held in sections 6, 7 and 9.
        std::set<int> tables{0};
        for (int k : m_vecOutputs)
            tables.insert(k + 1);
        for (int t : tables) {
            if (TableIsOn(m_comm, t))
                set.Upload(m_comm, 6 + t);
            else
                set.SetItemValue(CParTypeV::TableEnableItem(t), 0, false);
        }
    }
    // The scaling keeps its outputs in the order of m_vecOutputs; ReadPoint and Judge index it by
    // that position, not by channel number.
    m_scaling = CCheckScaling::FromSet(set, m_vecOutputs);
}

CHECKPOINT CCheckProcedure::ReadPoint(int point, std::optional<double> applied)
{
    CHECKPOINT p;
    p.dPercent = PointPercent(point);
    p.dNominal = NominalInput(point);
    p.bAppliedEntered = applied.has_value();
    p.dApplied = applied.value_or(p.dNominal);
    // Expected values come from the applied input, not the device's reading, and are filled in
    // before the link is used, so a failed point still carries them.
    for (size_t i = 0; i < m_vecOutputs.size(); ++i) {
        CHECKOUTPUT o;
        o.nChannel = m_vecOutputs[i];
        o.dExpected = m_scaling.ExpectedOutput(i, p.dApplied);
        p.vecOutputs.push_back(o);
    }
    CParBase& set = *m_pSet;
    try {
        std::scoped_lock lock(m_comm.m_mutex);
        double sum = 0, lowest = 0, highest = 0;
        for (int n = 0; n < kInputReads; ++n) {
            // Only what this read gives counts.
            set.ForgetLiveValues();
            set.Upload(m_comm, CParBase::kLiveInputSection);
            if (OutputsFixed(set))
                throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_OUTPUTS_FIXED"));
            const std::optional<double> value = LiveNumber(set, CParBase::kLiveInputItem);
            if (!value)
                throw CKeyedException(QStringLiteral("IDS_MSG_CHECK_NO_READING"));
            sum += *value;
            // The first read seeds both limits; starting from 0 would stretch the spread down to
            // zero.
            lowest = n == 0 ? *value : std::min(lowest, *value);
            highest = n == 0 ? *value : std::max(highest, *value);
        }
        p.bRead = true;
        p.dReading = sum / kInputReads;
        p.dSpread = highest - lowest;
        for (CHECKOUTPUT& o : p.vecOutputs) {
            set.Upload(m_comm, CParBase::kLiveOutputSection + o.nChannel);
            // An output without a live value keeps bDeviceRead false, and Judge then fails it
            // unless a measured value is entered.
            if (const std::optional<double> value = LiveNumber(set, CParBase::OutputValueItem(o.nChannel))) {
                o.bDeviceRead = true;
                o.dDevice = *value;
            }
        }
    } catch (const CException& e) {
        // The flag may already be true when an output upload fails after the three input reads, so
        // it is taken back and the whole point fails.
        p.bRead = false;
        p.strFailure = e.GetErrorText();
        // The next point starts on a fresh link; a port that is gone fails
        // it again and says so.
        try {
            m_comm.Reopen();
        } catch (const CException&) {
        }
    }
    Judge(p, {});
    return p;
}

// Rewrites the judgement from the stored readings and leaves the readings themselves alone, which
// lets it be repeated on the same point with other entered values.
void CCheckProcedure::Judge(CHECKPOINT& point, const std::vector<std::optional<double>>& measured) const
{
    // An error equal to the tolerance passes; the slack keeps the last bits of a division from
    // deciding it.
    const double tolerance = m_plan.dTolerance + kSlack;
    bool pass = point.bRead;
    if (point.bRead) {
        point.dInputError = m_scaling.InputError(point.dReading, point.dApplied);
        pass = std::abs(point.dInputError) <= tolerance;
    }
    for (size_t i = 0; i < point.vecOutputs.size(); ++i) {
        CHECKOUTPUT& o = point.vecOutputs[i];
        // Entries go by position: with outputs 0 and 2 checked, measured[1] belongs to output 2. A
        // short list leaves the remaining outputs to the device's own values.
        const std::optional<double> entered = i < measured.size() ? measured[i] : std::nullopt;
        o.bMeasured = entered.has_value() || o.bDeviceRead;
        o.bFromDevice = !entered && o.bDeviceRead;
        o.dMeasured = entered ? *entered : o.dDevice;
        o.dError = o.bMeasured ? m_scaling.OutputError(i, o.dMeasured, o.dExpected) : 0;
        o.bPass = o.bMeasured && std::abs(o.dError) <= tolerance;
        pass = pass && o.bPass;
    }
    point.bPass = pass;
}

CCheckResult CCheckProcedure::NewResult(const QString& port) const
{
    CCheckResult result;
    result.m_dTolerance = m_plan.dTolerance;
    // Before Begin there is no set, and type and model keep the defaults of the result.
    if (m_pSet) {
        result.m_nType = m_pSet->m_nType;
        result.m_strModel = m_pSet->m_strModel;
    }
    result.m_strIdentity = m_strIdentity;
    result.m_strPort = port;
    return result;
}

CHECKRUN CCheckProcedure::MakeRun(ECheckRun kind, std::vector<CHECKPOINT> points) const
{
    CHECKRUN run;
    run.eKind = kind;
    // This is the moment the run is put together, after its points were read; CCheckResult::Keep
    // names the file by it.
    run.dtTime = QDateTime::currentDateTime();
    run.scaling = m_scaling;
    run.vecPoints = std::move(points);
    return run;
}
