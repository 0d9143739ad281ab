#pragma once

#include "pages/Graph.h"
#include "parameters/ParBase.h"
#include "parameters/TableFile.h"

#include <QDialog>
#include <functional>

// One linearization table as a plot of its points, in percent on both
// axes. "Open File" replaces the table by a table file's, "Save File"
// writes it to one; single points are not edited. The opener fills
// m_tableFile before the dialog runs and takes it back after OK.
class CTableFileDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CTableFileDialog(QWidget* parent = nullptr);

    // Shows the current table in the plot, a point whose X does not rise
    // ringed and told in the line under the plot.
    void RefreshGraph();
    // The line under the plot ("" for a table that can be right).
    QString WarningText() const;

    void OnOpenFile();
    void OnSaveFile();

    CTableFile m_tableFile;
    CGraph m_graph;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void OnInitDialog();
    // A file dialog for the table files over this dialog; false when the
    // user chose nothing.
    bool ChooseFile(int button, bool save, QString* path);
};

// What the file page's section button opens a table in: the table dialog,
// modal over the page's window.
class CTableFileEditor : public ITableEditor
{
public:
    explicit CTableFileEditor(QWidget* owner = nullptr) : m_pOwner(owner) {}

    bool EditTable(int table, std::vector<double>& x, std::vector<double>& y) override;

    // Runs the dialog and gives its result; exec() unless replaced (tests
    // drive the dialog here instead of waiting on a modal window).
    std::function<int(CTableFileDialog&)> m_runDialog;

private:
    QWidget* m_pOwner;
};
