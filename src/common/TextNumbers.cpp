/*
 * Writes numbers as locale-independent text and reads them leniently from the start of a text.
 * Writing goes through std::to_chars, which ignores the locale, and falls back to a classic-locale
 * stream when the value is not finite, the precision is negative or the buffer is too small.
 * Reading first cuts the leading number out as plain ASCII with numberPrefix and hands only that
 * to std::from_chars, so blanks, a "+" and trailing text never reach the parser. Overflow
 * saturates, and text with no number gives 0.
 */
#include "common/TextNumbers.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace
{
juce::String formatWith (double value, int precision, bool fixed)
{
    // Negative zero compares equal to 0.0, so this assignment turns it into positive zero.
    if (value == 0.0)
        value = 0.0; // no "-0"

    // The same text as a stream in the classic locale ("%.*f" / "%.*g"), without a stream:
    // setlist lines hold several numbers each.
    if (std::isfinite (value) && precision >= 0)
    {
        // The fixed form of DBL_MAX alone has 309 integer digits before any decimals; a precision
        // too large for this buffer makes to_chars fail, and the stream path below is taken.
        char buffer[400];
        const auto [end, error] = std::to_chars (buffer, buffer + sizeof (buffer), value,
                                                 fixed ? std::chars_format::fixed : std::chars_format::general,
                                                 precision);
        if (error == std::errc())
            return juce::String (buffer, (size_t) (end - buffer));
    }

    // Reached for NaN, infinities, a negative precision or a value too long for the buffer; the
    // classic locale keeps "." as the decimal point.
    std::ostringstream out;
    out.imbue (std::locale::classic());
    if (fixed)
        out.setf (std::ios::fixed, std::ios::floatfield);
    out.precision (precision);
    out << value;
    return juce::String (out.str());
}

// The ASCII characters of the number at the start of the text, without a leading "+".
std::string numberPrefix (const juce::String& text, bool allowFraction)
{
    // Worked examples: "  +12.5e3xyz" gives "12.5e3", "-.5" gives "-.5", and "." or "e5" gives an
    // empty string.
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    std::string s;
    if (*p == '-' || *p == '+')
    {
        if (*p == '-')
            s += '-';
        ++p;
    }

    bool anyDigit = false;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        s += (char) *p;
        ++p;
        anyDigit = true;
    }

    // Integers stop before any fraction, so "12.9" reads as 12.
    if (! allowFraction)
        return anyDigit ? s : std::string();

    if (*p == '.')
    {
        std::string fraction;
        auto q = p + 1;
        while (juce::CharacterFunctions::isDigit (*q))
        {
            fraction += (char) *q;
            ++q;
        }
        // A lone "." with no digits on either side is not taken, and p stays in front of it.
        if (anyDigit || ! fraction.empty())
        {
            s += '.';
            s += fraction;
            anyDigit = true;
            p = q;
        }
    }

    if (! anyDigit)
        return {};

    // An "e" with no digits after it, as in "3e" or "3e+", is left out, so "3e" reads as 3.
    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        std::string exponent = "e";
        if (*q == '-' || *q == '+')
        {
            exponent += (char) *q;
            ++q;
        }
        if (juce::CharacterFunctions::isDigit (*q))
        {
            while (juce::CharacterFunctions::isDigit (*q))
            {
                exponent += (char) *q;
                ++q;
            }
            s += exponent;
        }
    }
    return s;
}
}

juce::String formatFixed (double value, int decimals)
{
    return formatWith (value, decimals, true);
}

juce::String formatGeneral (double value, int significantDigits)
{
    return formatWith (value, significantDigits, false);
}

template <typename Number>
static juce::String shortest (Number value)
{
    if (value == 0)
        value = 0;   // no "-0"
    char buffer[64];
    const auto [end, error] = std::to_chars (buffer, buffer + sizeof (buffer), value);
    // Without a precision, to_chars writes the shortest text that reads back exactly; on an error,
    // 17 significant digits still read back as the same double.
    if (error != std::errc())
        return formatGeneral ((double) value, 17);
    return juce::String (buffer, (size_t) (end - buffer));
}

juce::String formatShortest (double value) { return shortest (value); }
juce::String formatShortest (float value) { return shortest (value); }

std::int64_t readLenientInt64 (const juce::String& text)
{
    const auto s = numberPrefix (text, false);
    if (s.empty())
        return 0;

    std::int64_t result = 0;
    const auto [ptr, ec] = std::from_chars (s.data(), s.data() + s.size(), result);
    juce::ignoreUnused (ptr);
    // For example, "99999999999999999999" is out of range; the sign kept in the prefix picks which
    // limit is returned.
    if (ec == std::errc::result_out_of_range)
        return s[0] == '-' ? std::numeric_limits<std::int64_t>::min()
                           : std::numeric_limits<std::int64_t>::max();
    return ec == std::errc() ? result : 0;
}

int readLenientInt (const juce::String& text)
{
    // For example, "3000000000" reads as 3000000000 in int64 and is clamped to 2147483647.
    return (int) juce::jlimit<std::int64_t> (std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max(),
                                             readLenientInt64 (text));
}

double readLenientDouble (const juce::String& text)
{
    const auto s = numberPrefix (text, true);
    if (s.empty())
        return 0.0;

    double result = 0.0;
    const auto [ptr, ec] = std::from_chars (s.data(), s.data() + s.size(), result);
    juce::ignoreUnused (ptr);
    if (ec == std::errc::result_out_of_range)
    {
        // Too large saturates; too small is as good as zero.
        const auto exponentNegative = s.find ("e-") != std::string::npos;
        if (exponentNegative)
            return 0.0;
        return s[0] == '-' ? -DBL_MAX : DBL_MAX;
    }
    if (ec != std::errc() || ! std::isfinite (result))
        return 0.0;
    return result;
}

float readLenientFloat (const juce::String& text)
{
    // "1e39" is a finite double above FLT_MAX; clamping it before the cast keeps the float finite.
    return (float) juce::jlimit (-(double) FLT_MAX, (double) FLT_MAX, readLenientDouble (text));
}
