#include "shell/NVXApp.h"

#include "device/DeviceType.h"
#include "language/LanguageModule.h"
#include "language/ResourceDatabase.h"
#include "platform/AppProfile.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageFormat.h"
#include "platform/StopSignals.h"
#include "shell/AboutDlg.h"
#include "shell/AppOptions.h"
#include "shell/NVXDlg.h"
#include "shell/ProgramIcon.h"
#include "shell/ScreenshotRun.h"
#include "shell/StaticBuffer.h"
#include "shell/WidgetFileDialog.h"
#include "shell/WidgetMessageBox.h"

#include <cstdio>
#include <memory>

namespace
{
constexpr int kExitUsage = 2;

// The profile's language value as it stands, so that a language chosen on
// the command line for one run can be taken back.
struct CStoredLanguage
{
    CStoredLanguage() : m_strValue(AppProfile::GetString(QStringLiteral("Lang"), QStringLiteral("Number"))) {}
    void Restore() const
    {
        if (m_strValue.isNull())
            AppProfile::Remove(QStringLiteral("Lang"), QStringLiteral("Number"));
        else
            AppProfile::WriteString(QStringLiteral("Lang"), QStringLiteral("Number"), m_strValue);
    }
    QString m_strValue;
};
} // namespace

CNVXApp::CNVXApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(CAboutDlg::ProductName());
    setApplicationVersion(CAboutDlg::FileVersion());
    setWindowIcon(ProgramIcon());
}

CNVXApp::~CNVXApp() = default;

#if defined(__SANITIZE_THREAD__)
// From the ThreadSanitizer bridge linked into this build.
namespace TestSupport
{
void AcquirePostedEvent(QEvent* event);
}

bool CNVXApp::notify(QObject* receiver, QEvent* event)
{
    TestSupport::AcquirePostedEvent(event);
    return QApplication::notify(receiver, event);
}
#endif

int CNVXApp::ReadCommandLine(const QStringList& args, CAppOptions* options)
{
    // The profile of the program, whatever its file is called.
    AppProfile::SetApplicationName(CAboutDlg::ProductName());
    QCoreApplication::setApplicationName(CAboutDlg::ProductName());
    QCoreApplication::setApplicationVersion(CAboutDlg::FileVersion());

    // The command line speaks the language it chooses, else the profile's.
    const QString language = FindLanguageArgument(args);
    CResourceDatabase texts;
    CResourceDatabase* previous = g_pResourceDatabase;
    g_pResourceDatabase = &texts;
    // A language file that cannot be read is said by the window; the help
    // and the errors then speak the built-in English.
    QString failure;
    texts.LoadOrBuiltIn(language == QLatin1String("ja") || (language.isEmpty() && ReadLanguageFromProfile() == 1)
                            ? QStringLiteral("Japanese.lng")
                            : QStringLiteral("English.lng"),
                        &failure);
    QString error;
    bool answered = false;
    const bool parsed = ParseAppOptions(args, options, &error, &answered);
    g_pResourceDatabase = previous;
    if (!parsed) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return kExitUsage;
    }
    return answered ? 0 : -1;
}

int CNVXApp::InitInstance(const CAppOptions& options)
{
    AppProfile::SetApplicationName(CAboutDlg::ProductName());
    SetMessageBoxHandler(ShowWidgetMessageBox);
    SetFileDialogHandler(ShowWidgetFileDialog);
    // A profile that cannot be written is said once, when the window's
    // events run (never inside the write: the writer may be a window's
    // handler half-way through).
    AppProfile::SetWriteFailureHandler([](const QString& file) {
        QMetaObject::invokeMethod(
            qApp,
            [file] {
                ShowMessageBox(FormatMessageText(LangMessage(QStringLiteral("IDS_MSG_PROFILE_WRITE_FAILED")), {file}),
                               MessageIcon::Warning);
            },
            Qt::QueuedConnection);
    });

    if (options.m_nLanguage >= 0) {
        const CStoredLanguage stored;
        LoadLanguageModule(options.m_nLanguage);
        stored.Restore();
    } else {
        LoadLanguageModule(ReadLanguageFromProfile());
    }

    CDeviceType types;
    const CParBase* prototype =
        types.SelectType(AppProfile::GetInt(QStringLiteral("Settings"), QStringLiteral("DeviceId"), 0));
    g_StaticBuffer.m_pFileSet = prototype ? prototype->Clone() : nullptr;
    if (!g_StaticBuffer.m_pFileSet)
        g_StaticBuffer.m_pFileSet = types.SelectType(0)->Clone();
    if (options.m_nDeviceTab >= 0)
        g_StaticBuffer.m_nDeviceTab = options.m_nDeviceTab;

    // Ctrl+C, a kill or a closed terminal ends the run only once the
    // window has put the device back into normal operation.
    const CStopSignals stopSignals;
    return RunMainWindow(options);
}

int CNVXApp::RunMainWindow(const CAppOptions& options, const std::function<void(CNVXDlg&)>& onShowing)
{
    // The main window is shown again after a language switch: the moment
    // between two showings, with no window, is no reason to end.
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const bool picture = !options.m_strScreenshot.isEmpty();
    if (picture) {
        // Nobody answers a message box in a picture run.
        SetMessageBoxHandler(ShowMessageOnStderr);
    }
    bool first = true;
    int code = 0;
    int result = QDialog::Rejected;
    do {
        CNVXDlg window;
        window.m_strPortOverride = options.m_strPort;
        std::unique_ptr<CScreenshotRun> run;
        if (first && picture)
            run = std::make_unique<CScreenshotRun>(window, options.m_strScreenshot, options.m_bConnect);
        if (first && options.m_bConnect)
            window.OnConnect();
        first = false;
        if (onShowing)
            onShowing(window);
        result = window.exec();
        if (run)
            code = run->ExitCode() < 0 ? 0 : run->ExitCode();
        // Ended by a stop signal (or one came as it closed, as for a
        // language switch): as a shell reports a program a signal ended.
        const int signal = window.StopSignal()                     ? window.StopSignal()
                           : CStopSignals::NotifyDescriptor() >= 0 ? CStopSignals::Received()
                                                                   : 0;
        if (signal) {
            code = 128 + signal;
            break;
        }
    } while (result == QDialog::Accepted);
    g_StaticBuffer.m_pFileSet.reset();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    return code;
}
