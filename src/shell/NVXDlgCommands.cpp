// The main window's commands: the link, the editing lock, the transfers
// between device and file pane, parameter files, the model menu, the
// language switch, the selections and Enter.
#include "shell/NVXDlg.h"
#include "shell/Templates.h"

#include "device/AsFoundBackup.h"
#include "device/DeviceType.h"
#include "language/LanguageModule.h"
#include "link/ComSettings.h"
#include "platform/Exception.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "platform/MessageFormatter.h"
#include "platform/PathKind.h"
#include "platform/ProfileFile.h"
#include "report/ReportWriter.h"
#include "shell/AboutDlg.h"
#include "shell/PlanOpen.h"
#include "shell/RecentFiles.h"
#include "shell/StaticBuffer.h"
#include "views/ComSettingDialog.h"
#include "views/CompareDialog.h"
#include "views/DownloadPreviewDialog.h"
#include "views/TableCheck.h"
#include "widgets/DialogTemplate.h"
#include "widgets/FailureMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <utility>

namespace
{
// Every channel's sections: the whole set as far as a transfer reaches.
} // namespace

void CNVXDlg::UpdateConnectCaption()
{
    Button(MainIds::Connect)
        ->setText(LangText(m_bConnect ? QStringLiteral("IDS_CONNECT2") : QStringLiteral("IDS_CONNECT1")));
}

void CNVXDlg::OnConnect()
{
    if (m_bConnect && !ConfirmOutputsLeftFixed())
        return;
    SetConnection(!m_bConnect);
    UpdateConnectCaption();
}

void CNVXDlg::SetConnection(bool on)
{
    // A new link (another port) ends what the last one recorded.
    if (m_bConnect && on)
        m_trendPage.Disconnected(TrendClockMs());
    m_bConnect = on;
    m_eAnswering = EAnswering::NotPolled;
    m_bUnknownIdentity = false;
    m_strUnknownIdentity.clear();
    m_bReadIncomplete = false;
    m_bReading = false;
    m_strAnsweringIdentity.clear();
    // What an upload read, the fine adjustment and the settings as found,
    // and the values of the last poll belong to one connection only.
    m_pUploadedSet.reset();
    m_adjustPage.ForgetAsFound();
    m_strAsFoundIdentity.clear();
    m_strAsFoundBackup.clear();
    m_pDeviceSet.reset();
    if (m_bDeviceFeedback)
        SetFeedback(QString());
    ++m_nConnection;
    m_bLinkOpen = false;
    if (on) {
        CComSettings settings;
        settings.Load();
        if (!m_strPortOverride.isEmpty()) {
            settings.m_strCOMPortName = m_strPortOverride;
            settings.m_strCOMPortDisplayName = m_strPortOverride;
        }
        if (settings.m_strCOMPortDisplayName.isEmpty())
            settings.m_strCOMPortDisplayName = settings.m_strCOMPortName;
        // Opened in the session once the job under way (a poll of a silent
        // device, say) has ended; the window goes on at once.
        m_session.Open(settings, this, [this, connection = m_nConnection](std::exception_ptr failure) {
            // Counted whatever came since: the polls after it name it.
            if (!failure)
                ++m_nLinksOpened;
            if (connection == m_nConnection && !m_bClosing)
                Guard([&] { OnLinkOpened(failure); });
        });
        // The first poll goes out as soon as the port is open.
        m_polls.Start();
        // A check of the device before is not this one's.
        m_checkPage.NewConnection(settings.m_strCOMPortName);
        // The trend's time axis shows the time of day of its samples.
        m_trendPage.Plot().SetClock(TrendClockMs(), QDateTime::currentDateTime());
        // A download that failed part-way: the device is returned to
        // normal operation at the first online poll, and the reminder
        // says so.
        m_bReminderOwed = true;
        m_bNormalOwed = m_incompleteDownload.IsOutstanding();
        // A new connection: nothing is known of the outputs yet.
        m_aoTestPage.ResetOutputState();
        // The port in use stays in sight while the link is open.
        m_strPortInTitle = settings.m_strCOMPortDisplayName;
        UpdateCaption();
        SetStatusText(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_WAITING_FOR_ANSWER")), {m_strPortInTitle}));
    } else {
        m_bOutputFixed = false;
        m_bNormalOwed = false;
        m_bNormalUncertain = false;
        SetEditingBox(false);
        CloseLink();
        SetCaptionFromVersion();
        m_trendPage.Disconnected(TrendClockMs());
        SetStatusText(LangMessage(QStringLiteral("IDS_MSG_OFFLINE")));
    }
    // Disconnected is offline at once, and a new link shows nothing until
    // its device has answered; the lists' write access follows the box.
    UpdateControls(m_nState == kStateBusy ? -1 : kStateOffline);
    ShowSteadyLinkState();
}

void CNVXDlg::OnLinkOpened(std::exception_ptr failure)
{
    if (!failure) {
        m_bLinkOpen = true;
        return;
    }
    m_bConnect = false;
    SetCaptionFromVersion();
    m_bOutputFixed = false;
    SetEditingBox(false);
    SetStatusText(LangMessage(QStringLiteral("IDS_MSG_OFFLINE")));
    UpdateConnectCaption();
    UpdateControls(m_nState == kStateBusy ? -1 : kStateOffline);
    ShowSteadyLinkState();
    ShowFailure(failure, MessageIcon::Error);
}

void CNVXDlg::CloseLink()
{
    // A poll of a silent device may hold the link for a second: the session
    // closes it after that poll, and the window goes on at once. Once it is
    // closed, the language can be switched.
    m_session.Close(this, [this](std::exception_ptr) {
        if (!m_bClosing)
            UpdateControls(-1);
    });
}

void CNVXDlg::OnSettings()
{
    CComSettingDialog dialog(this, m_strPortOverride);
    if (m_runModal(dialog) == QDialog::Accepted && dialog.PortChanged()) {
        // The port chosen now replaces the one of the command line.
        m_strPortOverride.clear();
        if (m_bConnect)
            SetConnection(true);
    }
    UpdateConnectCaption();
}

void CNVXDlg::OnEditing()
{
    // Neither a locked device nor one whose outputs are held takes settings.
    const bool fixed = m_bOutputFixed || m_aoTestPage.IsOutputFixed();
    if (EditingBox()->isChecked() && (m_bLocked || fixed))
        SetEditingBox(false);
    UpdateControls(-1);
}

bool CNVXDlg::SameModelAsDevice(const char* refusalKey) const
{
    if (m_pDeviceSet && m_pFileSet && m_pDeviceSet->m_nType == m_pFileSet->m_nType)
        return true;
    ShowMessageBox(LangMessage(QString::fromLatin1(refusalKey)), MessageIcon::Error);
    return false;
}

void CNVXDlg::OnCancelOperation()
{
    if (!m_bOperationRunning || m_bCancelRequested)
        return;
    // The command under way is answered (or times out) first.
    m_bCancelRequested = true;
    // A download stops at its procedure's next step; an Upload or Compare
    // at the transfer's next answer.
    if (m_pDownloadJob)
        m_pDownloadJob->Cancel();
    else
        m_session.CancelOperation();
    SetStatusText(LangMessage(QStringLiteral("IDS_MSG_CANCELLING")));
    UpdateControls(-1);
}

QString CNVXDlg::CancelledText() const
{
    return LangMessage(m_bCompare ? QStringLiteral("IDS_MSG_COMPARE_CANCELLED")
                                  : QStringLiteral("IDS_MSG_UPLOAD_CANCELLED"));
}

void CNVXDlg::StartTransfer(const QString& status)
{
    m_nTransferFlags = CParBase::kAllChannels;
    m_bCancelRequested = false;
    SetFeedback(QString());
    m_bOperationRunning = true;
    SetStatusText(status);
    ProgressBar()->setValue(0);
    UpdateControls(kStateBusy);
}

void CNVXDlg::OnUpload()
{
    if (m_nState != kStateOnline || m_bOperationRunning)
        return;
    // The upload replaces the file pane.
    if (!ConfirmDiscardFileChanges())
        return;
    m_pDownloadSet.reset();
    StartTransfer(LangMessage(QStringLiteral("IDS_MSG_UPLOAD")));
    m_bCompare = false;
    PostOperation(EDeviceCommand::ReadParameters);
}

void CNVXDlg::OnCompare()
{
    if (m_nState != kStateOnline || m_bOperationRunning)
        return;
    if (!SameModelAsDevice("IDS_MSG_DIF_DEVIE_COMPARE_ERROR"))
        return;
    m_pDownloadSet.reset();
    StartTransfer(LangMessage(QStringLiteral("IDS_MSG_UPLOAD")));
    m_bCompare = true;
    PostOperation(EDeviceCommand::ReadParameters);
}

void CNVXDlg::PostOperation(EDeviceCommand command)
{
    DEVICEJOB job;
    job.eCommand = command;
    job.nSelection = m_nTransferFlags;
    m_session.Post(std::move(job));
}

void CNVXDlg::OnOperationEnded(DEVICERESULT& result)
{
    // After a stop signal nobody is asked or shown anything: the stop goes
    // on once the thread is gone.
    if (result.bCancelled) {
        // Asked for: said on the feedback line, nothing to acknowledge.
        SetDeviceFeedback(CancelledText());
    } else if (result.bFailed) {
        if (!m_nStopSignal)
            ShowMessageBox(OperationFailureText(result), MessageIcon::Error);
    } else if (result.eCommand == EDeviceCommand::ReadParameters && result.pSet) {
        if (!m_bCompare)
            m_incompleteDownload.Resolved(result.pSet->m_strModel);
        SetDeviceFeedback(
            LangMessage(m_bCompare ? QStringLiteral("IDS_MSG_COMPARE_DONE") : QStringLiteral("IDS_MSG_UPLOAD_DONE")));
        m_pUploadedSet = result.pSet->Clone();
        if (!m_bCompare) {
            // The file pane now holds exactly what the device holds, as a
            // file-side set.
            std::unique_ptr<CParBase> set = std::move(result.pSet);
            set->m_bDeviceSide = false;
            m_strFilePath.clear();
            std::swap(set, m_pFileSet);
            ResetFileTabs();
            RefreshFileView();
            MarkFileSaved();
        } else if (!m_nStopSignal) {
            CCompareDialog dialog(result.pSet.get(), m_pFileSet.get(), CParBase::kAllChannels, this);
            m_runModal(dialog);
        }
    }
    EndOperation();
}

void CNVXDlg::EndOperation()
{
    m_bOperationRunning = false;
    m_bCancelRequested = false;
    m_pDownloadSet.reset();
    // The pane shows the last poll's values again, or (after a write) is
    // empty until the next poll: never the lists of one and the meters of
    // the other.
    for (auto& page : m_aDevicePages)
        page.m_list.m_pSet = m_pDeviceSet.get();
    UpdateControls(kStateOnline);
    if (m_pDeviceSet)
        ShowSnapshot();
    else
        SetStatusText(LangMessage(QStringLiteral("IDS_MSG_READING_DEVICE")));
    if (m_nStopSignal) {
        ContinueStop();
        return;
    }
    m_polls.OperationEnded();
    if (m_bClosePending) {
        m_bClosePending = false;
        RequestClose(true);
    }
}

void CNVXDlg::RefreshFileView()
{
    // A set of another type has other sections: its own tabs first.
    if (m_pFileSet && m_pFileSet->m_nType != m_nFileTabsType)
        ResetFileTabs();
    ModelName()->setText(m_pFileSet ? CDeviceType::GetTypeText(m_pFileSet->m_nType) : QString());
    m_fileSettingPage.ShowSection(m_pFileSet.get(), m_nFileTab);
    ApplyFileListLock();
}

void CNVXDlg::ResetFileTabs()
{
    const QSignalBlocker block(&m_fileTab);
    m_fileTab.DeleteAllItems();
    if (!m_pFileSet)
        return;
    // The tabs are the setting sections of the file set's own type.
    const int sections = m_pFileSet->CountSettingSections();
    for (int i = 0; i < sections; ++i)
        m_fileTab.InsertItem(i, m_pFileSet->GetSectionTitle(i));
    m_nFileTabsType = m_pFileSet->m_nType;
    m_nFileTab = std::clamp(m_nFileTab, 0, std::max(0, sections - 1));
    m_fileTab.setCurrentIndex(m_nFileTab);
}

namespace
{
FILEDIALOGREQUEST ParameterFileRequest(FileDialogMode mode, QObject* owner, const QString& title)
{
    FILEDIALOGREQUEST request;
    request.eMode = mode;
    request.pOwner = owner;
    request.strTitle = TextWithoutMnemonic(title);
    // Saving also offers the report formats after the parameter files.
    request.strFilter = LangMessage(mode == FileDialogMode::Save ? QStringLiteral("IDS_FILTER_SAVE")
                                                                 : QStringLiteral("IDS_FILTER_OPEN"));
    request.strDefaultExtension = QStringLiteral("cfg");
    return request;
}
} // namespace

void CNVXDlg::OnOpenFile()
{
    if (m_nState == kStateBusy)
        return;
    if (!ConfirmDiscardFileChanges())
        return;
    QString path;
    if (!ShowFileDialog(ParameterFileRequest(FileDialogMode::Open, this, Button(MainIds::OpenFile)->text()), &path))
        return;
    IsPlanPath(path) ? OpenPlan(path) : OpenParameterFile(path);
}

namespace
{
// Only a regular file is read: a name from the recent list may now be gone
// or a folder, and a FIFO would hold the window until someone writes to it.
void CheckParameterFilePath(const QString& path)
{
    int error = 0;
    const QString shown = QDir::toNativeSeparators(path);
    switch (PathKindOf(path, &error)) {
    case EPathKind::Regular:
        return;
    case EPathKind::Missing:
        throw CPrivateException(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OPEN_MISSING")), {shown}));
    case EPathKind::Folder:
        throw CPrivateException(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OPEN_FOLDER")), {shown}));
    case EPathKind::Special:
        throw CPrivateException(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OPEN_NOT_FILE")), {shown}));
    case EPathKind::Unreadable:
        throw CPrivateException(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OPEN_UNREADABLE")),
                                                  {shown, CMessageFormatter(error).m_strMessage}));
    }
}
} // namespace

void CNVXDlg::OpenParameterFile(const QString& path)
{
    try {
        CheckParameterFilePath(path);
        // Loaded into a new set: a file that fails half-way leaves the file
        // pane as it was.
        std::unique_ptr<CParBase> set = LoadParameterSet(path);
        m_strFilePath = path;
        std::swap(set, m_pFileSet);
        ResetFileTabs();
        RefreshFileView();
        MarkFileSaved();
        CRecentFiles::Add(path);
        SetFeedback(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_OPENED")), {QDir::toNativeSeparators(path)}));
    } catch (const std::exception& e) {
        ShowFailure(e, MessageIcon::None);
        ShowMessageBox(LangMessage(QStringLiteral("IDS_MSG_LOAD_PAR_ERROR")), MessageIcon::Error);
    }
}

void CNVXDlg::OnSaveFile()
{
    SaveFileInteractive();
}

bool CNVXDlg::SaveFileInteractive()
{
    if (!m_pFileSet)
        return false;
    QString path;
    FILEDIALOGREQUEST request = ParameterFileRequest(FileDialogMode::Save, this, Button(MainIds::SaveFile)->text());
    request.strFileName = m_strFilePath;
    if (!ShowFileDialog(request, &path))
        return false;
    const QString saved =
        FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_SAVED_TO")), {QDir::toNativeSeparators(path)});
    const EReportFormat format = CReportWriter::FormatOfPath(path);
    if (format == EReportFormat::Unknown) {
        m_pFileSet->SaveFile(path);
        m_strFilePath = path;
        MarkFileSaved();
        CRecentFiles::Add(path);
        SetFeedback(saved);
        return true;
    }
    // A commissioning report of the file pane's set; the values the device
    // of this connection was found with today go beside them.
    REPORTHEAD head;
    head.strFile = m_strFilePath;
    head.dtTime = QDateTime::currentDateTime();
    const std::unique_ptr<CParBase> asFound = AsFoundForReport(&head.strAsFoundFile);
    // Only the backup of this connection's own reading names the values.
    if (asFound)
        head.strIdentity = m_strAsFoundIdentity;
    CReportWriter(*m_pFileSet, head, nullptr, asFound.get()).Save(path, format);
    SetFeedback(saved);
    // A report keeps no settings to open again.
    return false;
}

bool CNVXDlg::ConfirmDiscardFileChanges()
{
    if (!IsFileModified())
        return true;
    const int answer = ShowMessageBox(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_UNSAVED_CHANGES")), {}),
                                      MessageIcon::Question, MessageButtons::YesNoCancel);
    if (answer == IDCANCEL)
        return false;
    if (answer != IDYES)
        return true;
    try {
        return SaveFileInteractive();
    } catch (const std::exception& e) {
        ShowFailure(e);
        return false;
    }
}

void CNVXDlg::OnRecentFiles(const QPoint& globalPos)
{
    if (m_nState == kStateBusy)
        return;
    const QStringList paths = CRecentFiles::Load();
    if (paths.isEmpty())
        return;
    QMenu menu(this);
    for (int i = 0; i < paths.size(); ++i) {
        QString shown = QDir::toNativeSeparators(paths.at(i));
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        action->setData(paths.at(i));
    }
    QAction* chosen = m_runMenu(menu, globalPos);
    if (!chosen || !ConfirmDiscardFileChanges())
        return;
    const QString path = chosen->data().toString();
    IsPlanPath(path) ? OpenPlan(path) : OpenParameterFile(path);
}

void CNVXDlg::MarkFileSaved()
{
    m_savedSettings = m_pFileSet ? CSettingValues(*m_pFileSet) : CSettingValues();
    UpdateCaption();
}

bool CNVXDlg::IsFileModified() const
{
    return m_pFileSet && !m_savedSettings.Matches(*m_pFileSet);
}

void CNVXDlg::UpdateCaption()
{
    QString caption = CAboutDlg::ProductName();
    if (m_bConnect && !m_strPortInTitle.isEmpty())
        caption = FormatMessageText(LangText(QStringLiteral("IDS_TITLE_WITH_PORT")), {caption, m_strPortInTitle});
    const bool modified = IsFileModified();
    if (!m_strFilePath.isEmpty() || modified) {
        QString name = m_strFilePath.isEmpty() ? LangText(QStringLiteral("IDS_TITLE_UNTITLED"))
                                               : QFileInfo(m_strFilePath).fileName();
        if (modified)
            name += QLatin1Char('*');
        if (!m_strPlanRowPath.isEmpty() && m_strFilePath == m_strPlanRowPath)
            name = FormatMessageText(LangText(QStringLiteral("IDS_TITLE_PLAN_ROW")),
                                     {name, QFileInfo(m_strPlanPath).fileName()});
        caption = FormatMessageText(LangText(QStringLiteral("IDS_TITLE_WITH_FILE")), {name, caption});
    }
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

void CNVXDlg::SetDeviceFeedback(const QString& text)
{
    SetFeedback(text);
    m_bDeviceFeedback = !text.isEmpty();
}

void CNVXDlg::SetFeedback(const QString& text)
{
    m_bDeviceFeedback = false;
    QLabel* line = FeedbackLine();
    // A long path is shortened in the middle; the whole text is its tip.
    line->setText(line->fontMetrics().elidedText(text, Qt::ElideMiddle, line->width()));
    line->setToolTip(text);
}

void CNVXDlg::OnSelectModel()
{
    if (m_nState == kStateBusy || !m_pFileSet)
        return;
    m_modelMenu.clear();
    for (int type = 0; type < CDeviceType::kTypeCount; ++type) {
        const QString text = CDeviceType::GetTypeText(type);
        if (text.isEmpty())
            continue;
        QAction* action = m_modelMenu.addAction(text);
        action->setData(type);
        action->setCheckable(true);
        action->setChecked(type == m_pFileSet->m_nType);
    }
    if (m_modelMenu.isEmpty())
        return;
    // Right-aligned to the button, its top at the button's top.
    QPushButton* button = Button(MainIds::SelectModel);
    const QPoint pos = button->mapToGlobal(QPoint(button->width() - m_modelMenu.sizeHint().width(), 0));
    if (QAction* chosen = m_runMenu(m_modelMenu, pos))
        OnChooseModel(chosen->data().toInt());
}

void CNVXDlg::OnChooseModel(int type)
{
    if (m_nState == kStateBusy || type < 0 || type >= CDeviceType::kTypeCount || !m_pFileSet ||
        type == m_pFileSet->m_nType)
        return;
    if (!ConfirmDiscardFileChanges())
        return;
    CDeviceType types;
    std::unique_ptr<CParBase> set = types.SelectType(type)->Clone();
    m_strFilePath.clear();
    std::swap(set, m_pFileSet);
    ResetFileTabs();
    RefreshFileView();
    MarkFileSaved();
}

void CNVXDlg::OnLanguage()
{
    // Only with the port closed: the window is rebuilt.
    if (m_bClosing || m_nState != kStateOffline || m_bConnect || m_bOperationRunning || m_session.IsOpen())
        return;
    m_bClosing = true;
    if (m_nTimerId) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    m_session.Stop();
    SaveFileType();
    SavePlacement();
    m_fileSettingPage.ShowSection(nullptr, m_nFileTab);
    g_StaticBuffer.m_bFileModified = IsFileModified();
    g_StaticBuffer.m_pFileSet = std::move(m_pFileSet);
    g_StaticBuffer.m_nFileTab = m_nFileTab;
    g_StaticBuffer.m_strFilePath = m_strFilePath;
    g_StaticBuffer.m_bFileStateKept = true;
    g_StaticBuffer.m_nDeviceTab = 0;
    const int next = g_nLanguage + 1 < kLanguageCount ? g_nLanguage + 1 : 0;
    LoadLanguageModule(next);
    m_sleepInhibitor.SetActive(false);
    done(QDialog::Accepted);
}

void CNVXDlg::OnDisplayChannel(int index)
{
    if (index >= 0 && index < ChannelBox()->count())
        m_nDisplayChannel = index;
}

void CNVXDlg::OnDeviceTab(int)
{
    ShowDevicePage();
}

void CNVXDlg::OnFileTab(int index)
{
    if (index < 0)
        return;
    m_nFileTab = index;
    RefreshFileView();
}

void CNVXDlg::OnEnter()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    for (auto& page : m_aDevicePages) {
        if (focus == &page.m_list) {
            const int tab = SelectedDeviceTab();
            m_aDevicePages[tab >= 0 && tab <= 2 ? tab : 3].m_list.StartEdit(-1, QChar());
            return;
        }
    }
    if (focus == &m_fileSettingPage.m_list)
        m_fileSettingPage.m_list.StartEdit(-1, QChar());
    // The loop test page's first value takes Enter itself (as "Set."); any
    // other control: nothing.
}

void CNVXDlg::OnAbout()
{
    CAboutDlg dialog(this);
    m_runModal(dialog);
}
