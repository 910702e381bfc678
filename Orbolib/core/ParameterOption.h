#pragma once

#include "NamableObject.h"

class Parameter;

/** A named choice of a parameter; options may share a value and differ by key. */
class ParameterOption : public SimpleNamableObject
{
public:
    /** Handles the choice of an option itself. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** True when the choice was handled, so the parameter's value is left alone. */
        virtual bool optionSelected (Parameter& parameter, ParameterOption& option) = 0;
    };

    ParameterOption (const juce::String& optionName, Listener* listener, void* key, double value);
    ParameterOption (const juce::String& optionName, const juce::String& iconName, double value);
    ~ParameterOption() override = default;

    double getValue() const { return value; }
    void* getKey() const { return key; }
    Listener* getListener() const { return listener; }
    const juce::String& getIconName() const { return iconName; }

private:
    juce::String iconName;
    double value;
    void* key = nullptr;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterOption)
};
