#pragma once

#include "BatchSummary.h"
#include "CliOptions.h"
#include "device/BatchPlan.h"
#include "device/DownloadProcedure.h"

#include <QTextStream>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CBatchStatus;
class CPlanSettings;
class CCommInterface;
class CDeviceSteps;
class CParBase;
class CReportWriter;
class CTransferProgress;
struct DEVICESTATUS;

// orvanto-cli batch PLAN: the download of a parameter file into each device
// of a plan, every device on its own serial line and thread, as many at
// once as --jobs allows.
//
// Nothing is written to any device before the whole plan has passed its
// checks: the plan's syntax and columns, every parameter file, every port
// (it exists, no two rows name the same one), the tags and report names,
// and the model of every device against its file. A device that cannot be
// opened or does not answer fails alone. Then each device goes through the
// single-device download's own steps and messages (CDeviceSteps), its
// report, when asked, is written, and the summary follows.
//
// A stop signal (SIGINT, SIGTERM, SIGHUP; the caller catches them with
// CStopSignals for the run) stops every device: reads end at once, a device
// whose writing had begun is returned to normal operation, its lines say
// what it holds and where its backup is, and the summary so far is printed.
class CBatchRun
{
public:
    CBatchRun(const CCliOptions& options, QTextStream& out, QTextStream& err);
    ~CBatchRun();
    CBatchRun(const CBatchRun&) = delete;
    CBatchRun& operator=(const CBatchRun&) = delete;

    // Whether standard error is a terminal, and its size.
    bool m_bTerminal = false;
    int m_nColumns = 80;
    int m_nRows = 24;

    // Runs the plan; returns the exit code. A plan that cannot be read at
    // all throws CCliFailure.
    int Run();

private:
    struct DEVICE;
    struct EVENT
    {
        size_t nDevice;
        bool bStep; // a step begins; else a message
        QString strText;
    };
    struct REPORTJOB;

    // Checks the rows (files and their settings, ports, tags, report names)
    // and makes the set each row writes, adding what is wrong to problems; a row that passes becomes a
    // device.
    void Prepare(const CBatchPlan& plan, const CPlanSettings& settings, std::vector<PLANPROBLEM>* problems);
    // Opens every device's port; a file that is no serial line is a problem
    // of the plan, a port that cannot be opened fails its device alone.
    void OpenPorts(std::vector<PLANPROBLEM>* problems);
    // Identifies every open device; a file for another model is a problem.
    void CheckModels(std::vector<PLANPROBLEM>* problems);

    // Runs work for each device whose index is given, on up to --jobs
    // threads, while this thread shows the status, writes the reports and
    // watches for a stop signal.
    void RunEach(const std::vector<size_t>& devices, const std::function<void(DEVICE&)>& work);
    void Identify(DEVICE& device);
    void Commission(DEVICE& device);
    // Reads the device for its report (unless the verification did) and has
    // this run's main thread write it.
    void WriteReport(DEVICE& device, CDeviceSteps& steps, DOWNLOADOUTCOME& outcome);
    // Posts the complete result lines of the device's steps as messages.
    void PostOutput(DEVICE& device);
    // The step a device is at, and the progress of its transfer (null and
    // -1: none).
    void SetStep(DEVICE& device, const QString& text, const CTransferProgress* progress, int percent = -1);
    void Finish(DEVICE& device, EBatchResult result, const QString& message);

    // Main thread: a stop signal, the events, the reports, the status lines.
    void Pump();
    // After a stop signal: no device starts any more and every read ends at once.
    void NoticeInterrupt();
    void Post(size_t device, bool step, const QString& text);
    std::vector<DEVICESTATUS> StatusSnapshot();
    void WriteSummary(int* exitCode);

    const CCliOptions m_options;
    QTextStream& m_out;
    QTextStream& m_err;
    DOWNLOADOPTIONS m_downloadOptions;
    QString m_strReportDir; // absolute; empty: no reports
    std::vector<std::unique_ptr<DEVICE>> m_vecDevices;
    std::unique_ptr<CBatchStatus> m_pStatus;

    std::mutex m_mutex; // guards the events, the reports and each device's shown state
    std::condition_variable m_cvWake;
    std::deque<EVENT> m_queEvents;
    std::deque<REPORTJOB*> m_queReports;
    int m_nRunning = 0; // worker threads not yet done
    // Set on a stop signal: no device starts any more, and every read ends at once.
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bAbortReads{false};
};
