#pragma once

#include <QString>
#include <cstdint>

// Conversions between texts and scaled integers (ten-thousandths of the
// unit: 12.3456 is 123456). Stateless; callable from any thread. Failures
// throw CPrivateException with the language text of
// "IDS_ERROR_INVALID_INPUT_VALUE" or "IDS_ERROR_INVALID_INPUT_INT_VALUE",
// and only when strict is set unless a function says otherwise.

// Scaled value with 0..4 fraction digits, cut and never rounded.
QString FormatScaled(int32_t value, int decimals);

// Decimal text to an integer in units of 10^-decimals ("12.34" with 2 gives
// 1234). On success *rest is the index just behind the stopping blank (or
// the text's end); on failure without strict it is -1 and 0 is returned.
int32_t ParseFixed(const QString& text, int decimals, bool strict, qsizetype* rest = nullptr);

// ParseFixed(text, decimals) times factor, computed in 64 bits; a result
// outside 32 bits is a parse failure (0 without strict).
int32_t ParseFixedTimes(const QString& text, int decimals, int factor, bool strict);

// Real-number text; a character outside "0123456789.-" always fails.
double ParseReal(const QString& text, bool strict);

// Real-number text to ten-thousandths, half away from zero at the fourth
// decimal; a result outside 32 bits is a parse failure (0 without strict).
int32_t ParseScaled(const QString& text, bool strict);

// Decimal integer text (C library rules: leading white space, a sign; the
// value saturates at the 32-bit limits with a range error).
int32_t ParseInteger(const QString& text, bool strict);

// Reads up to count whitespace-separated decimal integers from the start of
// text, as "%d %d" does; returns how many were read. A number that does not
// fit 32 bits ends the scan unread.
int ScanIntegers(const QString& text, int count, int32_t* out);

// Temperatures of scaled values: unit 0 degC, 1 degF, 2 K.
int32_t CelsiusFromUnit(int32_t value, int unit);
int32_t UnitFromCelsius(int32_t value, int unit);
