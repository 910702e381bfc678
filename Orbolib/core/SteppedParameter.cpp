/*
 * Builds a whole-number parameter with one option per step and converts values to and from Roman
 * numerals. Typed text goes first to parseRoman and, when that refuses it, to leadingInteger, so
 * both "xii" and "12" give 12. In the other direction the value is limited before toRoman runs,
 * because the length of a numeral grows with the number.
 */
#include "SteppedParameter.h"

#include <cmath>

namespace
{
int romanDigit (juce::juce_wchar c)
{
    switch (juce::CharacterFunctions::toUpperCase (c))
    {
        case 'I':
            return 1;
        case 'V':
            return 5;
        case 'X':
            return 10;
        case 'L':
            return 50;
        case 'C':
            return 100;
        case 'D':
            return 500;
        case 'M':
            return 1000;
        default:
            return 0;
    }
}

double leadingInteger (const juce::String& text)
{
    // JUCE's integer parse negates INT_MIN for "-2147483648"; digits read as a double cannot overflow.
    auto rest = text.trimStart();
    const bool negative = rest.startsWithChar ('-');
    if (negative || rest.startsWithChar ('+'))
        rest = rest.substring (1);

    // Whatever follows the digits is dropped, so "-12 st" gives -12, and text without a leading
    // digit gives 0.
    const auto digits = rest.initialSectionContainingOnly ("0123456789").getDoubleValue();
    return negative ? -digits : digits;
}
} // namespace

SteppedParameter::SteppedParameter (const juce::String& parameterName, int min, int max, int def, bool roman)
    : SimpleParameter (parameterName, min, max, def)
{
    setIntegerMode (true);

    for (int i = min; i <= max; ++i)
        addOption (new ParameterOption (roman ? toRoman (i) : juce::String (i), juce::String(), i));
}

juce::String SteppedParameter::valueToText (Parameter& parameter)
{
    // A damaged preset can store 1e12 here: written out it would be a billion "M"s at every repaint.
    auto v = juce::jlimit (parameter.getMinimum(), parameter.getMaximum(), parameter.getValue());
    // The parameter passed in can have a wider range than this object, so both ranges apply.
    v = juce::jlimit (getMinimum(), getMaximum(), v);
    return toRoman (static_cast<int> (std::trunc (v)));
}

double SteppedParameter::textToValue (Parameter&, const juce::String& text)
{
    double result = 0.0;
    // Empty text succeeds here as 0, matching what toRoman writes for 0, while "-3" fails at the
    // minus sign and is read as decimal.
    if (parseRoman (text, result))
        return result;

    return leadingInteger (text);
}

juce::String SteppedParameter::toRoman (int number)
{
    if (number < 0)
        return juce::String (number);

    // The values must stay in descending order with the subtractive pairs among them: 1994 takes
    // M, CM, XC and IV, giving "MCMXCIV".
    static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char* const texts[] = {"M",  "CM", "D",  "CD", "C",  "XC", "L",
                                        "XL", "X",  "IX", "V",  "IV", "I"};

    juce::String result;
    for (size_t i = 0; i < std::size (values); ++i)
    {
        while (number >= values[i])
        {
            result << texts[i];
            number -= values[i];
        }
    }

    return result;
}

bool SteppedParameter::parseRoman (const juce::String& text, double& result)
{
    juce::Array<int> digits;
    for (auto c : text)
    {
        const auto digit = romanDigit (c);
        if (digit == 0)
            return false;

        digits.add (digit);
    }

    // The closing 0 gives the last digit a follower that is never larger, so it is always added.
    digits.add (0);

    double sum = 0.0;
    // A digit smaller than its follower is subtracted: "XIV" gives 10 - 1 + 5 = 14.
    for (int i = 0; i + 1 < digits.size(); ++i)
        sum += digits[i] < digits[i + 1] ? -digits[i] : digits[i];

    result = sum;
    return true;
}
