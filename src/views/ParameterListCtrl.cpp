#include "views/ParameterListCtrl.h"

#include "parameters/Catalogue.h"
#include "parameters/ParBase.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "views/CellColours.h"
#include "views/EditText.h"
#include "views/ListToolTip.h"
#include "widgets/FailureMessage.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <memory>
#include <utility>

namespace
{
const QColor kCaptionColour(100, 255, 150);  // captions and headings
const QColor kEditableColour(255, 255, 180); // values that can be edited now
constexpr int kFirstHeadingItem = 65000;

// Colours the cells so that the yellow ones are exactly the values that
// can be edited now.
class CParameterListDelegate : public QStyledItemDelegate
{
public:
    explicit CParameterListDelegate(CParameterListCtrl* list) : QStyledItemDelegate(list), m_pList(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QTableWidgetItem* first = m_pList->item(index.row(), 0);
        const int item = first ? first->data(Qt::UserRole).toInt() : 0;
        QColor background = option->palette.color(QPalette::Base);
        QColor text = option->palette.color(QPalette::Active, QPalette::Text);
        if (index.column() == 1 || item >= kFirstHeadingItem) {
            background = kCaptionColour;
            text = CellTextColour(background);
        } else if (index.column() == 2 && m_pList->m_pSet && !m_pList->m_bReadOnly) {
            const int kind = m_pList->m_pSet->GetEditKind(item);
            if (kind == PARKIND_TEXT || kind == PARKIND_LIST) {
                background = kEditableColour;
                text = CellTextColour(background);
            }
        }
        option->backgroundBrush = background;
        option->palette.setColor(QPalette::Text, text);
    }

private:
    CParameterListCtrl* m_pList;
};
} // namespace

CParameterListCtrl::CParameterListCtrl(QWidget* parent) : QTableWidget(parent)
{
    m_Edit.m_pWindows = &m_editors;
    m_Edit.AddObserver(this);
    AddObserver(&m_Edit); // CParEdit ignores what it is not waiting for
    setItemDelegate(new CParameterListDelegate(this));
    connect(this, &QTableWidget::clicked, this, &CParameterListCtrl::OnClicked);
}

CParameterListCtrl::~CParameterListCtrl()
{
    if (m_bWriting)
        QApplication::restoreOverrideCursor();
}

void CParameterListCtrl::InitList()
{
    setRowCount(0);
    setColumnCount(3);
    setHorizontalHeaderLabels({QString(), QString(), QString()});
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Shift+Tab go on to the window's next control, as from any
    // other control, instead of moving from cell to cell (and round).
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    UpdateRowHeight();
    SetColumnWidths();
    if (!m_editors.m_pTextEdit)
        m_editors.CreateEditors(viewport(), &m_Edit);
}

void CParameterListCtrl::UpdateRowHeight()
{
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void CParameterListCtrl::SetColumnWidths()
{
    if (columnCount() < 3)
        return;
    const int width = viewport()->width();
    setColumnWidth(0, 0);
    setColumnWidth(1, width / 2);
    setColumnWidth(2, width - width / 2);
}

void CParameterListCtrl::SetCellText(int row, int column, const QString& text)
{
    QTableWidgetItem* cell = item(row, column);
    if (!cell)
        return;
    cell->setText(text);
    ++m_nTextWrites;
}

void CParameterListCtrl::Refresh()
{
    const int held = rowCount();
    const int count = m_pSet ? std::max(0, m_pSet->GetItemCount(m_nSection)) : 0;
    // Rows are changed in place; painting waits while rows come or go.
    const bool paused = count != held && updatesEnabled();
    if (paused)
        setUpdatesEnabled(false);
    if (count > held)
        setRowCount(count);
    for (int i = held; i < count; ++i) {
        for (int column = 0; column < 3; ++column) {
            auto* cell = new QTableWidgetItem;
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(i, column, cell);
        }
    }
    for (int i = 0; i < count; ++i) {
        const int itemNumber = m_pSet->GetItemId(m_nSection, i);
        item(i, 0)->setData(Qt::UserRole, itemNumber);
        const QString caption = m_pSet->GetItemCaption(itemNumber);
        if (m_bRewriteAll || item(i, 1)->text() != caption)
            SetCellText(i, 1, caption);
        // A device's list leaves empty what no reading gave.
        const QString value = m_pSet->ShownValue(itemNumber);
        if (m_bRewriteAll || item(i, 2)->text() != value)
            SetCellText(i, 2, value);
    }
    if (count < held)
        setRowCount(count);
    if (paused)
        setUpdatesEnabled(true);
    m_bRewriteAll = false;
    SetColumnWidths();
}

void CParameterListCtrl::StartEdit(int row, QChar first)
{
    if (m_bReadOnly || m_bWriting || !m_pSet)
        return;
    if (row < 0) {
        const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
        if (selected.isEmpty())
            return;
        row = selected.first().row();
    }
    if (row >= rowCount() || !item(row, 0))
        return;
    const QModelIndex value = model()->index(row, 2);
    scrollTo(value);
    const QRect cell = visualRect(value);
    m_Edit.m_rcCell = CParRect{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1};
    m_nEditItem = item(row, 0)->data(Qt::UserRole).toInt();
    m_pSet->BeginEdit(m_nEditItem, &m_Edit, first);
}

void CParameterListCtrl::FitHeightToRows()
{
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    const int chrome = 2 * frameWidth() + header;
    const int rows = std::max(1, (height() - chrome) / rowHeight);
    resize(width(), chrome + rows * rowHeight);
}

void CParameterListCtrl::HideEditors()
{
    QWidget* focus = QApplication::focusWidget();
    const bool editorHadFocus = focus && focus != this && isAncestorOf(focus);
    m_editors.HideAll();
    if (editorHadFocus)
        setFocus(Qt::OtherFocusReason);
}

bool CParameterListCtrl::ApplyAndWrite(int item)
{
    if (!m_pSet)
        return false;
    m_pSet->ApplyEdit(item, &m_Edit);
    if (!m_runJob)
        return false;
    // The write goes from a copy: a poll may replace the shown set before
    // the job runs.
    std::shared_ptr<CParBase> copy = m_pSet->Clone();
    m_bWriting = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_runJob(this, {[copy, item](auto& comm) { copy->DownloadItem(comm, item, true); },
                    [this](std::exception_ptr failure) { WriteDone(failure); }});
    return m_bWriting;
}

void CParameterListCtrl::WriteDone(const std::exception_ptr& failure)
{
    if (!m_bWriting)
        return;
    m_bWriting = false;
    QApplication::restoreOverrideCursor();
    ShowFailure(failure, MessageIcon::None);
    viewport()->update();
    if (const int move = std::exchange(m_nMoveAfterWrite, 0))
        MoveAndEdit(move);
}

void CParameterListCtrl::Update(CObservable* subject)
{
    if (subject != &m_Edit)
        return;
    const int result = m_Edit.m_nResult;
    int move = 0;
    if (result != 0) {
        move = m_Edit.m_nMove;
        // The edit has ended: the text editor closes now, so that no message
        // about the value leaves the typed text standing over the cell (a
        // window that is not active again at once gets no focus change that
        // would close it).
        HideEditors();
        bool writing = false;
        Guarded([&] { writing = ApplyAndWrite(m_nEditItem); }, MessageIcon::None);
        Refresh();
        NotifyObservers();
        m_bRewriteAll = true;
        // The next row is edited once the device has taken this one.
        if (writing)
            m_nMoveAfterWrite = std::exchange(move, 0);
    }
    // Taking the focus closes a text editor that is still open (it then
    // reports a dropped edit, which ends here). A dropped edit whose focus
    // went to another window part leaves the focus there.
    QWidget* focus = QApplication::focusWidget();
    if (result != 0 || !focus || focus == this || isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    viewport()->update();
    if (move != 0)
        MoveAndEdit(move);
}

void CParameterListCtrl::MoveAndEdit(int move)
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty() || rowCount() == 0)
        return;
    const int row = selected.first().row();
    const int target = std::clamp(move == 1 ? row + 1 : row - 1, 0, rowCount() - 1);
    selectRow(target);
    scrollTo(model()->index(target, 2));
    StartEdit(-1, QChar());
}

void CParameterListCtrl::OnClicked(const QModelIndex& index)
{
    if (index.isValid() && index.column() == 2)
        StartEdit(index.row(), QChar());
}

void CParameterListCtrl::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As a click on the selected row's value.
        StartEdit(-1, QChar());
        e->accept();
        return;
    case Qt::Key_Escape:
        e->ignore(); // the page's cancel action
        return;
    default:
        break;
    }
    const QString text = e->text();
    if (text.size() == 1 && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        StartEdit(-1, text.at(0));
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

QString CParameterListCtrl::CellTextAt(const QPoint& viewportPos) const
{
    return ListCellTextAt(this, viewportPos);
}

bool CParameterListCtrl::viewportEvent(QEvent* e)
{
    if (ShowCellToolTip(this, e))
        return true;
    return QTableWidget::viewportEvent(e);
}

void CParameterListCtrl::scrollContentsBy(int dx, int dy)
{
    if (dy != 0)
        HideEditors();
    QTableWidget::scrollContentsBy(dx, dy);
}

void CParameterListCtrl::resizeEvent(QResizeEvent* e)
{
    QTableWidget::resizeEvent(e);
    SetColumnWidths();
}

void CParameterListCtrl::changeEvent(QEvent* e)
{
    QTableWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        UpdateRowHeight();
}
