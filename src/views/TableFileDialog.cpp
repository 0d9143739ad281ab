/*
 * Plots one linearization table, swaps it for a file's or saves it, and hands it back to the
 * caller. The dialog works on its own copy in m_tableFile: EditTable fills it, OnOpenFile replaces
 * it whole, and OnSaveFile writes it out. RefreshGraph must follow each change, since it alone
 * carries the table into the plot and the warning line.
 */
#include "views/TableFileDialog.h"

#include "language/ResourceDatabase.h"
#include "parameters/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "views/Templates.h"
#include "widgets/DialogTexts.h"
#include "widgets/FailureMessage.h"

#include <QLabel>
#include <QPushButton>

CTableFileDialog::CTableFileDialog(QWidget* parent) : QDialog(parent)
{
    // The plot is a member, so it takes the place of the frame the template would build. It
    // becomes a child of the dialog but is destroyed with the members, before the base class
    // deletes the remaining children.
    CreateDialogControls(this, g_dlgTableFile, {{TableFileIds::Graph, &m_graph}});
    connect(DlgItem<QPushButton>(this, TableFileIds::OpenFile), &QPushButton::clicked, this,
            &CTableFileDialog::OnOpenFile);
    connect(DlgItem<QPushButton>(this, TableFileIds::SaveFile), &QPushButton::clicked, this,
            &CTableFileDialog::OnSaveFile);
    OnInitDialog();
}

void CTableFileDialog::OnInitDialog()
{
    ApplyDialogTexts(g_dlgTableFile.nId, this);
    m_graph.m_bLabelMargins = true;
    m_graph.m_bNegativeX = true;
    m_graph.m_nDrawMode = 2;
    m_graph.m_bRedraw = true;
    m_graph.m_bMarkers = true;
    m_graph.update();
    // Both axes from -7 to 107 percent: grid and labels every 20, 0 to 100.
    m_graph.SetRanges(-7.0, 107.0, -7.0, 107.0);
    RefreshGraph();
}

void CTableFileDialog::showEvent(QShowEvent* e)
{
    // The opener fills the table between construction and the run.
    RefreshGraph();
    QDialog::showEvent(e);
}

void CTableFileDialog::RefreshGraph()
{
    m_graph.Reset();
    // The two vectors can differ in length; only points that have both an X and a Y are plotted.
    const size_t n = std::min(m_tableFile.m_vecX.size(), m_tableFile.m_vecY.size());
    // Stored values are divided by 10000 for the plot, so 5000 goes in as 0.5.
    for (size_t i = 0; i < n; ++i)
        m_graph.AddPoint(m_tableFile.m_vecX[i] / 10000.0, m_tableFile.m_vecY[i] / 10000.0);
    // A table whose X does not rise cannot be looked up as it stands.
    const int point = m_tableFile.FirstNonRisingPoint();
    m_graph.m_nMarkedPoint = point;
    QString warning;
    // From 1 up there is a point before this one, so the index point - 1 below is in range.
    if (point > 0) {
        const auto percent = [](double v) { return FormatScaled(static_cast<int>(v), 2); };
        const std::vector<double>& x = m_tableFile.m_vecX;
        warning = FormatMessageText(
            LangMessage(QStringLiteral("IDS_TFE_NOT_RISING")),
            {point + 1, percent(x[static_cast<size_t>(point)]), point, percent(x[static_cast<size_t>(point) - 1])});
    }
    auto* line = DlgItem<QLabel>(this, TableFileIds::Warning);
    line->setText(warning);
    line->setVisible(!warning.isEmpty());
    m_graph.update();
    update();
}

QString CTableFileDialog::WarningText() const
{
    return DlgItem<QLabel>(this, TableFileIds::Warning)->text();
}

bool CTableFileDialog::ChooseFile(int button, bool save, QString* path)
{
    FILEDIALOGREQUEST request;
    request.eMode = save ? FileDialogMode::Save : FileDialogMode::Open;
    request.pOwner = this;
    request.strTitle = TextWithoutMnemonic(ControlText(DlgItem(this, button)));
    request.strFilter = LangMessage(QStringLiteral("IDS_TABLE"));
    request.strDefaultExtension = QStringLiteral("txt");
    return ShowFileDialog(request, path);
}

void CTableFileDialog::OnOpenFile()
{
    QString path;
    if (!ChooseFile(TableFileIds::OpenFile, false, &path))
        return;
    CTableFile table;
    // A failed read must not touch the table shown.
    if (!Guarded([&] { table.Read(path); }))
        return;
    m_tableFile = table;
    RefreshGraph();
    // The points that were read are already shown; skipped lines bring a notice and do not undo
    // the loading.
    if (table.m_nSkippedLines > 0) {
        // Lines that looked like points to whoever wrote them.
        QString first = table.m_strFirstSkippedLine;
        // 57 characters and three dots make 60, so a long line is cut to the same limit that a
        // short one may reach.
        if (first.size() > 60)
            first = first.left(57) + QStringLiteral("...");
        ShowMessageBox(FormatMessageText(LangMessage(QStringLiteral("IDS_TFE_SKIPPED")),
                                         {table.m_nSkippedLines, table.m_nFirstSkippedLine, first}),
                       MessageIcon::Warning);
    }
}

void CTableFileDialog::OnSaveFile()
{
    QString path;
    if (!ChooseFile(TableFileIds::SaveFile, true, &path))
        return;
    Guarded([&] { m_tableFile.Write(path); });
}

bool CTableFileEditor::EditTable(int, std::vector<double>& x, std::vector<double>& y)
{
    CTableFileDialog dialog(m_pOwner ? m_pOwner->window() : nullptr);
    dialog.m_tableFile.m_vecX = x;
    dialog.m_tableFile.m_vecY = y;
    // A replaced runner must return QDialog::Accepted for the edit to count, just as exec() does.
    const int result = m_runDialog ? m_runDialog(dialog) : dialog.exec();
    // The caller's vectors stay as they were on any other result, even when a file was opened in
    // the dialog meanwhile.
    if (result != QDialog::Accepted)
        return false;
    x = dialog.m_tableFile.m_vecX;
    y = dialog.m_tableFile.m_vecY;
    return true;
}
