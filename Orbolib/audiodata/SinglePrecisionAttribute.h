#pragma once

#include <juce_core/juce_core.h>
#include "Orbolib/core/XmlElementFunctions.h"

#include <cmath>
#include <limits>

/** A time-line attribute in single precision: the default when it is missing, not a number, or
    beyond the float range (restored files are not trusted). */
inline float readSinglePrecisionAttribute (const juce::XmlElement& element, const char* attribute,
                                           float defaultValue)
{
    const auto value = readStoredNumber (element, attribute, defaultValue);

    if (! (std::abs (value) <= (double) std::numeric_limits<float>::max()))
        return defaultValue;

    return (float) value;
}
