/*
 * Builds an option either with a listener and key, or with an icon, leaving listener and key null.
 */
#include "ParameterOption.h"

ParameterOption::ParameterOption (const juce::String& optionName, Listener* l, void* k, double v)
    : value (v)
    , key (k)
    , listener (l)
{
    setName (optionName);
}

ParameterOption::ParameterOption (const juce::String& optionName, const juce::String& icon, double v)
    : iconName (icon)
    , value (v)
{
    setName (optionName);
}
