// Every value parser with and without its strict flag, and the formatters on
// what the parsers accept. The first byte chooses decimals, factor and
// temperature unit; the rest is the text, read as UTF-8 and as Latin-1.
#include "FuzzSupport.h"

#include "parameters/ValueConversion.h"
#include "platform/Exception.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace
{
using FuzzSupport::Finding;

QString Describe(const QString& text, const char* what)
{
    // The two-argument form of arg fills both places in one pass, so a "%1" inside the fuzzed text
    // is not taken for a placeholder.
    return QStringLiteral("%1 of \"%2\"").arg(QLatin1String(what), text);
}

bool HasDigit(const QString& text)
{
    // Counts ASCII digits only; a text whose digits are all from another script has none here.
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    return false;
}

// The strict result, or nothing when the strict parse refused the text.
template <typename F> auto Strict(F parse) -> std::optional<decltype(parse())>
{
    // Only CException counts as a refusal. Any other exception passes through and ends the run.
    try {
        return parse();
    } catch (const CException&) {
        return std::nullopt;
    }
}

// Same, for a parse that may refuse a text even without the strict flag.
template <typename F> auto Lenient(F parse) -> std::optional<decltype(parse())>
{
    // The same wrapper under another name, so that a caller shows where a refusal without the
    // strict flag is allowed.
    return Strict(parse);
}

int64_t PowerOfTen(int n)
{
    // Zero or a negative n gives 1. The 64-bit result lets callers multiply an int32 value by up
    // to 10000 without overflow.
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

void CheckParseFixed(const QString& text, int decimals)
{
    // Starts at -2, outside the accepted range of -1 to the text's length, so a parse that never
    // sets it is reported.
    qsizetype rest = -2;
    const int32_t loose = ParseFixed(text, decimals, false, &rest);
    if (rest < -1 || rest > text.size())
        Finding("ParseFixed: rest outside the text", Describe(text, "ParseFixed"));
    if (rest == -1 && loose != 0)
        Finding("ParseFixed: failure without strict must give 0", Describe(text, "ParseFixed"));
    qsizetype strictRest = -2;
    const auto strict = Strict([&] { return ParseFixed(text, decimals, true, &strictRest); });
    // This check and the next tie the two forms together: strict must throw exactly when the
    // lenient call reports -1 in rest.
    if (strict && rest == -1)
        Finding("ParseFixed: strict accepts what the lenient parse refuses", Describe(text, "ParseFixed"));
    if (!strict && rest != -1)
        Finding("ParseFixed: strict refuses what the lenient parse accepts", Describe(text, "ParseFixed"));
    if (strict && (*strict != loose || strictRest != rest))
        Finding("ParseFixed: strict and lenient disagree", Describe(text, "ParseFixed"));
    if (strict && !HasDigit(text))
        Finding("ParseFixed: strict accepts a text without digits", Describe(text, "ParseFixed"));

    // The factor form is the same number times the factor, or a failure.
    for (const int factor : {1, 10, -7, 100000}) {
        // The expected product is worked out in 64 bits, where even the largest int32 times 100000
        // fits. A parsed 123 with factor -7 must give -861.
        const auto times = Strict([&] { return ParseFixedTimes(text, decimals, factor, true); });
        if (times && (!strict || *times != static_cast<int64_t>(*strict) * factor))
            Finding("ParseFixedTimes: not the parsed value times the factor", Describe(text, "ParseFixedTimes"));
        const int64_t product = strict ? static_cast<int64_t>(*strict) * factor : 0;
        // A refusal is accepted only if the text itself was refused or the product leaves int32:
        // 30000 times 100000 is 3000000000, above 2147483647.
        if (!times && strict && product >= INT32_MIN && product <= INT32_MAX)
            Finding("ParseFixedTimes: refuses a product that fits", Describe(text, "ParseFixedTimes"));
        // The result is dropped; the call only has to return without an exception.
        ParseFixedTimes(text, decimals, factor, false);
    }

    // What it accepts formats and parses back to the same value.
    if (strict && decimals >= 0 && decimals <= 4) {
        const int32_t scaled = *strict;
        // FormatScaled takes ten-thousandths, so the parsed value is scaled up first: 123 with 2
        // decimals becomes 12300, and its text must parse back to 123. Values that leave int32 on
        // the way are skipped, as they cannot be passed on.
        const int64_t tenThousandths = static_cast<int64_t>(scaled) * PowerOfTen(4 - decimals);
        if (tenThousandths >= INT32_MIN && tenThousandths <= INT32_MAX) {
            const QString formatted = FormatScaled(static_cast<int32_t>(tenThousandths), decimals);
            const auto back = Strict([&] { return ParseFixed(formatted, decimals, true); });
            if (!back || *back != scaled)
                Finding("FormatScaled/ParseFixed: no round trip",
                        Describe(text, "ParseFixed") + QStringLiteral(" -> \"%1\"").arg(formatted));
        }
    }
}

void CheckParseReal(const QString& text)
{
    // The comparison is one-sided: the lenient parse may accept a text that strict refuses, but
    // not the other way round.
    const auto loose = Lenient([&] { return ParseReal(text, false); });
    const auto strict = Strict([&] { return ParseReal(text, true); });
    if (strict && !loose)
        Finding("ParseReal: strict accepts what the lenient parse refuses", Describe(text, "ParseReal"));
    if (strict && loose && !(*strict == *loose))
        Finding("ParseReal: strict and lenient disagree", Describe(text, "ParseReal"));
    if (strict && !HasDigit(text))
        Finding("ParseReal: strict accepts a text without digits", Describe(text, "ParseReal"));
}

void CheckParseScaled(const QString& text)
{
    const auto loose = Lenient([&] { return ParseScaled(text, false); });
    const auto strict = Strict([&] { return ParseScaled(text, true); });
    if (strict && (!loose || *strict != *loose))
        Finding("ParseScaled: strict and lenient disagree", Describe(text, "ParseScaled"));
    if (strict && !HasDigit(text))
        Finding("ParseScaled: strict accepts a text without digits", Describe(text, "ParseScaled"));
    // The remaining checks need an accepted value to format and convert.
    if (!strict)
        return;
    // The steps -1 and 5 lie outside the decimals checked here; for them the formatter only has to
    // return.
    for (int decimals = -1; decimals <= 5; ++decimals) {
        const QString formatted = FormatScaled(*strict, decimals);
        if (decimals < 0 || decimals > 4)
            continue;
        // Formatting cuts to the decimals shown, never rounds.
        const int64_t cut = *strict / PowerOfTen(4 - decimals);
        // The value 123456 at 2 decimals is cut to 123456 / 100 = 1234, so its text must parse
        // back to 1234. Integer division drops towards zero, so -5 at 3 decimals gives 0.
        const auto back = Strict([&] { return ParseFixed(formatted, decimals, true); });
        if (!back || *back != cut)
            Finding("FormatScaled: text does not parse back to the cut value",
                    Describe(text, "ParseScaled") + QStringLiteral(" -> \"%1\"").arg(formatted));
    }
    // With all four decimals nothing is cut, so the round trip must be exact.
    const QString full = FormatScaled(*strict, 4);
    const auto again = Strict([&] { return ParseScaled(full, true); });
    if (!again || *again != *strict)
        Finding("FormatScaled/ParseScaled: no round trip",
                Describe(text, "ParseScaled") + QStringLiteral(" -> \"%1\"").arg(full));

    // Temperature units: any value converts without overflow; Celsius
    // itself is the identity.
    for (int unit = -1; unit <= 3; ++unit) {
        // For units 1 and 2 the results are not compared; the calls only have to complete. The
        // values -1, 0 and 3 must all behave as Celsius and return the number unchanged.
        const int32_t c = CelsiusFromUnit(*strict, unit);
        UnitFromCelsius(c, unit);
        UnitFromCelsius(*strict, unit);
        if ((unit != 1 && unit != 2) && (c != *strict || UnitFromCelsius(*strict, unit) != *strict))
            Finding("Temperature: the Celsius scale is not the identity", Describe(text, "ParseScaled"));
    }
}

void CheckParseInteger(const QString& text)
{
    // Called without the wrapper, so the lenient form must not throw: an exception here would
    // leave the target and end the run.
    const int32_t loose = ParseInteger(text, false);
    const auto strict = Strict([&] { return ParseInteger(text, true); });
    if (strict && *strict != loose)
        Finding("ParseInteger: strict and lenient disagree", Describe(text, "ParseInteger"));
    if (strict && !HasDigit(text))
        Finding("ParseInteger: strict accepts a text without digits", Describe(text, "ParseInteger"));
    // Also unwrapped: refusing the decimal text of its own result would end the run just as a
    // wrong value does.
    if (strict && ParseInteger(QString::number(*strict), true) != *strict)
        Finding("ParseInteger: no round trip through its decimal text", Describe(text, "ParseInteger"));
}

void CheckScanIntegers(const QString& text)
{
    for (int count = 0; count <= 4; ++count) {
        // One element more than the largest count asked for. The last stays a guard that must
        // still be 0 after each call, and a count of 0 must read nothing.
        int32_t out[5] = {0, 0, 0, 0, 0};
        const int read = ScanIntegers(text, count, out);
        if (read < 0 || read > count)
            Finding("ScanIntegers: count read outside 0..count", Describe(text, "ScanIntegers"));
        if (out[4] != 0)
            Finding("ScanIntegers: wrote past count", Describe(text, "ScanIntegers"));
    }
}

void CheckText(const QString& text, uint8_t control)
{
    // Only the low three bits of control are used: 0 gives -1, 4 gives 3 and 7 gives 6. Factors
    // and temperature units do not come from the input; the checks loop over fixed lists of them.
    const int decimals = (control & 0x07) - 1; // -1 .. 6, beyond the range on purpose
    CheckParseFixed(text, decimals);
    CheckParseReal(text);
    CheckParseScaled(text);
    CheckParseInteger(text);
    CheckScanIntegers(text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::Init(FuzzSupport::ETexts::None);
    // Without a first byte there is no control value. An input of one byte is valid and tests the
    // empty text.
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = static_cast<qsizetype>(size - 1);
    // The two readings part at bytes from 0x80 up: a lone 0xB0 is a degree sign in Latin-1 but
    // malformed in UTF-8.
    CheckText(QString::fromUtf8(text, length), control);
    CheckText(QString::fromLatin1(text, length), control);
    return 0;
}
