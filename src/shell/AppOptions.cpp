/*
 * Reads the command line in two independent passes. FindLanguageArgument scans the raw arguments
 * by hand and reports no errors, so it can run before a language is loaded. ParseAppOptions then
 * does the full parse with texts from the loaded language, answers help and version first, and
 * checks the values one by one, stopping at the first bad one.
 */
#include "shell/AppOptions.h"

#include "language/ResourceDatabase.h"
#include "platform/MessageFormat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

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

// On a false return *options may be partly filled: with --port X --lang fr the port is already
// stored when the language is refused.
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
    // parse() hands a failure back to the caller, where process() would print it and end the
    // program itself.
    if (!parser.parse(args)) {
        *error = parser.errorText();
        return false;
    }
    // Answered before the checks below, so --help with --tab 9 still succeeds. Help wins when both
    // are given.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        const QString text = parser.isSet(QStringLiteral("help"))
                                 ? parser.helpText()
                                 : QCoreApplication::applicationName() + QLatin1Char(' ') +
                                       QCoreApplication::applicationVersion() + QLatin1Char('\n');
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

    // value() is empty both for an absent option and for --port= with nothing after it; isSet
    // tells the two apart, and only the second is an error.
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
        // Text such as 2x converts to 0, which is in range, so ok must be tested as well; 7
        // converts but is out of range.
        if (!ok || n < 0 || n > 6) {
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
