/*
 * Feeds each status poll to a live plot and, while a recording runs, to a CSV file. AddPoll
 * appends a value or a gap to both series, moves the plot's window, then checks the device against
 * the recorded columns before it writes a row. The plot reads the series through pointers, so it
 * must be told when they change. Two column sets are kept apart: one follows the device answering
 * now, the other is frozen when a recording starts and dropped when it ends.
 */
#include "pages/TrendPage.h"

#include "language/ResourceDatabase.h"
#include "pages/LiveRanges.h"
#include "pages/Templates.h"
#include "parameters/ParBase.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "widgets/DialogTexts.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <limits>

namespace
{
// The position is the span's index and its row in the drop list; the value also completes the text
// key, as in IDS_TREND_SPAN_10. The clamps to 0..2 rely on there being three entries.
constexpr int kSpanMinutes[] = {1, 10, 60};
// NaN marks a gap in a series. It equals nothing, itself included, so it has to be tested with
// std::isnan.
const double kNoValue = std::numeric_limits<double>::quiet_NaN();

// A reading's value, or no value when no read gave it.
double SampleOf(const LIVEREADING& reading)
{
    return reading.bRead ? reading.Value() : kNoValue;
}
} // namespace

CTrendPage::CTrendPage(QWidget* parent) : QWidget(parent), m_pPlot(new CTrendPlot)
{
    CreateDialogControls(this, g_dlgTrendPage, {{TrendPageIds::Plot, m_pPlot}});
    m_pPlot->SetSeries(&m_input, &m_output);
    // Pairs steady time 0 with the present moment: until SetClock is called again, a sample at
    // 90000 ms is labelled 90 seconds after the page was built.
    m_pPlot->SetClock(0, QDateTime::currentDateTime());
    // QComboBox emits activated only for a user's choice, so setting the index in SetSpan or
    // ApplyTexts does not come back here.
    connect(SpanBox(), &QComboBox::activated, this, [this](int index) { SetSpan(index); });
    connect(RecordButton(), &QPushButton::clicked, this, [this] { OnRecord(); });
    connect(StopButton(), &QPushButton::clicked, this, [this] { OnStop(); });
    ApplyTexts();
}

QComboBox* CTrendPage::SpanBox() const
{
    return DlgItem<QComboBox>(this, TrendPageIds::Span);
}

QPushButton* CTrendPage::RecordButton() const
{
    return DlgItem<QPushButton>(this, TrendPageIds::Record);
}

QPushButton* CTrendPage::StopButton() const
{
    return DlgItem<QPushButton>(this, TrendPageIds::Stop);
}

QLabel* CTrendPage::FileLabel() const
{
    return DlgItem<QLabel>(this, TrendPageIds::File);
}

QLabel* CTrendPage::RowsLabel() const
{
    return DlgItem<QLabel>(this, TrendPageIds::Rows);
}

void CTrendPage::ApplyTexts()
{
    ApplyDialogTexts(g_dlgTrendPage.nId, this);
    QComboBox* spans = SpanBox();
    spans->clear();
    for (int minutes : kSpanMinutes)
        spans->addItem(LangText(QStringLiteral("IDS_TREND_SPAN_%1").arg(minutes)));
    // Clearing the list lost its selection, so the span in use is selected again.
    spans->setCurrentIndex(m_nSpan);
    ShowRecording();
    m_pPlot->MarkChanged();
}

qint64 CTrendPage::SpanMs(int index)
{
    // An index outside the table takes the nearest span: 7 is read as 2 and gives 3600000 ms.
    return qint64(kSpanMinutes[std::clamp(index, 0, 2)]) * 60000;
}

void CTrendPage::SetSpan(int index)
{
    m_nSpan = std::clamp(index, 0, 2);
    SpanBox()->setCurrentIndex(m_nSpan);
    // The window ends at the last poll rather than at the present time, so a new span keeps the
    // newest sample at the right edge.
    m_pPlot->SetWindow(m_nLastMs, SpanMs(m_nSpan));
}

void CTrendPage::UpdateAxes(const CParBase& set, int channel, const CParBase* uploaded)
{
    CTrendPlot::AXIS input;
    input.strCaption = LangParameterText(QStringLiteral("PARAMETER"), QStringLiteral("IDS_CAP_INPUT1"));
    input.strUnit = set.GetInputUnitText();
    input.nDecimals = set.GetInputDecimals(0);
    // When neither source gives a range, bRange is false and the plot scales this axis to the
    // values in view.
    input.bRange = LiveInputRange(set, uploaded, &input.dLow, &input.dHigh);
    CTrendPlot::AXIS output;
    output.strCaption =
        LangParameterText(QStringLiteral("PARAMETER"), QStringLiteral("IDS_CAP_OUTPUT%1").arg(channel + 1));
    output.strUnit = set.GetOutputUnitText(channel);
    output.nDecimals = set.GetOutputDecimals();
    output.bRange = LiveOutputRange(set, channel, uploaded, &output.dLow, &output.dHigh);
    m_pPlot->SetAxes(input, output);
}

void CTrendPage::AddPoll(qint64 ms, const CParBase* set, int channel, const CParBase* uploaded, const QString& failure)
{
    m_nLastMs = ms;
    if (set) {
        // The columns a recording would start with: this device's, in the
        // units of its readings now.
        if (!m_pColumns || !m_pColumns->Fits(*set)) {
            // A running recording is not touched by this, because it works on its own copy in
            // m_pRecord.
            m_pColumns = std::make_unique<CLiveRecord>(*set);
            m_strColumnsModel = set->m_strModel;
        }
        // Another output's history is not this one's.
        if (channel != m_nChannel) {
            m_output.Clear();
            m_nChannel = channel;
        }
        m_input.Append(ms, SampleOf(set->InputReading()));
        // An output the set does not show becomes a gap, whatever its reading holds.
        m_output.Append(ms, set->IsOutputShown(channel) ? SampleOf(set->OutputReading(channel)) : kNoValue);
        UpdateAxes(*set, channel, uploaded);
    } else {
        // A poll without an answer still adds a sample, so the line breaks here instead of joining
        // the values on both sides.
        m_input.Append(ms, kNoValue);
        m_output.Append(ms, kNoValue);
    }
    m_pPlot->SetWindow(ms, SpanMs(m_nSpan));
    m_pPlot->MarkChanged();

    if (!m_recorder.IsRecording()) {
        // The first answered poll has just created the columns, which is what enables Record.
        ShowRecording();
        return;
    }
    const QString stamp = CLiveRecord::Stamp(QDateTime::currentDateTimeUtc());
    // The type is compared before the units, so a different device is reported as such and not as
    // a change of units. The poll that ends a recording writes no row.
    if (set && m_pRecord && set->m_nType != m_pRecord->Type()) {
        EndForAnotherDevice(set->m_strModel, m_strRecordModel);
        return;
    }
    QString was, now;
    if (set && m_pRecord && !m_pRecord->Fits(*set, &was, &now)) {
        StopWithMessage(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TREND_UNITS_CHANGED")), {was, now}));
        return;
    }
    if (set)
        WriteRow(m_pRecord->Row(stamp, *set));
    else if (m_pRecord)
        WriteRow(m_pRecord->FailedRow(stamp, failure));
}

// Keeps the trend drawn so far, unlike AnotherDevice. Without columns, Record stays disabled until
// a device answers again.
void CTrendPage::Disconnected(qint64 ms)
{
    m_nLastMs = ms;
    m_input.Append(ms, kNoValue);
    m_output.Append(ms, kNoValue);
    m_recorder.Stop();
    m_pRecord.reset();
    m_pColumns.reset();
    ShowRecording();
    m_pPlot->MarkChanged();
}

void CTrendPage::AnotherDevice(qint64 ms, const QString& before, const QString& now)
{
    m_nLastMs = ms;
    m_input.Clear();
    m_output.Clear();
    // No channel has this number, so the next answered poll takes its channel as new.
    m_nChannel = -1;
    // The columns come from the next poll of the device answering now.
    m_pColumns.reset();
    m_pPlot->SetWindow(ms, SpanMs(m_nSpan));
    m_pPlot->MarkChanged();
    if (m_recorder.IsRecording())
        EndForAnotherDevice(now, before);
    ShowRecording();
}

// Takes the new identity first and the old one second, the reverse of AnotherDevice. AddPoll
// passes model codes here instead.
void CTrendPage::EndForAnotherDevice(const QString& now, const QString& before)
{
    const QString path = m_recorder.Path();
    m_recorder.Stop();
    m_pRecord.reset();
    ShowRecording();
    ShowMessageBox(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TREND_ANOTHER_DEVICE")),
                                     {now, before, QString::number(m_recorder.Rows()), path}),
                   MessageIcon::Warning);
}

void CTrendPage::WriteRow(const QString& line)
{
    QString reason;
    if (!m_recorder.Append(line, &reason)) {
        StopWithMessage(reason);
        return;
    }
    ShowRecording();
}

// The recording is ended and the buttons are updated before the box appears, so a call arriving
// while it is open finds no recording running.
void CTrendPage::StopWithMessage(const QString& reason)
{
    const QString path = m_recorder.Path();
    m_recorder.Stop();
    m_pRecord.reset();
    ShowRecording();
    const QString rows = QString::number(m_recorder.Rows());
    // Where the rows are now: a file moved away from its path took them.
    QString text;
    // Only a file still at its path is reported with the reason; the other texts tell what became
    // of the file instead.
    switch (m_recorder.RowsWhere()) {
    case CTrendRecorder::EWhere::AtPath:
        text = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TREND_STOPPED")), {path, reason, rows});
        break;
    case CTrendRecorder::EWhere::Moved:
        text = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TREND_STOPPED_MOVED")),
                                 {path, rows, m_recorder.RowsPath()});
        break;
    case CTrendRecorder::EWhere::Removed:
        text = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TREND_STOPPED_REMOVED")), {path, rows});
        break;
    case CTrendRecorder::EWhere::Unknown:
        text = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TREND_STOPPED_CHANGED")), {path, rows});
        break;
    }
    ShowMessageBox(text, MessageIcon::Error);
}

// Public as well as bound to the button, so it checks the state itself.
void CTrendPage::OnRecord()
{
    // The columns are those of the device answering now.
    if (m_recorder.IsRecording() || !m_pColumns)
        return;
    FILEDIALOGREQUEST request;
    request.eMode = FileDialogMode::Save;
    request.pOwner = this;
    // The button's caption serves as title, without the ampersand that marks its access key.
    request.strTitle = RecordButton()->text().remove(QLatin1Char('&'));
    request.strFilter = LangText(QStringLiteral("IDS_TREND_FILTER"));
    request.strDefaultExtension = QStringLiteral("csv");
    QString path;
    if (!ShowFileDialog(request, &path))
        return;
    QString reason;
    if (!m_recorder.Start(path, m_pColumns->Header(), &reason)) {
        ShowMessageBox(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_TREND_CANNOT_WRITE")), {path, reason}),
                       MessageIcon::Error);
        ShowRecording();
        return;
    }
    // The copy comes from the same columns as the header just written, so later rows match it even
    // after AddPoll replaces m_pColumns.
    m_pRecord = std::make_unique<CLiveRecord>(*m_pColumns);
    m_strRecordModel = m_strColumnsModel;
    ShowRecording();
}

void CTrendPage::OnStop()
{
    m_recorder.Stop();
    m_pRecord.reset();
    ShowRecording();
}

void CTrendPage::ShowRecording()
{
    const bool recording = m_recorder.IsRecording();
    RecordButton()->setEnabled(!recording && m_pColumns);
    StopButton()->setEnabled(recording);
    // After a recording has ended, its file name and row count stay on show as long as the
    // recorder has a path.
    if (recording || !m_recorder.Path().isEmpty()) {
        FileLabel()->setText(FormatMessageText(
            LangText(recording ? QStringLiteral("IDS_TREND_RECORDING") : QStringLiteral("IDS_TREND_RECORDED")),
            {QFileInfo(m_recorder.Path()).fileName()}));
        RowsLabel()->setText(
            FormatMessageText(LangText(QStringLiteral("IDS_TREND_ROWS")), {QString::number(m_recorder.Rows())}));
    } else {
        FileLabel()->setText(LangText(QStringLiteral("IDS_TREND_NOT_RECORDING")));
        RowsLabel()->clear();
    }
}
