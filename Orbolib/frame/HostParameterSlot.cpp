/*
 * Gives the host a fixed set of parameters whose targets can change behind them. A
 * HostParameterSlot looks its target up by index on each call: the message thread reads the
 * processor's list, other threads the pointer that refreshBinding last published, so a changed
 * list reaches them only after that call. BypassParameterSlot is tied to one on/off parameter and
 * inverts it; its watcher passes changes on to the host except those the host is making itself.
 */
#include "HostParameterSlot.h"
#include "AudioProcessorLight.h"

#include "Orbolib/core/OnOffParameter.h"

#include <cmath>

HostParameterSlot::HostParameterSlot (AudioProcessorLight& o, int i)
    : juce::AudioProcessorParameterWithID (juce::ParameterID ("parameter-" + juce::String (i)), placeholder)
    , owner (o)
    , index (i)
{
}

Parameter* HostParameterSlot::getBoundParameter() const
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return owner.getPluginParameters().getParameter (index);

    return binding.load (std::memory_order_acquire);
}

bool HostParameterSlot::refreshBinding()
{
    // The exchange publishes the new pointer and returns the previous one in a single step, so the
    // comparison tells whether the binding changed.
    auto* current = owner.getPluginParameters().getParameter (index);
    return binding.exchange (current, std::memory_order_acq_rel) != current;
}

juce::String HostParameterSlot::getParameterID() const
{
    return "parameter-" + juce::String (index);
}

float HostParameterSlot::getValue() const
{
    if (auto* p = getBoundParameter())
        return (float)juce::jlimit (0.0, 1.0, p->getNormalisedValue());

    return 0.0f;
}

void HostParameterSlot::setValue (float newValue)
{
    // A write to an empty slot is dropped. The mark is a counter and not a flag, so that with
    // overlapping writes it holds until the last one ends.
    if (auto* p = getBoundParameter())
    {
        // The bound parameter's report to the host comes back here while this is set.
        applyingWrite.fetch_add (1, std::memory_order_acq_rel);
        p->setNormalisedValue (nullptr, (double)newValue);
        applyingWrite.fetch_sub (1, std::memory_order_acq_rel);
    }
}

float HostParameterSlot::getDefaultValue() const
{
    if (auto* p = getBoundParameter())
        return (float)juce::jlimit (0.0, 1.0, p->getNormalisedDefault());

    return 0.0f;
}

juce::String HostParameterSlot::getName (int maximumStringLength) const
{
    const auto* p = getBoundParameter();
    // A parameter named as the slot only holds the slot until something is bound to it.
    const bool bound = p != nullptr && p->getDisplayName() != getParameterID();
    return (bound ? p->getDisplayName() : juce::String (placeholder)).substring (0, maximumStringLength);
}

juce::String HostParameterSlot::getText (float, int maximumStringLength) const
{
    auto* p = getBoundParameter();
    return (p != nullptr ? p->getText() : juce::String (placeholder)).substring (0, maximumStringLength);
}

float HostParameterSlot::getValueForText (const juce::String& text) const
{
    auto* p = getBoundParameter();
    // Falls back to the current value, so text that cannot be read changes nothing; the range test
    // also prevents a division by zero.
    if (p == nullptr || p->getTextReader() == nullptr || p->getRange() == 0.0)
        return getValue();

    const auto v = p->getTextReader()->textToValue (*p, text);
    if (!std::isfinite (v))
        return getValue();

    // With a minimum of -60 and a range of 72, text read as -24 gives 36 / 72 = 0.5; values
    // outside the range are clamped.
    return (float)juce::jlimit (0.0, 1.0, (v - p->getMinimum()) / p->getRange());
}

bool HostParameterSlot::isAutomatable() const
{
    // An empty slot may be bound later, and hosts ask only once.
    auto* p = getBoundParameter();
    return p == nullptr || !p->isReadOnly();
}

//==============================================================================
struct BypassParameterSlot::PowerWatcher : public ParameterListener
{
    explicit PowerWatcher (BypassParameterSlot& s)
        : slot (s)
    {
    }

    void parameterChanged (Parameter&, juce::UndoManager*) override
    {
        // A change the host made itself is not reported back to it.
        if (!slot.settingFromHost.load())
            slot.sendValueChangedMessageToListeners (slot.getValue());
    }

    BypassParameterSlot& slot;
};

BypassParameterSlot::BypassParameterSlot (OnOffParameter& p)
    : juce::AudioProcessorParameterWithID (juce::ParameterID ("power"), "power")
    , power (p)
    , watcher (std::make_unique<PowerWatcher> (*this))
{
    power.addParameterListener (watcher.get());
}

BypassParameterSlot::~BypassParameterSlot()
{
    // Must come before the watcher is destroyed, as the parameter holds a plain pointer to it.
    power.removeParameterListener (watcher.get());
}

float BypassParameterSlot::getValue() const
{
    return power.isOn() ? 0.0f : 1.0f;
}

void BypassParameterSlot::setValue (float newValue)
{
    // Set around the write so that the watcher stays silent for listener calls made within it. A
    // host value of 0.7 sets power to 0, and getValue then returns 1.
    settingFromHost = true;
    power.setValue (newValue >= 0.5f ? 0.0 : 1.0);
    settingFromHost = false;
}

juce::String BypassParameterSlot::getName (int maximumStringLength) const
{
    return juce::String ("power").substring (0, maximumStringLength);
}

juce::String BypassParameterSlot::getText (float normalisedValue, int maximumStringLength) const
{
    // The text names the state of power, not of the bypass, so 1 reads "off".
    return juce::String (normalisedValue >= 0.5f ? "off" : "on").substring (0, maximumStringLength);
}

float BypassParameterSlot::getValueForText (const juce::String& text) const
{
    // Anything but "off", empty text included, counts as on.
    return text.trim().equalsIgnoreCase ("off") ? 1.0f : 0.0f;
}
