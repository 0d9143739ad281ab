/*
 * Turns the words of the command line into a CCliOptions, driven by tables: two give each option
 * name a bit and tell whether it takes a value, a third gives each command its permitted bits and
 * its kind of arguments. ParseCliArguments first goes through the words, storing values and
 * gathering bits and plain words, and looks up the command afterwards, because options may stand
 * before it. Then it tests the gathered options and arguments against the command's row. The
 * result is handed out on success alone, so a refused line leaves the caller's options as they
 * were.
 */
#include "CliOptions.h"

#include "CliPlan.h"
#include "CliTable.h"
#include "language/ResourceDatabase.h"
#include "report/ReportWriter.h"

namespace
{
// One bit per option, so that a set of them fits one unsigned. Bits 18 to 23 are free; 31 is the
// top one, which is why the underlying type is unsigned and the shifts start from 1u.
enum EOption : unsigned {
    kOptPort = 1u << 0,
    kOptLang = 1u << 1,
    kOptHelp = 1u << 2,
    kOptCsv = 1u << 3,
    kOptCount = 1u << 4,
    kOptInterval = 1u << 5,
    kOptVerify = 1u << 6,
    kOptJson = 1u << 7,
    kOptNoBackup = 1u << 8,
    kOptFile = 1u << 9,
    kOptCompare = 1u << 10,
    kOptJobs = 1u << 11,
    kOptReportDir = 1u << 12,
    kOptDryRun = 1u << 13,
    kOptWith = 1u << 14,
    kOptAsFound = 1u << 15,
    kOptVersion = 1u << 16,
    kOptWholeTables = 1u << 17,
    // check
    kOptPoints = 1u << 24,
    kOptDown = 1u << 25,
    kOptTolerance = 1u << 26,
    kOptOutputs = 1u << 27,
    kOptTag = 1u << 28,
    kOptTechnician = 1u << 29,
    kOptReference = 1u << 30,
    kOptAsLeft = 1u << 31,
};

// Permitted with any command by the general test; batch refuses --port by a rule of its own
// further down.
constexpr unsigned kGlobalOptions = kOptPort | kOptLang | kOptHelp | kOptVersion;

struct OptionRow
{
    const char* name;
    EOption option;
    // Decides whether the parser takes the next word as the value, so a wrong entry here also
    // shifts the reading of the words after the option.
    bool bValue;
};

// Names are compared whole, so abbreviations are unknown options. Two names may share a bit, as
// --help and -h do.
const OptionRow kOptions[] = {
    {"--port", kOptPort, true},
    {"--lang", kOptLang, true},
    {"--help", kOptHelp, false},
    {"-h", kOptHelp, false},
    {"--csv", kOptCsv, false},
    {"--count", kOptCount, true},
    {"--interval", kOptInterval, true},
    {"--verify", kOptVerify, false},
    {"--json", kOptJson, false},
    {"--no-backup", kOptNoBackup, false},
    {"--file", kOptFile, true},
    {"--compare", kOptCompare, true},
    {"--jobs", kOptJobs, true},
    {"--report-dir", kOptReportDir, true},
    {"--dry-run", kOptDryRun, false},
    {"--with", kOptWith, true},
    {"--as-found", kOptAsFound, true},
    {"--version", kOptVersion, false},
    {"--whole-tables", kOptWholeTables, false},
};

// The options of check, kept apart from the table above.
const OptionRow kCheckOptions[] = {
    {"--points", kOptPoints, true},       {"--down", kOptDown, false},     {"--tolerance", kOptTolerance, true},
    {"--outputs", kOptOutputs, true},     {"--tag", kOptTag, true},        {"--technician", kOptTechnician, true},
    {"--reference", kOptReference, true}, {"--as-left", kOptAsLeft, true},
};

// Null for an unknown name. The pointer leads into a static table and stays valid for the whole
// run.
const OptionRow* FindOption(const QString& name)
{
    // A generic lambda, because the two tables are arrays of different lengths and so of different
    // types.
    const auto find = [&](const auto& table) -> const OptionRow* {
        for (const OptionRow& r : table)
            if (name == QLatin1String(r.name))
                return &r;
        return nullptr;
    };
    const OptionRow* row = find(kOptions);
    return row ? row : find(kCheckOptions);
}

struct CommandRow
{
    const char* name;
    // An option missing here is refused for the command, even though the parser knows it and has
    // read its value.
    unsigned options; // beyond the global ones
    int nArguments;   // 1: FILE required; 4: the table arguments; 5: the plan arguments; -1: one optional argument;
                      // 0: none
};

// A new command needs its row here to be accepted at all, and the row also puts it into the list
// of CliCommandNames.
const CommandRow kCommands[] = {
    {"ports", 0, 0},
    {"identify", 0, 0},
    {"monitor", kOptCsv | kOptCount | kOptInterval, 0},
    {"upload", kOptWholeTables, 1},
    {"download", kOptVerify | kOptNoBackup | kOptDryRun | kOptJson | kOptWholeTables, 1},
    {"normal", 0, 0},
    {"compare", kOptJson | kOptWith | kOptWholeTables, 1},
    {"report", kOptFile | kOptCompare | kOptAsFound | kOptWholeTables, 1},
    {"table", 0, 4},
    {"batch", kOptJobs | kOptReportDir | kOptVerify | kOptNoBackup | kOptWholeTables, 1},
    {"plan", 0, 5},
    {"settings", kOptCsv | kOptJson, 1},
    {"check",
     kOptPoints | kOptDown | kOptTolerance | kOptOutputs | kOptTag | kOptTechnician | kOptReference | kOptAsLeft |
         kOptJson,
     1},
    {"help", 0, -1},
};

const CommandRow* FindCommand(const QString& name)
{
    for (const CommandRow& row : kCommands)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}
} // namespace

// The permission for --whole-tables doubles as the answer: "upload" gives true, "identify" and an
// unknown name give false. Giving a row that bit therefore changes both.
bool CommandReadsTables(const QString& command)
{
    const CommandRow* row = FindCommand(command);
    return row && (row->options & kOptWholeTables);
}

namespace
{

// The values of check are read by the check; here only kept. A path or a
// list may not be empty.
bool StoreCheckOption(EOption option, const QString& value, CCliOptions* options)
{
    // The value is stored before it is tested. That does no harm, since the parser drops its whole
    // local copy when this returns false.
    switch (option) {
    case kOptPoints:
        options->m_strPoints = value;
        return !value.trimmed().isEmpty();
    case kOptTolerance:
        options->m_strTolerance = value;
        return !value.trimmed().isEmpty();
    case kOptOutputs:
        options->m_strOutputs = value;
        return !value.trimmed().isEmpty();
    // Unlike the lists, a tag or a technician may be empty.
    case kOptTag:
        options->m_strTag = value;
        return true;
    case kOptTechnician:
        options->m_strTechnician = value;
        return true;
    case kOptReference:
        // Adds to the list, so --reference can be given several times; for the other options here
        // the last one wins.
        options->m_listReferences << value;
        return !value.trimmed().isEmpty();
    case kOptAsLeft:
        options->m_strAsLeft = value;
        return !value.isEmpty();
    default:
        return false;
    }
}

// Leaves *out alone on failure. toInt refuses an empty text, trailing letters and numbers beyond
// int, so "10s" fails. The minimum makes the difference between --count, where 0 is refused, and
// --interval, where 0 is allowed.
bool ParseNumber(const QString& text, int minimum, int* out)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < minimum)
        return false;
    *out = n;
    return true;
}
} // namespace

QString CliText(const char* key, std::initializer_list<CFormatArg> args)
{
    return FormatMessageText(LangText(QString::fromLatin1(key)), args);
}

bool CommandWritesToDevice(const CCliOptions& options)
{
    const QString& command = options.m_strCommand;
    // Comes first because "download --help" only prints help and touches no device.
    if (options.m_bHelp)
        return false;
    return command == QLatin1String("normal") || command == QLatin1String("batch") ||
           (command == QLatin1String("download") && !options.m_bDryRun);
}

const QStringList& CliCommandNames()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList names = [] {
        QStringList list;
        for (const CommandRow& row : kCommands)
            list << QString::fromLatin1(row.name);
        return list;
    }();
    return names;
}

QString FindLanguageArgument(const QStringList& args)
{
    // Looks at the raw words without judging them: the name is not checked here, and "--lang" as
    // the last word gives an empty string. ParseCliArguments refuses both afterwards, in whatever
    // language was loaded.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--lang"))
            return i + 1 < args.size() ? args[i + 1] : QString();
        // The prefix has 7 characters, so "--lang=ja" gives "ja".
        if (args[i].startsWith(QLatin1String("--lang=")))
            return args[i].mid(7);
    }
    return {};
}

bool ParseCliArguments(const QStringList& args, CCliOptions* out, QString* error)
{
    CCliOptions options;
    // The bits serve the tests of single options below; the names are kept beside them because a
    // bit cannot tell whether -h or --help was typed.
    unsigned given = 0;
    QStringList givenNames; // as typed, for the messages
    QStringList positional;
    // Returns false itself, so that a refusal is one statement: return fail(...).
    auto fail = [&](const QString& text) {
        *error = text;
        return false;
    };

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A lone "-" counts as a plain word, not as an option.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional << arg;
            continue;
        }
        QString name = arg;
        QString value;
        bool bInlineValue = false;
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        // Splits at the first equals sign, so "--tag=a=b" has the value "a=b". The name needs at
        // least one character after the dashes: "--=x" stays whole and is refused as unknown, and
        // so is "-h=1".
        if (arg.startsWith(QLatin1String("--")) && equals > 2) {
            name = arg.left(equals);
            value = arg.mid(equals + 1);
            bInlineValue = true;
        }
        const OptionRow* row = FindOption(name);
        if (!row)
            return fail(CliText("IDS_CLI_ERR_UNKNOWN_OPTION", {arg}));
        if (row->bValue && !bInlineValue) {
            if (i + 1 >= args.size())
                return fail(CliText("IDS_CLI_ERR_MISSING_VALUE", {name}));
            // The next word is the value whatever it begins with, so a list may start with a minus
            // sign. The step of i keeps it from being read again as an option or a plain word.
            value = args[++i];
        } else if (!row->bValue && bInlineValue) {
            // A switch takes no value: "--json=1" is refused.
            return fail(CliText("IDS_CLI_ERR_UNKNOWN_OPTION", {arg}));
        }
        given |= row->option;
        givenNames << name;
        switch (row->option) {
        case kOptPort:
            if (value.isEmpty())
                return fail(CliText("IDS_CLI_ERR_BAD_VALUE", {name, value}));
            options.m_strPort = value;
            break;
        case kOptLang:
            if (value != QLatin1String("en") && value != QLatin1String("ja"))
                return fail(CliText("IDS_CLI_ERR_BAD_VALUE", {name, value}));
            options.m_strLanguage = value;
            break;
        case kOptHelp:
            options.m_bHelp = true;
            break;
        case kOptVersion:
            options.m_bVersion = true;
            break;
        case kOptCsv:
            options.m_bCsv = true;
            break;
        case kOptCount:
            if (!ParseNumber(value, 1, &options.m_nCount))
                return fail(CliText("IDS_CLI_ERR_BAD_VALUE", {name, value}));
            break;
        case kOptInterval:
            if (!ParseNumber(value, 0, &options.m_nIntervalMs))
                return fail(CliText("IDS_CLI_ERR_BAD_VALUE", {name, value}));
            break;
        case kOptVerify:
            options.m_bVerify = true;
            break;
        case kOptJson:
            options.m_bJson = true;
            break;
        case kOptNoBackup:
            options.m_bNoBackup = true;
            break;
        case kOptWholeTables:
            options.m_bWholeTables = true;
            break;
        case kOptFile:
        case kOptCompare:
        case kOptAsFound:
            // The three paths share one test; the conditional below picks the member that receives
            // the value.
            if (value.isEmpty())
                return fail(CliText("IDS_CLI_ERR_BAD_VALUE", {name, value}));
            (row->option == kOptFile      ? options.m_strFile
             : row->option == kOptCompare ? options.m_strCompare
                                          : options.m_strAsFound) = value;
            break;
        case kOptJobs:
            if (!ParseNumber(value, 1, &options.m_nJobs))
                return fail(CliText("IDS_CLI_ERR_BAD_VALUE", {name, value}));
            break;
        case kOptReportDir:
            if (value.isEmpty())
                return fail(CliText("IDS_CLI_ERR_BAD_VALUE", {name, value}));
            options.m_strReportDir = value;
            break;
        case kOptDryRun:
            options.m_bDryRun = true;
            break;
        case kOptPoints:
        case kOptTolerance:
        case kOptOutputs:
        case kOptTag:
        case kOptTechnician:
        case kOptReference:
        case kOptAsLeft:
            if (!StoreCheckOption(row->option, value, &options))
                return fail(CliText("IDS_CLI_ERR_BAD_VALUE", {name, value}));
            break;
        case kOptDown:
            options.m_bDown = true;
            break;
        case kOptWith:
            if (value.isEmpty())
                return fail(CliText("IDS_CLI_ERR_BAD_VALUE", {name, value}));
            options.m_strWith = value;
            break;
        }
    }

    // Whatever else the line holds: the version, and nothing is done.
    if (options.m_bVersion) {
        *out = options;
        return true;
    }
    if (positional.isEmpty()) {
        // "--help" alone asks for the general help, which the help command gives.
        if (options.m_bHelp && (given & ~kGlobalOptions) == 0) {
            // Only the global options may stand beside it: "--help --lang ja" gives the general
            // help, while "--help --csv" is told that the command is missing.
            options.m_strCommand = QStringLiteral("help");
            *out = options;
            return true;
        }
        return fail(CliText("IDS_CLI_ERR_NO_COMMAND"));
    }
    const CommandRow* command = FindCommand(positional.first());
    if (!command)
        return fail(CliText("IDS_CLI_ERR_UNKNOWN_COMMAND", {positional.first()}));
    // Takes the command off the list, so that positional holds nothing but its arguments from here
    // on.
    options.m_strCommand = positional.takeFirst();

    const unsigned allowed = kGlobalOptions | command->options;
    for (const QString& name : givenNames) {
        // Goes through the names rather than the bits, so that the message shows the first
        // offending option as typed. For "ports --csv" the allowed bits are the global ones alone
        // and --csv is refused.
        if (const OptionRow* r = FindOption(name); r && (r->option & allowed) == 0)
            return fail(CliText("IDS_CLI_ERR_OPTION_NOT_FOR_COMMAND", {name, options.m_strCommand}));
    }

    // A download prints JSON only for a dry run (a real one prints its
    // progress lines too), and a dry run writes nothing to verify.
    if (options.m_strCommand == QLatin1String("download") && !options.m_bDryRun) {
        if (given & kOptJson)
            return fail(
                CliText("IDS_CLI_ERR_OPTION_NOT_FOR_COMMAND", {QStringLiteral("--json"), options.m_strCommand}));
    }
    if (options.m_strCommand == QLatin1String("download") && options.m_bDryRun && (given & kOptVerify))
        return fail(CliText("IDS_CLI_ERR_OPTION_NOT_FOR_COMMAND",
                            {QStringLiteral("--verify"), QStringLiteral("download --dry-run")}));

    // A batch takes its ports from its plan.
    if (options.m_strCommand == QLatin1String("batch") && (given & kOptPort))
        return fail(CliText("IDS_CLI_ERR_OPTION_NOT_FOR_COMMAND", {QStringLiteral("--port"), options.m_strCommand}));

    // Kept as a whole for plan and table, which check their words themselves and return before the
    // rule of a single argument below.
    options.m_listArguments = positional;
    if (options.m_strCommand == QLatin1String("plan")) {
        if (!options.m_bHelp && !ParsePlanArguments(positional, error))
            return false;
        *out = options;
        return true;
    }
    if (options.m_strCommand == QLatin1String("table")) {
        // With nullptr for the result the words are only checked here.
        if (!options.m_bHelp && !ParseTableArguments(positional, nullptr, error))
            return false;
        *out = options;
        return true;
    }
    // The kinds 1 and -1 both allow one argument and differ only in whether it may be missing. For
    // "upload a b" the limit is 1 and the message names "b"; for "ports x" it is 0 and names "x".
    const int maxArguments = command->nArguments == 0 ? 0 : 1;
    if (positional.size() > maxArguments)
        return fail(CliText("IDS_CLI_ERR_EXTRA_ARGUMENT", {positional.at(maxArguments)}));
    if (!positional.isEmpty())
        options.m_strArgument = positional.first();
    else if (command->nArguments == 1 && !options.m_bHelp)
        return fail(options.m_strCommand == QLatin1String("report")  ? CliText("IDS_CLI_ERR_MISSING_REPORT")
                    : options.m_strCommand == QLatin1String("check") ? CliText("IDS_CLI_ERR_MISSING_CERTIFICATE")
                    : options.m_strCommand == QLatin1String("batch")
                        ? CliText("IDS_CLI_ERR_MISSING_PLAN")
                        : CliText("IDS_CLI_ERR_MISSING_FILE", {options.m_strCommand}));
    // The format of a report follows its name; a wrong one is known before
    // the device is asked anything.
    if ((options.m_strCommand == QLatin1String("report") || options.m_strCommand == QLatin1String("check")) &&
        !options.m_bHelp && CReportWriter::FormatOfPath(options.m_strArgument) == EReportFormat::Unknown)
        return fail(CliText("IDS_CLI_ERR_REPORT_FORMAT", {options.m_strArgument}));

    // An empty topic is the general help; a given one must be a known command.
    if (options.m_strCommand == QLatin1String("help") && !options.m_strArgument.isEmpty()) {
        const CommandRow* topic = FindCommand(options.m_strArgument);
        if (!topic)
            return fail(CliText("IDS_CLI_ERR_UNKNOWN_COMMAND", {options.m_strArgument}));
    }
    *out = options;
    return true;
}
