/*
 * Runs a check of the device over a list of points, once as found and once as left, and saves the
 * result as a certificate. The fields give a plan; the first Read has a job build a
 * CCheckProcedure from it, and that procedure then reads one point per job and judges it. Each of
 * the two runs keeps its own RUNSTATE, whose vectors are indexed by table row, and the table is
 * drawn from the run selected. Answers that arrive after NewConnection are dropped. Changes to the
 * state end in ApplyStates, which sets the enabled controls, the note and the summary.
 */
#include "pages/CheckPage.h"

#include "language/ResourceDatabase.h"
#include "link/CommInterface.h"
#include "pages/Templates.h"
#include "platform/FileDialog.h"
#include "platform/MessageFormat.h"
#include "report/CheckCertificate.h"
#include "report/ReportWriter.h"
#include "widgets/DialogTexts.h"
#include "widgets/FailureMessage.h"
#include "widgets/ReadableColour.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

using namespace CheckPageIds;

namespace
{
// The hues of a result; each is made readable on the table's own base.
const QColor kPassHue(0, 128, 0);
const QColor kFailHue(200, 0, 0);

QString Text(const char* key)
{
    return LangText(QString::fromLatin1(key));
}

QString Number(double value, int decimals)
{
    return CCheckScaling::NumberText(value, decimals);
}

constexpr int kErrorDecimals = 3;

// Rethrows to find the exception's type. The pointer must not be null, since rethrowing a null one
// is undefined; both callers test it first.
QString TextOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return FailureText(e);
    } catch (...) {
        return Text("IDS_CHECK_NOT_READ");
    }
}
} // namespace

// A point whose reading failed counts as taken too, as PointRead marks it either way. Without
// settings the vector is empty and the answer is false.
bool CCheckPage::RUNSTATE::HasTaken() const
{
    return std::find(taken.begin(), taken.end(), true) != taken.end();
}

CCheckPage::CCheckPage(QWidget* parent) : QWidget(parent)
{
    CreateDialogControls(this, g_dlgCheckPage);
    // The fields are filled before ApplyTexts at the end, whose FillTable builds the first rows
    // from them.
    DlgItem<QLineEdit>(this, Points)->setText(QStringLiteral("0, 25, 50, 75, 100"));
    DlgItem<QLineEdit>(this, Tolerance)->setText(Number(CHECKPLAN::ProfileTolerance(), 3));
    DlgItem<QRadioButton>(this, AsFound)->setChecked(true);

    QTableWidget* table = Table();
    table->verticalHeader()->show();
    table->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Narrow headers: a point's columns and its result fit the page.
    table->horizontalHeader()->setMinimumSectionSize(1);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->setHighlightSections(false);
    // Five points and their header fit the page without scrolling.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 3);
    // itemChanged also fires when the page itself writes a cell; OnCellChanged tells the two apart
    // by m_bFilling.
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { OnCellChanged(item); });

    connect(DlgItem<QPushButton>(this, Read), &QPushButton::clicked, this, [this] { OnRead(); });
    connect(DlgItem<QPushButton>(this, Save), &QPushButton::clicked, this, [this] { OnSave(); });
    connect(DlgItem<QPushButton>(this, FineAdjustment), &QPushButton::clicked, this,
            [this] { emit FineAdjustmentWanted(); });
    // One button is enough to watch: it goes on for the as-left run and off when the other is
    // chosen.
    connect(DlgItem<QRadioButton>(this, AsLeft), &QRadioButton::toggled, this,
            [this](bool on) { SelectRun(on ? ECheckRun::AsLeft : ECheckRun::AsFound); });
    // The rows follow the points and outputs until a point is taken.
    for (int id : {Points, Outputs})
        connect(DlgItem<QLineEdit>(this, id), &QLineEdit::textEdited, this, [this] {
            m_strRefusal.clear();
            FillTable();
        });
    connect(DlgItem<QCheckBox>(this, Down), &QCheckBox::toggled, this, [this] { FillTable(); });
    ApplyTexts();
}

// The override cursor belongs to the application, so it would outlast a page destroyed while a job
// is counted. RunJob sets it once however many jobs there are, so one restore matches.
CCheckPage::~CCheckPage()
{
    if (m_nJobs > 0)
        QApplication::restoreOverrideCursor();
}

QTableWidget* CCheckPage::Table() const
{
    // Qualified because the method's own name hides the control's number here.
    return DlgItem<QTableWidget>(this, CheckPageIds::Table);
}

void CCheckPage::ApplyTexts()
{
    ApplyDialogTexts(g_dlgCheckPage.nId, this);
    FillTable();
}

// Starts both runs afresh for another device link. Jobs still on their way are not stopped:
// OnRead's answer is dropped by the new m_nConnection, ReadPoint's because the run no longer holds
// its procedure.
void CCheckPage::NewConnection(const QString& port)
{
    m_strPort = port;
    ++m_nConnection;
    m_aRuns[0] = RUNSTATE();
    m_aRuns[1] = RUNSTATE();
    m_strRefusal.clear();
    m_strSaved.clear();
    DlgItem<QRadioButton>(this, AsFound)->setChecked(true);
    FillTable();
}

void CCheckPage::SetAccess(const PAGEACCESS& access)
{
    m_access = access;
    ApplyStates();
}

QString CCheckPage::NoteText() const
{
    return PageNoteText(this, Note);
}

void CCheckPage::SelectRun(ECheckRun run)
{
    if (m_eRun == run)
        return;
    // Set before the button is checked: setChecked emits toggled, which calls this method again,
    // and the test above then ends that second call.
    m_eRun = run;
    m_strRefusal.clear();
    DlgItem<QRadioButton>(this, run == ECheckRun::AsLeft ? AsLeft : AsFound)->setChecked(true);
    FillTable();
}

std::vector<CHECKPOINT> CCheckPage::TakenPoints(ECheckRun run) const
{
    const RUNSTATE& state = State(run);
    std::vector<CHECKPOINT> points;
    for (size_t i = 0; i < state.points.size(); ++i)
        if (state.taken[i])
            points.push_back(state.points[i]);
    return points;
}

// Gathers both runs into one record, with the as-found run first. NewResult is called on the
// as-found procedure, or on the as-left one where no as-found settings were read; with neither,
// the record starts empty.
CCheckResult CCheckPage::Result() const
{
    const RUNSTATE& found = State(ECheckRun::AsFound);
    const RUNSTATE& left = State(ECheckRun::AsLeft);
    const std::shared_ptr<CCheckProcedure>& first = found.procedure ? found.procedure : left.procedure;
    CCheckResult result = first ? first->NewResult(m_strPort) : CCheckResult();
    result.m_strTag = DlgItem<QLineEdit>(this, Tag)->text().trimmed();
    result.m_strTechnician = DlgItem<QLineEdit>(this, Technician)->text().trimmed();
    CHECKREFERENCE reference;
    reference.strName = DlgItem<QLineEdit>(this, ReferenceName)->text().trimmed();
    reference.strSerial = DlgItem<QLineEdit>(this, ReferenceSerial)->text().trimmed();
    reference.strDue = DlgItem<QLineEdit>(this, ReferenceDue)->text().trimmed();
    if (!reference.strName.isEmpty() || !reference.strSerial.isEmpty() || !reference.strDue.isEmpty())
        result.m_vecReferences.push_back(reference);
    for (ECheckRun kind : {ECheckRun::AsFound, ECheckRun::AsLeft}) {
        const RUNSTATE& state = State(kind);
        // Settings may have been read without a point taken yet; such a run is left out.
        if (!state.procedure || !state.HasTaken())
            continue;
        CHECKRUN run = state.procedure->MakeRun(kind, TakenPoints(kind));
        run.dtTime = state.time;
        result.m_vecRuns.push_back(std::move(run));
    }
    // The tolerance the certificate states is the one of the last run.
    if (left.procedure && left.HasTaken())
        result.m_dTolerance = left.procedure->Plan().dTolerance;
    return result;
}

// Turns the fields into a plan, or throws with the field text that was refused. OnRead shows that
// message, while FillTable catches it and carries on without rows.
CHECKPLAN CCheckPage::PlanOfFields() const
{
    CHECKPLAN plan;
    const auto refused = [](const QString& text) {
        return CPrivateException(FormatMessageText(Text("IDS_CHECK_BAD_VALUE"), {text.trimmed()}));
    };
    const QString points = DlgItem<QLineEdit>(this, Points)->text();
    const auto list = CHECKPLAN::ParseList(points);
    if (!list)
        throw refused(points);
    plan.vecPoints = *list;
    plan.bDown = DlgItem<QCheckBox>(this, Down)->isChecked();
    const QString tolerance = DlgItem<QLineEdit>(this, Tolerance)->text();
    const auto value = CHECKPLAN::ParseNumber(tolerance, QStringLiteral("%"));
    if (!value)
        throw refused(tolerance);
    plan.dTolerance = *value;
    const QString outputs = DlgItem<QLineEdit>(this, Outputs)->text();
    if (!outputs.trimmed().isEmpty()) {
        const auto numbers = CHECKPLAN::ParseList(outputs);
        if (!numbers || std::any_of(numbers->begin(), numbers->end(), [](double k) { return k != std::floor(k); }))
            throw refused(outputs);
        // The user counts outputs from 1 and the plan from 0, so 2 becomes 1. Clamping comes
        // before the cast because converting a double outside int's range is undefined; 1e12
        // becomes 99 and then 98, and 0 becomes -1, before Validate sees them.
        for (double k : *numbers)
            plan.vecOutputs.push_back(static_cast<int>(std::clamp(k, -1.0, 99.0)) - 1);
    }
    plan.Validate();
    return plan;
}

// Reads the selected row, or the first row when none is selected. Until a point is taken each
// press reads the settings again, so a plan edited in between takes effect; after that the run's
// procedure is used as it stands.
void CCheckPage::OnRead()
{
    if (IsBusy() || !m_runJob)
        return;
    QTableWidget* table = Table();
    const int row = table->currentRow() >= 0 ? table->currentRow() : 0;
    RUNSTATE& state = State();
    if (state.HasTaken()) {
        ReadPoint(row);
        return;
    }
    // The first point of a run: the settings with the plan as it stands,
    // refused here when it is not one. The procedure is made on the device's
    // worker, which holds the link.
    CHECKPLAN plan;
    try {
        plan = PlanOfFields();
    } catch (const std::exception& e) {
        Refuse(FailureText(e));
        return;
    }
    auto made = std::make_shared<std::shared_ptr<CCheckProcedure>>();
    // Noted now, since the answer belongs to the run and connection of this press, whatever the
    // page shows when it arrives.
    const ECheckRun run = m_eRun;
    const int connection = m_nConnection;
    RunJob(
        [made, plan](auto& comm) {
            *made = std::make_shared<CCheckProcedure>(comm, plan);
            (*made)->Begin();
        },
        [this, made, run, row, connection](std::exception_ptr failure) {
            const std::shared_ptr<CCheckProcedure> procedure = *made;
            // The settings of a connection before this one.
            if (connection != m_nConnection)
                return;
            if (failure) {
                Refuse(TextOf(failure));
                return;
            }
            RUNSTATE& s = m_aRuns[run == ECheckRun::AsLeft ? 1 : 0];
            if (s.HasTaken())
                return;
            const int count = procedure->PointCount();
            s.procedure = procedure;
            // These vectors go by table row and must keep the same length; measured holds one slot
            // per output besides, so five points with two outputs give five rows of two.
            s.points.assign(count, CHECKPOINT());
            s.taken.assign(count, false);
            s.applied.assign(count, std::nullopt);
            s.measured.assign(count, std::vector<std::optional<double>>(procedure->Outputs().size()));
            for (int i = 0; i < count; ++i) {
                s.points[i].dPercent = procedure->PointPercent(i);
                s.points[i].dNominal = procedure->NominalInput(i);
            }
            m_strRefusal.clear();
            if (m_eRun == run)
                FillTable();
            // ReadPoint works on the run shown, hence the test. The row was picked in a table made
            // from the fields, so it is checked against the points the procedure really has.
            if (m_eRun == run && row < count)
                ReadPoint(row);
        });
}

void CCheckPage::ReadPoint(int row)
{
    RUNSTATE& state = State();
    if (!state.procedure || row < 0 || row >= static_cast<int>(state.points.size()))
        return;
    // The job holds its own reference, so the procedure survives NewConnection clearing the runs,
    // and a copy of the applied value, so the worker does not touch the page's state.
    const std::shared_ptr<CCheckProcedure> procedure = state.procedure;
    const std::optional<double> applied = state.applied[row];
    auto point = std::make_shared<CHECKPOINT>();
    const ECheckRun run = m_eRun;
    RunJob([procedure, point, row, applied](auto&) { *point = procedure->ReadPoint(row, applied); },
           [this, procedure, point, row, run, applied](std::exception_ptr failure) {
               RUNSTATE& s = m_aRuns[run == ECheckRun::AsLeft ? 1 : 0];
               // Another connection began meanwhile: the point is not its own.
               if (s.procedure != procedure)
                   return;
               if (failure) {
                   // ReadPoint keeps the link's failures in the point;
                   // anything else fails it the same way.
                   *point = CHECKPOINT();
                   point->dPercent = procedure->PointPercent(row);
                   point->dNominal = procedure->NominalInput(row);
                   point->bAppliedEntered = applied.has_value();
                   point->dApplied = applied.value_or(point->dNominal);
                   point->strFailure = TextOf(failure);
               }
               // Stored even when another run is shown; just the drawing below depends on that.
               // Selecting the next row lets repeated presses of Read step through the run.
               PointRead(s, row, *point);
               if (m_eRun == run) {
                   FillRow(row);
                   // After the last point nothing is selected: the run's
                   // results show in their own colours.
                   if (row + 1 < Table()->rowCount())
                       Table()->selectRow(row + 1);
                   else
                       Table()->setCurrentItem(nullptr);
               }
           });
}

// Passes a job to the host's runner and counts it until its answer comes. The wait cursor is set
// by the first job and taken back by the last, so jobs may overlap.
void CCheckPage::RunJob(LinkWork work, std::function<void(std::exception_ptr)> done)
{
    if (m_nJobs++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    ApplyStates();
    m_runJob(this, {std::move(work), [this, done = std::move(done)](std::exception_ptr failure) {
                        if (--m_nJobs == 0)
                            QApplication::restoreOverrideCursor();
                        // The handler may start the next job, as OnRead's does with ReadPoint.
                        // Counting down before it and calling ApplyStates after it keeps the
                        // buttons in step with the jobs then open.
                        done(failure);
                        ApplyStates();
                    }});
}

// Files a finished point, read or failed, and judges it with whatever outputs the user had already
// entered for the row. Reading a taken row again replaces its point.
void CCheckPage::PointRead(RUNSTATE& state, int row, CHECKPOINT point)
{
    state.points[row] = std::move(point);
    state.taken[row] = true;
    state.time = QDateTime::currentDateTime();
    // The note about the saved certificate goes, since the result has changed since.
    m_strSaved.clear();
    m_strRefusal = state.points[row].strFailure.isEmpty()
                       ? QString()
                       : FormatMessageText(Text("IDS_CHECK_POINT_NOT_READ"), {row + 1, state.points[row].strFailure});
    state.procedure->Judge(state.points[row], state.measured[row]);
}

// Applies a changed entry without asking the device again: the reading stays, while the applied
// value and the expected outputs are worked out anew. The run must have a procedure, which
// OnCellChanged checks.
void CCheckPage::Rejudge(int row)
{
    RUNSTATE& state = State();
    CHECKPOINT& p = state.points[row];
    const CCheckScaling& scaling = state.procedure->Scaling();
    p.bAppliedEntered = state.applied[row].has_value();
    p.dApplied = state.applied[row].value_or(p.dNominal);
    for (size_t i = 0; i < p.vecOutputs.size(); ++i)
        p.vecOutputs[i].dExpected = scaling.ExpectedOutput(i, p.dApplied);
    // A point not yet read has nothing to judge; its entries wait in the run's state until
    // PointRead.
    if (state.taken[row])
        state.procedure->Judge(p, state.measured[row]);
}

// Takes what the user typed into an applied or measured cell. The value goes into the run's state
// first and the row is then drawn from that state, so the cell shows it in the column's own
// format.
void CCheckPage::OnCellChanged(QTableWidgetItem* item)
{
    if (m_bFilling)
        return;
    RUNSTATE& state = State();
    const int row = item->row();
    const int column = item->column();
    if (!state.procedure || row >= static_cast<int>(state.points.size()))
        return;
    const CCheckScaling& scaling = state.procedure->Scaling();
    const bool applied = column == kApplied;
    // Integer division finds the output from the column. With the five leading columns and three
    // per output that FillTable lays out, column 9 is the second output's measured value: (9 - 5)
    // / 3 = 1.
    const int output = applied ? -1 : (column - kFirstOutput) / kPerOutput;
    const QString unit = applied ? scaling.m_strInputUnit : scaling.m_vecOutputs[output].strUnit;
    const QString text = item->text().trimmed();
    // Stays empty for a cleared cell, which takes the entry back: the applied value returns to the
    // nominal one, a measured output to the device's own if there is one.
    std::optional<double> value;
    if (!text.isEmpty()) {
        value = CHECKPLAN::ParseNumber(text, unit);
        if (!value) {
            // The cell goes back to what it held.
            Refuse(FormatMessageText(Text("IDS_CHECK_BAD_VALUE"), {text}));
            FillRow(row);
            return;
        }
    }
    m_strRefusal.clear();
    m_strSaved.clear();
    if (applied)
        state.applied[row] = value;
    else
        state.measured[row][output] = value;
    Rejudge(row);
    FillRow(row);
    ApplyStates();
}

void CCheckPage::OnSave()
{
    if (IsBusy())
        return;
    // Taken before the dialog opens, so the file holds the result as it stood when Save was
    // pressed.
    const CCheckResult result = Result();
    if (result.m_vecRuns.empty())
        return;
    FILEDIALOGREQUEST request;
    request.eMode = FileDialogMode::Save;
    request.pOwner = this;
    request.strTitle = TextWithoutMnemonic(DlgItem<QPushButton>(this, Save)->text());
    request.strFilter = Text("IDS_CHECK_FILTER");
    request.strDefaultExtension = QStringLiteral("pdf");
    QString path;
    if (!ShowFileDialog(request, &path))
        return;
    // The format follows from the file name. An unknown one ends here, before anything is written.
    const EReportFormat format = CReportWriter::FormatOfPath(path);
    if (format == EReportFormat::Unknown) {
        ShowMessageBox(FormatMessageText(Text("IDS_CHECK_UNKNOWN_FORMAT"), {QDir::toNativeSeparators(path)}),
                       MessageIcon::Warning);
        return;
    }
    Guarded([&] {
        // The result is kept first, as the tool keeps it: a certificate
        // always has its record.
        const QString kept = result.Keep(m_strResultRoot);
        CCheckCertificate(result).Save(path, format);
        // Reached after both steps have returned, so a failure thrown by either does not produce
        // this note.
        m_strSaved = FormatMessageText(Text("IDS_CHECK_SAVED"),
                                       {QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept)});
    });
    ApplyStates();
}

void CCheckPage::Refuse(const QString& text)
{
    m_strRefusal = text;
    ApplyStates();
}

// Writes a cell and puts its colour, tool tip and font back to the defaults, so that nothing is
// left of a former result. Callers add their own marks afterwards and hold m_bFilling, or the
// write would come back through OnCellChanged as an entry.
void CCheckPage::SetCell(int row, int column, const QString& text, bool editable)
{
    QTableWidget* table = Table();
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setText(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(Qt::ForegroundRole, QVariant());
    item->setToolTip(QString());
    QFont font = table->font();
    item->setFont(font);
}

// SetCell comes first because it clears the marks set here. A failure is bold as well as coloured,
// so it can be told apart without the hue.
void CCheckPage::MarkResult(int row, int column, bool pass, const QString& text)
{
    QTableWidget* table = Table();
    SetCell(row, column, text);
    QTableWidgetItem* item = table->item(row, column);
    const QColor base = table->palette().color(QPalette::Base);
    item->setForeground(ReadableOn(pass ? kPassHue : kFailHue, base));
    QFont font = table->font();
    font.setBold(!pass);
    item->setFont(font);
}

void CCheckPage::FillTable()
{
    m_bFilling = true;
    QTableWidget* table = Table();
    const RUNSTATE& state = State();
    // Before the settings are read the rows come from the fields.
    std::vector<double> percents;
    int outputs = 0;
    QString inputUnit, outputUnits[4];
    if (state.procedure) {
        for (int i = 0; i < state.procedure->PointCount(); ++i)
            percents.push_back(state.procedure->PointPercent(i));
        const CCheckScaling& scaling = state.procedure->Scaling();
        outputs = static_cast<int>(scaling.m_vecOutputs.size());
        inputUnit = scaling.m_strInputUnit;
        for (int k = 0; k < outputs && k < 4; ++k)
            outputUnits[k] = scaling.m_vecOutputs[k].strUnit;
    } else {
        try {
            const CHECKPLAN plan = PlanOfFields();
            percents = plan.Sequence();
            outputs = static_cast<int>(plan.vecOutputs.size());
        } catch (const std::exception&) {
            // Told when Read is pressed.
        }
    }
    // Narrow columns: the caption's words and the unit one under the other.
    const auto head = [](const QString& caption, const QString& unit) {
        const QString words = QString(caption).replace(QLatin1Char(' '), QLatin1Char('\n'));
        return unit.isEmpty() ? words : words + QLatin1Char('\n') + unit;
    };
    // The order must match the column constants that FillRow and OnCellChanged use: five fixed
    // columns, then expected, measured and error for each output.
    QStringList heads{Text("IDS_CHECK_COL_RESULT"), head(Text("IDS_CHECK_COL_NOMINAL"), inputUnit),
                      head(Text("IDS_CHECK_COL_APPLIED"), inputUnit), head(Text("IDS_CHECK_COL_READING"), inputUnit),
                      head(Text("IDS_CHECK_COL_INPUT_ERROR"), QStringLiteral("%"))};
    for (int k = 0; k < outputs; ++k) {
        const int channel = state.procedure ? state.procedure->Outputs()[k] + 1 : k + 1;
        // The 0xA0 below is a no-break space, which head leaves alone when it turns spaces into
        // line breaks.
        const QString number = FormatMessageText(Text("IDS_CHECK_COL_OUTPUT"), {channel});
        // "Out 1" stays on one line.
        const QString output = number.simplified().replace(QLatin1Char(' '), QChar(0xA0)) + QLatin1Char(' ');
        heads << head(output + Text("IDS_CHECK_COL_EXPECTED"), outputUnits[k])
              << head(output + Text("IDS_CHECK_COL_MEASURED"), outputUnits[k])
              << head(output + Text("IDS_CHECK_COL_ERROR"), QStringLiteral("%"));
    }
    table->clear();
    table->setColumnCount(static_cast<int>(heads.size()));
    table->setHorizontalHeaderLabels(heads);
    table->setRowCount(static_cast<int>(percents.size()));
    QStringList rows;
    for (double percent : percents)
        rows << FormatMessageText(Text("IDS_CHECK_ROW"), {QString::number(percent)});
    table->setVerticalHeaderLabels(rows);
    m_bFilling = false;
    for (int row = 0; row < table->rowCount(); ++row)
        FillRow(row);
    // The first point not taken is the next to read.
    int next = 0;
    // With the first two of five points taken, next ends at 2 and the third row is selected. With
    // all taken it equals the row count and no row is selected here.
    while (next < static_cast<int>(state.taken.size()) && state.taken[next])
        ++next;
    if (next < table->rowCount())
        table->selectRow(next);
    ApplyStates();
}

// Draws one row from the run's state. Before the settings are read there are no values to show, so
// the cells are blanked.
void CCheckPage::FillRow(int row)
{
    const RUNSTATE& state = State();
    QTableWidget* table = Table();
    m_bFilling = true;
    if (!state.procedure || row >= static_cast<int>(state.points.size())) {
        for (int column = 0; column < table->columnCount(); ++column)
            SetCell(row, column, QString());
        m_bFilling = false;
        FitColumns();
        return;
    }
    const CCheckScaling& scaling = state.procedure->Scaling();
    const CHECKPOINT& p = state.points[row];
    const bool taken = state.taken[row];
    const int in = scaling.m_nInputDecimals;
    SetCell(row, kNominal, Number(p.dNominal, in));
    // An entered value shows as entered; the nominal one stands in grey.
    SetCell(row, kApplied, state.applied[row] ? Number(*state.applied[row], in) : Number(p.dNominal, in), true);
    if (!state.applied[row])
        table->item(row, kApplied)->setForeground(table->palette().color(QPalette::PlaceholderText));
    SetCell(row, kReading, taken && p.bRead ? Number(p.dReading, in) : QString());
    SetCell(row, kInputError, taken && p.bRead ? Number(p.dInputError, kErrorDecimals) : QString());
    // An error equal to the tolerance is not marked: with a tolerance of 0.1, an error of -0.1
    // stays plain and -0.15 is marked.
    if (taken && p.bRead && std::abs(p.dInputError) > state.procedure->Plan().dTolerance)
        MarkResult(row, kInputError, false, Number(p.dInputError, kErrorDecimals));
    if (taken && !p.bRead) {
        SetCell(row, kReading, Text("IDS_CHECK_NOT_READ"));
        table->item(row, kReading)->setToolTip(p.strFailure);
    }
    for (int k = 0; k < static_cast<int>(scaling.m_vecOutputs.size()); ++k) {
        const int column = kFirstOutput + k * kPerOutput;
        const int decimals = scaling.m_vecOutputs[k].nDecimals;
        const double expected = scaling.ExpectedOutput(k, p.dApplied);
        SetCell(row, column, Number(expected, decimals));
        const std::optional<double>& entered = state.measured[row][k];
        QString measured;
        if (entered)
            measured = Number(*entered, decimals);
        else if (taken && k < static_cast<int>(p.vecOutputs.size()) && p.vecOutputs[k].bDeviceRead)
            measured = Number(p.vecOutputs[k].dDevice, decimals) + Text("IDS_CERT_FROM_DEVICE_MARK");
        SetCell(row, column + 1, measured, true);
        if (!entered && !measured.isEmpty())
            table->item(row, column + 1)->setToolTip(Text("IDS_CERT_FROM_DEVICE_NOTE"));
        QString error;
        // vecOutputs can be shorter than the list of outputs, as for a point that ReadPoint
        // rebuilt after a failure, so the index is checked before use.
        if (taken && k < static_cast<int>(p.vecOutputs.size()) && p.vecOutputs[k].bMeasured) {
            error = Number(p.vecOutputs[k].dError, kErrorDecimals);
            if (!p.vecOutputs[k].bPass)
                MarkResult(row, column + 2, false, error);
            else
                SetCell(row, column + 2, error);
        } else {
            SetCell(row, column + 2, QString());
        }
    }
    if (taken)
        MarkResult(row, kResult, p.bPass, Text(p.bPass ? "IDS_CERT_PASS" : "IDS_CERT_FAIL"));
    else
        SetCell(row, kResult, QString());
    m_bFilling = false;
    // Comes after the cells are written, since the widths are measured from their texts and fonts.
    FitColumns();
}

void CCheckPage::FitColumns()
{
    // Each column as wide as its widest cell or header line, with a small
    // margin: the style's own margins would push the result out of sight.
    QTableWidget* table = Table();
    const QFontMetrics heads(table->horizontalHeader()->font());
    const int headMargin = 2 * table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table) + 2;
    const int cellMargin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 2;
    for (int column = 0; column < table->columnCount(); ++column) {
        int width = 0;
        if (const QTableWidgetItem* head = table->horizontalHeaderItem(column))
            for (const QString& line : head->text().split(QLatin1Char('\n')))
                width = std::max(width, heads.horizontalAdvance(line) + headMargin);
        // The item's own font is used because a failed result is bold and therefore wider.
        for (int row = 0; row < table->rowCount(); ++row)
            if (const QTableWidgetItem* item = table->item(row, column))
                width = std::max(width, QFontMetrics(item->font()).horizontalAdvance(item->text()) + cellMargin);
        table->setColumnWidth(column, width);
    }
}

// Derives the controls' state, the note and the summary from the page's fields; call it after
// changing any of them.
void CCheckPage::ApplyStates()
{
    const RUNSTATE& state = State();
    const bool idle = !IsBusy();
    const bool linkFree = m_runJob && m_access.bOnline && !m_access.bBusy && !m_access.bOutputFixed;
    // Once a point is taken the plan must not change under it, as the run's procedure was made
    // from these fields.
    const bool fixedPlan = state.HasTaken() || !idle;
    for (int id : {Points, Down, Tolerance, Outputs})
        DlgItem(this, id)->setEnabled(!fixedPlan);
    DlgItem(this, Read)->setEnabled(linkFree && idle && Table()->rowCount() > 0);
    const bool anyTaken = m_aRuns[0].HasTaken() || m_aRuns[1].HasTaken();
    // Saving depends on points taken in either run, whatever the link does.
    DlgItem(this, Save)->setEnabled(idle && anyTaken);
    for (int id : {AsFound, AsLeft})
        DlgItem(this, id)->setEnabled(idle);

    // Why the check cannot go on: the link first, then what was refused.
    QString note;
    if (m_access.bBusy)
        note = Text("IDS_NOTE_BUSY");
    else if (!m_access.bOnline)
        note = Text("IDS_CHECK_NOTE_OFFLINE");
    else if (m_access.bOutputFixed)
        note = Text("IDS_CHECK_NOTE_FIXED");
    else if (!m_strRefusal.isEmpty())
        note = m_strRefusal;
    else
        note = m_strSaved;
    // The note stands in the summary's place while it shows.
    auto* label = DlgItem<QLabel>(this, Note);
    label->setText(note);
    label->setVisible(!note.isEmpty());
    DlgItem(this, Summary)->setVisible(note.isEmpty());

    // The run's result so far.
    const int count = static_cast<int>(state.points.size());
    const int taken = static_cast<int>(std::count(state.taken.begin(), state.taken.end(), true));
    int passed = 0;
    for (int i = 0; i < count; ++i)
        passed += state.taken[i] && state.points[i].bPass ? 1 : 0;
    QString summary;
    // The run stays open until each point is taken, even if one has failed already. Of five
    // points, three taken reads as open, and five taken with four passed reads as failed.
    if (taken > 0) {
        const QString verdict = taken < count     ? Text("IDS_CHECK_RUN_OPEN")
                                : passed == count ? Text("IDS_CERT_PASS")
                                                  : Text("IDS_CERT_FAIL");
        summary = FormatMessageText(Text("IDS_CHECK_SUMMARY"), {verdict, passed, taken, count});
    }
    DlgItem<QLabel>(this, Summary)->setText(summary);
}
