#include "shell/AppOptions.h"

#include "language/ResourceDatabase.h"
#include "platform/MessageFormat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <iterator>

// As QApplication and the window system plug-ins read them before the
// program sees its arguments (the X11 ones are taken where that is the
// window system, and ignored elsewhere).
const QTOPTION g_aQtOptions[] = {
    {"style", "STYLE", true},
    {"stylesheet", "FILE", true},
    {"widgetcount", nullptr, false},
    {"reverse", nullptr, false},
    {"session", "SESSION", false},
    {"qmljsdebugger", "port:PORT[,block]", true},
    {"platform", "NAME[:OPTIONS]", false},
    {"platformpluginpath", "PATH", false},
    {"platformtheme", "THEME", false},
    {"plugin", "PLUGIN", false},
    {"qwindowgeometry", "GEOMETRY", false},
    {"qwindowtitle", "TITLE", false},
    {"qwindowicon", "ICON", false},
    {"testability", nullptr, false},
    {"display", "HOST:SCREEN", false},
    {"geometry", "GEOMETRY", false},
    {"title", "TITLE", false},
    {"icon", "ICON", false},
    {"name", "NAME", false},
    {"visual", "VISUAL", false},
    {"nograb", nullptr, false},
    {"dograb", nullptr, false},
};
const int g_nQtOptions = int(std::size(g_aQtOptions));

QStringList WithoutQtOptions(const QStringList& args)
{
    QStringList kept;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // The program's name, and anything that is no option.
        if (i == 0 || !arg.startsWith(QLatin1Char('-'))) {
            kept << arg;
            continue;
        }
        const QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        bool taken = false;
        for (const QTOPTION& option : g_aQtOptions) {
            const QLatin1String own(option.pszName);
            if (name == own && (!option.pszValue || i + 1 < args.size())) {
                // The value, whatever it looks like, is the option's.
                if (option.pszValue)
                    ++i;
                taken = true;
                break;
            }
            if (option.bEqualsForm && name.startsWith(own + QLatin1Char('='))) {
                taken = true;
                break;
            }
        }
        if (!taken)
            kept << arg;
    }
    return kept;
}

QString FindLanguageArgument(const QStringList& args)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A --lang that ends the line has no value to return, so it passes through to the empty
        // result; the full parse reports it.
        if ((arg == QLatin1String("--lang") || arg == QLatin1String("-lang")) && i + 1 < args.size())
            return args.at(i + 1);
        // For --lang=ja the matching prefix is 7 characters long, so what remains is ja.
        for (const char* prefix : {"--lang=", "-lang="})
            if (arg.startsWith(QLatin1String(prefix)))
                return arg.mid(qsizetype(qstrlen(prefix)));
    }
    return {};
}

bool ParseAppOptions(const QStringList& args, CAppOptions* options, QString* error, bool* answered)
{
    *answered = false;
    QCommandLineParser parser;
    parser.setApplicationDescription(LangText(QStringLiteral("IDS_APP_DESCRIPTION")));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"), LangText(QStringLiteral("IDS_APP_OPT_PORT")),
                                  QStringLiteral("PATH"));
    const QCommandLineOption connect(QStringLiteral("connect"), LangText(QStringLiteral("IDS_APP_OPT_CONNECT")));
    const QCommandLineOption lang(QStringLiteral("lang"), LangText(QStringLiteral("IDS_APP_OPT_LANG")),
                                  QStringLiteral("en|ja"));
    const QCommandLineOption tab(QStringLiteral("tab"), LangText(QStringLiteral("IDS_APP_OPT_TAB")),
                                 QStringLiteral("N"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        LangText(QStringLiteral("IDS_APP_OPT_SCREENSHOT")), QStringLiteral("FILE"));
    parser.addOptions({port, connect, lang, tab, screenshot});
    // Qt leaves an option of its own that lacks its value to the program:
    // said as what it is, not as a row of unknown one-letter options.
    if (args.size() > 1) {
        const QString& last = args.constLast();
        const QString name = last.mid(last.startsWith(QLatin1String("--")) ? 2 : 1);
        for (const QTOPTION& option : g_aQtOptions)
            if (last.startsWith(QLatin1Char('-')) && option.pszValue && name == QLatin1String(option.pszName)) {
                *error = FormatMessageText(LangText(QStringLiteral("IDS_APP_ERR_QT_VALUE")), {last});
                return false;
            }
    }
    if (!parser.parse(WithoutQtOptions(args))) {
        *error = parser.errorText();
        return false;
    }
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (helpAll || parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        QString text = helpAll || parser.isSet(QStringLiteral("help"))
                           ? parser.helpText()
                           : QCoreApplication::applicationName() + QLatin1Char(' ') +
                                 QCoreApplication::applicationVersion() + QLatin1Char('\n');
        if (helpAll) {
            text += QLatin1Char('\n') + LangText(QStringLiteral("IDS_APP_HELP_QT_OPTIONS")) + QLatin1Char('\n');
            for (const QTOPTION& option : g_aQtOptions) {
                QString line = QStringLiteral("  -") + QLatin1String(option.pszName);
                if (option.pszValue)
                    line += QLatin1Char(' ') + QLatin1String(option.pszValue);
                if (option.bEqualsForm)
                    line +=
                        QStringLiteral(", -%1=%2").arg(QLatin1String(option.pszName), QLatin1String(option.pszValue));
                text += line + QLatin1Char('\n');
            }
        }
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        *answered = true;
        return true;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = FormatMessageText(LangText(QStringLiteral("IDS_APP_ERR_ARGUMENT")),
                                   {parser.positionalArguments().constFirst()});
        return false;
    }

    options->m_strPort = parser.value(port);
    if (parser.isSet(port) && options->m_strPort.isEmpty()) {
        *error = FormatMessageText(LangText(QStringLiteral("IDS_APP_ERR_PORT")), {});
        return false;
    }
    options->m_bConnect = parser.isSet(connect);
    if (parser.isSet(lang)) {
        const QString value = parser.value(lang);
        if (value == QLatin1String("en"))
            options->m_nLanguage = 0;
        else if (value == QLatin1String("ja"))
            options->m_nLanguage = 1;
        else {
            *error = FormatMessageText(LangText(QStringLiteral("IDS_APP_ERR_LANG")), {value});
            return false;
        }
    }
    if (parser.isSet(tab)) {
        bool ok = false;
        const int n = parser.value(tab).toInt(&ok);
        if (!ok || n < 0 || n > 7) {
            *error = FormatMessageText(LangText(QStringLiteral("IDS_APP_ERR_TAB")), {parser.value(tab)});
            return false;
        }
        options->m_nDeviceTab = n;
    }
    options->m_strScreenshot = parser.value(screenshot);
    if (parser.isSet(screenshot) && options->m_strScreenshot.isEmpty()) {
        *error = FormatMessageText(LangText(QStringLiteral("IDS_APP_ERR_SCREENSHOT")), {});
        return false;
    }
    return true;
}
