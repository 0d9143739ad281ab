/*
 * Turns an argument list into a CSimOptions and percentage text into integer ten-thousandths.
 * Option names are looked up in two tables, one of flags and one of options that take a value, and
 * the matching entry writes into a local CSimOptions. Once the whole list has been read, the rules
 * between options are checked, and only then is the local copy handed to the caller. Percentages
 * from the command line and from control lines share one parser, so both accept the same forms. A
 * refused command line ends at the first fault, with false and, where the caller passed an error
 * pointer, one reason.
 */
#include "devsim/SimOptions.h"

#include <QList>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <map>

namespace
{
// An option's number, or a refusal that says what the option needs.
bool TakeNumber(const QString& name, const QString& text, int minimum, int maximum, const char* what,
                const std::optional<int>& value, int* out, QString* error)
{
    // An empty optional stands for unreadable text as well as for a number out of range, so one
    // message naming both limits covers the two cases.
    if (!value) {
        // The user's text goes in last: each single arg() fills the lowest-numbered marker still
        // left, so a value such as "%4" put in earlier would itself be taken for a marker.
        if (error)
            *error = QStringLiteral("%1 needs %2 from %3 to %4, not \"%5\"")
                         .arg(name, QLatin1String(what))
                         .arg(minimum)
                         .arg(maximum)
                         .arg(text);
        return false;
    }
    *out = *value;
    return true;
}

// Base 10 is fixed, so "010" is ten and "0x10" is refused. toInt gives 0 on failure, which is
// within range for several options, so bOk has to be tested along with the limits.
bool ParseCount(const QString& name, const QString& text, int minimum, int maximum, int* out, QString* error)
{
    bool bOk = false;
    const int nValue = text.toInt(&bOk, 10);
    const bool bInRange = bOk && nValue >= minimum && nValue <= maximum;
    return TakeNumber(name, text, minimum, maximum, "a whole number",
                      bInRange ? std::optional<int>(nValue) : std::nullopt, out, error);
}

// Small enough that two such counts can be added in a 32-bit int: 2000000000 is still below
// 2147483647.
constexpr int kMaxCount = 1000000000;
// How far a calibrator may drive the input beyond its range, and how far
// off a reading may be made.
constexpr int kInputMin = -10;
constexpr int kInputMax = 110;
// Applied with both signs, so an accepted error lies between -100000 and 100000 once scaled.
constexpr int kErrorMax = 10;

// The limits are whole percent but *out receives ten-thousandths: "62.5" checked against -10 to
// 110 stores 625000.
bool ParsePercentOption(const QString& name, const QString& text, int minimum, int maximum, int* out, QString* error)
{
    return TakeNumber(name, text, minimum, maximum, "a percentage with at most four decimals",
                      ParsePercent(text, minimum, maximum), out, error);
}
} // namespace

// Checks the form first, then the range in percent, and scales last. The range check is what keeps
// the scaled result within an int, so a caller's limits must stay within about 214748 percent
// either way.
std::optional<int> ParsePercent(const QString& text, int minimum, int maximum)
{
    // Plain decimals only: no exponent, no "inf", no locale's separators.
    static const QRegularExpression kForm(QStringLiteral("^[+-]?(\\d+(\\.\\d{0,4})?|\\.\\d{1,4})$"));
    // Spaces around the number are accepted. Trimming also removes a final line feed, which "$" in
    // the pattern would otherwise let through.
    const QString trimmed = text.trimmed();
    // Lets through "5", "5.", ".5" and "+5.0000"; refuses an empty text, a lone ".", "1e2" and
    // "1.23456", which has a fifth decimal.
    if (!kForm.match(trimmed).hasMatch())
        return std::nullopt;
    const double value = trimmed.toDouble();
    if (value < minimum || value > maximum)
        return std::nullopt;
    // Many decimal fractions have no exact double, so the product can land just below the whole
    // number meant. Rounding keeps it where a plain cast would lose one unit; "-0.4" gives -4000.
    return static_cast<int>(std::llround(value * 10000.0));
}

// Uses the limits of --input, so a control line cannot ask for a held input that the command line
// would refuse: "input 120" gives nullopt.
std::optional<int> ParseControlLine(const QByteArray& line)
{
    // simplified() strips the ends and shrinks inner runs of white space to one space, so "  input
    // 62.5\n" still splits into exactly two words. An empty line gives a single empty word and
    // fails the size test.
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() != 2 || words.at(0) != "input")
        return std::nullopt;
    return ParsePercent(QString::fromLatin1(words.at(1)), kInputMin, kInputMax);
}

// Options take effect in the order given, so a repeated one keeps its last value: "--baud 9600
// --baud 38400" leaves 38400.
bool ParseSimOptions(const QStringList& args, CSimOptions* out, QString* error)
{
    // Starts from the class defaults, which stay in force for options not given. Setters may leave
    // it half changed when they fail, since it is then dropped.
    CSimOptions options;
    using Setter = std::function<bool(const QString& name, const QString& value)>;
    // The setters capture options and error by reference, so this map is valid only during the
    // call and must not become static.
    const std::map<QString, Setter> valued = {
        {QStringLiteral("--type"),
         [&](const QString& name, const QString& value) {
             static const QString kTypes = QStringLiteral("VTRMS");
             // The size test comes first because at(0) needs a character to be there. Lower case
             // is accepted and stored as upper case, so "t" becomes 'T'.
             if (value.size() != 1 || !kTypes.contains(value.at(0).toUpper())) {
                 if (error)
                     *error = QStringLiteral("%1 needs one of V, T, R, M, S, not \"%2\"").arg(name, value);
                 return false;
             }
             options.m_chType = value.at(0).toUpper().toLatin1();
             return true;
         }},
        {QStringLiteral("--link"),
         [&](const QString& name, const QString& value) {
             // Reached by "--link=" or an empty argument. An empty path means no link in
             // CSimOptions, so accepting it would silently ignore the option; --trace and
             // --control refuse it for the same reason.
             if (value.isEmpty()) {
                 if (error)
                     *error = QStringLiteral("%1 needs a path").arg(name);
                 return false;
             }
             options.m_strLink = value;
             return true;
         }},
        {QStringLiteral("--trace"),
         [&](const QString& name, const QString& value) {
             if (value.isEmpty()) {
                 if (error)
                     *error = QStringLiteral("%1 needs a file name").arg(name);
                 return false;
             }
             options.m_strTrace = value;
             return true;
         }},
        {QStringLiteral("--baud"),
         [&](const QString& name, const QString& value) {
             return ParseCount(name, value, 0, 4000000, &options.m_nBaud, error);
         }},
        {QStringLiteral("--turnaround"),
         [&](const QString& name, const QString& value) {
             return ParseCount(name, value, 0, 60000, &options.m_nTurnaroundMs, error);
         }},
        {QStringLiteral("--no-answer-after"),
         [&](const QString& name, const QString& value) {
             // Zero is a real setting here, as off is -1: no command gets an answer.
             return ParseCount(name, value, 0, kMaxCount, &options.m_nNoAnswerAfter, error);
         }},
        {QStringLiteral("--drop-every"),
         [&](const QString& name, const QString& value) {
             // The minimum is 1 because 0 in the field means off.
             return ParseCount(name, value, 1, kMaxCount, &options.m_nDropEvery, error);
         }},
        {QStringLiteral("--garbage-every"),
         [&](const QString& name, const QString& value) {
             return ParseCount(name, value, 1, kMaxCount, &options.m_nGarbageEvery, error);
         }},
        {QStringLiteral("--fault-run"),
         [&](const QString& name, const QString& value) {
             return ParseCount(name, value, 1, kMaxCount, &options.m_nFaultRun, error);
         }},
        {QStringLiteral("--late-answer"),
         [&](const QString& name, const QString& value) {
             // "5,200" makes command 5 late by 200 ms. "5" and "5,200," split into one and three
             // parts and are refused.
             const QStringList parts = value.split(QLatin1Char(','));
             if (parts.size() != 2) {
                 if (error)
                     *error = QStringLiteral("%1 needs N,MS, not \"%2\"").arg(name, value);
                 return false;
             }
             // A refusal quotes only the part at fault: for "5,x" the message shows "x" with the
             // limits of the delay.
             return ParseCount(name, parts.at(0), 1, kMaxCount, &options.m_nLateAnswer, error) &&
                    ParseCount(name, parts.at(1), 0, 60000, &options.m_nLateAnswerMs, error);
         }},
        {QStringLiteral("--split-bytes"),
         [&](const QString& name, const QString& value) {
             // Below one second, so a reader with a one-second byte time-out
             // still gets the whole answer.
             return ParseCount(name, value, 0, 999, &options.m_nSplitBytesMs, error);
         }},
        {QStringLiteral("--hangup-after"),
         [&](const QString& name, const QString& value) {
             return ParseCount(name, value, 1, kMaxCount, &options.m_nHangupAfter, error);
         }},
        {QStringLiteral("--return-after"),
         [&](const QString& name, const QString& value) {
             // Zero asks for a new port without delay, while the default -1 means never. The upper
             // limit is one hour.
             return ParseCount(name, value, 0, 3600000, &options.m_nReturnAfterMs, error);
         }},
        {QStringLiteral("--input"),
         [&](const QString& name, const QString& value) {
             // The field is an optional, so the number is parsed into a plain int first; the field
             // stays unset unless the parse succeeds.
             int percent = 0;
             if (!ParsePercentOption(name, value, kInputMin, kInputMax, &percent, error))
                 return false;
             options.m_nInputPercent = percent;
             return true;
         }},
        {QStringLiteral("--input-error"),
         [&](const QString& name, const QString& value) {
             return ParsePercentOption(name, value, -kErrorMax, kErrorMax, &options.m_nInputError, error);
         }},
        {QStringLiteral("--control"),
         [&](const QString& name, const QString& value) {
             if (value.isEmpty()) {
                 if (error)
                     *error = QStringLiteral("%1 needs a path").arg(name);
                 return false;
             }
             options.m_strControl = value;
             return true;
         }},
        {QStringLiteral("--identity"),
         [&](const QString& name, const QString& value) {
             for (const QChar ch : value) {
                 // Answers are lines ended by a carriage return, so a line break inside the
                 // identity would cut it in two. Characters above 0xFF have no ISO-8859-1 byte for
                 // toLatin1 to produce.
                 if (ch.unicode() > 0xFF || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
                     if (error)
                         *error = QStringLiteral("%1 takes ISO-8859-1 text on one line").arg(name);
                     return false;
                 }
             }
             options.m_baIdentity = value.toLatin1();
             // Keeps an identity given as empty text apart from none given, which the byte array
             // alone could not show.
             options.m_bIdentitySet = true;
             return true;
         }},
    };
    // Flags can only be switched on. --help does not end the parsing, so "--help --bogus" is still
    // refused for the unknown option.
    const std::map<QString, bool*> flags = {
        {QStringLiteral("--lowercase-g"), &options.m_bLowercaseG},
        {QStringLiteral("--locked"), &options.m_bLocked},
        {QStringLiteral("--whole-answers"), &options.m_bWholeAnswers},
        {QStringLiteral("--help"), &options.m_bHelp},
        {QStringLiteral("-h"), &options.m_bHelp},
        {QStringLiteral("--version"), &options.m_bVersion},
    };

    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args.at(i);
        QString value;
        bool bInlineValue = false;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        // Splits at the first "=", so "--identity=A=B" has the value "A=B". With eq > 2 the name
        // needs at least one character after the dashes; "--=x" stays whole and ends up as an
        // unknown option.
        if (name.startsWith(QLatin1String("--")) && eq > 2) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            bInlineValue = true;
        }
        if (const auto flag = flags.find(name); flag != flags.end()) {
            // Without this refusal "--locked=0" would switch the lock on.
            if (bInlineValue) {
                if (error)
                    *error = QStringLiteral("%1 takes no value").arg(name);
                return false;
            }
            *flag->second = true;
            continue;
        }
        const auto setter = valued.find(name);
        if (setter == valued.end()) {
            // Quotes the argument as typed, because name may have lost its "=value" part by now.
            // Stray words that are not options end here too.
            if (error)
                *error = QStringLiteral("unknown option \"%1\"").arg(args.at(i));
            return false;
        }
        if (!bInlineValue) {
            if (i + 1 >= args.size()) {
                if (error)
                    *error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            // The next argument is taken whatever it looks like, which lets "--input -5" work but
            // also makes "--link --locked" use "--locked" as the path. Advancing i keeps the loop
            // from reading the value as an option.
            value = args.at(++i);
        }
        if (!setter->second(name, value))
            return false;
    }
    // Checked after the loop so that the two options may come in either order. An explicit "--baud
    // 0" is refused as well, since an unpaced line has no byte times to wait for.
    if (options.m_bWholeAnswers && options.m_nBaud <= 0) {
        if (error)
            *error = QStringLiteral("--whole-answers needs --baud");
        return false;
    }
    // Tests against the -1 defaults, so "--return-after 0" counts as given.
    if (options.m_nReturnAfterMs >= 0 && options.m_nHangupAfter < 0) {
        if (error)
            *error = QStringLiteral("--return-after needs --hangup-after");
        return false;
    }
    // The only write to *out, made after every check has passed. A null out merely checks the
    // arguments.
    if (out)
        *out = options;
    return true;
}

// The limits and defaults in this text are typed out, not taken from the constants or CSimOptions,
// so a change to a range, a default or an option name has to be repeated here.
QString SimUsageText()
{
    return QStringLiteral("Usage: orvanto-devsim [OPTION]...\n"
                          "Simulates one transmitter on a pseudo-terminal. Every command and answer is one\n"
                          "line ended by a carriage return; bytes are ISO-8859-1.\n"
                          "\n"
                          "Device:\n"
                          "  --type V|T|R|M|S        device type (default V)\n"
                          "  --identity TEXT         answer the identity request with TEXT instead of the\n"
                          "                          type's own (for example an unknown model)\n"
                          "  --locked                settings locked: status bit 3 set, writes are\n"
                          "                          answered but not applied\n"
                          "\n"
                          "Input:\n"
                          "  --input PERCENT         hold the input signal at PERCENT of the input range\n"
                          "                          (-10 to 110) instead of the slow wave, without noise\n"
                          "  --input-error PERCENT   the device's own reading is off by PERCENT of span (-10\n"
                          "                          to 10); on types V, M and S its input zero and span\n"
                          "                          adjustment corrects it\n"
                          "  --control PATH          read lines \"input PERCENT\" from the FIFO PATH (made\n"
                          "                          when missing) and hold the input there; other lines are\n"
                          "                          ignored with a note on stderr\n"
                          "\n"
                          "Port:\n"
                          "  --link PATH             also make PATH a symbolic link to the port (replaced\n"
                          "                          if it exists, removed on exit)\n"
                          "  --trace FILE            append a wire trace to FILE: one line per command (>)\n"
                          "                          and answer (<) with a millisecond time stamp\n"
                          "\n"
                          "Timing:\n"
                          "  --baud N                pace the line at N bit/s, 10 bit times per byte in\n"
                          "                          both directions (0 = unpaced, the default)\n"
                          "  --turnaround MS         pause between the end of a command and its answer\n"
                          "  --whole-answers         with --baud: hand each answer over in one piece once\n"
                          "                          its last byte is through, as a USB adapter does, and\n"
                          "                          sleep instead of spinning (for many simulators on one\n"
                          "                          machine)\n"
                          "\n"
                          "Faults:\n"
                          "  --no-answer-after N     answer the first N commands, then nothing at all\n"
                          "  --drop-every N          ignore every Nth command silently\n"
                          "  --garbage-every N       answer every Nth command with random bytes and a CR\n"
                          "  --fault-run K           each fault of --drop-every and --garbage-every lasts\n"
                          "                          K commands in a row (default 1)\n"
                          "  --late-answer N,MS      answer the Nth command MS ms late; later commands\n"
                          "                          wait behind it\n"
                          "  --lowercase-g           answer group selections with \"denter item\"\n"
                          "  --split-bytes MS        send answers byte by byte, MS ms apart (below 1000)\n"
                          "  --hangup-after N        after N commands the port disappears, as an unplugged\n"
                          "                          adapter does (the link is removed)\n"
                          "  --return-after MS       after a hang-up, a new port appears MS ms later at the\n"
                          "                          same link; the device keeps its settings\n"
                          "\n"
                          "  -h, --help              show this text and exit\n"
                          "      --version           show the version and exit\n"
                          "\n"
                          "The port (and link) is printed on start; the counts of commands and bytes on exit\n"
                          "(SIGINT or SIGTERM). Exit codes: 0 done, 1 the port could not be made, 2 bad\n"
                          "usage.\n"
                          "\n"
                          "Examples:\n"
                          "  orvanto-devsim --type T --link /tmp/orv0\n"
                          "  orvanto-devsim --link /tmp/orv0 --baud 38400 --trace /tmp/orv0.trace\n"
                          "  orvanto-devsim --link /tmp/orv0 --hangup-after 200 --return-after 3000\n"
                          "  orvanto-devsim --identity \"ZN4KQ-1 Ver9.99\"\n"
                          "  orvanto-devsim --link /tmp/orv0 --input 25 --input-error 0.4 --control /tmp/orv0.in\n");
}
