#include "BatchRun.h"

#include "BatchStatus.h"
#include "CliTable.h"
#include "DeviceSteps.h"
#include "PlanProblems.h"
#include "device/DeviceInterface.h"
#include "device/DeviceType.h"
#include "device/PlanSettings.h"
#include "language/ResourceDatabase.h"
#include "link/ComPortList.h"
#include "link/ComSettings.h"
#include "link/CommInterface.h"
#include "link/SerialIO.h"
#include "parameters/ParBase.h"
#include "platform/AtomicFile.h"
#include "platform/KeyedException.h"
#include "platform/MessageFormatter.h"
#include "platform/PrintableText.h"
#include "platform/SerialPort.h"
#include "platform/StopSignals.h"
#include "report/ReportWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <future>
#include <map>
#include <thread>

namespace
{
// The same port under two names (a link, a by-id name) is one port.
QString PortIdentity(const QString& port)
{
    // canonicalFilePath follows links, so a link to /dev/ttyUSB0 and /dev/ttyUSB0 itself give the
    // same text. It is empty for a path that does not exist, and then the plain path stands in.
    const QString path = SerialDevicePath(port);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// Longest wait of the main thread, in milliseconds, when no event or report wakes it. It bounds
// how late an idle main thread sees a signal and how old the progress bars get.
constexpr int kPumpMs = 100;
} // namespace

// One device of the plan and what became of it. The fields below the
// mutex line are shared with the main thread under CBatchRun::m_mutex;
// the rest belongs to whichever thread works on the device.
struct CBatchRun::DEVICE
{
    size_t nIndex = 0; // in the plan's order
    BATCHROW row;
    QString strName; // the tag and the port, for the messages
    QString strReportPath;
    std::unique_ptr<CParBase> pFile; // the row's template with its settings
    std::vector<int> vecPlanItems;   // the items the row's settings set
    std::unique_ptr<CCommInterface> pComm;
    // Stays -1 until Identify has an answer; CheckModels skips negative values.
    int nType = -1;
    // Filled by the working thread without the lock. The status lines look at it only once bDone
    // is set, so whatever they show must be in place before Finish.
    BATCHRESULT result;
    // The result lines of its steps, as the single download prints them;
    // each complete line becomes a message.
    QString strOutput;
    // Writes into strOutput by address, so it must be declared after it, and a DEVICE must not
    // move; m_vecDevices therefore holds pointers.
    QTextStream out{&strOutput};

    // -- under m_mutex
    bool bDone = false; // its result is final (it may have failed before its turn)
    QString strStep;
    int nPercent = -1; // of the step's transfer; -1: no bar
    // Of the report's own reading, when there is one.
    const CTransferProgress* pProgress = nullptr;
};

// A report to be laid out and saved by the main thread (the PDF needs the
// GUI application's thread).
struct CBatchRun::REPORTJOB
{
    std::unique_ptr<CReportWriter> pWriter;
    QString strPath;
    std::promise<QString> done; // the failure text, empty on success
};

CBatchRun::CBatchRun(const CCliOptions& options, QTextStream& out, QTextStream& err)
    : m_options(options), m_out(out), m_err(err)
{
}

// Defined here because DEVICE and CBatchStatus are incomplete types in the header, where their
// unique_ptr members could not be destroyed.
CBatchRun::~CBatchRun() = default;

int CBatchRun::Run()
{
    const QString planPath = m_options.m_strArgument;
    const CPlanSettings settings;
    const CBatchPlan plan = CBatchPlan::Parse(FilePhase([&] { return ReadPlanFile(planPath); }),
                                              QFileInfo(planPath).absolutePath(), &settings);
    // Every problem of the plan at once: those of its rows, of their files
    // and ports, and the models of the devices of the rows that passed.
    std::vector<PLANPROBLEM> problems = plan.m_vecProblems;
    if (plan.m_bHeaderRead)
        Prepare(plan, settings, &problems);
    if (!plan.m_bHeaderRead || m_vecDevices.empty()) {
        PrintPlanProblems(m_err, planPath, problems, "IDS_CLI_PLAN_NOTHING_WRITTEN", settings.UnkeptProblems());
        return kCliExitFile;
    }
    // The profile's download options, read once for every device of the run.
    m_downloadOptions = DOWNLOADOPTIONS::FromProfile();
    m_downloadOptions.bBackup = m_downloadOptions.bBackup && !m_options.m_bNoBackup;
    m_downloadOptions.bPreview = true;
    m_downloadOptions.bVerify = m_options.m_bVerify;
    m_pStatus =
        std::make_unique<CBatchStatus>(m_err, m_bTerminal, m_nColumns, m_nRows, static_cast<int>(m_vecDevices.size()));

    OpenPorts(&problems);
    CheckModels(&problems);
    if (!problems.empty()) {
        Pump();               // the messages of ports that could not be opened
        m_vecDevices.clear(); // the ports close
        PrintPlanProblems(m_err, planPath, problems, "IDS_CLI_PLAN_NOTHING_WRITTEN", settings.UnkeptProblems());
        return kCliExitFile;
    }
    std::vector<size_t> ready;
    for (size_t i = 0; i < m_vecDevices.size(); ++i)
        if (!m_vecDevices[i]->bDone)
            ready.push_back(i);
    RunEach(ready, [this](DEVICE& device) { Commission(device); });

    int code = kCliExitOk;
    WriteSummary(&code);
    return code;
}

void CBatchRun::Prepare(const CBatchPlan& plan, const CPlanSettings& settings, std::vector<PLANPROBLEM>* problems)
{
    auto problem = [&](int line, const QString& text) { problems->push_back(PLANPROBLEM{line, text}); };

    const bool reports = !m_options.m_strReportDir.isEmpty();
    const QString reportDir = reports ? QDir(m_options.m_strReportDir).absolutePath() : QString();
    m_strReportDir = reportDir;
    if (reports && (!MakeFolders(reportDir, nullptr) || !QFileInfo(reportDir).isWritable()))
        problem(0, CliText("IDS_CLI_BATCH_REPORT_DIR", {m_options.m_strReportDir}));

    // Many rows may name one file: it is loaded (and refused) once.
    CPlanTemplates templates;
    std::map<QString, int> ports, tags, reportNames;
    for (const BATCHROW& row : plan.m_vecRows) {
        auto device = std::make_unique<DEVICE>();
        device->nIndex = m_vecDevices.size();
        device->row = row;
        device->strName =
            row.strTag.isEmpty() ? row.strPort : CliText("IDS_CLI_BATCH_DEVICE", {row.strTag, row.strPort});
        device->result.strTag = row.strTag;
        device->result.strPort = row.strPort;
        device->result.strFile = row.strFilePath;

        // The file written is the one "plan make" writes: the template with
        // the row's settings.
        QString failure;
        if (const CParBase* templateSet = templates.Load(row.strFilePath, &failure))
            device->pFile = settings.RowSet(plan, row, *templateSet, problems, &device->vecPlanItems);
        else
            problem(row.nLine, CliText("IDS_CLI_PLAN_FILE", {row.strFile, failure}));
        device->result.nPlanSettings = static_cast<int>(device->vecPlanItems.size());

        bool portUsable = false;
        switch (CComPortList::CheckDevicePath(row.strPort)) {
        case CComPortList::PathCheck::Missing:
            problem(row.nLine, CliText("IDS_CLI_PLAN_NO_SUCH_PORT", {row.strPort}));
            break;
        case CComPortList::PathCheck::NotCharacterDevice:
            problem(row.nLine, FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PORT_NOT_DEVICE")),
                                                 {row.strPort, SerialDevicePath(row.strPort)}));
            break;
        case CComPortList::PathCheck::Ok: {
            const auto [at, isNew] = ports.emplace(PortIdentity(row.strPort), row.nLine);
            if (!isNew)
                problem(row.nLine, CliText("IDS_CLI_PLAN_PORT_TWICE", {row.strPort, at->second}));
            portUsable = isNew;
            break;
        }
        }
        if (!row.strTag.isEmpty()) {
            const auto [at, isNew] = tags.emplace(row.strTag, row.nLine);
            if (!isNew)
                problem(row.nLine, CliText("IDS_CLI_PLAN_TAG_TWICE", {row.strTag, at->second}));
        }
        if (reports) {
            const QString name = ReportFileStem(row) + QStringLiteral(".pdf");
            // Compared without case: a report folder may be on a FAT stick.
            const auto [at, isNew] = reportNames.emplace(name.toLower(), row.nLine);
            if (!isNew)
                problem(row.nLine, CliText("IDS_CLI_PLAN_REPORT_TWICE", {name, at->second}));
            device->strReportPath = reportDir + QLatin1Char('/') + name;
        }
        // Only a row whose file loads and whose port is its own has a
        // device to open and check.
        if (device->pFile && portUsable)
            m_vecDevices.push_back(std::move(device));
    }
}

void CBatchRun::OpenPorts(std::vector<PLANPROBLEM>* problems)
{
    // The profile's line settings with each row's port; opened here, on
    // the main thread, and held until the end, so no other program takes a
    // port between the checks and the download.
    CComSettings settings;
    settings.Load();
    settings.m_bReadWholeTables = settings.m_bReadWholeTables || m_options.m_bWholeTables;
    for (auto& device : m_vecDevices) {
        settings.m_strCOMPortName = device->row.strPort;
        settings.m_strCOMPortDisplayName = device->row.strPort;
        device->pComm = std::make_unique<CCommInterface>();
        QString failure;
        try {
            device->pComm->Connect(settings);
            continue;
        } catch (const CKeyedException& e) {
            // A file that is no serial line is a mistake of the plan, not a
            // device that is away: the plan check refuses it.
            if (e.HasLine(QStringLiteral("IDS_MSG_COM_NOT_SERIAL"))) {
                const QString path = SerialDevicePath(device->row.strPort);
                problems->push_back(PLANPROBLEM{
                    device->row.nLine,
                    FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_COM_NOT_SERIAL")), {device->row.strPort}) +
                        QLatin1Char(' ') +
                        FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_CANNOT_OPEN_COM_REASON")),
                                          {path, CMessageFormatter(ENOTTY).m_strMessage})});
                device->bDone = true;
                continue;
            }
            failure = e.GetErrorText();
        } catch (const CException& e) {
            failure = e.GetErrorText();
        }
        Post(device->nIndex, false, failure);
        Finish(*device, EBatchResult::Failed, failure);
    }
}

void CBatchRun::CheckModels(std::vector<PLANPROBLEM>* problems)
{
    std::vector<size_t> open;
    for (size_t i = 0; i < m_vecDevices.size(); ++i)
        if (!m_vecDevices[i]->bDone)
            open.push_back(i);
    RunEach(open, [this](DEVICE& device) { Identify(device); });
    if (CStopSignals::Received() != 0)
        return; // nothing more starts; the summary says where it stopped

    for (const auto& device : m_vecDevices)
        if (device->nType >= 0 && device->pFile && device->nType != device->pFile->m_nType)
            problems->push_back(
                PLANPROBLEM{device->row.nLine,
                            CliText("IDS_CLI_PLAN_OTHER_MODEL", {device->row.strFile, device->pFile->m_strModel,
                                                                 device->row.strPort, device->result.strModel})});
}

void CBatchRun::Identify(DEVICE& device)
{
    QElapsedTimer clock;
    clock.start();
    {
        // Shown on its line only: the devices are identified again when
        // their turn comes.
        std::scoped_lock lock(m_mutex);
        device.strStep = CliText("IDS_CLI_BATCH_STEP_IDENTIFY");
    }
    CDeviceSteps steps(*device.pComm, device.out, {}, device.row.strPort, &m_bAbortReads);
    try {
        QString identity;
        device.nType = steps.Identify(&identity);
        CDeviceType types;
        if (const CParBase* prototype = types.Find(identity))
            device.result.strModel = prototype->m_strModel;
        std::scoped_lock lock(m_mutex);
        device.strStep.clear();
    } catch (const CCliFailure& failure) {
        const bool stopped = steps.Stopped();
        const QString text = (stopped ? CDeviceSteps::StopText() : failure.m_strText) + QLatin1Char('\n') +
                             CliText("IDS_CLI_NOTHING_WRITTEN");
        device.result.dSeconds += clock.elapsed() / 1000.0;
        Post(device.nIndex, false, text);
        Finish(device, stopped ? EBatchResult::Interrupted : EBatchResult::Failed, text);
        return;
    }
    device.result.dSeconds += clock.elapsed() / 1000.0;
}

void CBatchRun::RunEach(const std::vector<size_t>& devices, const std::function<void(DEVICE&)>& work)
{
    if (devices.empty())
        return;
    NoticeInterrupt(); // a stop signal while the plan was read: nothing starts
    const size_t jobs =
        m_options.m_nJobs > 0 ? std::min(static_cast<size_t>(m_options.m_nJobs), devices.size()) : devices.size();
    std::atomic<size_t> next{0};
    {
        std::scoped_lock lock(m_mutex);
        m_nRunning = static_cast<int>(jobs);
    }
    std::vector<std::thread> threads;
    {
        const CStopSignals::CBlocked blocked; // inherited by the threads only
        for (size_t t = 0; t < jobs; ++t)
            threads.emplace_back([&] {
                CSerialIO::SetThreadAbortFlag(&m_bAbortReads);
                for (;;) {
                    const size_t n = next++;
                    if (m_bStop || n >= devices.size())
                        break;
                    work(*m_vecDevices[devices[n]]);
                }
                CSerialIO::SetThreadAbortFlag(nullptr);
                std::scoped_lock lock(m_mutex);
                --m_nRunning;
                m_cvWake.notify_all();
            });
    }
    for (bool running = true; running;) {
        {
            std::unique_lock lock(m_mutex);
            m_cvWake.wait_for(lock, std::chrono::milliseconds(kPumpMs),
                              [&] { return m_nRunning == 0 || !m_queEvents.empty() || !m_queReports.empty(); });
            running = m_nRunning > 0;
        }
        Pump();
    }
    for (std::thread& t : threads)
        t.join();
    Pump();
}

// Moves whole lines only. From "A\nB\nC" it posts A and B and keeps C until its line break has
// been written.
void CBatchRun::PostOutput(DEVICE& device)
{
    device.out.flush();
    const qsizetype end = device.strOutput.lastIndexOf(QLatin1Char('\n'));
    if (end < 0)
        return;
    const QStringList lines = device.strOutput.left(end).split(QLatin1Char('\n'));
    device.strOutput.remove(0, end + 1);
    for (const QString& line : lines)
        Post(device.nIndex, false, line);
}

void CBatchRun::SetStep(DEVICE& device, const QString& text, const CTransferProgress* progress, int percent)
{
    PostOutput(device);
    {
        std::scoped_lock lock(m_mutex);
        device.strStep = text;
        device.pProgress = progress;
        device.nPercent = percent;
    }
    if (!text.isEmpty())
        Post(device.nIndex, true, text);
}

void CBatchRun::Commission(DEVICE& device)
{
    QElapsedTimer clock;
    clock.start();
    // The report's reading runs on this thread, where the abort flag of a
    // stop is; the main thread reads its progress for the status line.
    const CDeviceSteps::TransferRunner runner = [&](CDeviceInterface& transfer, const char* labelKey,
                                                    const std::function<void()>& operation) {
        SetStep(device, LangMessage(QString::fromLatin1(labelKey)), &transfer.m_progress);
        struct Detach
        {
            CBatchRun& run;
            DEVICE& device;
            ~Detach()
            {
                std::scoped_lock lock(run.m_mutex);
                device.pProgress = nullptr;
            }
        } detach{*this, device};
        DevicePhase(operation);
    };
    // The download's steps as they come, each on the device's status line.
    EDownloadStep shown = EDownloadStep::None;
    const CDownloadProcedure::Progress stepSink = [&](EDownloadStep step, int percent) {
        if (step != shown) {
            shown = step;
            const QString text = CDeviceSteps::StepText(step);
            if (!text.isEmpty())
                SetStep(device, text, nullptr, percent);
            return;
        }
        std::scoped_lock lock(m_mutex);
        device.nPercent = percent;
    };

    // A command line cannot be asked: the warning is told and the device written.
    for (const QString& warning : TableWarnings(*device.pFile, device.row.strFilePath))
        Post(device.nIndex, false, warning);
    CDeviceSteps steps(*device.pComm, device.out, runner, device.row.strPort, &m_bAbortReads, stepSink);
    DOWNLOADOUTCOME outcome;
    EBatchResult result = EBatchResult::Done;
    QString message;
    bool downloaded = false;
    try {
        // A failure or a stop of the download says itself what the device
        // holds now (and has returned it to normal operation).
        steps.Download(*device.pFile, device.row.strFilePath, m_downloadOptions, &outcome);
        downloaded = true;
        const bool unchanged = outcome.eEnd == EDownloadEnd::AlreadyHeld;
        // Nothing written into a device that held the file: none differ.
        device.result.nDiffering = unchanged ? 0 : outcome.nDiffering;
        if (!device.strReportPath.isEmpty())
            WriteReport(device, steps, outcome);
        result = unchanged                      ? EBatchResult::Unchanged
                 : device.result.nDiffering > 0 ? EBatchResult::Differences
                                                : EBatchResult::Done;
    } catch (const CCliFailure& failure) {
        PostOutput(device);
        const bool stopped = steps.Stopped();
        result = stopped ? EBatchResult::Interrupted : EBatchResult::Failed;
        message = failure.m_strText;
        // The report's own reading failed or was stopped: the file is in the
        // device all the same. (A report that cannot be saved says so alone.)
        if (downloaded && (stopped || failure.m_nExitCode == kCliExitDevice))
            message = steps.OutcomeText(stopped ? CDeviceSteps::StopText() : failure.m_strText, outcome,
                                        device.row.strFilePath);
    }
    PostOutput(device);
    if (!message.isEmpty())
        Post(device.nIndex, false, message);
    device.result.bPartlyWritten = outcome.bWritingStarted && !outcome.bWritten;
    device.result.strBackup = outcome.strBackupPath;
    device.result.dSeconds += clock.elapsed() / 1000.0;
    Finish(device, result, message);
}

void CBatchRun::WriteReport(DEVICE& device, CDeviceSteps& steps, DOWNLOADOUTCOME& outcome)
{
    // A report of the device as left: the settings the verification read,
    // those found in a device left as it was, else a reading of its own, as
    // "report --compare FILE" makes it.
    const std::unique_ptr<CParBase> set = outcome.pReadBack ? std::move(outcome.pReadBack)
                                          : outcome.eEnd == EDownloadEnd::AlreadyHeld && outcome.pFound
                                              ? outcome.pFound->Clone()
                                              : steps.UploadAll(outcome.nType);
    REPORTHEAD head;
    head.strIdentity = outcome.strIdentity;
    head.strPort = device.row.strPort;
    head.strCompareFile = device.row.strFilePath;
    if (!device.row.vecSettings.empty()) {
        head.strPlan = CliText("IDS_CLI_PLAN_ROW", {m_options.m_strArgument, device.row.nLine});
        head.vecPlanItems = device.vecPlanItems;
    }
    head.dtTime = QDateTime::currentDateTime();
    // As found: this device's own backup of this run, never another's.
    const CParBase* asFound = nullptr;
    if (!outcome.strBackupPath.isEmpty() && outcome.pFound) {
        head.strAsFoundFile = outcome.strBackupPath;
        asFound = outcome.pFound.get();
    }
    REPORTJOB job;
    job.pWriter = std::make_unique<CReportWriter>(*set, head, device.pFile.get(), asFound);
    job.strPath = device.strReportPath;
    const int differing = job.pWriter->Result().nDiffering;
    if (device.result.nDiffering < 0)
        device.result.nDiffering = differing;

    SetStep(device, CliText("IDS_CLI_BATCH_STEP_REPORT"), nullptr);
    std::future<QString> written = job.done.get_future();
    {
        std::scoped_lock lock(m_mutex);
        m_queReports.push_back(&job);
    }
    m_cvWake.notify_all();
    const QString failure = written.get();
    if (!failure.isEmpty())
        throw CCliFailure(kCliExitFile, failure);
    device.result.strReport = device.strReportPath;
    device.out << CliText("IDS_CLI_REPORT_DONE", {device.strReportPath}) << '\n';
    // The verification has told the differences already.
    if (!m_options.m_bVerify)
        device.out << (differing > 0 ? FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {differing})
                                     : LangMessage(QStringLiteral("IDS_CMP_MSG01")))
                   << '\n';
}

// The main thread calls this for a port that did not open, the workers for everything else.
void CBatchRun::Finish(DEVICE& device, EBatchResult result, const QString& message)
{
    {
        std::scoped_lock lock(m_mutex);
        device.result.eResult = result;
        device.result.strMessage = message;
        device.bDone = true;
        device.strStep.clear();
        device.pProgress = nullptr;
    }
    // Outside the block above because Post locks m_mutex again, and a std::mutex must not be
    // locked twice by one thread.
    Post(device.nIndex, true, BatchResultText(result));
}

void CBatchRun::Post(size_t device, bool step, const QString& text)
{
    {
        std::scoped_lock lock(m_mutex);
        m_queEvents.push_back(EVENT{device, step, text});
    }
    m_cvWake.notify_all();
}

void CBatchRun::NoticeInterrupt()
{
    if (CStopSignals::Received() != 0 && !m_bStop) {
        m_bStop = true;
        m_bAbortReads = true;
    }
}

void CBatchRun::Pump()
{
    NoticeInterrupt();
    std::deque<EVENT> events;
    std::deque<REPORTJOB*> reports;
    {
        std::scoped_lock lock(m_mutex);
        // The swap keeps the lock short; workers can go on posting while the terminal is written
        // or a PDF is saved.
        events.swap(m_queEvents);
        reports.swap(m_queReports);
    }
    for (const EVENT& e : events) {
        const QString& name = m_vecDevices[e.nDevice]->strName;
        if (e.bStep)
            m_pStatus->Step(name, e.strText);
        else
            m_pStatus->Message(name, e.strText);
    }
    for (REPORTJOB* job : reports) {
        QString failure;
        // A failure travels back as text. The promise must be kept in every case, or the worker
        // would wait forever and RunEach would not end.
        try {
            job->pWriter->Save(job->strPath, EReportFormat::Pdf);
        } catch (const CException& e) {
            failure = e.GetErrorText();
        } catch (const std::exception& e) {
            failure = CliText("IDS_CLI_UNEXPECTED", {QString::fromLocal8Bit(e.what())});
        }
        // The worker may go on at once and its job vanish, so the job must not be used after this
        // line.
        job->done.set_value(failure);
    }
    // On a terminal the messages above were only collected; Draw writes them, so it has to come
    // after the events.
    if (m_pStatus->IsTerminal())
        m_pStatus->Draw(StatusSnapshot());
}

std::vector<DEVICESTATUS> CBatchRun::StatusSnapshot()
{
    std::scoped_lock lock(m_mutex);
    std::vector<DEVICESTATUS> lines;
    for (const auto& device : m_vecDevices) {
        DEVICESTATUS line;
        line.strName = device->strName;
        if (device->bDone) {
            const BATCHRESULT& r = device->result;
            line.strText = BatchResultText(r.eResult);
            if (r.eResult == EBatchResult::Differences)
                line.strText = FormatMessageText(LangMessage(QStringLiteral("IDS_CMP_MSG02")), {r.nDiffering});
            else if (!r.strMessage.isEmpty())
                line.strText = CliText("IDS_CLI_BATCH_LINE", {line.strText, r.strMessage});
        } else {
            line.strText = device->strStep.isEmpty() ? CliText("IDS_CLI_BATCH_WAITING") : device->strStep;
            line.nPercent = device->pProgress ? device->pProgress->Percent() : device->nPercent;
        }
        lines.push_back(line);
    }
    return lines;
}

void CBatchRun::WriteSummary(int* exitCode)
{
    std::vector<BATCHRESULT> results;
    for (const auto& device : m_vecDevices)
        results.push_back(device->result);
    *exitCode = BatchExitCode(results);
    m_out << BatchSummaryTable(results);
    // Below the table, once more, what each device left with part of its
    // file needs: whether it is back in normal operation, and its backup.
    for (const auto& device : m_vecDevices)
        if (device->result.bPartlyWritten)
            for (const QString& line : device->result.strMessage.split(QLatin1Char('\n')))
                m_out << CliText("IDS_CLI_BATCH_LINE", {PrintableText(device->strName), PrintableText(line)}) << '\n';
    m_out.flush();
    if (m_strReportDir.isEmpty())
        return;
    const QString path = m_strReportDir + QStringLiteral("/summary.csv");
    QString reason;
    if (!WriteFileAtomically(path, BatchSummaryCsv(results), &reason)) {
        m_err << CliText("IDS_CLI_BATCH_SUMMARY_FAILED", {path, reason}) << '\n';
        m_err.flush();
        if (*exitCode == kCliExitOk || *exitCode == kCliExitDifferences)
            *exitCode = kCliExitFile;
    }
}
