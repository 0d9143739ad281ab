#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// The program's command line. Everything it sets holds for this run only;
// the profile is not changed.
class CAppOptions
{
public:
    QString m_strPort;       // --port PATH
    bool m_bConnect = false; // --connect
    int m_nLanguage = -1;    // --lang en|ja: 0 or 1; -1 the profile's choice
    int m_nDeviceTab = -1;   // --tab N: 0..7; -1 the first tab
    QString m_strScreenshot; // --screenshot FILE
};

// The --lang value of args ("en", "ja"), or "" when none is given; read
// before the language texts, which the help and the errors speak in.
QString FindLanguageArgument(const QStringList& args);

// The options that every Qt program takes (-style Fusion, -reverse,
// -platform NAME, ...), written -name or --name, as QApplication takes them
// out of the command line for itself: their value is the next argument, or
// follows "=" where Qt reads that form. Used to list them in the help.
struct QTOPTION
{
    const char* pszName;
    const char* pszValue; // the value's placeholder, nullptr for none
    bool bEqualsForm;     // "-name=value" is Qt's as well
};
extern const QTOPTION g_aQtOptions[];
extern const int g_nQtOptions;

// args without Qt's own options and their values: what the program's own
// parser reads. The window system still gets them all.
QStringList WithoutQtOptions(const QStringList& args);

// Parses args (the program name first). Qt's own options are left to Qt.
// On a usage error returns false with the message in *error. --help,
// --help-all (which also lists Qt's options) and --version are answered
// here: the text goes to standard output and *answered is set (the program
// then ends with 0).
bool ParseAppOptions(const QStringList& args, CAppOptions* options, QString* error, bool* answered);
