// The main window: start-up, states, following the device and closing. The
// user's commands are in NVXDlgCommands.cpp.
#include "shell/NVXDlg.h"

#include "device/DeviceType.h"
#include "language/LanguageModule.h"
#include "pages/Meter.h"
#include "pages/MeterPage.h"
#include "pages/Templates.h"
#include "platform/AppProfile.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "platform/StopSignals.h"
#include "shell/AboutDlg.h"
#include "shell/PaneTabOrder.h"
#include "shell/ProgramIcon.h"
#include "shell/StaticBuffer.h"
#include "shell/Templates.h"
#include "shell/WindowFit.h"
#include "widgets/DialogTexts.h"
#include "widgets/FailureMessage.h"
#include "widgets/FrameOverlay.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QStyle>
#include <QTimerEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>
#include <utility>

namespace
{
constexpr int kDeviceTabs = 8;

// The main controls that every state shows.
const int kMainControls[] = {MainIds::DevicePane, MainIds::LinkState,   MainIds::Connect,    MainIds::Settings,
                             MainIds::Editing,    MainIds::Progress,    MainIds::DeviceTabs, MainIds::StatusLine,
                             MainIds::FilePane,   MainIds::OpenFile,    MainIds::SaveFile,   MainIds::ModelLabel,
                             MainIds::Model,      MainIds::SelectModel, MainIds::FileTabs,   MainIds::Upload,
                             MainIds::Download,   MainIds::Compare,     MainIds::Language};
} // namespace

CNVXDlg::CNVXDlg(QWidget* parent) : CObserverDialog(parent)
{
    // The language texts of this window's life; the previous database comes
    // back when it is gone.
    m_pPreviousDatabase = g_pResourceDatabase;
    g_pResourceDatabase = &m_database;

    CreateDialogControls(
        this, g_dlgMain,
        {{MainIds::Meters, &m_meterPanel}, {MainIds::DeviceTabs, &m_deviceTab}, {MainIds::FileTabs, &m_fileTab}});
    // The channel box stands in the meter panel's corner, above it.
    ChannelBox()->raise();
    m_runModal = [](QDialog& dialog) { return dialog.exec(); };
    m_runMenu = [](QMenu& menu, const QPoint& pos) { return menu.exec(pos); };

    const std::pair<int, void (CNVXDlg::*)()> buttons[] = {
        {MainIds::Connect, &CNVXDlg::OnConnect},         {MainIds::Settings, &CNVXDlg::OnSettings},
        {MainIds::Upload, &CNVXDlg::OnUpload},           {MainIds::Download, &CNVXDlg::OnDownload},
        {MainIds::Compare, &CNVXDlg::OnCompare},         {MainIds::OpenFile, &CNVXDlg::OnOpenFile},
        {MainIds::Cancel, &CNVXDlg::OnCancelOperation},  {MainIds::SaveFile, &CNVXDlg::OnSaveFile},
        {MainIds::SelectModel, &CNVXDlg::OnSelectModel}, {MainIds::Language, &CNVXDlg::OnLanguage},
    };
    for (const auto& [id, handler] : buttons) {
        connect(Button(id), &QPushButton::clicked, this,
                [this, handler = handler] { Guard([this, handler] { (this->*handler)(); }); });
    }
    connect(EditingBox(), &QCheckBox::clicked, this, [this] { Guard([this] { OnEditing(); }); });
    connect(ChannelBox(), &QComboBox::activated, this, [this](int index) { OnDisplayChannel(index); });
    connect(&m_deviceTab, &QTabWidget::currentChanged, this,
            [this](int index) { Guard([this, index] { OnDeviceTab(index); }); });
    connect(&m_fileTab, &QTabWidget::currentChanged, this,
            [this](int index) { Guard([this, index] { OnFileTab(index); }); });

    OnInitDialog();
}

CNVXDlg::~CNVXDlg()
{
    if (m_nTimerId)
        killTimer(m_nTimerId);
    m_session.Stop();
    // The lists must not keep pointers to sets that go before them.
    for (auto& page : m_aDevicePages)
        page.m_list.m_pSet = nullptr;
    m_fileSettingPage.m_pSet = nullptr;
    m_fileSettingPage.m_list.m_pSet = nullptr;
    g_pResourceDatabase = m_pPreviousDatabase;
}

QLabel* CNVXDlg::LinkState() const
{
    return DlgItem<QLabel>(this, MainIds::LinkState);
}

QLabel* CNVXDlg::StatusLine() const
{
    return DlgItem<QLabel>(this, MainIds::StatusLine);
}

QCheckBox* CNVXDlg::EditingBox() const
{
    return DlgItem<QCheckBox>(this, MainIds::Editing);
}

QProgressBar* CNVXDlg::ProgressBar() const
{
    return DlgItem<QProgressBar>(this, MainIds::Progress);
}

QComboBox* CNVXDlg::ChannelBox() const
{
    return DlgItem<QComboBox>(this, MainIds::Channel);
}

QLineEdit* CNVXDlg::ModelName() const
{
    return DlgItem<QLineEdit>(this, MainIds::Model);
}

QPushButton* CNVXDlg::Button(int id) const
{
    return DlgItem<QPushButton>(this, id);
}

QLabel* CNVXDlg::FeedbackLine() const
{
    return DlgItem<QLabel>(this, MainIds::Feedback);
}

void CNVXDlg::OnInitDialog()
{
    const QIcon icon = ProgramIcon();
    setWindowIcon(icon);

    m_database.Create();
    LoadLanguageTexts();
    SetCaptionFromVersion();
    // F1 does nothing while the program runs (there is no help to open).
    qApp->installEventFilter(this);

    m_pFileSet = std::move(g_StaticBuffer.m_pFileSet);
    if (!m_pFileSet)
        m_pFileSet = CreateParameterSet(0);
    m_nFileTab = std::clamp(g_StaticBuffer.m_nFileTab, 0, m_pFileSet->CountSettingSections() - 1);
    // A language switch keeps the file and whether it has unsaved changes.
    // (The values saved before it are not kept: changed ones stay changed.)
    m_savedSettings = CSettingValues(*m_pFileSet);
    if (std::exchange(g_StaticBuffer.m_bFileStateKept, false)) {
        m_strFilePath = g_StaticBuffer.m_strFilePath;
        if (g_StaticBuffer.m_bFileModified)
            m_savedSettings = CSettingValues();
    }
    m_bConnect = false;
    Button(MainIds::Connect)->setText(LangText(QStringLiteral("IDS_CONNECT1")));
    m_nState = kStateBuilt;

    {
        const QSignalBlocker block(&m_deviceTab);
        for (int i = 0; i < kDeviceTabs; ++i)
            m_deviceTab.InsertItem(i, LangText(QStringLiteral("IDS_SEC%1").arg(20 + i)));
        m_deviceTab.setCurrentIndex(std::clamp(g_StaticBuffer.m_nDeviceTab, 0, kDeviceTabs - 1));
    }

    m_meterPanel.CreatePages();

    for (auto& page : m_aDevicePages) {
        page.m_list.AddObserver(this);
        page.setParent(this);
        PlacePageInTab(m_deviceTab, page);
    }
    m_aDevicePages[0].show();

    m_adjustPage.setParent(this);
    PlacePageInTab(m_deviceTab, m_adjustPage);
    m_adjustPage.AddObserver(this);

    m_aoTestPage.setParent(this);
    PlacePageInTab(m_deviceTab, m_aoTestPage);

    m_trendPage.setParent(this);
    PlacePageInTab(m_deviceTab, m_trendPage);

    m_checkPage.setParent(this);
    PlacePageInTab(m_deviceTab, m_checkPage);
    connect(&m_checkPage, &CCheckPage::FineAdjustmentWanted, this, [this] { m_deviceTab.setCurrentIndex(4); });

    m_messagePage.setParent(this);
    PlaceBanner();
    m_messagePage.hide();

    m_bOutputFixed = false;
    m_bLocked = true;

    {
        const QSignalBlocker block(&m_fileTab);
        ResetFileTabs();
        m_fileSettingPage.setParent(this);
        PlacePageInTab(m_fileTab, m_fileSettingPage);
        RefreshFileView();
        m_fileSettingPage.show();
        m_fileTab.setCurrentIndex(m_nFileTab);
    }

    m_pEmptySet = CreateParameterSet(0);
    // The polls begin with the first connect: nothing is asked of a port
    // that is not open.
    m_session.AddObserver(this);
    m_session.Start();
    // A download that an earlier run left incomplete is still remembered.
    m_incompleteDownload.Load();
    if (const int stops = CStopSignals::NotifyDescriptor(); stops >= 0) {
        m_pStopNotifier = new QSocketNotifier(stops, QSocketNotifier::Read, this);
        connect(m_pStopNotifier, &QSocketNotifier::activated, this, [this] { ReadStopSignals(); });
    }

    ProgressBar()->setRange(0, 100);

    m_brushConnected = QColor(180, 180, 255);
    m_brushUnconnected = QColor(255, 255, 180);
    m_brushNoAnswer = QColor(255, 200, 150);
    EditingBox()->setChecked(false);

    // Offline until a connect: no poll is made of a port that is not open.
    SetStatusText(LangMessage(QStringLiteral("IDS_MSG_OFFLINE")));
    UpdateControls(kStateOffline);

    // The device pane's writes and loop test commands are jobs of the
    // session, between its polls: the window never waits for the link.
    for (auto& page : m_aDevicePages)
        page.m_list.m_runJob = m_session.Runner();
    m_aoTestPage.m_runJob = m_session.Runner();
    m_checkPage.m_runJob = m_session.Runner();

    StatusLine()->setWordWrap(true);
    QFont stateFont(QStringLiteral("Arial"));
    stateFont.setStyleHint(QFont::SansSerif);
    stateFont.setPointSizeF(9.5);
    QLabel* linkState = LinkState();
    linkState->setFont(stateFont);
    linkState->setAlignment(Qt::AlignCenter);
    linkState->setAutoFillBackground(true);
    // The frame that blinks over it; the text stays as it is.
    m_pLinkFrame = new CFrameOverlay(linkState);
    // Offline from the start, not blank until the first tick of the timer.
    ShowSteadyLinkState();

    m_nDisplayChannel = 0;
    m_nDeviceOutputs = 0;
    ApplyDeviceLayout(*m_pEmptySet);
    m_nTransferFlags = CParBase::kAllChannels;

    // The desktop gives a dialog no menu of its own: the about box is on
    // the window's context menu.
    const QString about = LangText(QStringLiteral("IDS_ABOUTBOX"));
    if (!about.isEmpty()) {
        m_pAboutAction = new QAction(about, this);
        connect(m_pAboutAction, &QAction::triggered, this, [this] { Guard([this] { OnAbout(); }); });
        addAction(m_pAboutAction);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    // Edits of the file pane show in the title at once.
    m_fileSettingPage.m_list.AddObserver(this);
    connect(m_fileSettingPage.SectionButton(), &QPushButton::clicked, this, [this] { UpdateCaption(); });
    QPushButton* open = Button(MainIds::OpenFile);
    open->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(open, &QWidget::customContextMenuRequested, this,
            [this, open](const QPoint& pos) { Guard([&] { OnRecentFiles(open->mapToGlobal(pos)); }); });
    UpdateCaption();

    SetUpWindowFit();
    RestorePlacement();
    SetPaneTabOrder(*this);
    m_nTimerId = startTimer(500);
}

void CNVXDlg::LoadLanguageTexts()
{
    QString failure;
    m_database.LoadOrBuiltIn(QString::fromLatin1(LanguageFileName()), &failure);
    if (!failure.isEmpty())
        ShowMessageBox(failure, MessageIcon::Error);
    // Said once, in the language's own words, where the user started it.
    QString qtTexts;
    if (TakeMissingQtTextsNotice(&qtTexts))
        std::fprintf(stderr, "%s\n",
                     FormatMessageText(LangText(QStringLiteral("IDS_APP_QT_TEXTS_MISSING")), {qtTexts})
                         .toLocal8Bit()
                         .constData());
    ApplyDialogTexts(102, this);
    Button(MainIds::Cancel)->setText(LangText(QStringLiteral("IDS_CANCEL_OPERATION")));
    // The service pages were built with the window, before its language
    // file was read.
    ApplyDialogTexts(130, &m_adjustPage);
    ApplyDialogTexts(139, &m_aoTestPage);
    m_trendPage.ApplyTexts();
    m_checkPage.ApplyTexts();
}

void CNVXDlg::SetCaptionFromVersion()
{
    m_strPortInTitle.clear();
    UpdateCaption();
}

void CNVXDlg::PlacePageInTab(CTabCtrl& tab, QWidget& page)
{
    const QRect display = tab.DisplayRect();
    page.setGeometry(QRect(tab.mapTo(this, display.topLeft()), display.size()));
    page.raise();
    page.hide();
}

void CNVXDlg::PlaceBanner()
{
    const QRect panel = m_meterPanel.geometry();
    m_messagePage.move(panel.left(), panel.top() + panel.height() / 2);
}

qint64 CNVXDlg::TrendClockMs()
{
    // Steady, and far from wrapping around in any run.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int CNVXDlg::SelectedDeviceTab() const
{
    return m_deviceTab.currentIndex();
}

void CNVXDlg::ShowDevicePage()
{
    // The service pages say why they are not available, from the window's
    // state as it is now.
    PAGEACCESS access;
    access.bOnline = m_nState == kStateOnline;
    access.bBusy = m_nState == kStateBusy;
    access.bEditing = EditingBox()->isChecked();
    access.bLocked = m_bLocked;
    access.bOutputFixed = m_bOutputFixed || m_aoTestPage.IsOutputFixed();
    m_adjustPage.SetAccess(access);
    m_aoTestPage.SetAccess(access);
    m_checkPage.SetAccess(access);

    const int i = SelectedDeviceTab();
    QWidget* pages[kDeviceTabs] = {&m_aDevicePages[0], &m_aDevicePages[1], &m_aDevicePages[2], &m_aDevicePages[3],
                                   &m_adjustPage,      &m_aoTestPage,      &m_trendPage,       &m_checkPage};
    for (int k = 0; k < kDeviceTabs; ++k)
        if (k != i)
            pages[k]->hide();
    if (i >= 0 && i < kDeviceTabs)
        pages[i]->show();
}

void CNVXDlg::UpdateControls(int state)
{
    for (int id : kMainControls)
        DlgItem(this, id)->show();
    m_aDevicePages[0].show();

    if (state >= 0)
        m_nState = state;
    const bool editing = EditingBox()->isChecked();
    // Online, and showing what a poll read: after an operation that wrote
    // to the device, its pane is empty until the next poll.
    const bool online = IsPaneShown();
    const bool busy = m_nState == kStateBusy;

    m_meterPanel.setVisible(online);
    ChannelBox()->setVisible(online);
    m_messagePage.raise();

    Button(MainIds::Cancel)->setVisible(busy && m_bOperationRunning);
    Button(MainIds::Cancel)->setEnabled(!m_bCancelRequested);
    Button(MainIds::Upload)->setEnabled(online);
    Button(MainIds::Compare)->setEnabled(online);
    Button(MainIds::Download)->setEnabled(online && editing);
    // A language switch rebuilds the window: only with the port closed
    // (after a disconnect the status thread closes it after its poll).
    Button(MainIds::Language)->setEnabled(m_nState == kStateOffline && !m_bConnect && !m_session.IsOpen());
    for (int id : {MainIds::OpenFile, MainIds::SaveFile, MainIds::Settings, MainIds::Connect, MainIds::SelectModel})
        Button(id)->setEnabled(!busy);
    EditingBox()->setEnabled(!busy);
    m_aoTestPage.setEnabled(online && !editing);

    StatusLine()->setVisible(!online);
    ProgressBar()->setVisible(busy || m_bReading);

    const bool writable = editing && online;
    for (auto& page : m_aDevicePages) {
        if (page.m_list.m_bReadOnly != !writable) {
            page.m_list.m_bReadOnly = !writable;
            if (!writable)
                page.m_list.HideEditors();
            page.m_list.viewport()->update();
        }
    }
    m_adjustPage.m_bAllowChanges = writable;

    if (!online)
        EmptyDevicePane();
    ApplyFileListLock();
    ShowDevicePage();
    UpdateLoopTestMark();
}

void CNVXDlg::EmptyDevicePane()
{
    for (auto& page : m_aDevicePages) {
        page.m_list.HideEditors();
        page.m_list.m_pSet = nullptr;
        page.m_list.Refresh();
    }
    m_adjustPage.ShowAdjust(CAdjustInfo());
    m_aoTestPage.ShowDevice(*m_pEmptySet);
}

void CNVXDlg::ApplyFileListLock()
{
    // While a transfer runs, the file set is not edited: a Download has
    // taken a copy of it, an Upload is about to replace it.
    const bool busy = m_nState == kStateBusy;
    CParameterListCtrl& list = m_fileSettingPage.m_list;
    if (list.m_bReadOnly != busy) {
        list.m_bReadOnly = busy;
        if (busy)
            list.HideEditors();
        list.viewport()->update();
    }
    QPushButton* button = m_fileSettingPage.SectionButton();
    button->setEnabled(!busy && m_pFileSet && m_pFileSet->HasSectionButton(m_nFileTab, 0));
}

void CNVXDlg::SetEditingBox(bool checked)
{
    EditingBox()->setChecked(checked);
}

void CNVXDlg::OnObserverUpdate(CObservable* subject)
{
    // Subjects are told apart by address; a notification of a thread that
    // is gone matches nothing and is dropped.
    if (subject == m_session.Subject()) {
        OnSessionResult();
        return;
    }
    for (auto& page : m_aDevicePages) {
        if (subject == static_cast<CObservable*>(&page.m_list)) {
            Guard([this] { OnDeviceListEdited(); });
            return;
        }
    }
    if (subject == static_cast<CObservable*>(&m_adjustPage))
        Guard([this] { OnAdjustRequested(); });
    if (subject == static_cast<CObservable*>(&m_fileSettingPage.m_list))
        UpdateCaption();
}

void CNVXDlg::OnSessionResult()
{
    std::optional<DEVICERESULT> taken = m_session.TakeResult();
    if (!taken)
        return;
    switch (taken->eCommand) {
    case EDeviceCommand::Poll:
        OnStatusPolled(*taken);
        break;
    case EDeviceCommand::SendAdjustment:
        // A send that did not reach the device is said, with the link's
        // reason; the page's values stay, and the next change sends again.
        if (taken->bFailed && !m_bClosing && !m_nStopSignal)
            ShowMessageBox(
                FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_ADJUST_NOT_SENT")), {taken->FailureText()}),
                MessageIcon::Warning);
        break;
    default:
        Guard([&] { OnOperationEnded(*taken); });
        break;
    }
}

void CNVXDlg::OnStatusPolled(DEVICERESULT& result)
{
    ++m_nPollCount;
    if (!m_polls.Arrived(m_nState == kStateBusy, m_bClosing))
        return;
    // A poll that ran on the port before the last connect's: its silence
    // proves nothing.
    const bool stale = !m_bLinkOpen || result.nLink != m_nLinksOpened;

    // A poll that ran before the port was closed for a disconnect found a
    // device the window no longer follows.
    const bool online = result.bOnline && m_bConnect;
    // The device is being returned to normal operation: the poll after that
    // is the one shown.
    if (m_bReturningToNormal)
        return;
    // The output this poll read for the channel box (the one asked for
    // before it ran).
    const int polledChannel = result.nPolledChannel;
    m_nPolledPage = result.nPage;
    m_nPolledChannel = polledChannel;
    const bool unknownIdentity = result.bUnknownIdentity;
    const QString identity = result.strIdentity;
    const unsigned liveRead = result.nLiveRead;
    // The poll that was reading is over, whatever it found.
    const bool wasReading = std::exchange(m_bReading, false);
    // The pages get the result's copy of the set, which no later poll touches.
    std::unique_ptr<CParBase> snapshot = online ? std::move(result.pSet) : nullptr;
    if (snapshot && ReturnToNormalFirst(*snapshot))
        return;
    if (online)
        m_adjust = result.adjust;
    // The next poll runs while the pages are updated, unless the loop test
    // page has values to write: those go to the link first.
    m_polls.BeginShow();
    if (!m_aoTestPage.m_bPending)
        m_polls.PostNow();

    Guard([&] {
        if (online) {
            const bool oldFixed = m_bOutputFixed;
            const bool oldLocked = m_bLocked;
            const bool wasShown = IsPaneShown();
            if (!m_strAnsweringIdentity.isEmpty() && identity != m_strAnsweringIdentity)
                AnotherDeviceAnswers(m_strAnsweringIdentity, identity);
            m_strAnsweringIdentity = identity;
            for (auto& page : m_aDevicePages)
                page.m_list.m_pSet = snapshot.get();
            m_pDeviceSet = std::move(snapshot);
            SetAnswering(true, false, QString());
            if (m_nState != kStateOnline || !wasShown || wasReading)
                UpdateControls(kStateOnline);
            ShowSnapshot();

            // Without a status word read, nothing is known to hold edits back.
            const int status = m_pDeviceSet->HasLive(CParBase::kLiveStatus) ? m_pDeviceSet->GetStatusWord(0) : 0;
            m_bOutputFixed = (status & CParBase::kStatusOutputFixed) != 0;
            m_bLocked = (status & CParBase::kStatusLocked) != 0;
            if (m_bLocked && EditingBox()->isChecked()) {
                SetEditingBox(false);
                UpdateControls(kStateOnline);
            }
            if (m_bOutputFixed != oldFixed || m_bLocked != oldLocked)
                UpdateControls(kStateOnline);
            if (m_bOutputFixed && EditingBox()->isChecked()) {
                SetEditingBox(false);
                UpdateControls(kStateOnline);
            }
            ++m_nOnlineRun;
            if (m_bConnect) {
                // A row holds what this poll read, nothing an earlier one did.
                const std::unique_ptr<CParBase> polled = m_pDeviceSet->Clone();
                polled->KeepLiveOnly(liveRead);
                m_trendPage.AddPoll(TrendClockMs(), polled.get(), polledChannel, m_pUploadedSet.get());
            }
            // The reminder of a download that failed part-way comes with the
            // return to normal operation, and only for a device of its model.
            m_bReminderOwed = false;
        } else {
            m_nOnlineRun = 0;
            // A device that comes back may have been off: a download that
            // failed part-way may have left it in setting mode again.
            if (m_bConnect && !stale && m_incompleteDownload.IsOutstanding())
                m_bNormalOwed = true;
            // Only a device that gave no answer at all is silent: one that
            // answered as no known model is not a cable fault, nor is one
            // whose reading failed part-way (a slow or noisy line).
            const bool answered = !unknownIdentity && result.nAnswers > 0;
            const QString failure = unknownIdentity
                                        ? FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_UNKNOWN_MODEL")),
                                                            {ShownDeviceText(identity)})
                                        : LangMessage(answered ? QStringLiteral("IDS_MSG_READ_INCOMPLETE")
                                                               : QStringLiteral("IDS_MSG_DISCONNECT"));
            if (m_bConnect)
                m_trendPage.AddPoll(TrendClockMs(), nullptr, polledChannel, nullptr, failure);
            const bool changed = m_bConnect && !stale && SetAnswering(false, unknownIdentity, identity, answered);
            if (m_bConnect && !stale && (m_nState != kStateNoAnswer || changed || wasReading)) {
                // What a command did to the device that is gone is past.
                if (m_bDeviceFeedback)
                    SetFeedback(QString());
                SetStatusText(failure);
                UpdateControls(kStateNoAnswer);
            } else if (wasReading) {
                UpdateControls(-1);
            }
            if (!m_bConnect && m_nState != kStateOffline) {
                SetStatusText(LangMessage(QStringLiteral("IDS_MSG_OFFLINE")));
                UpdateControls(kStateOffline);
            }
        }
    });
    // Whatever the pages did, the next poll follows.
    m_polls.EndShow(m_nState == kStateBusy, m_bClosing);
    if (m_onPolled)
        m_onPolled();
}

void CNVXDlg::PostPoll(bool fullRead)
{
    DEVICEJOB job;
    job.eCommand = EDeviceCommand::Poll;
    job.nPage = SelectedDeviceTab();
    job.nChannel = m_nDisplayChannel;
    // A recording's rows hold every output as read by that poll.
    job.bAllOutputs = m_trendPage.IsRecording();
    job.bFullRead = fullRead;
    m_session.Post(std::move(job));
}

void CNVXDlg::ShowSnapshot()
{
    ApplyDeviceLayout(*m_pDeviceSet);
    for (int i = 0; i < 4; ++i) {
        CParameterListCtrl& list = m_aDevicePages[i].m_list;
        list.m_nSection = DeviceSection(*m_pDeviceSet, i);
        list.Refresh();
        list.viewport()->update();
    }
    m_adjustPage.ShowAdjust(m_adjust);
    m_aoTestPage.ShowDevice(*m_pDeviceSet);
    m_meterPanel.ShowDevice(*m_pDeviceSet, m_nDisplayChannel, m_pUploadedSet.get());
}

int CNVXDlg::DeviceSection(const CParBase& set, int page)
{
    // Type V has a device information section per channel; the other types
    // have one for the whole device.
    return set.LiveOutputCount() > 2 ? CParBase::kLiveOutputSection + page : 10;
}

void CNVXDlg::ApplyDeviceLayout(const CParBase& set)
{
    const int outputs = set.LiveOutputCount();
    if (outputs == m_nDeviceOutputs)
        return;
    m_nDeviceOutputs = outputs;
    // The channel pages of channels the device does not have stay in their
    // places, disabled.
    for (int i = 0; i < 4; ++i)
        m_deviceTab.setTabEnabled(i, i < outputs);
    if (SelectedDeviceTab() < 4 && SelectedDeviceTab() >= outputs)
        m_deviceTab.setCurrentIndex(0);
    QComboBox* channels = ChannelBox();
    const QSignalBlocker block(channels);
    channels->clear();
    for (int i = 0; i < outputs; ++i)
        channels->addItem(LangText(QStringLiteral("IDS_DSP_CH_SELECT_V1_%1").arg(i + 1)));
    m_nDisplayChannel = std::clamp(m_nDisplayChannel, 0, outputs - 1);
    channels->setCurrentIndex(m_nDisplayChannel);
}

void CNVXDlg::OnDeviceListEdited()
{
    // The device has taken a value: its other values may follow it, so the
    // next poll reads everything. Until then the adjustment is not known.
    m_polls.RequestFullRead();
    m_adjust.m_bValid = false;
    m_adjustPage.ShowAdjust(m_adjust);
}

void CNVXDlg::OnAdjustRequested()
{
    m_session.RequestAdjustment(m_adjustPage.m_info);
}

bool CNVXDlg::SetAnswering(bool answering, bool unknownIdentity, const QString& identity, bool answered)
{
    const EAnswering state = answering ? EAnswering::Answering : EAnswering::Silent;
    const bool incomplete = !answering && answered;
    const bool changed = state != m_eAnswering || unknownIdentity != m_bUnknownIdentity ||
                         identity != m_strUnknownIdentity || incomplete != m_bReadIncomplete;
    m_eAnswering = state;
    m_bUnknownIdentity = unknownIdentity;
    m_strUnknownIdentity = unknownIdentity ? identity : QString();
    m_bReadIncomplete = incomplete;
    if (changed)
        ShowSteadyLinkState();
    return changed;
}

QString CNVXDlg::LinkStateText() const
{
    if (!m_bConnect)
        return LangText(QStringLiteral("IDS_COM_STATE1"));
    if (m_eAnswering == EAnswering::Answering)
        return LangText(QStringLiteral("IDS_COM_STATE2"));
    // Something answers: not silent, not yet online.
    if (m_eAnswering == EAnswering::NotPolled || m_bReading || m_bReadIncomplete)
        return LangText(QStringLiteral("IDS_COM_STATE_CHECKING"));
    return LangText(m_bUnknownIdentity ? QStringLiteral("IDS_COM_STATE_UNKNOWN")
                                       : QStringLiteral("IDS_COM_STATE_NO_ANSWER"));
}

void CNVXDlg::SetLinkStateLook()
{
    QLabel* label = LinkState();
    QPalette palette = label->palette();
    const bool silent = m_eAnswering == EAnswering::Silent && !m_bReading && !m_bReadIncomplete;
    const QColor colour = !m_bConnect ? m_brushUnconnected : silent ? m_brushNoAnswer : m_brushConnected;
    if (palette.color(QPalette::Window) != colour) {
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }
    // The frame blinks while connected; the text stays readable.
    if (m_pLinkFrame)
        m_pLinkFrame->SetColour(m_bBlink ? colour.darker(300) : QColor());
}

bool CNVXDlg::IsPaneShown() const
{
    return m_nState == kStateOnline && m_pDeviceSet != nullptr;
}

void CNVXDlg::SetStatusText(const QString& text)
{
    // Up to two lines; a longer text (what a device answered may be long)
    // is shortened in the middle, the whole of it in the tip.
    QLabel* line = StatusLine();
    const QFontMetrics fm = line->fontMetrics();
    const QRect room(QPoint(0, 0), line->size());
    QString shown = text;
    if (fm.boundingRect(room, Qt::TextWordWrap | Qt::AlignCenter, text).height() > room.height())
        shown = fm.elidedText(text, Qt::ElideMiddle, std::max(1, 2 * room.width() - 4 * fm.averageCharWidth()));
    if (line->text() != shown)
        line->setText(shown);
    line->setToolTip(shown == text ? QString() : text);
}

QString CNVXDlg::ShownDeviceText(const QString& text)
{
    // What a device answers is shown as text, never as control characters.
    QString shown = text;
    for (QChar& c : shown)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return shown;
}

void CNVXDlg::FollowFirstRead()
{
    // Until the device is shown online, a poll that gets answers is reading
    // it: after an unknown identity, only once a known one has answered. A
    // poll begun before the last connect is not this link's.
    bool reading = false;
    CDeviceInterface::POLLPROGRESS progress;
    if (m_bConnect && m_bLinkOpen && m_nState != kStateBusy && !IsPaneShown()) {
        progress = m_session.PollProgress();
        reading = progress.bRunning && progress.nAnswers > 0 && (progress.bIdentified || !m_bUnknownIdentity);
    }
    if (reading)
        ProgressBar()->setValue(progress.nPercent);
    if (reading == m_bReading)
        return;
    m_bReading = reading;
    if (reading)
        SetStatusText(LangMessage(QStringLiteral("IDS_MSG_READING_DEVICE")));
    ShowSteadyLinkState();
    UpdateControls(-1);
}

void CNVXDlg::AnotherDeviceAnswers(const QString& before, const QString& now)
{
    // Nothing of the device before describes this one: its history is not
    // drawn under this one's units, nor recorded in its columns.
    m_trendPage.AnotherDevice(TrendClockMs(), ShownDeviceText(before), ShownDeviceText(now));
    m_pUploadedSet.reset();
    m_adjustPage.ForgetAsFound();
    m_strAsFoundIdentity.clear();
    m_strAsFoundBackup.clear();
}

void CNVXDlg::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_nTimerId) {
        Guard([this] { OnTimer(); });
        return;
    }
    CObserverDialog::timerEvent(e);
}

void CNVXDlg::OnTimer()
{
    if (m_bConnect)
        m_sleepInhibitor.SetActive(true, LangText(QStringLiteral("IDS_INHIBIT_REASON")));
    else
        m_sleepInhibitor.SetActive(false);
    FollowFirstRead();
    // The state's text stays readable (the online text only while the
    // device answers); while connected the frame around it blinks.
    m_bBlink = m_bConnect && !m_bBlink;
    const QString text = LinkStateText();
    if (LinkState()->text() != text)
        LinkState()->setText(text);
    SetLinkStateLook();

    // A download pushes its own progress.
    if (m_nState == kStateBusy && m_bOperationRunning && !m_pDownloadJob)
        ProgressBar()->setValue(m_session.ProgressPercent());

    if (m_bOutputFixed && m_messagePage.isHidden() && m_nState != kStateNoAnswer && m_nState != kStateBusy)
        m_messagePage.show();
    else
        m_messagePage.hide();
    UpdateLoopTestMark();
}

void CNVXDlg::SetUpWindowFit()
{
    using F = CWindowFit;
    // The device pane's extra height: this part to the meters, the rest to
    // the tabs under them (a list shows more rows, a meter grows finer).
    constexpr double kMeterShare = 0.4;
    const F::FOLLOW underMeters{0, 0, kMeterShare, 1 - kMeterShare};
    const F::FOLLOW meterHeight{0, 0, 0, kMeterShare};
    // In the middle of the meters' height.
    const F::FOLLOW amidMeters{0, 0, kMeterShare / 2, 0};
    m_pFit = new CWindowFit(this);
    const std::tuple<int, int, F::FOLLOW> controls[] = {
        {MainIds::DevicePane, F::kLeftPane | F::kGrowWidth | F::kGrowHeight, {}},
        {MainIds::LinkState, F::kLeftPane, {}},
        {MainIds::Connect, F::kLeftPane, {}},
        {MainIds::Settings, F::kLeftPane, {}},
        {MainIds::Editing, F::kLeftPane, {}},
        // Over the output meter's caption box, which takes the right half
        // of the growth.
        {MainIds::Channel, F::kLeftPane, {0.5, 0.5, 0, 0}},
        {MainIds::Meters, F::kLeftPane | F::kGrowWidth, meterHeight},
        {MainIds::StatusLine, F::kLeftPane | F::kGrowWidth, amidMeters},
        {MainIds::Progress, F::kLeftPane | F::kGrowWidth, amidMeters},
        {MainIds::DeviceTabs, F::kLeftPane | F::kGrowWidth, underMeters},
        {MainIds::Upload, F::kMiddle, {}},
        {MainIds::Download, F::kMiddle, {}},
        {MainIds::Compare, F::kMiddle, {}},
        {MainIds::Cancel, F::kMiddle, {}},
        {MainIds::Language, F::kMiddle | F::kMoveDown, {}},
        {MainIds::FilePane, F::kRightPane | F::kGrowWidth | F::kGrowHeight, {}},
        {MainIds::OpenFile, F::kRightPane, {}},
        {MainIds::SaveFile, F::kRightPane, {}},
        {MainIds::ModelLabel, F::kRightPane, {}},
        {MainIds::Model, F::kRightPane | F::kGrowWidth, {}},
        {MainIds::SelectModel, F::kRightPane | F::kMoveRight, {}},
        {MainIds::FileTabs, F::kRightPane | F::kGrowWidth | F::kGrowHeight, {}},
        {MainIds::Feedback, F::kSpan | F::kGrowWidth | F::kMoveDown, {}},
    };
    for (const auto& [id, flags, follow] : controls)
        m_pFit->Add(DlgItem(this, id), flags, follow);
    // The two meters share the panel's width, each its half of the growth.
    const F::FOLLOW halfMeter{0, 0.5, 0, kMeterShare};
    for (int i = 0; i < 2; ++i) {
        CMeterPage* meterPage = m_meterPanel.Page(i);
        m_pFit->Add(meterPage, F::kInner | F::kLeftPane, {i * 0.5, 0.5, 0, kMeterShare});
        m_pFit->Add(meterPage ? &meterPage->Meter() : nullptr, F::kInner | F::kLeftPane, halfMeter);
    }
    // The banner stays in the middle of the meters.
    m_pFit->Add(&m_messagePage, F::kLeftPane, {0.5, 0, kMeterShare / 2, 0});
    for (auto& page : m_aDevicePages) {
        m_pFit->Add(&page, F::kLeftPane | F::kGrowWidth, underMeters);
        m_pFit->Add(&page.m_list, F::kInner | F::kLeftPane | F::kGrowWidth, {0, 0, 0, 1 - kMeterShare});
    }
    m_pFit->Add(&m_adjustPage, F::kLeftPane | F::kGrowWidth, underMeters);
    m_pFit->Add(&m_aoTestPage, F::kLeftPane | F::kGrowWidth, underMeters);
    m_pFit->Add(&m_trendPage, F::kLeftPane | F::kGrowWidth, underMeters);
    // On the trend page the plot grows, the recording's lines stay under it
    // and its buttons at the page's right.
    using namespace TrendPageIds;
    m_pFit->Add(DlgItem(&m_trendPage, Plot), F::kInner | F::kLeftPane | F::kGrowWidth, {0, 0, 0, 1 - kMeterShare});
    for (int id : {File, Rows})
        m_pFit->Add(DlgItem(&m_trendPage, id), F::kInner | F::kLeftPane | F::kGrowWidth, {0, 0, 1 - kMeterShare, 0});
    for (int id : {Record, Stop})
        m_pFit->Add(DlgItem(&m_trendPage, id), F::kInner | F::kLeftPane | F::kMoveRight, {});
    // On the check page the table grows; the run's result and the note stay under it.
    m_pFit->Add(&m_checkPage, F::kLeftPane | F::kGrowWidth, underMeters);
    m_pFit->Add(m_checkPage.Table(), F::kInner | F::kLeftPane | F::kGrowWidth, {0, 0, 0, 1 - kMeterShare});
    for (int id : {CheckPageIds::Summary, CheckPageIds::Note})
        m_pFit->Add(DlgItem(&m_checkPage, id), F::kInner | F::kLeftPane | F::kGrowWidth, {0, 0, 1 - kMeterShare, 0});
    m_pFit->Add(&m_fileSettingPage, F::kRightPane | F::kGrowWidth | F::kGrowHeight);
    m_pFit->Add(m_fileSettingPage.SectionButton(), F::kInner | F::kRightPane | F::kMoveRight | F::kMoveDown);
    m_pFit->Capture();

    // The template's size is the default (a window manager fits it into a
    // smaller screen); smaller shows scroll bars.
    const QSize base = m_pFit->BaseSize();
    setMinimumSize(std::min(base.width(), 320), std::min(base.height(), 240));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

void CNVXDlg::RestorePlacement()
{
    // "x y width height maximised", as the window last closed; a size of
    // 0 0 is the template's (which differs between the languages' fonts).
    const QStringList parts =
        AppProfile::GetString(QStringLiteral("Settings"), QStringLiteral("WindowPlacement")).split(QLatin1Char(' '));
    if (parts.size() != 5)
        return;
    int v[5] = {};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        v[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return;
    }
    // A profile from another desktop, or one that was edited, may hold a
    // place off every screen or a size no screen shows (which would also
    // take the memory of a picture that size): fitted to this run's screens.
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QSize size = v[2] > 0 && v[3] > 0 ? QSize(v[2], v[3]) : this->size();
    // The inside of the window, as SavePlacement keeps it.
    setGeometry(FitPlacement(v[0], v[1], size.width(), size.height(), screens, minimumSize()));
    if (v[4])
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CNVXDlg::SavePlacement()
{
    const QRect r = isMaximized() ? normalGeometry() : geometry();
    if (r.isEmpty() || !m_pFit)
        return;
    const QSize size = r.size() == m_pFit->BaseSize() ? QSize(0, 0) : r.size();
    const QString value = QStringLiteral("%1 %2 %3 %4 %5")
                              .arg(r.x())
                              .arg(r.y())
                              .arg(size.width())
                              .arg(size.height())
                              .arg(isMaximized() ? 1 : 0);
    if (AppProfile::GetString(QStringLiteral("Settings"), QStringLiteral("WindowPlacement")) != value)
        AppProfile::WriteString(QStringLiteral("Settings"), QStringLiteral("WindowPlacement"), value);
}

void CNVXDlg::resizeEvent(QResizeEvent* e)
{
    CObserverDialog::resizeEvent(e);
    if (!m_pFit)
        return;
    m_pFit->Apply();
    m_fileSettingPage.LayOut();
    // The feedback line's text is shortened to the line's new width.
    SetFeedback(FeedbackLine()->toolTip());
}

void CNVXDlg::UpdateLoopTestMark()
{
    constexpr int kLoopTestTab = 5;
    const bool fixed = m_bConnect && (m_bOutputFixed || m_aoTestPage.IsOutputFixed());
    if (fixed == !m_deviceTab.tabIcon(kLoopTestTab).isNull())
        return;
    // No taller than the tab's text, so the tabs keep fitting their control.
    const int side = std::max(8, m_deviceTab.fontMetrics().height() - 4);
    m_deviceTab.setIconSize(QSize(side, side));
    m_deviceTab.setTabIcon(kLoopTestTab, fixed ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    // Eight tabs and the mark: the room beside the labels is taken again.
    m_deviceTab.FitTabs();
    m_deviceTab.setTabToolTip(kLoopTestTab,
                              fixed ? ControlText(DlgItem(&m_messagePage, MessagePageIds::Text)) : QString());
}

void CNVXDlg::ShowSteadyLinkState()
{
    LinkState()->setText(LinkStateText());
    SetLinkStateLook();
}

bool CNVXDlg::ConfirmOutputsLeftFixed()
{
    if (!m_bConnect || !m_aoTestPage.IsOutputFixed())
        return true;
    const QString question = FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_RETURN_TO_NORMAL")), {});
    QString failure;
    for (;;) {
        // After a failed return the question comes again, under what failed.
        const QString text = failure.isEmpty() ? question : failure + QStringLiteral("\n\n") + question;
        const int answer = ShowMessageBox(text, failure.isEmpty() ? MessageIcon::Question : MessageIcon::Warning,
                                          MessageButtons::YesNoCancel);
        if (answer == IDCANCEL)
            return false;
        if (answer != IDYES)
            return true;
        try {
            m_aoTestPage.ReturnToNormal();
            return true;
        } catch (const std::exception& e) {
            failure =
                FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_RETURN_TO_NORMAL_FAILED")), {FailureText(e)});
        }
    }
}

bool CNVXDlg::RequestClose(bool ask)
{
    if (m_bClosing)
        return true;
    // After a stop signal the window closes once the device is safe.
    if (m_nStopSignal)
        return false;
    if (m_bOperationRunning) {
        // The device is never left half-written: the window closes when the
        // operation has ended, cancelled first if the user says so.
        const bool first = !std::exchange(m_bClosePending, true);
        if (ask && first &&
            ShowMessageBox(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_CLOSE_WHILE_BUSY")), {}),
                           MessageIcon::Question, MessageButtons::YesNo) == IDYES)
            OnCancelOperation();
        return false;
    }
    if (ask && !ConfirmDiscardFileChanges())
        return false;
    if (ask && !ConfirmOutputsLeftFixed())
        return false;
    // A question's event loop may have seen the window end meanwhile.
    if (m_bClosing || m_nStopSignal)
        return m_bClosing;
    CloseWindow(QDialog::Rejected);
    return true;
}

void CNVXDlg::EndRun()
{
    RequestClose(false);
}

void CNVXDlg::CloseWindow(int code)
{
    m_bClosing = true;
    SavePlacement();
    if (m_nTimerId) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    done(code);
    // The session's worker ends after the job it may be in; the window,
    // already hidden, waits for that only when it is destroyed.
    m_session.PostQuit();
    SaveFileType();
    m_fileSettingPage.ShowSection(nullptr, m_nFileTab);
    m_pFileSet.reset();
    m_sleepInhibitor.SetActive(false);
}

void CNVXDlg::SaveFileType()
{
    if (!m_pFileSet)
        return;
    // Written only when it changed, so a run that changed nothing leaves the
    // profile as it was.
    const int type = m_pFileSet->m_nType;
    if (AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 0) != type)
        AppProfile::WriteInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), type);
}

void CNVXDlg::closeEvent(QCloseEvent* e)
{
    e->ignore();
    Guard([this] { RequestClose(true); });
}

void CNVXDlg::reject()
{
    // Escape does nothing; closing goes through closeEvent.
}

void CNVXDlg::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Guard([this] { OnEnter(); });
        e->accept();
        return;
    case Qt::Key_Escape:
        // Escape cancels an operation under way, and does nothing else.
        Guard([this] { OnCancelOperation(); });
        e->accept();
        return;
    case Qt::Key_F1:
        e->accept();
        return;
    default:
        CObserverDialog::keyPressEvent(e);
    }
}

bool CNVXDlg::eventFilter(QObject* watched, QEvent* e)
{
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        e->accept();
        return true;
    }
    return CObserverDialog::eventFilter(watched, e);
}

void CNVXDlg::Guard(const std::function<void()>& action)
{
    // No failure leaves a handler: it is shown, and the window goes on.
    Guarded(action);
}
