#pragma once

#include <juce_core/juce_core.h>

/** The condition text that every search and count query of the browser appends, and the values
    of its placeholders in order. */
struct SortelleFilter
{
    juce::String text;
    juce::Array<juce::var> values;
};
