#include "shell/NVXApp.h"

#include "device/DeviceType.h"
#include "language/LanguageModule.h"
#include "language/ResourceDatabase.h"
#include "platform/AppProfile.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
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

int CNVXApp::InitInstance()
{
    // The profile of the program, whatever its file is called.
    AppProfile::SetApplicationName(CAboutDlg::ProductName());
    SetMessageBoxHandler(ShowWidgetMessageBox);
    SetFileDialogHandler(ShowWidgetFileDialog);

    // The command line speaks the language it chooses, else the profile's.
    const QStringList args = arguments();
    const QString language = FindLanguageArgument(args);
    CAppOptions options;
    {
        CResourceDatabase texts;
        CResourceDatabase* previous = g_pResourceDatabase;
        g_pResourceDatabase = &texts;
        try {
            texts.Load(language == QLatin1String("ja") || (language.isEmpty() && ReadLanguageFromProfile() == 1)
                           ? QStringLiteral("Japanese.lng")
                           : QStringLiteral("English.lng"));
        } catch (const CException&) {
            // The help then shows the option names alone.
        }
        QString error;
        const bool parsed = ParseAppOptions(args, &options, &error);
        g_pResourceDatabase = previous;
        if (!parsed) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return kExitUsage;
        }
    }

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
    } while (result == QDialog::Accepted);
    g_StaticBuffer.m_pFileSet.reset();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    return code;
}
