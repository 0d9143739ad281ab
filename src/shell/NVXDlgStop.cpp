// The main window's way back to normal operation: after a download that
// failed part-way (at the next online poll) and before the program ends on a
// stop signal (SIGINT, SIGTERM, SIGHUP), where nobody can be asked.
#include "shell/NVXDlg.h"

#include "language/ResourceDatabase.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "platform/SerialPort.h"
#include "platform/StopSignals.h"

#include <QApplication>
#include <QDialog>
#include <cstdio>
#include <unistd.h>

QString CNVXDlg::PortPath() const
{
    return m_session.PortPath();
}

void CNVXDlg::NoteIncompleteDownload(const QString& backup)
{
    if (m_pDownloadSet)
        m_incompleteDownload.Failed(m_pDownloadSet->m_strModel, backup);
    m_bNormalOwed = true;
    m_bReminderOwed = true;
}

bool CNVXDlg::ReturnToNormalFirst(const CParBase& polled)
{
    if (!m_bNormalOwed || m_nStopSignal || m_bClosing)
        return false;
    m_bNormalOwed = false;
    // Only a device of the download's model can be the device it left; the
    // outputs this window holds fixed are the user's (a device in the loop
    // test is not in setting mode).
    if (!m_incompleteDownload.IsFor(polled.m_strModel) || m_aoTestPage.IsOutputFixed())
        return false;
    m_bReturningToNormal = true;
    // The poll was taken in, though not shown.
    if (m_onPolled)
        m_onPolled();
    const int generation = m_nConnection;
    auto state = std::make_shared<std::atomic<int>>(-1);
    m_session.PostReturnToNormal(this, state,
                                 [this, generation](int returned) { OnReturnedToNormal(generation, returned == 1); });
    return true;
}

void CNVXDlg::OnReturnedToNormal(int generation, bool returned)
{
    m_bReturningToNormal = false;
    if (m_bClosing)
        return;
    if (generation == m_nConnection)
        m_bNormalUncertain = !returned;
    if (!m_nStopSignal && generation == m_nConnection && m_bConnect) {
        const QString text = m_incompleteDownload.ReminderText(returned, PortPath());
        if (std::exchange(m_bReminderOwed, false))
            ShowMessageBox(text, MessageIcon::Warning);
        else
            SetFeedback(returned ? LangMessage(QStringLiteral("IDS_MSG_RETURNED_TO_NORMAL"))
                                 : CIncompleteDownload::NotReturnedText(PortPath()));
    }
    // Now the device is shown, read anew.
    m_polls.RequestFullRead();
    m_polls.PostNow();
}

void CNVXDlg::ReadStopSignals()
{
    const int fd = CStopSignals::NotifyDescriptor();
    if (fd < 0)
        return;
    // Each byte is one signal's number.
    std::vector<int> arrived;
    unsigned char bytes[16];
    ssize_t n = 0;
    while ((n = ::read(fd, bytes, sizeof bytes)) > 0)
        arrived.insert(arrived.end(), bytes, bytes + n);
    for (int signal : arrived)
        OnStopSignal(signal);
}

void CNVXDlg::CloseModalWindows()
{
    // A question open now is answered as Cancel (the stop decides); its
    // event loop ends, and the code that asked goes on.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog != this && dialog->isVisible())
            dialog->reject();
    }
}

bool CNVXDlg::DeviceNeedsNormalMode() const
{
    return m_bConnect && (m_bOutputFixed || m_aoTestPage.IsOutputFixed() || m_bNormalOwed || m_bReturningToNormal ||
                          m_bNormalUncertain);
}

void CNVXDlg::OnStopSignal(int signal)
{
    if (m_eStop == EStop::Ended || (m_bClosing && !m_nStopSignal))
        return;
    if (m_nStopSignal) {
        StopAtOnce();
        return;
    }
    m_nStopSignal = signal;
    m_bClosePending = true;
    m_bStopInDownload = m_pDownloadSet != nullptr;
    CloseModalWindows();
    if (m_bOperationRunning) {
        // Ends at the next answer; the rest follows the operation's end.
        m_eStop = EStop::CuttingShort;
        if (m_pDownloadJob)
            m_pDownloadJob->Cancel();
        else
            m_session.CancelOperation();
        return;
    }
    ContinueStop();
}

void CNVXDlg::ContinueStop()
{
    if (m_eStop == EStop::Ended || m_eStop == EStop::ReturningToNormal)
        return;
    if (!DeviceNeedsNormalMode()) {
        FinishStop(EReturn::NotTried);
        return;
    }
    // After the poll or job under way, if any; the window goes on meanwhile.
    m_eStop = EStop::ReturningToNormal;
    m_pStopAttempt = std::make_shared<std::atomic<int>>(-1);
    m_session.PostReturnToNormal(this, m_pStopAttempt, [this](int returned) {
        if (m_eStop == EStop::ReturningToNormal)
            FinishStop(returned == 1 ? EReturn::Returned : EReturn::Failed);
    });
}

void CNVXDlg::StopAtOnce()
{
    if (m_eStop == EStop::Ended)
        return;
    // Every command under way ends at its next answer, and the threads end.
    m_session.CutShort();
    m_session.Stop(0);
    // The download's end is not shown any more, but what it left is known.
    if (std::optional<DOWNLOADOUTCOME> outcome =
            m_pDownloadJob ? m_pDownloadJob->TakeOutcomeAfterStop() : std::nullopt) {
        if (!outcome->NothingWritten())
            m_bDownloadWrote = true;
        if (outcome->bWritingStarted && !outcome->bWritten)
            NoteIncompleteDownload(outcome->strBackupPath);
    }
    m_pDownloadJob.reset();
    m_bOperationRunning = false;
    // One attempt at normal operation, unless one was answered or refused.
    const int attempt = m_pStopAttempt ? m_pStopAttempt->load() : -1;
    EReturn returned = attempt == 1 ? EReturn::Returned : attempt == 0 ? EReturn::Failed : EReturn::NotTried;
    if (attempt < 0 && DeviceNeedsNormalMode()) {
        // Here, on this thread: a further signal must not cut its reads.
        const CStopSignals::CBlocked blocked;
        returned = m_session.RestoreNormalModeAfterStop() ? EReturn::Returned : EReturn::Failed;
    }
    m_bReturningToNormal = false;
    FinishStop(returned);
}

void CNVXDlg::FinishStop(EReturn returned)
{
    m_eStop = EStop::Ended;
    QStringList lines{FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_STOPPED_BY_SIGNAL")),
                                        {CStopSignals::Name(m_nStopSignal)})};
    if (m_bStopInDownload && !m_bDownloadWrote)
        lines << LangMessage(QStringLiteral("IDS_MSG_STOP_NOTHING_WRITTEN"));
    if (returned == EReturn::Returned)
        lines << LangMessage(QStringLiteral("IDS_MSG_STOP_RETURNED_TO_NORMAL"));
    else if (returned == EReturn::Failed)
        lines << CIncompleteDownload::NotReturnedText(PortPath());
    // What the device of this connection may hold, and its backup.
    if (m_bConnect && m_incompleteDownload.IsOutstanding() &&
        (!m_pDeviceSet || m_incompleteDownload.IsFor(m_pDeviceSet->m_strModel)))
        lines << m_incompleteDownload.MixText();
    m_strStopReport = lines.join(QLatin1Char('\n'));
    std::fprintf(stderr, "%s\n", m_strStopReport.toLocal8Bit().constData());
    std::fflush(stderr);
    CloseWindow(QDialog::Rejected);
}
