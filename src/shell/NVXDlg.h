#pragma once

#include "device/AdjustInfo.h"
#include "device/DeviceSession.h"
#include "device/DownloadJob.h"
#include "language/ResourceDatabase.h"
#include "pages/AOTestPage.h"
#include "pages/AdjustInputPage.h"
#include "pages/CheckPage.h"
#include "pages/MessagePage.h"
#include "pages/MeterPanel.h"
#include "pages/TrendPage.h"
#include "parameters/SettingValues.h"
#include "shell/IncompleteDownload.h"
#include "shell/ObserverDialog.h"
#include "shell/PollScheduler.h"
#include "shell/SleepInhibitor.h"
#include "shell/TabCtrl.h"
#include "views/DeviceSummaryPage.h"
#include "views/InputSettingPage.h"

#include <QColor>
#include <QMenu>
#include <atomic>
#include <functional>
#include <memory>

class CFrameOverlay;
class CWindowFit;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSocketNotifier;

// The main window: the device pane on the left (what the connected device
// holds, live), the file pane on the right (a parameter set chosen by model
// or loaded from a file) and the transfers between them.
//
// It follows the device through the polls of its device session: every
// finished poll is answered with the next one, so exactly one is queued or
// running; while an Upload, Download or Compare runs in the session, the
// poll is owed and posted when the operation has ended. The pages never read
// the session's set: each poll's result is copied (a snapshot) on this
// thread and handed to them.
//
// States (EState): just built, offline, no answer, online, busy.
//
// Modal windows (the compare results, the link settings, the about box, the
// model menu) are shown through m_runModal and m_runMenu, so that a test can
// stand in for the person.
class CNVXDlg : public CObserverDialog
{
    Q_OBJECT
public:
    enum EState : int {
        kStateBuilt = -1,
        kStateOffline = 0,
        kStateNoAnswer = 1,
        kStateOnline = 2,
        kStateBusy = 3,
    };

    explicit CNVXDlg(QWidget* parent = nullptr);
    ~CNVXDlg() override;

    // --- the window and its states
    void UpdateControls(int state);
    void ShowDevicePage();
    void RefreshFileView();
    void UpdateConnectCaption();
    void SetConnection(bool on);
    // Closes the port: in the session, after the poll it may be in.
    void CloseLink();
    void ResetFileTabs();

    // --- the user's commands
    void OnConnect();
    void OnSettings();
    void OnEditing();
    void OnUpload();
    void OnDownload();
    void OnCompare();
    // Cancel (or Escape) while an Upload, Compare or Download runs: it ends
    // at the next answer; a download that has begun writing is returned to
    // normal operation and told as one that failed.
    void OnCancelOperation();
    void OnOpenFile();
    void OnSaveFile();
    void OnSelectModel();
    void OnChooseModel(int type);
    void OnLanguage();
    void OnDisplayChannel(int index);
    void OnDeviceTab(int index);
    void OnFileTab(int index);
    void OnEnter();
    void OnAbout();
    // The 500 ms timer's work.
    void OnTimer();
    // The link state's text in its steady phase (for a picture).
    void ShowSteadyLinkState();
    // The link state's text: offline, checking (connected and nothing
    // answered yet, or a device that answers being read), online only while
    // the device answers, no answer (only when nothing answers), or an
    // unknown model. It stays readable; while connected its frame blinks.
    QString LinkStateText() const;
    // The frame of the link state is drawn (the lit phase of its blink).
    bool IsLinkFrameLit() const { return m_bBlink; }
    CFrameOverlay* LinkFrame() const { return m_pLinkFrame; }
    // A poll is reading a device that has answered, before it is shown.
    bool IsReadingDevice() const { return m_bReading; }

    // A close request: held while an operation runs (done when it ends);
    // with ask, the user is asked first whether outputs left fixed go back
    // to normal operation. Returns whether the window closed.
    bool RequestClose(bool ask);

    // Swallows F1 everywhere in the program (there is no help to open).
    bool eventFilter(QObject* watched, QEvent* e) override;

    // Ends the program's run without asking anything (a picture run): the
    // window closes as on a close request.
    void EndRun();

    // A stop signal (SIGINT, SIGTERM, SIGHUP) arrived. Nobody can be asked,
    // and normal operation is the safe answer: a download under way is cut
    // short at its next command, the device it was writing or whose outputs
    // are held fixed is returned to normal operation (on the status thread,
    // bounded by the link's time-outs, the window going on meanwhile), what
    // the device may hold now and the signal are said on standard error, and
    // the window closes. A second signal ends it at once, after one attempt
    // at normal operation if none was made yet. While a CStopSignals lives,
    // the window watches for them itself.
    void OnStopSignal(int signal);
    // The first stop signal that arrived (0: none) and what the window said
    // when it ended on it.
    int StopSignal() const { return m_nStopSignal; }
    const QString& StopReport() const { return m_strStopReport; }

    int State() const { return m_nState; }
    bool IsConnected() const { return m_bConnect; }
    bool IsClosePending() const { return m_bClosePending; }
    int PollCount() const { return m_nPollCount; }
    // Status polls in a row that found the device online (0 after one that
    // did not).
    int OnlineRun() const { return m_nOnlineRun; }
    // A device found online is being returned to normal operation before it
    // is shown (a download left it in setting mode).
    bool IsReturningToNormal() const { return m_bReturningToNormal; }
    const CParBase* FileSet() const { return m_pFileSet.get(); }
    const CParBase* DeviceSnapshot() const { return m_pDeviceSet.get(); }
    // The connection to the device: every command to it is a job there.
    CDeviceSession& Session() { return m_session; }
    // An Upload, Compare or Download (one of its steps) runs.
    bool IsOperationRunning() const { return m_bOperationRunning; }
    // The settings the download under way writes (its own copy).
    const CParBase* DownloadSet() const { return m_pDownloadSet.get(); }
    // The step of the download under way as last told; None when none runs.
    EDownloadStep DownloadStep() const { return m_eDownloadStep; }
    // The device page and channel-box output the last poll shown read.
    int PolledPage() const { return m_nPolledPage; }
    int PolledChannel() const { return m_nPolledChannel; }
    // Status polls posted whose results have not come in.
    int PollsInFlight() const { return m_polls.InFlight(); }
    int FileTab() const { return m_nFileTab; }
    int DisplayChannel() const { return m_nDisplayChannel; }
    // The result of the last download's read-back ("5 settings changed; all
    // 1166 written and verified.", or how many differ); empty when none was
    // verified.
    const QString& VerifyResult() const { return m_strVerifyResult; }
    // The backup this connection's download took of the device answering
    // now (its settings as found, for a report); empty when none.
    const QString& AsFoundBackup() const { return m_strAsFoundBackup; }

    // The profile's "Settings"/"VerifyAfterDownload" (default on).
    static bool IsVerifyEnabled();
    static void SetVerifyEnabled(bool enabled);

    // Controls of the template.
    QLabel* LinkState() const;
    QLabel* StatusLine() const;
    QCheckBox* EditingBox() const;
    QProgressBar* ProgressBar() const;
    QComboBox* ChannelBox() const;
    QLineEdit* ModelName() const;
    QPushButton* Button(int id) const;
    // What the last finished command did.
    QLabel* FeedbackLine() const;
    // How the window fits its size (the template's size is its base).
    CWindowFit* Fit() const { return m_pFit; }

    // The file pane's set differs from what was last opened, saved, read
    // from the device or chosen as a model.
    bool IsFileModified() const;
    // Opens a parameter file into the file pane (no question first).
    void OpenParameterFile(const QString& path);
    // Opens a plan: the row chosen in its list goes into the file pane.
    void OpenPlan(const QString& path);
    // The menu of the files opened or saved last (Open's context menu).
    void OnRecentFiles(const QPoint& globalPos);

    // The port of this run, used instead of the profile's (the profile
    // stays as it is); empty: the profile's port. The link settings dialog
    // ending with OK hands the choice back to the profile.
    QString m_strPortOverride;

    // Stand-ins for the person at the modal windows.
    std::function<int(QDialog&)> m_runModal;
    std::function<QAction*(QMenu&, const QPoint&)> m_runMenu;
    // Called after every status poll the window has shown, and after one it
    // holds back to return the device to normal operation first (before
    // that return is sent).
    std::function<void()> m_onPolled;

    CDeviceSummaryPage m_aDevicePages[4];
    CAdjustInputPage m_adjustPage;
    CAOTestPage m_aoTestPage;
    CTrendPage m_trendPage;
    CCheckPage m_checkPage;
    CMessagePage m_messagePage;
    CInputSettingPage m_fileSettingPage;
    CTabCtrl m_deviceTab;
    CTabCtrl m_fileTab;
    CMeterPanel m_meterPanel;

protected:
    void OnObserverUpdate(CObservable* subject) override;
    void timerEvent(QTimerEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void OnInitDialog();
    void LoadLanguageTexts();
    void SetCaptionFromVersion();
    void PlacePageInTab(CTabCtrl& tab, QWidget& page);
    void PlaceBanner();
    // A result of the session: a poll's or an operation's.
    void OnSessionResult();
    // The port of a connect is open, or failed to open.
    void OnLinkOpened(std::exception_ptr failure);
    void StartTransfer(const QString& status);
    bool SameModelAsDevice(const char* refusalKey) const;

    void OnStatusPolled(DEVICERESULT& result);
    // Posts a status poll of what the window shows now.
    void PostPoll(bool fullRead);
    // An Upload's or Compare's end.
    void OnOperationEnded(DEVICERESULT& result);
    // What follows any transfer's end: the panes, the polls, a close asked
    // for meanwhile.
    void EndOperation();
    // A download is one job of the session (the device layer's download
    // procedure): its steps and progress come here as they go, its preview
    // is asked here while the job waits, and its outcome ends it.
    void OnDownloadProgress(EDownloadStep step, int percent);
    bool PreviewDownload(const DOWNLOADOUTCOME& found);
    void OnDownloadEnded(DOWNLOADOUTCOME& outcome);
    void ShowVerification(const DOWNLOADOUTCOME& outcome);
    // What the feedback line says of an Upload or Compare cancelled.
    QString CancelledText() const;
    // Posts an Upload's or Compare's read to the session.
    void PostOperation(EDeviceCommand command);
    // The as-found backup this connection's download took of the device,
    // loaded, for a report of the file pane's set; null when there is none.
    std::unique_ptr<CParBase> AsFoundForReport(QString* path) const;
    // The step of the download under way, as the status line tells it.
    QString DownloadStatusText() const;
    // An operation's failure as the window tells it: a port that went away
    // is named as such, and an upload says what it left.
    QString OperationFailureText(const DEVICERESULT& result) const;
    // The device's settings as found were read (and saved as backup, when
    // backup is not empty) by this connection.
    void NoteAsFound(const QString& identity, const QString& backup);
    void OnDeviceListEdited();
    void OnAdjustRequested();

    void ShowSnapshot();
    // The channel pages, the channel box and the meters for a device of
    // the type of set (its number of outputs).
    void ApplyDeviceLayout(const CParBase& set);
    // The section device page page (0 to 3) lists for a device set.
    static int DeviceSection(const CParBase& set, int page);
    void EmptyDevicePane();
    void SetEditingBox(bool checked);
    void ApplyFileListLock();
    void SetLinkStateLook();
    // Records what the last poll found (answered: it got answers, but did
    // not read the device through); returns whether that changed.
    bool SetAnswering(bool answering, bool unknownIdentity, const QString& identity, bool answered = false);
    // While nothing is shown online: a poll that gets answers is reading
    // the device, told with its progress.
    void FollowFirstRead();
    // The status line's text, shortened to its width (the whole text its tip).
    void SetStatusText(const QString& text);
    // Another identity answers on the port: what belonged to the device
    // before (the trend, a recording, its upload, its trims as found, its
    // backup) is not this one's.
    void AnotherDeviceAnswers(const QString& before, const QString& now);
    // The device pane shows a poll's values (not only an online state).
    bool IsPaneShown() const;
    // A text the device answered, shown with its control characters replaced.
    static QString ShownDeviceText(const QString& text);
    // The loop test's tab carries a warning mark while outputs are fixed.
    void UpdateLoopTestMark();
    // Resizable from the template's size: the panes share what is added,
    // scroll bars take over below it; size and place kept in the profile.
    void SetUpWindowFit();
    void RestorePlacement();
    void SavePlacement();
    bool ConfirmOutputsLeftFixed();
    void CloseWindow(int code);

    // The stop after a signal: once no operation runs any more, the return
    // to normal operation if the device needs it, then the report and the
    // end. A second signal: everything stopped, one attempt, the end.
    enum class EStop { None, CuttingShort, ReturningToNormal, Ended };
    enum class EReturn { NotTried, Returned, Failed };
    void ReadStopSignals();
    void CloseModalWindows();
    void ContinueStop();
    void StopAtOnce();
    void FinishStop(EReturn returned);
    // Whether the device of this connection is to be returned to normal
    // operation before the window ends.
    bool DeviceNeedsNormalMode() const;
    // The port of this connection as the command line tool takes it.
    QString PortPath() const;

    // A download that failed part-way may have left the device in setting
    // mode: at the first online poll after that (of this connection or of a
    // later one) the device is returned to normal operation before it is
    // shown, and the reminder says so. Returns whether that began (the poll
    // is then not shown).
    bool ReturnToNormalFirst(const CParBase& polled);
    void OnReturnedToNormal(int generation, bool returned);
    // A download failed after its writing began: remembered (in the
    // profile too) and the device returned to normal operation when next
    // reached.
    void NoteIncompleteDownload(const QString& backup);
    void SaveFileType();
    // The title: the file pane's file (marked when changed), the program,
    // the port in use.
    void UpdateCaption();
    void SetFeedback(const QString& text);
    // Feedback of a device command: it goes when the device does.
    void SetDeviceFeedback(const QString& text);
    void MarkFileSaved();
    // Asks before unsaved changes of the file pane are replaced; false:
    // the user keeps them (or saving them failed).
    bool ConfirmDiscardFileChanges();
    // The save dialog and the save; true when the settings were saved.
    bool SaveFileInteractive();
    int SelectedDeviceTab() const;
    // The trend's time base: steady milliseconds.
    static qint64 TrendClockMs();
    void Guard(const std::function<void()>& action);

    CResourceDatabase m_database;
    CResourceDatabase* m_pPreviousDatabase = nullptr;

    // The link and the one thread that talks to the device.
    CDeviceSession m_session;
    bool m_bOperationRunning = false;
    bool m_bCancelRequested = false;
    int m_nState = kStateBuilt;
    bool m_bConnect = false;
    bool m_bOutputFixed = false;
    bool m_bLocked = true;
    bool m_bCompare = false;
    int m_nDisplayChannel = 0;
    int m_nTransferFlags = CParBase::kAllChannels;
    std::unique_ptr<CParBase> m_pFileSet;
    // The parameter file the file pane's set was last opened from or saved
    // to ("" after an upload or a model change); named in reports.
    QString m_strFilePath;
    // The file set's settings when last opened, saved, read or chosen.
    CSettingValues m_savedSettings;
    // The plan whose row gave the file pane's set while m_strFilePath is
    // still m_strPlanRowPath (the row's TAG.cfg beside the plan).
    QString m_strPlanPath, m_strPlanRowPath;
    // The port the title names while connected.
    QString m_strPortInTitle;
    int m_nFileTab = 0;
    // The type whose sections the file tabs show.
    int m_nFileTabsType = -1;
    int m_nTimerId = 0;

    // The last online poll's copy of the device set and adjustment record,
    // which the device pane shows; an empty set for the loop test page
    // while the device is not online.
    std::unique_ptr<CParBase> m_pDeviceSet;
    CAdjustInfo m_adjust;
    std::unique_ptr<CParBase> m_pEmptySet;
    // The settings the last upload or compare of this connection read: the
    // ranges the live reads of some types do not carry.
    std::unique_ptr<CParBase> m_pUploadedSet;
    // Outputs of the device the pane is laid out for.
    int m_nDeviceOutputs = 0;
    // One status poll on its way at a time.
    CPollScheduler m_polls{[this](bool fullRead) { PostPoll(fullRead); }};
    // The device page and output the last poll shown read.
    int m_nPolledPage = 0;
    int m_nPolledChannel = 0;
    // The settings the download under way writes: the file pane's as they
    // were when it began.
    std::shared_ptr<const CParBase> m_pDownloadSet;

    QColor m_brushConnected;
    QColor m_brushUnconnected;
    QColor m_brushNoAnswer;
    // Whether the device answered the last poll of this connection: silent
    // also stands for an unknown model or a reading that did not go through.
    enum class EAnswering { NotPolled, Silent, Answering };
    EAnswering m_eAnswering = EAnswering::NotPolled;
    // The last poll got answers but did not read the device through.
    bool m_bReadIncomplete = false;
    // A poll is reading a device that answers (FollowFirstRead).
    bool m_bReading = false;
    // The blink of the link state's frame.
    bool m_bBlink = false;
    CFrameOverlay* m_pLinkFrame = nullptr;
    // The identity of the device last shown online in this connection.
    QString m_strAnsweringIdentity;
    // The feedback line tells a device command's result.
    bool m_bDeviceFeedback = false;
    // The device answered with an identity of no known model.
    bool m_bUnknownIdentity = false;
    QString m_strUnknownIdentity;
    // A download failed part-way: warned again on the next connection.
    CIncompleteDownload m_incompleteDownload;
    bool m_bReminderOwed = false;
    // The device of that download is to be returned to normal operation at
    // the next online poll (and the return is on its way).
    bool m_bNormalOwed = false;
    bool m_bReturningToNormal = false;
    // The last return did not reach the device: it may still be in setting
    // mode.
    bool m_bNormalUncertain = false;
    // The download under way in the session; null when none.
    std::shared_ptr<CDownloadJob> m_pDownloadJob;
    // The profile's download settings, read once for the download under way.
    DOWNLOADOPTIONS m_downloadOptions;
    // Ports opened by this window's connects (a poll's result names the
    // opening it ran after).
    int m_nLinksOpened = 0;
    // The port of the last connect is open (its polls are this link's).
    bool m_bLinkOpen = false;
    CWindowFit* m_pFit = nullptr;
    QMenu m_modelMenu;
    QAction* m_pAboutAction = nullptr;
    CSleepInhibitor m_sleepInhibitor;

    // The step of the download under way, as last told.
    EDownloadStep m_eDownloadStep = EDownloadStep::None;
    QString m_strVerifyResult;
    // The identity of the device this connection's first download read as
    // found, and the backup it saved of it: the only as-found values a
    // report of this connection shows.
    QString m_strAsFoundIdentity;
    QString m_strAsFoundBackup;

    bool m_bClosePending = false;
    bool m_bClosing = false;

    int m_nStopSignal = 0;
    EStop m_eStop = EStop::None;
    // The stop came while a download was under way; whether that download
    // has begun writing.
    bool m_bStopInDownload = false;
    bool m_bDownloadWrote = false;
    // The state of the stop's attempt at normal operation: -1 not made (or
    // cut short), 0 not answered, 1 the device answered.
    std::shared_ptr<std::atomic<int>> m_pStopAttempt;
    QString m_strStopReport;
    QSocketNotifier* m_pStopNotifier = nullptr;
    int m_nPollCount = 0;
    // Counts connects and disconnects: what a job tells of a connection
    // that is over is not shown.
    int m_nConnection = 0;
    int m_nOnlineRun = 0;
};
