/*
 * Turns a plan file into a choice of one device's parameter set. The constructor does the whole
 * check: it parses the plan, makes a set for every row, gathers the problems and drops the set of
 * each row whose line has one; only then does it build the widgets. Row r of m_rows shows
 * m_vecRows[r], so a table row serves directly as the index. A null pSet marks a row that cannot
 * be chosen. Choose records the index and accepts the dialog, after which the caller reads the tag
 * and file name and takes the set.
 */
#include "views/PlanDialog.h"

#include "device/PlanSettings.h"
#include "language/ResourceDatabase.h"
#include "parameters/ParBase.h"
#include "platform/MessageFormat.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace
{
QString Text(const char* key)
{
    return LangText(QString::fromLatin1(key));
}

// A row with a problem stays selectable (its line is named below) but is
// drawn in the disabled text colour.
QTableWidgetItem* Cell(const QString& text, const QWidget& list, bool usable = true)
{
    auto* cell = new QTableWidgetItem(text);
    // These flags leave out ItemIsEditable, so cells can be selected but not changed.
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (!usable)
        cell->setForeground(list.palette().brush(QPalette::Disabled, QPalette::Text));
    // Texts are cut off where a column is too narrow, so the tool tip gives the whole text.
    cell->setToolTip(text);
    return cell;
}

void SetUpList(QTableWidget& list, std::initializer_list<const char*> titles)
{
    // The columns must exist first: the header labels go only to columns already there.
    list.setColumnCount(static_cast<int>(titles.size()));
    QStringList headers;
    for (const char* title : titles)
        headers << Text(title);
    list.setHorizontalHeaderLabels(headers);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setWordWrap(false);
    list.verticalHeader()->hide();
    list.horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the list for the next widget instead of walking through the cells.
    list.setTabKeyNavigation(false);
}

// The problem's text as "plan make" words it, without the plan's path.
QString LineText(const PLANPROBLEM& problem)
{
    return problem.nLine > 0 ? QString::number(problem.nLine) : QString();
}
} // namespace

CPlanDialog::CPlanDialog(const QString& path, QWidget* parent) : QDialog(parent), m_strPath(path)
{
    const CPlanSettings settings;
    m_plan = CBatchPlan::Parse(ReadPlanFile(path), QFileInfo(path).absolutePath(), &settings, false);
    // A copy, because making the rows below can add problems to those the parse found.
    m_vecProblems = m_plan.m_vecProblems;
    {
        // The rows in the plan's order, each made as "plan make" makes it.
        CPlanMaker maker(settings, m_plan);
        for (const BATCHROW& row : m_plan.m_vecRows) {
            PLANROWSET made = maker.Make(row, &m_vecProblems);
            ROW listed;
            listed.row = row;
            listed.strFileName = made.strFileName;
            if (made.pSet) {
                listed.strModel = made.pSet->m_strModel;
                const CSettingIndex& index = settings.Of(made.pSet->m_nType);
                // Items that the settings index does not know are left out, so the count column
                // counts the named settings only.
                for (const int item : made.vecItems)
                    if (const int at = index.IndexOf(item); at != CSettingIndex::kNone)
                        listed.listSettings << index.Settings()[static_cast<size_t>(at)].strColumn;
            }
            // Moved last, since the model and type above are still read from the set.
            listed.pSet = std::move(made.pSet);
            m_vecRows.push_back(std::move(listed));
        }
    }
    // Stable, so problems of one line keep the order they were found in; those without a line (0)
    // come first.
    std::stable_sort(m_vecProblems.begin(), m_vecProblems.end(),
                     [](const PLANPROBLEM& a, const PLANPROBLEM& b) { return a.nLine < b.nLine; });
    // A row with any problem of its line cannot be chosen.
    std::set<int> badLines;
    for (const PLANPROBLEM& problem : m_vecProblems)
        badLines.insert(problem.nLine);
    // A row may have got a set although its line has a problem. Dropping the set here leaves one
    // test for the list and CanChoose; the model stays, so it is still shown.
    for (ROW& row : m_vecRows)
        if (badLines.count(row.row.nLine))
            row.pSet.reset();
    FillLists();
}

CPlanDialog::~CPlanDialog() = default;

// Runs once, after the rows and the sorted problems are final, as it only copies them into the
// lists.
void CPlanDialog::FillLists()
{
    setWindowTitle(FormatMessageText(Text("IDS_PLAN_TITLE"), {QFileInfo(m_strPath).fileName()}));
    setObjectName(QStringLiteral("PlanDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(Text("IDS_PLAN_INTRO"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    SetUpList(m_rows, {"IDS_PLAN_COL_LINE", "IDS_PLAN_COL_TAG", "IDS_PLAN_COL_PORT", "IDS_PLAN_COL_MODEL",
                       "IDS_PLAN_COL_COUNT", "IDS_PLAN_COL_SETTINGS"});
    m_rows.setRowCount(RowCount());
    for (int r = 0; r < RowCount(); ++r) {
        const ROW& row = m_vecRows[static_cast<size_t>(r)];
        const bool ok = row.pSet != nullptr;
        const QString settings = ok ? row.listSettings.join(QStringLiteral(", "))
                                    : FormatMessageText(Text("IDS_PLAN_ROW_HAS_PROBLEM"), {row.row.nLine});
        // The order must match the titles given to SetUpList, and the loop's 6 their number.
        const QString texts[] = {QString::number(row.row.nLine),
                                 row.row.strTag,
                                 row.row.strPort,
                                 row.strModel,
                                 ok ? QString::number(row.listSettings.size()) : QString(),
                                 settings};
        for (int c = 0; c < 6; ++c)
            m_rows.setItem(r, c, Cell(texts[c], m_rows, ok));
    }
    m_rows.resizeColumnsToContents();
    // The list is a member, though the layout makes it a child of the dialog: members are
    // destroyed before the QDialog base, so it leaves its parent in time and is not deleted twice.
    layout->addWidget(&m_rows, 3);

    m_pSummary = new QLabel(m_vecProblems.empty() ? Text("IDS_PLAN_NO_PROBLEMS")
                                                  : FormatMessageText(Text("IDS_PLAN_PROBLEMS"),
                                                                      {static_cast<long long>(m_vecProblems.size())}),
                            this);
    layout->addWidget(m_pSummary);
    SetUpList(m_problems, {"IDS_PLAN_COL_LINE", "IDS_PLAN_COL_COLUMN", "IDS_PLAN_COL_PROBLEM"});
    m_problems.setRowCount(static_cast<int>(m_vecProblems.size()));
    for (int p = 0; p < m_problems.rowCount(); ++p) {
        const PLANPROBLEM& problem = m_vecProblems[static_cast<size_t>(p)];
        // With a column named in its own cell the bare reason is enough; otherwise the full text
        // is shown.
        const bool cell = !problem.strColumn.isEmpty();
        m_problems.setItem(p, 0, Cell(LineText(problem), m_problems));
        m_problems.setItem(p, 1, Cell(problem.strColumn, m_problems));
        m_problems.setItem(p, 2, Cell(cell ? problem.strReason : problem.strText, m_problems));
    }
    // A reason may be long (a list's entries): it wraps in its column, its
    // row as high as the lines it takes at the column's width.
    m_problems.resizeColumnToContents(0);
    m_problems.resizeColumnToContents(1);
    m_problems.setWordWrap(true);
    m_problems.setTextElideMode(Qt::ElideNone);
    connect(m_problems.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { m_problems.resizeRowsToContents(); });
    m_problems.setVisible(!m_vecProblems.empty());
    layout->addWidget(&m_problems, 2);

    auto* buttons = new QDialogButtonBox(this);
    m_pChoose = buttons->addButton(Text("IDS_PLAN_CHOOSE"), QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(Text("IDS_PLAN_CLOSE"), QDialogButtonBox::RejectRole);
    m_pChoose->setDefault(true);
    // Without this, Close would become the default button on getting the focus; so Enter still
    // means Choose.
    close->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(m_pChoose, &QPushButton::clicked, this, [this] { Choose(m_rows.currentRow()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_rows, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Choose(row); });
    connect(&m_rows, &QTableWidget::currentCellChanged, this, [this] { UpdateChoose(); });

    // The first row that can be chosen is the current one.
    for (int r = 0; r < RowCount(); ++r)
        if (CanChoose(r)) {
            m_rows.setCurrentCell(r, 0);
            break;
        }
    // Needed when no row can be chosen: no current cell was set, so no signal has disabled the
    // button.
    UpdateChoose();
    m_rows.setFocus();

    // Wide enough for the lists' texts, within the screen.
    const QFontMetrics fm(font());
    int wanted = 0;
    for (int c = 0; c < m_rows.columnCount(); ++c)
        wanted += m_rows.columnWidth(c);
    // With an average character of 7 pixels, columns of 1000 give 1000 + 42 = 1042; narrow ones
    // give at least 630 + 42 = 672, and the width is capped at 1400.
    wanted = std::max(wanted, fm.averageCharWidth() * 90) + fm.averageCharWidth() * 6;
    resize(std::min(wanted, fm.averageCharWidth() * 200), fm.height() * 30);
}

void CPlanDialog::UpdateChoose()
{
    m_pChoose->setEnabled(CanChoose(m_rows.currentRow()));
}

bool CPlanDialog::CanChoose(int row) const
{
    // currentRow gives -1 without a current cell, so the range is tested before indexing.
    return row >= 0 && row < RowCount() && m_vecRows[static_cast<size_t>(row)].pSet != nullptr;
}

bool CPlanDialog::Choose(int row)
{
    if (!CanChoose(row))
        return false;
    // Stored before accept, so that the caller finds the choice once the dialog has ended.
    m_nChosen = row;
    accept();
    return true;
}

QString CPlanDialog::ChosenTag() const
{
    return m_nChosen >= 0 ? m_vecRows[static_cast<size_t>(m_nChosen)].row.strTag : QString();
}

QString CPlanDialog::ChosenFileName() const
{
    return m_nChosen >= 0 ? m_vecRows[static_cast<size_t>(m_nChosen)].strFileName : QString();
}

std::unique_ptr<CParBase> CPlanDialog::TakeChosenSet()
{
    // Ownership passes to the caller and the row's pSet becomes null, so CanChoose is false for
    // that row afterwards.
    return m_nChosen >= 0 ? std::move(m_vecRows[static_cast<size_t>(m_nChosen)].pSet) : nullptr;
}

QString CPlanDialog::RefusalText() const
{
    QStringList lines;
    for (const PLANPROBLEM& problem : m_vecProblems)
        lines << (problem.nLine > 0
                      ? PlanText("IDS_CLI_PLAN_LINE", {QFileInfo(m_strPath).fileName(), problem.nLine, problem.strText})
                      : problem.strText);
    // A plan can be refused without any recorded problem; the message then still gives a reason.
    if (lines.isEmpty())
        lines << PlanText("IDS_CLI_PLAN_NO_ROWS");
    // At most 20 lines are shown: of 25 problems, the first 20 in line order.
    return FormatMessageText(Text("IDS_PLAN_REFUSED"),
                             {QDir::toNativeSeparators(m_strPath), lines.mid(0, 20).join(QLatin1Char('\n'))});
}
