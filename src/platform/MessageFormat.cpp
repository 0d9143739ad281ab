/*
 * Expands a message pattern in one pass from left to right, copying plain text and replacing
 * inserts as they come. For each numbered insert, ParseForm turns the optional part between
 * exclamation marks into a PrintfForm, and Insert renders the chosen argument with it. Inserted
 * text goes straight to the output and is not scanned again, so a percent sign inside an argument
 * stays as it is.
 */
#include "platform/MessageFormat.h"

#include <cstdio>

namespace
{
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Parses "flags width .precision conversion" of a printf form. Returns false
// for anything this formatter does not know.
struct PrintfForm
{
    QString flags;
    int width = -1;
    int precision = -1;
    char conversion = 's';
};

// Reads the parts in fixed order, leaving width and precision at -1 when absent. The digit loops
// stop once the value reaches 1000 and the last line then refuses it, so 999 is the largest width
// or precision that gets through. Insert relies on this bound for its buffer.
bool ParseForm(const QString& formText, PrintfForm& form)
{
    qsizetype i = 0;
    while (i < formText.size() && QStringLiteral("-+ #0").contains(formText.at(i)))
        form.flags += formText.at(i++);
    if (i < formText.size() && IsDigit(formText.at(i))) {
        form.width = 0;
        while (i < formText.size() && IsDigit(formText.at(i)) && form.width < 1000)
            form.width = form.width * 10 + formText.at(i++).digitValue();
    }
    if (i < formText.size() && formText.at(i) == QLatin1Char('.')) {
        ++i;
        form.precision = 0;
        while (i < formText.size() && IsDigit(formText.at(i)) && form.precision < 1000)
            form.precision = form.precision * 10 + formText.at(i++).digitValue();
    }
    // Length modifiers of the platform's forms (l, h, I64) carry no meaning here.
    while (i < formText.size()) {
        if (formText.at(i) == QLatin1Char('l') || formText.at(i) == QLatin1Char('h'))
            ++i;
        else if (formText.mid(i, 3) == QLatin1String("I64"))
            i += 3;
        else
            break;
    }
    // Exactly one character, the conversion, must be left. An empty form, as in "%1!!", therefore
    // fails here too.
    if (i != formText.size() - 1)
        return false;
    const char c = formText.at(i).toLatin1();
    if (!QByteArray("scdiuxX").contains(c))
        return false;
    form.conversion = c;
    return form.width < 1000 && form.precision < 1000;
}

// Width 5 turns "ab" into three blanks and "ab", or "ab" and three blanks with the '-' flag.
// Longer text is not cut.
QString Pad(QString text, const PrintfForm& form)
{
    if (form.width > text.size()) {
        const QString fill(form.width - text.size(), QLatin1Char(' '));
        text = form.flags.contains(QLatin1Char('-')) ? text + fill : fill + text;
    }
    return text;
}

QString Insert(const CFormatArg& arg, const PrintfForm& form)
{
    const bool numberForm = form.conversion != 's' && form.conversion != 'c';
    if (numberForm && arg.IsNumber()) {
        // Rebuilds the form for a 64-bit value: "04x" becomes "%04llx", which prints 255 as
        // "00ff". The "ll" must match the casts below.
        QByteArray fmt = "%" + form.flags.toLatin1();
        if (form.width >= 0)
            fmt += QByteArray::number(form.width);
        if (form.precision >= 0)
            fmt += "." + QByteArray::number(form.precision);
        fmt += "ll";
        fmt += form.conversion;
        // Room for 999 digits plus sign or prefix and the terminator.
        char buffer[1100];
        if (form.conversion == 'd' || form.conversion == 'i')
            std::snprintf(buffer, sizeof buffer, fmt.constData(), static_cast<long long>(arg.Number()));
        else
            std::snprintf(buffer, sizeof buffer, fmt.constData(), static_cast<unsigned long long>(arg.Number()));
        return QString::fromLatin1(buffer);
    }
    QString text = arg.IsNumber() ? QString::number(arg.Number()) : arg.Text();
    if (form.conversion == 'c' && !arg.IsNumber())
        text = text.left(1);
    else if (form.conversion == 'c')
        text = QString(QChar(static_cast<char16_t>(arg.Number())));
    if (form.conversion == 's' && form.precision >= 0)
        text = text.left(form.precision);
    return Pad(text, form);
}
} // namespace

QString FormatMessageText(const QString& pattern, std::initializer_list<CFormatArg> args)
{
    return FormatMessageText(pattern, args.begin(), static_cast<int>(args.size()));
}

QString FormatMessageText(const QString& pattern, const CFormatArg* args, int count)
{
    QString out;
    out.reserve(pattern.size() + 32);
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        const QChar next = pattern.at(i + 1);
        if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
            i += 2;
        } else if (next == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
        } else if (next == QLatin1Char('0')) {
            break;
        } else if (IsDigit(next)) {
            // At most two digits belong to the number, so "%123" is insert 12 followed by the text
            // "3".
            qsizetype j = i + 1;
            int number = 0;
            while (j < n && IsDigit(pattern.at(j)) && j < i + 3)
                number = number * 10 + pattern.at(j++).digitValue();
            PrintfForm form;
            bool known = true;
            // Without a closing mark, end stays at j: only "%1" is copied as text, and the loop
            // goes on at the '!'.
            qsizetype end = j;
            if (j < n && pattern.at(j) == QLatin1Char('!')) {
                const qsizetype close = pattern.indexOf(QLatin1Char('!'), j + 1);
                if (close < 0) {
                    known = false;
                } else {
                    known = ParseForm(pattern.mid(j + 1, close - j - 1), form);
                    end = close + 1;
                }
            }
            if (known && number >= 1 && number <= count) {
                out += Insert(args[number - 1], form);
            } else {
                // No such argument or an unknown form: keep the insert as text.
                out += pattern.mid(i, end - i);
            }
            i = end;
        } else {
            // The percent sign is kept and the next character is handled on its own, so "%x" comes
            // out unchanged.
            out += c;
            ++i;
        }
    }
    return out;
}
