#include "views/TableFileDialog.h"

#include "language/ResourceDatabase.h"
#include "platform/Exception.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "shell/DialogTexts.h"
#include "views/Templates.h"

#include <QPushButton>

CTableFileDialog::CTableFileDialog(QWidget* parent) : QDialog(parent)
{
    CreateDialogControls(this, g_dlgTableFile, {{1038, &m_graph}});
    connect(DlgItem<QPushButton>(this, 1029), &QPushButton::clicked, this, &CTableFileDialog::OnOpenFile);
    connect(DlgItem<QPushButton>(this, 1030), &QPushButton::clicked, this, &CTableFileDialog::OnSaveFile);
    OnInitDialog();
}

void CTableFileDialog::OnInitDialog()
{
    ApplyDialogTexts(141, this);
    m_graph.m_bLabelMargins = true;
    m_graph.m_bNegativeX = true;
    m_graph.m_nDrawMode = 2;
    m_graph.m_bRedraw = true;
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
    const size_t n = std::min(m_tableFile.m_vecX.size(), m_tableFile.m_vecY.size());
    for (size_t i = 0; i < n; ++i)
        m_graph.AddPoint(m_tableFile.m_vecX[i] / 10000.0, m_tableFile.m_vecY[i] / 10000.0);
    m_graph.update();
    update();
}

bool CTableFileDialog::ChooseFile(int button, bool save, QString* path)
{
    FILEDIALOGREQUEST request;
    request.eMode = save ? FileDialogMode::Save : FileDialogMode::Open;
    request.pOwner = this;
    request.strTitle = ControlText(DlgItem(this, button)).remove(QLatin1Char('&'));
    request.strFilter = LangMessage(QStringLiteral("IDS_TABLE"));
    request.strDefaultExtension = QStringLiteral("txt");
    return ShowFileDialog(request, path);
}

void CTableFileDialog::OnOpenFile()
{
    QString path;
    if (!ChooseFile(1029, false, &path))
        return;
    try {
        // A failed read must not touch the table shown.
        CTableFile table;
        table.Read(path);
        m_tableFile = table;
    } catch (const CException& e) {
        ShowMessageBox(e.GetErrorText(), MessageIcon::Error);
        return;
    }
    RefreshGraph();
}

void CTableFileDialog::OnSaveFile()
{
    QString path;
    if (!ChooseFile(1030, true, &path))
        return;
    try {
        m_tableFile.Write(path);
    } catch (const CException& e) {
        ShowMessageBox(e.GetErrorText(), MessageIcon::Error);
    }
}

bool CTableFileEditor::EditTable(int, std::vector<double>& x, std::vector<double>& y)
{
    CTableFileDialog dialog(m_pOwner ? m_pOwner->window() : nullptr);
    dialog.m_tableFile.m_vecX = x;
    dialog.m_tableFile.m_vecY = y;
    const int result = m_runDialog ? m_runDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    x = dialog.m_tableFile.m_vecX;
    y = dialog.m_tableFile.m_vecY;
    return true;
}
