#pragma once

#include "device/CheckProcedure.h"
#include "device/CheckResult.h"
#include "device/LinkJob.h"
#include "pages/PageAccess.h"

#include <QDateTime>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTableWidget;
class QTableWidgetItem;

// The calibration check page (template 147): the check of the device
// layer (CCheckProcedure) run point by point from the window, an as-found
// and an as-left run of this connection, and their certificate.
//
// Read takes the selected point's reading and selects the next point. The
// first Read of a run reads the settings the check needs, with the plan of
// the page's fields (points, the way down, tolerance, outputs); those
// fields are fixed while the run shown holds a point. Applied and measured
// cells may be entered before or after the point is read; an empty one
// stands for the nominal input or the device's own output value.
//
// Every device command sequence is a job (m_runJob: the host's device
// worker runs it; unset, at once under the link's mutex), one at a time.
class CCheckPage : public QWidget
{
    Q_OBJECT
public:
    explicit CCheckPage(QWidget* parent = nullptr);
    ~CCheckPage() override;

    // The language's texts: the template's and the table's.
    void ApplyTexts();

    // What the host knows of the link: Read waits for a device that answers
    // and for the link to be free, and refuses outputs held fixed.
    void SetAccess(const PAGEACCESS& access);
    // A new connection on port: the runs of the one before are forgotten.
    void NewConnection(const QString& port);

    // The note's text while it shows, else empty.
    QString NoteText() const;
    QTableWidget* Table() const;
    bool IsBusy() const { return m_nJobs > 0; }

    // The run the table shows; Read fills it.
    ECheckRun Run() const { return m_eRun; }
    void SelectRun(ECheckRun run);
    // The points of a run taken so far (read, or failed with the link's
    // message), in the order of the run.
    std::vector<CHECKPOINT> TakenPoints(ECheckRun run) const;
    // The result of both runs as the page holds them: what Save writes.
    CCheckResult Result() const;

    // The table's columns: per point its result (first, where it shows
    // without scrolling), the nominal input, the input applied, the reading,
    // the input error, then per checked output its expected, measured value
    // and error.
    enum : int { kResult, kNominal, kApplied, kReading, kInputError, kFirstOutput };
    static constexpr int kPerOutput = 3; // expected, measured, error
    int ResultColumn() const { return kResult; }
    int MeasuredColumn(int output) const { return kFirstOutput + output * kPerOutput + 1; }

    void OnRead();
    void OnSave();

    LinkJobRunner m_runJob;
    // Where result files are kept (the model's folder under it).
    QString m_strResultRoot = CCheckResult::DefaultRoot();

signals:
    // The user wants the fine adjustment, between the runs.
    void FineAdjustmentWanted();

private:
    struct RUNSTATE
    {
        std::shared_ptr<CCheckProcedure> procedure; // after its settings were read
        std::vector<CHECKPOINT> points;             // one per point of the run
        std::vector<bool> taken;
        std::vector<std::optional<double>> applied;
        std::vector<std::vector<std::optional<double>>> measured;
        QDateTime time;

        bool HasTaken() const;
    };

    RUNSTATE& State() { return m_aRuns[m_eRun == ECheckRun::AsLeft ? 1 : 0]; }
    const RUNSTATE& State(ECheckRun run) const { return m_aRuns[run == ECheckRun::AsLeft ? 1 : 0]; }
    // The plan of the fields; throws CKeyedException for what the check
    // refuses, with the text that did not parse.
    CHECKPLAN PlanOfFields() const;
    // Runs a job of the page; done comes back on this thread.
    void RunJob(LinkWork work, std::function<void(std::exception_ptr)> done);
    void ReadPoint(int row);
    void PointRead(RUNSTATE& state, int row, CHECKPOINT point);
    void Rejudge(int row);
    void OnCellChanged(QTableWidgetItem* item);
    void Refuse(const QString& text);
    void FillTable();
    void FillRow(int row);
    void FitColumns();
    void ApplyStates();
    void SetCell(int row, int column, const QString& text, bool editable = false);
    void MarkResult(int row, int column, bool pass, const QString& text);

    RUNSTATE m_aRuns[2];
    ECheckRun m_eRun = ECheckRun::AsFound;
    QString m_strPort;
    PAGEACCESS m_access;
    // Why the last action was refused; shown while the link allows a check.
    QString m_strRefusal;
    QString m_strSaved;
    int m_nJobs = 0;
    // Counts the connections: a job's answer is for the one it began in.
    int m_nConnection = 0;
    bool m_bFilling = false;
};
