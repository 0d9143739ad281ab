#pragma once

#include "platform/MessageFormat.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

// Exit codes of orvanto-cli.
enum ECliExit {
    kCliExitOk = 0,          // done
    kCliExitDifferences = 1, // compare or verify found differing settings
    kCliExitUsage = 2,       // the command line is wrong
    kCliExitDevice = 3,      // the port cannot be opened, the device does not answer or is unknown
    kCliExitFile = 4,        // a file cannot be read, loaded or written, or is of another model
};

// A text of the tool from the language file ("IDS_CLI_..."), filled with args.
QString CliText(const char* key, std::initializer_list<CFormatArg> args = {});

// What the command line asks for.
class CCliOptions
{
public:
    QString m_strCommand;        // "ports", "identify", "monitor", "upload", "download", "normal", "compare", "report",
                                 // "table", "batch", "plan", "settings", "help"
    QString m_strArgument;       // FILE of a transfer, OUT of report, PLAN of batch, COMMAND of help
    QStringList m_listArguments; // every argument after the command
    QString m_strPort;           // --port; empty: the profile's port
    QString m_strLanguage;       // --lang: "en", "ja" or empty
    bool m_bHelp = false;        // --help, -h
    bool m_bVersion = false;     // --version: the program's name and version, nothing else
    bool m_bCsv = false;         // monitor --csv, settings --csv
    bool m_bJson = false;        // compare --json, download --dry-run --json, settings --json
    bool m_bDryRun = false;      // download --dry-run: show what would change, write nothing
    QString m_strWith;           // compare --with: a second parameter file instead of the device
    bool m_bVerify = false;      // download and batch --verify
    bool m_bNoBackup = false;    // download and batch --no-backup
    bool m_bWholeTables = false; // --whole-tables: reads take every point of a table, not only those in use
    QString m_strFile;           // report --file: a parameter file instead of the device
    QString m_strCompare;        // report --compare
    QString m_strAsFound;        // report --as-found: the backup whose values stand as found
    int m_nCount = -1;           // monitor --count; -1: until interrupted
    int m_nIntervalMs = 1000;
    int m_nJobs = 0;        // batch --jobs; 0: every device of the plan at once
    QString m_strReportDir; // batch --report-dir
    // check: the test points, the way back down, the tolerance, the outputs
    // (as typed; read by the check itself), the tag, the technician, the
    // reference instruments (one per --reference) and the result whose
    // as-found run this as-left run follows.
    QString m_strPoints;
    bool m_bDown = false;
    QString m_strTolerance;
    QString m_strOutputs;
    QString m_strTag;
    QString m_strTechnician;
    QStringList m_listReferences;
    QString m_strAsLeft;
};

// Whether the command writes into a device (download, normal, batch): such
// a run is not ended by a stop signal or a closed output before it has
// returned its devices to normal operation.
bool CommandWritesToDevice(const CCliOptions& options);

// Whether the command reads a device's tables (and takes --whole-tables).
bool CommandReadsTables(const QString& command);

// The commands in the order the help lists them.
const QStringList& CliCommandNames();

// The language named by --lang (or --lang=) anywhere on the command line, so
// that the texts are loaded before the rest is read; empty when not given.
QString FindLanguageArgument(const QStringList& args);

// Reads the arguments after the program name. Options may stand before or
// after the command, as "--name value" or "--name=value". On failure returns
// false with the reason, a text of the current language, in *error.
bool ParseCliArguments(const QStringList& args, CCliOptions* out, QString* error);
