// check OUT: a calibration check of the connected device, point by point,
// and its certificate.
#include "CliTool.h"
#include "DeviceSteps.h"

#include "device/CheckProcedure.h"
#include "device/CheckResult.h"
#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "parameters/ParBase.h"
#include "platform/Exception.h"
#include "platform/PrintableText.h"
#include "report/CheckCertificate.h"

#include <QFileInfo>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{
// The return type is that of f itself, so a step that yields nothing, like the plan.Validate() in
// Check, passes through as well as one that yields a value.
template <typename F> auto UsagePhase(F&& f) -> decltype(f())
{
    return Phase(kCliExitUsage, std::forward<F>(f));
}

// The caller picks the decimals: the scaling's own for a spread, 3 for errors and the tolerance, 2
// for the percent of a point.
QString Number(double value, int decimals)
{
    return CCheckScaling::NumberText(value, decimals);
}

QString WithUnit(double value, int decimals, const QString& unit)
{
    return CCheckScaling::ValueText(value, decimals, unit);
}

// The result file of a certificate: its name with ".json".
QString ResultPathOf(const QString& certificate)
{
    // completeBaseName drops just the last suffix, so "out/pump.v2.pdf" gives "out/pump.v2.json".
    // A bare "pump.pdf" has the path "." and gives "./pump.json".
    const QFileInfo info(certificate);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".json");
}

// The answers of the user: typed on a terminal after a prompt, else one
// line each from standard input.
class CAnswers
{
public:
    // Keeps a reference to err, so the stream must outlive this object.
    CAnswers(QTextStream& err, bool terminal) : m_err(err), m_bTerminal(terminal) {}

    // The value of one answer: nullopt for an empty line. A value that does
    // not parse is asked again on a terminal and ends the run otherwise;
    // so does the end of the input.
    std::optional<double> Ask(const QString& prompt, const QString& unit, int point, int points)
    {
        // Goes round again only after a bad value on a terminal. Each other way through the body
        // returns or throws.
        for (;;) {
            if (m_bTerminal) {
                // Prompts go to the error stream, which leaves standard output to the results. The
                // flush is needed because a prompt ends without a line break and would otherwise
                // stay in the stream's buffer while getline waits.
                m_err << prompt << ' ';
                m_err.flush();
            }
            std::string line;
            if (!std::getline(std::cin, line)) {
                // The cursor still stands behind the prompt here, so the message of the failure
                // gets a line of its own.
                if (m_bTerminal)
                    m_err << '\n';
                throw CCliFailure(kCliExitUsage, CliText("IDS_CLI_CHECK_INPUT_ENDED", {point, points}));
            }
            // Trimming also takes off the carriage return of a piped file with Windows line ends,
            // so that a blank line in it still counts as empty.
            const QString text = QString::fromLocal8Bit(line).trimmed();
            if (text.isEmpty())
                return std::nullopt;
            // Comes after the test for an empty line: an empty answer means "no value" and must
            // not be refused as a number that does not parse.
            if (const std::optional<double> value = CHECKPLAN::ParseNumber(text, unit))
                return value;
            const QString refusal = CliText("IDS_CLI_CHECK_BAD_VALUE", {PrintableText(text)});
            // Asking again would take the next line of a script as the answer to this question and
            // shift the answers after it by one, so the run ends instead.
            if (!m_bTerminal)
                throw CCliFailure(kCliExitUsage, refusal);
            m_err << refusal << '\n';
        }
    }

private:
    QTextStream& m_err;
    const bool m_bTerminal;
};
} // namespace

// Builds the plan from the options and, with --as-left, from an earlier result, then opens the
// link and takes the points one by one. The result is written after the last point, so a failure
// thrown before that leaves no files from this code.
int CCliTool::Check()
{
    const QString& out = m_options.m_strArgument;
    // Everything the command line can get wrong is told before the device
    // is asked anything.
    CHECKPLAN plan;
    // The start value, which --tolerance or else the as-found result replaces below.
    plan.dTolerance = CHECKPLAN::ProfileTolerance();
    plan.bDown = m_options.m_bDown;
    if (!m_options.m_strPoints.isEmpty()) {
        const auto points = CHECKPLAN::ParseList(m_options.m_strPoints);
        if (!points)
            throw CCliFailure(kCliExitUsage,
                              CliText("IDS_CLI_CHECK_BAD_LIST", {QStringLiteral("--points"), m_options.m_strPoints}));
        plan.vecPoints = *points;
    }
    if (!m_options.m_strTolerance.isEmpty()) {
        const auto tolerance = CHECKPLAN::ParseNumber(m_options.m_strTolerance, QStringLiteral("%"));
        if (!tolerance)
            throw CCliFailure(kCliExitUsage, CliText("IDS_CLI_ERR_BAD_VALUE",
                                                     {QStringLiteral("--tolerance"), m_options.m_strTolerance}));
        plan.dTolerance = *tolerance;
    }
    if (!m_options.m_strOutputs.isEmpty()) {
        const auto outputs = CHECKPLAN::ParseList(m_options.m_strOutputs);
        // An output is a channel number, so "1.5" refuses the whole list.
        if (!outputs || std::any_of(outputs->begin(), outputs->end(), [](double k) { return k != std::floor(k); }))
            throw CCliFailure(kCliExitUsage,
                              CliText("IDS_CLI_CHECK_BAD_LIST", {QStringLiteral("--outputs"), m_options.m_strOutputs}));
        // Outputs are typed from 1 and held from 0: "2" becomes channel 1. The clamp comes before
        // the cast because a double beyond the range of int must not be converted; 1000 ends as 98
        // and 0 as -1.
        for (double k : *outputs)
            plan.vecOutputs.push_back(static_cast<int>(std::clamp(k, -1.0, 99.0)) - 1);
    }
    // Whether this holds a result decides the kind of run from here on: empty means as found,
    // filled means as left.
    std::optional<CCheckResult> found;
    if (!m_options.m_strAsLeft.isEmpty()) {
        found = FilePhase([&] { return CCheckResult::Load(m_options.m_strAsLeft); });
        const CHECKRUN* asFound = found->Run(ECheckRun::AsFound);
        if (!asFound)
            throw CCliFailure(kCliExitFile, CliText("IDS_CLI_CHECK_NO_AS_FOUND", {m_options.m_strAsLeft}));
        // The as-left run repeats the as-found one unless told otherwise:
        // its points in their order, its tolerance and its outputs.
        if (m_options.m_strPoints.isEmpty() && !m_options.m_bDown && !asFound->vecPoints.empty()) {
            // Replaces whatever points the plan started with. The order of the earlier run is
            // kept, so a way back down that it contained is repeated without --down.
            plan.vecPoints.clear();
            for (const CHECKPOINT& p : asFound->vecPoints)
                plan.vecPoints.push_back(p.dPercent);
        }
        // Points, tolerance and outputs are taken over independently: giving --tolerance alone
        // still repeats the earlier points and outputs.
        if (m_options.m_strTolerance.isEmpty())
            plan.dTolerance = found->m_dTolerance;
        // nChannel already counts from 0, so unlike the typed list it is copied without taking 1
        // off.
        if (m_options.m_strOutputs.isEmpty())
            for (const CCheckScaling::OUTPUT& o : asFound->scaling.m_vecOutputs)
                plan.vecOutputs.push_back(o.nChannel);
    }
    // Runs after the options and the earlier result are merged, so values taken from a file are
    // checked like typed ones, and before the link is opened.
    UsagePhase([&] { plan.Validate(); });

    OpenLink();
    CCheckProcedure check(*m_pComm, plan);
    // The type, the scaling and the number of points are read from check below, so Begin has to
    // come first.
    DevicePhase([&] { check.Begin(); });
    // The type decides; the model names serve the message. Tested before the first question, so
    // nobody applies a signal for a comparison that cannot be made.
    if (found && found->m_nType != check.Set().m_nType)
        throw CCliFailure(kCliExitFile, CliText("IDS_CLI_CHECK_OTHER_MODEL",
                                                {m_options.m_strAsLeft, found->m_strModel, check.Set().m_strModel}));

    const CCheckScaling& scaling = check.Scaling();
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    CAnswers answers(m_err, terminal);
    std::vector<CHECKPOINT> points;
    // Remembers a point that was not read. The run goes on to the remaining points and the exit
    // code tells of it at the end.
    bool linkFailed = false;
    const int count = check.PointCount();
    for (int i = 0; i < count; ++i) {
        const QString nominal = WithUnit(check.NominalInput(i), scaling.m_nInputDecimals, scaling.m_strInputUnit);
        const std::optional<double> applied =
            answers.Ask(CliText("IDS_CLI_CHECK_APPLY", {i + 1, count, nominal, QString::number(check.PointPercent(i))}),
                        scaling.m_strInputUnit, i + 1, count);
        // Only now: a script sets its calibrator before it sends the line.
        CHECKPOINT point = check.ReadPoint(i, applied);
        // Someone at a terminal sees the reading before being asked for the outputs. A script gets
        // just the result line further down.
        if (terminal) {
            if (point.bRead)
                m_err << CliText("IDS_CLI_CHECK_READING",
                                 {WithUnit(point.dReading, scaling.m_nInputDecimals, scaling.m_strInputUnit),
                                  Number(point.dSpread, scaling.m_nInputDecimals), Number(point.dInputError, 3)})
                      << '\n';
            else
                m_err << CliText("IDS_CLI_CHECK_NOT_READ", {ForTerminal(point.strFailure)}) << '\n';
            m_err.flush();
        }
        // One entry per output of the point, in the same order, with nullopt for an empty line. A
        // script therefore sends one line for the input and one per output: 5 points with 2
        // outputs each take 15 lines.
        std::vector<std::optional<double>> measured;
        for (size_t k = 0; k < point.vecOutputs.size(); ++k) {
            // Index k pairs the outputs of the point with those of the scaling, so both lists must
            // keep the same order.
            const CCheckScaling::OUTPUT& o = scaling.m_vecOutputs[k];
            measured.push_back(
                answers.Ask(CliText("IDS_CLI_CHECK_MEASURED",
                                    {o.nChannel + 1, WithUnit(point.vecOutputs[k].dExpected, o.nDecimals, o.strUnit)}),
                            o.strUnit, i + 1, count));
        }
        // Needs the measured values and settles the verdict, so it stands after the questions and
        // before bPass is used below.
        check.Judge(point, measured);
        linkFailed = linkFailed || !point.bRead;
        // With --json, standard output carries the one JSON document written at the end, so no
        // lines are printed between.
        if (!m_options.m_bJson) {
            QString line;
            if (point.bRead) {
                line = CliText("IDS_CLI_CHECK_POINT_RESULT",
                               {i + 1, count, Number(point.dPercent, 2),
                                WithUnit(point.dApplied, scaling.m_nInputDecimals, scaling.m_strInputUnit),
                                WithUnit(point.dReading, scaling.m_nInputDecimals, scaling.m_strInputUnit),
                                Number(point.dInputError, 3)});
                for (size_t k = 0; k < point.vecOutputs.size(); ++k) {
                    const CHECKOUTPUT& o = point.vecOutputs[k];
                    const CCheckScaling::OUTPUT& s = scaling.m_vecOutputs[k];
                    line += o.bMeasured ? CliText("IDS_CLI_CHECK_OUTPUT_RESULT",
                                                  {o.nChannel + 1, WithUnit(o.dMeasured, s.nDecimals, s.strUnit),
                                                   o.bFromDevice ? CliText("IDS_CLI_CHECK_BY_DEVICE") : QString(),
                                                   Number(o.dError, 3)})
                                        : CliText("IDS_CLI_CHECK_OUTPUT_NONE", {o.nChannel + 1});
                }
            } else {
                line = CliText("IDS_CLI_CHECK_POINT_FAILED",
                               {i + 1, count, Number(point.dPercent, 2), ForTerminal(point.strFailure)});
            }
            WriteLine(line +
                      CliText("IDS_CLI_CHECK_VERDICT", {LangText(point.bPass ? QStringLiteral("IDS_CERT_PASS")
                                                                             : QStringLiteral("IDS_CERT_FAIL"))}));
        }
        // The point is moved from here and must not be used below this line.
        points.push_back(std::move(point));
    }

    // The result: a new one, or the as-found run it follows with this run
    // as left beside it.
    CCheckResult result = found ? *found : check.NewResult(m_strPortName);
    // The rest of the earlier result stays, but device, port, model and tolerance are those of
    // this run.
    if (found) {
        CCheckResult now = check.NewResult(m_strPortName);
        result.m_strIdentity = now.m_strIdentity;
        result.m_strPort = now.m_strPort;
        result.m_strModel = now.m_strModel;
        result.m_dTolerance = now.m_dTolerance;
        // Keeps the as-found run alone. An as-left run already in the file is dropped, so the
        // result ends with two runs however often the as-left check is repeated.
        result.m_vecRuns = {*found->Run(ECheckRun::AsFound)};
    }
    // A new result takes the options even when empty. A followed one keeps its tag, technician and
    // references unless new ones are given.
    if (!found || !m_options.m_strTag.isEmpty())
        result.m_strTag = m_options.m_strTag;
    if (!found || !m_options.m_strTechnician.isEmpty())
        result.m_strTechnician = m_options.m_strTechnician;
    if (!found || !m_options.m_listReferences.isEmpty()) {
        // New references replace the earlier list as a whole; they are not added to it.
        result.m_vecReferences.clear();
        for (const QString& text : m_options.m_listReferences)
            result.m_vecReferences.push_back(CHECKREFERENCE::FromText(text));
    }
    const ECheckRun kind = found ? ECheckRun::AsLeft : ECheckRun::AsFound;
    result.m_vecRuns.push_back(check.MakeRun(kind, std::move(points)));

    const QString resultPath = ResultPathOf(out);
    // Keep runs first, so its file exists even when writing the JSON or the certificate beside it
    // fails.
    const QString kept = FilePhase([&] {
        const QString path = result.Keep();
        result.Save(resultPath);
        CCheckCertificate(result).Save(out, CReportWriter::FormatOfPath(out));
        return path;
    });

    // The run just added is the last one in either case, so verdict and counts are of this run and
    // not of the as-found one before it.
    const CHECKRUN& run = result.m_vecRuns.back();
    const auto passed =
        std::count_if(run.vecPoints.begin(), run.vecPoints.end(), [](const CHECKPOINT& p) { return p.bPass; });
    if (m_options.m_bJson) {
        m_out << QString::fromUtf8(result.ToJson());
    } else {
        m_out << CliText("IDS_CLI_CHECK_RUN_RESULT",
                         {LangText(kind == ECheckRun::AsLeft ? QStringLiteral("IDS_CERT_RUN_AS_LEFT")
                                                             : QStringLiteral("IDS_CERT_RUN_AS_FOUND")),
                          LangText(run.Passed() ? QStringLiteral("IDS_CERT_PASS") : QStringLiteral("IDS_CERT_FAIL")),
                          static_cast<int>(passed), static_cast<int>(run.vecPoints.size()),
                          Number(result.m_dTolerance, 3)})
              << '\n';
        m_out << CliText("IDS_CLI_CHECK_WRITTEN", {out, resultPath, kept}) << '\n';
    }
    // A point that was not read outranks the verdict: the exit code is then 3, not the 1 of a run
    // that merely failed.
    if (linkFailed)
        return kCliExitDevice;
    return run.Passed() ? kCliExitOk : kCliExitDifferences;
}
