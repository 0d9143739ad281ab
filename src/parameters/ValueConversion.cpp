/*
 * Converts between setting texts and 32-bit integers, mostly fixed-point values in which 10000
 * stands for 1, and moves temperatures between Celsius and two other units. Values are computed in
 * 64 bits or double and checked or clamped before they are narrowed. The strict flag chooses
 * between an exception and a fallback: 0, or as much of the number as could be read. ParseFixed
 * and the integer parsers share StrToLL, which depends on the C locale kept here.
 */
#include "parameters/ValueConversion.h"

#include "language/ResourceDatabase.h"
#include "platform/Exception.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace
{
[[noreturn]] void FailValue()
{
    throw CPrivateException(LangMessage(QStringLiteral("IDS_ERROR_INVALID_INPUT_VALUE")));
}

[[noreturn]] void FailInteger()
{
    throw CPrivateException(LangMessage(QStringLiteral("IDS_ERROR_INVALID_INPUT_INT_VALUE")));
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// White space as the C library's isspace knows it.
bool IsCSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

bool FitsInt32(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

// Number conversions must not follow the user's locale (a decimal comma).
locale_t CLocale()
{
    // Created at the first call and kept for the rest of the process, since every conversion uses
    // it.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// strtol on a text, with the number of characters consumed.
int64_t StrToLL(const QString& text, qsizetype* consumed, bool* rangeError)
{
    // Latin-1 gives one byte per character, so the byte offset of the end pointer is also an index
    // into the text.
    const QByteArray bytes = text.toLatin1();
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would otherwise be taken for this
    // call's.
    errno = 0;
    const long long v = strtoll_l(bytes.constData(), &end, 10, CLocale());
    *rangeError = errno == ERANGE;
    *consumed = end - bytes.constData();
    return v;
}

int32_t RoundHalfAway(double x)
{
    // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double r = x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
    // The negated test also catches NaN, which fails every comparison and ends as INT32_MAX.
    if (!(r >= INT32_MIN && r <= INT32_MAX))
        return r < 0 ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(r);
}
} // namespace

QString FormatScaled(int32_t value, int decimals)
{
    // Widened before negation, because INT32_MIN has no positive counterpart in 32 bits.
    const int64_t m = value < 0 ? -static_cast<int64_t>(value) : value;
    const int64_t whole = m / 10000;
    int64_t r = m % 10000;
    QString text = QString::number(whole);
    switch (decimals) {
    case 1:
        r /= 1000;
        text += QLatin1Char('.') + QString::number(r);
        break;
    case 2:
        r /= 100;
        // The padding keeps leading zeros of the fraction: 10500 leaves r at 5 and must read
        // "1.05", not "1.5".
        text += QStringLiteral(".%1").arg(r, 2, 10, QLatin1Char('0'));
        break;
    case 3:
        r /= 10;
        text += QStringLiteral(".%1").arg(r, 3, 10, QLatin1Char('0'));
        break;
    case 4:
        text += QStringLiteral(".%1").arg(r, 4, 10, QLatin1Char('0'));
        break;
    default:
        break;
    }
    // The sign depends on the digits left after cutting: -50 with two decimals reads "0.00",
    // without a minus.
    if (value < 0 && (whole != 0 || r != 0))
        text.prepend(QLatin1Char('-'));
    return text;
}

// Gathers the digits without their point and pads them to the wanted decimals, so no floating
// point is involved: "1.5" with two decimals becomes "150" and gives 150. On success rest receives
// the index after the space that ended the number, or the text length; on failure it receives -1.
int32_t ParseFixed(const QString& text, int decimals, bool strict, qsizetype* rest)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    QString digits;
    bool ok = true;
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i < n && text.at(i) == QLatin1Char('-')) {
        digits += QLatin1Char('-');
        ++i;
    }
    const qsizetype firstDigit = i;
    while (i < n && IsDigit(text.at(i)))
        digits += text.at(i++);
    // A text without any digit ("", "-", " ") is no number, not 0.
    bool sawDigit = i > firstDigit;
    int remaining = decimals;
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        // A point needs a digit after it, so "5." fails while ".5" passes.
        if (i >= n || !IsDigit(text.at(i)))
            ok = false;
        while (ok && i < n && IsDigit(text.at(i))) {
            if (remaining > 0)
                digits += text.at(i);
            // Runs below zero on surplus decimals, which are dropped without rounding: "1.239"
            // with two decimals gives 123, and the padding loop then adds nothing.
            --remaining;
            ++i;
            sawDigit = true;
        }
    }
    if (!sawDigit)
        ok = false;
    while (remaining > 0) {
        digits += QLatin1Char('0');
        --remaining;
    }
    if (ok && i < n && text.at(i) != QLatin1Char(' '))
        ok = false;
    int64_t value = 0;
    if (ok) {
        qsizetype consumed = 0;
        bool rangeError = false;
        value = StrToLL(digits, &consumed, &rangeError);
        ok = !rangeError && consumed == digits.size() && FitsInt32(value);
    }
    if (!ok) {
        if (strict)
            FailValue();
        if (rest)
            *rest = -1;
        return 0;
    }
    if (rest)
        *rest = i < n ? i + 1 : n;
    return static_cast<int32_t>(value);
}

int32_t ParseFixedTimes(const QString& text, int decimals, int factor, bool strict)
{
    // The product of two 32-bit numbers fits in 64 bits, so the range can be tested afterwards.
    const int64_t v = static_cast<int64_t>(ParseFixed(text, decimals, strict)) * factor;
    if (!FitsInt32(v)) {
        if (strict)
            FailValue();
        return 0;
    }
    return static_cast<int32_t>(v);
}

double ParseReal(const QString& text, bool strict)
{
    const QString trimmed = text.trimmed();
    for (const QChar c : trimmed) {
        // Applies in lenient mode too, and keeps out forms strtod would accept, such as exponents,
        // "inf" and "nan".
        if (!IsDigit(c) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            FailValue();
    }
    const QByteArray bytes = text.toLatin1();
    char* end = nullptr;
    errno = 0;
    const double x = strtod_l(bytes.constData(), &end, CLocale());
    if (strict && (text.isEmpty() || errno == ERANGE || end != bytes.constData() + bytes.size()))
        FailValue();
    return x;
}

int32_t ParseScaled(const QString& text, bool strict)
{
    const double x = ParseReal(text, strict);
    // Adds half a ten-thousandth away from zero so that the later truncation rounds: 1.23456
    // becomes about 12346.1 and then 12346.
    const double scaled = (x >= 0 ? x + 0.00005 : x - 0.00005) * 10000.0;
    // The bounds lie one unit outside the range because truncation pulls a value such as
    // 2147483647.5 back inside.
    if (!(scaled > static_cast<double>(INT32_MIN) - 1.0 && scaled < static_cast<double>(INT32_MAX) + 1.0)) {
        if (strict)
            FailValue();
        return 0;
    }
    return static_cast<int32_t>(std::trunc(scaled));
}

int32_t ParseInteger(const QString& text, bool strict)
{
    qsizetype consumed = 0;
    bool rangeError = false;
    int64_t v = StrToLL(text, &consumed, &rangeError);
    // The platform's long is 32 bits: saturate there, as its wcstol does.
    if (v > INT32_MAX) {
        v = INT32_MAX;
        rangeError = true;
    } else if (v < INT32_MIN) {
        v = INT32_MIN;
        rangeError = true;
    }
    // Leading white space passes even here, since strtoll skips it, but trailing characters do
    // not. Lenient calls keep the leading number, so "12abc" gives 12 and "abc" gives 0.
    if (strict && (text.isEmpty() || rangeError || consumed != text.size() || consumed == 0))
        FailInteger();
    return static_cast<int32_t>(v);
}

// Returns how many numbers were stored; entries of out beyond that stay untouched. Numbers need no
// separator if a sign divides them: "10-5" gives 10 and -5, while "12,7" stops after 12.
int ScanIntegers(const QString& text, int count, int32_t* out)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    int read = 0;
    while (read < count) {
        while (i < n && IsCSpace(text.at(i)))
            ++i;
        qsizetype j = i;
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        const qsizetype firstDigit = j;
        while (j < n && IsDigit(text.at(j)))
            ++j;
        if (j == firstDigit)
            break;
        qsizetype consumed = 0;
        bool rangeError = false;
        const int64_t v = StrToLL(text.mid(i, j - i), &consumed, &rangeError);
        if (rangeError || !FitsInt32(v))
            break;
        out[read++] = static_cast<int32_t>(v);
        i = j;
    }
    return read;
}

int32_t CelsiusFromUnit(int32_t value, int unit)
{
    switch (unit) {
    case 1:
        // Both scale and offset are in ten-thousandths: 500000 (50 degrees) less 320000, divided
        // by 1.8, is 100000.
        return RoundHalfAway((static_cast<double>(value) - 320000.0) / 1.8);
    case 2:
        return RoundHalfAway(static_cast<double>(value) - 2731500.0);
    default:
        return value;
    }
}

int32_t UnitFromCelsius(int32_t value, int unit)
{
    switch (unit) {
    case 1:
        // The scaled value is rounded before the offset is added as a double, so the sum cannot
        // overflow and the outer call clamps it.
        return RoundHalfAway(RoundHalfAway(static_cast<double>(value) * 1.8) + 320000.0);
    case 2:
        return RoundHalfAway(static_cast<double>(value) + 2731500.0);
    default:
        return value;
    }
}
