#pragma once

#include "device/LiveRecord.h"
#include "pages/TrendPlot.h"
#include "pages/TrendRecorder.h"
#include "pages/TrendSeries.h"

#include <QWidget>
#include <memory>

class CParBase;
class QComboBox;
class QLabel;
class QPushButton;

// The trend page of the device pane (template 145): the live input and the
// output chosen in the channel box over the last 1, 10 or 60 minutes, and a
// recording of every status poll into a CSV file with the columns of
// `orvanto-cli monitor --csv`. The host hands it each poll's result.
class CTrendPage : public QWidget
{
    Q_OBJECT
public:
    explicit CTrendPage(QWidget* parent = nullptr);

    // Texts of the language file (after it is loaded).
    void ApplyTexts();

    // One status poll at steady time ms: the device set when it answered
    // (a snapshot; nothing is kept of it but values), null when it did not;
    // channel is the output the poll read for the channel box; uploaded the
    // settings of the last upload of this connection (ranges the live reads
    // lack), or null. failure says why the device did not answer.
    void AddPoll(qint64 ms, const CParBase* set, int channel, const CParBase* uploaded,
                 const QString& failure = QString());
    // The link was closed: a gap, and a recording ends cleanly.
    void Disconnected(qint64 ms);
    // Another device answers on the port (before and now: the identities
    // they gave): the trend of the one before is cut, so its history is not
    // drawn under this one's units, and a recording ends with that reason
    // (its rows stay).
    void AnotherDevice(qint64 ms, const QString& before, const QString& now);

    // The span shown: index 0, 1, 2 for 1, 10, 60 minutes.
    void SetSpan(int index);
    int Span() const { return m_nSpan; }
    static qint64 SpanMs(int index);

    // Record... and Stop. A failure is shown; recording then ends.
    void OnRecord();
    void OnStop();
    bool IsRecording() const { return m_recorder.IsRecording(); }
    const CTrendRecorder& Recorder() const { return m_recorder; }

    CTrendPlot& Plot() { return *m_pPlot; }
    const CTrendSeries& InputSeries() const { return m_input; }
    const CTrendSeries& OutputSeries() const { return m_output; }
    QComboBox* SpanBox() const;
    QPushButton* RecordButton() const;
    QPushButton* StopButton() const;
    QLabel* FileLabel() const;
    QLabel* RowsLabel() const;

private:
    void WriteRow(const QString& line);
    void StopWithMessage(const QString& reason);
    void EndForAnotherDevice(const QString& now, const QString& before);
    void ShowRecording();
    void UpdateAxes(const CParBase& set, int channel, const CParBase* uploaded);

    CTrendPlot* m_pPlot;
    CTrendSeries m_input;
    CTrendSeries m_output;
    int m_nChannel = -1;
    int m_nSpan = 0;
    qint64 m_nLastMs = 0;
    // The columns of the device answering now (none before it answered in
    // this connection), and of the one being recorded.
    std::unique_ptr<CLiveRecord> m_pColumns;
    std::unique_ptr<CLiveRecord> m_pRecord;
    // The model codes of the sets those columns were made from.
    QString m_strColumnsModel;
    QString m_strRecordModel;
    CTrendRecorder m_recorder;
};
