#pragma once

#include "device/BatchPlan.h"

#include <QDialog>
#include <QTableWidget>
#include <memory>
#include <vector>

class CParBase;
class QLabel;
class QPushButton;

// A plan opened in the window: its rows (tag, port, model, the settings
// each row sets) and every problem of the plan, as "plan make" finds them.
// Each row's set is made by the same code "plan make" writes with, so the
// row chosen puts into the file pane what "plan make" would write for it;
// a row with a problem cannot be chosen. One device at a time: the chosen
// set is downloaded to the connected device as any file's.
class CPlanDialog : public QDialog
{
public:
    // Reads and checks the plan at path; throws CException when the file
    // cannot be read at all (missing, too large).
    explicit CPlanDialog(const QString& path, QWidget* parent = nullptr);
    ~CPlanDialog() override;

    // Whether the plan cannot be used at all (no header read, no row): then
    // RefusalText says why, and the dialog is not shown.
    bool Refused() const { return !m_plan.m_bHeaderRead || m_vecRows.empty(); }
    QString RefusalText() const;

    // The rows as listed and whether each can be chosen.
    int RowCount() const { return static_cast<int>(m_vecRows.size()); }
    bool CanChoose(int row) const;
    // Chooses row and closes the dialog as accepted; false (and nothing
    // done) for a row with a problem.
    bool Choose(int row);

    // The chosen row's tag, the file name it gets (TAG.cfg) and its set
    // (taken: the second call gives null).
    QString ChosenTag() const;
    QString ChosenFileName() const;
    std::unique_ptr<CParBase> TakeChosenSet();

    QTableWidget m_rows;
    QTableWidget m_problems;
    QLabel* m_pSummary = nullptr;
    QPushButton* m_pChoose = nullptr;

private:
    struct ROW
    {
        BATCHROW row;
        QString strModel;
        QString strFileName;
        std::unique_ptr<CParBase> pSet; // null: the row has a problem
        QStringList listSettings;       // what the row sets, as the pane names it
    };
    void MakeRows();
    void FillLists();
    void UpdateChoose();

    QString m_strPath;
    CBatchPlan m_plan;
    std::vector<PLANPROBLEM> m_vecProblems;
    std::vector<ROW> m_vecRows;
    int m_nChosen = -1;
};
