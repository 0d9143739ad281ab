// orvanto-cli: the program's device operations without a window.
#include "CliOptions.h"
#include "CliTool.h"

#include "language/LanguageModule.h"
#include "language/ResourceDatabase.h"
#include "platform/AppProfile.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIODevice>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#ifndef ORV_VERSION
#error "ORV_VERSION names the program's version"
#endif

#if defined(__SANITIZE_THREAD__)
// From the ThreadSanitizer bridge linked into this build.
namespace TestSupport
{
void AcquirePostedEvent(QEvent* event);
}
#endif

namespace
{
// The application objects of the tool. In a ThreadSanitizer build they tell
// it that a posted event's handler runs after its posting (Qt's own
// ordering, which it cannot see).
template <typename Base> class CCliApplication : public Base
{
public:
    using Base::Base;
#if defined(__SANITIZE_THREAD__)
    bool notify(QObject* receiver, QEvent* event) override
    {
        TestSupport::AcquirePostedEvent(event);
        return Base::notify(receiver, event);
    }
#endif
};

// The tool's own texts are its output; Qt's notes about the platform (such
// as a missing runtime folder of the offscreen platform) would only blur
// them. Failures still reach stderr.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(QuietMessages);
    // A file-size limit is an ordinary write failure (the atomic writer then
    // removes its temporary file), not the end of the process.
    ::signal(SIGXFSZ, SIG_IGN);
    // Only a report lays out text and fonts (its PDF), which needs the GUI
    // application; the offscreen platform gives it without a display, so
    // the tool runs the same on a headless machine. A batch writes reports
    // with --report-dir, a check its certificate.
    bool report = false;
    for (int i = 1; i < argc; ++i)
        report = report || std::strcmp(argv[i], "report") == 0 || std::strcmp(argv[i], "check") == 0 ||
                 std::strncmp(argv[i], "--report-dir", 12) == 0;
    std::unique_ptr<QCoreApplication> app;
    if (report) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<CCliApplication<QGuiApplication>>(argc, argv);
    } else {
        app = std::make_unique<CCliApplication<QCoreApplication>>(argc, argv);
    }
    // The program's own profile: its port and its language.
    AppProfile::SetApplicationName(QStringLiteral("ORVANTO"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout, QIODevice::WriteOnly);
    QTextStream err(stderr, QIODevice::WriteOnly);

    // The language comes first, so that even a usage error speaks it. A
    // wrong --lang value is reported below in the default language.
    const QString language = FindLanguageArgument(args);
    int index = language == QLatin1String("ja") ? 1 : 0;
    if (language.isEmpty())
        index = ReadLanguageFromProfile() == 1 ? 1 : 0;
    CResourceDatabase database;
    g_pResourceDatabase = &database;
    try {
        database.Load(index == 1 ? QStringLiteral("Japanese.lng") : QStringLiteral("English.lng"));
    } catch (const CException& e) {
        err << e.GetErrorText() << '\n';
        return kCliExitFile;
    }

    CCliOptions options;
    QString error;
    int code = kCliExitOk;
    if (!ParseCliArguments(args, &options, &error)) {
        err << error << '\n' << CliText("IDS_CLI_TRY_HELP") << '\n';
        code = kCliExitUsage;
    } else if (options.m_bVersion) {
        out << QStringLiteral("orvanto-cli ") << QStringLiteral(ORV_VERSION) << '\n';
    } else {
        // A closed pipe or terminal fails the writes of a run that writes
        // into devices, for the rest of the process, instead of ending it
        // before it has returned them to normal operation and said so.
        if (CommandWritesToDevice(options))
            ::signal(SIGPIPE, SIG_IGN);
        CCliTool tool(options, out, err);
        tool.m_bShowProgress = ::isatty(STDERR_FILENO) == 1;
        tool.m_outputFailed = [] { return std::fflush(stdout) != 0 || std::ferror(stdout); };
        code = tool.Run();
    }
    out.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err << CliText("IDS_CLI_CANNOT_WRITE_OUTPUT") << '\n';
        if (code == kCliExitOk || code == kCliExitDifferences)
            code = kCliExitFile;
    }
    err.flush();
    g_pResourceDatabase = nullptr;
    return code;
}
