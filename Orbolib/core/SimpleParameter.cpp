#include "SimpleParameter.h"
#include "Orbolib/core/XmlElementFunctions.h"

#include <cmath>

namespace
{
constexpr int anyModifier = 0xf;
} // namespace

SimpleParameter::SimpleParameter (const juce::String& parameterName, double min, double max, double def)
    : Parameter (parameterName)
    , minimum (min)
    , maximum (max)
    , defaultValue (def)
{
    setTextReader (this);
    setValue (getDefault());
}

SimpleParameter::~SimpleParameter() = default;

double SimpleParameter::storeRounded (double v) noexcept
{
    if (integerMode)
        v = roundHalfToEven (v);

    storeValue (v);
    return v;
}

void SimpleParameter::computeAudioValue (double v)
{
    setAudioCopy (storeRounded (v));
}

juce::String SimpleParameter::getIconName() const
{
    if (iconName.isNotEmpty())
        return iconName;

    return Parameter::getIconName();
}

double SimpleParameter::getStepSize (const juce::ModifierKeys& mods, bool forWheel)
{
    const auto modifierFlags = mods.getRawFlags();
    auto& table = forWheel ? wheelStepCounts : dragStepCounts;

    if (table.contains (modifierFlags) && table[modifierFlags] != 0.0)
        return 1.0 / table[modifierFlags];

    const bool modified = (modifierFlags & anyModifier) != 0;

    if (! forWheel)
        return 1.0 / (modified ? 5000.0 : 500.0);

    auto steps = wheelStepCounts.contains (0) ? wheelStepCounts[0] : 0.0;
    if (steps == 0.0)
    {
        steps = getRange();
        if (steps <= 2.0)
            steps *= 100.0;
    }

    if (modified)
        steps *= 10.0;

    return 1.0 / steps;
}

double SimpleParameter::textToValue (Parameter& parameter, const juce::String& text)
{
    if (options.isEmpty())
        return readStoredNumber (text);

    auto result = parameter.getValue();
    for (auto* option : options)
        if (option->getName().equalsIgnoreCase (text))
            result = option->getValue();

    return result;
}

void SimpleParameter::setWheelStepCount (const juce::ModifierKeys& mods, double steps)
{
    setStepSize (mods, false, steps);
}

void SimpleParameter::setStepSize (const juce::ModifierKeys& mods, bool forDrag, double steps)
{
    (forDrag ? dragStepCounts : wheelStepCounts).set (mods.getRawFlags(), steps);
}

void SimpleParameter::addToParentXml (juce::XmlElement& parent, int xmlFlags, const juce::String& suffix)
{
    Parameter::addToParentXml (parent, xmlFlags, suffix);

    for (juce::HashMap<int, double>::Iterator i (dragStepCounts); i.next();)
    {
        auto* step = parent.createNewChildElement ("stepsize");
        step->setAttribute ("flags", i.getKey());
        step->setAttribute ("value", i.getValue());
    }
}

void SimpleParameter::restoreFromParentXml (const juce::XmlElement& element, int xmlFlags,
                                            juce::UndoManager* undoManager, const juce::String& suffix)
{
    Parameter::restoreFromParentXml (element, xmlFlags, undoManager, suffix);

    for (auto* step : element.getChildWithTagNameIterator ("stepsize"))
    {
        const auto steps = readStoredNumber (*step, "value", 0.0);
        if (std::isfinite (steps))
            dragStepCounts.set (step->getIntAttribute ("flags", 0), steps);
    }
}
