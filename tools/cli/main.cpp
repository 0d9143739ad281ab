// orvanto-cli: the program's device operations without a window.
#include "CliOptions.h"
#include "CliTool.h"

#include "language/LanguageModule.h"
#include "language/ResourceDatabase.h"
#include "platform/AppProfile.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    // A file-size limit is an ordinary write failure (the atomic writer then
    // removes its temporary file), not the end of the process.
    ::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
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
    } else {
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
