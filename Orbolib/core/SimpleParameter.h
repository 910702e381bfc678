#pragma once

#include "Parameter.h"

/**
    The concrete parameter: a stored range and default, an integer mode, step counts per modifier
    combination for drags and for the wheel, and the default parsing of typed text.
*/
class SimpleParameter : public virtual ParameterTextReader, public Parameter
{
public:
    SimpleParameter (const juce::String& parameterName, double minimum, double maximum, double defaultValue);
    ~SimpleParameter() override;

    double getMinimum() const override { return minimum; }
    double getMaximum() const override { return maximum; }
    double getDefault() const override { return defaultValue; }

    /** These only store: no change message, no re-clamping of the value. */
    void setMinimum (double v) { minimum = v; }
    void setMaximum (double v) { maximum = v; }
    void setDefault (double v) { defaultValue = v; }
    void setIntegerMode (bool shouldRound) { integerMode = shouldRound; }
    bool isIntegerMode() const { return integerMode; }

    /** In integer mode the value is first rounded (halves to even) and stored rounded. */
    void computeAudioValue (double v) override;

    /** The parameter's own icon first, then the current option's. */
    juce::String getIconName() const override;

    juce::Component* createPopupComponent() override { return nullptr; }

    /** A fraction of the range: 1/500 per pixel of drag and one unit (or a hundredth) per wheel click by
     * default. */
    double getStepSize (const juce::ModifierKeys& mods, bool forWheel) override;

    /** An option name (ignoring case) when there are options, else the leading number. */
    double textToValue (Parameter& parameter, const juce::String& text) override;

    /** Stores the wheel's step count under the modifiers. */
    void setWheelStepCount (const juce::ModifierKeys& mods, double steps);

    /** Stores a step count under the modifiers, in the drag table or else the wheel's. */
    void setStepSize (const juce::ModifierKeys& mods, bool forDrag, double steps);

    /** The list-form element followed by one "stepsize" element per drag step count. */
    void addToParentXml (juce::XmlElement& parent, int xmlFlags, const juce::String& suffix = {}) override;

    /** The list-form restore, then every "stepsize" child of the given element into the drag table. */
    void restoreFromParentXml (const juce::XmlElement& element, int xmlFlags, juce::UndoManager* undoManager,
                               const juce::String& suffix = {}) override;

protected:
    /** Applies integer mode to v and stores the result as the value; returns it. */
    double storeRounded (double v) noexcept;

private:
    double minimum;
    double maximum;
    double defaultValue;
    bool integerMode = false;
    juce::HashMap<int, double> dragStepCounts{101};
    juce::HashMap<int, double> wheelStepCounts{101};
};
