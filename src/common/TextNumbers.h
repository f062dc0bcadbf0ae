#pragma once

#include "common/JuceHeaders.h"

#include <cstdint>

// Numbers in the text files: always written with a "." decimal point whatever the
// locale, and read leniently (the number at the start of the text, 0 when none).

// Exactly `decimals` decimals: formatFixed (1.5, 6) is "1.500000".
juce::String formatFixed (double value, int decimals);

// Shortest general form with at most `significantDigits` digits: 0, -3.5, -12.25.
juce::String formatGeneral (double value, int significantDigits = 6);

// The shortest text that reads back as exactly the same value: 0.1, 1234.5678, 1e+21.
juce::String formatShortest (double value);
juce::String formatShortest (float value);

// The integer at the start of the text (leading blanks and a sign allowed); reading
// stops at the first character that does not belong to it. Saturates instead of overflowing.
std::int64_t readLenientInt64 (const juce::String& text);

// As readLenientInt64, limited to the int range.
int readLenientInt (const juce::String& text);

// The decimal number at the start of the text (digits, an optional "." fraction and an
// optional exponent); never infinite or NaN.
double readLenientDouble (const juce::String& text);

// As readLenientDouble, limited to the finite float range.
float readLenientFloat (const juce::String& text);
