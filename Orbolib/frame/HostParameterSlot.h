#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class AudioProcessorLight;
class OnOffParameter;
class Parameter;

/**
    One of the fixed host parameters "parameter-0" .. "parameter-63". It forwards to whatever
    parameter of the processor's host list stands at its index, and is the placeholder "--" while
    none does. Hosts ask from several threads: the message thread reads the list itself, other
    threads read the binding the message thread last published.
    The base carries the id: JUCE's wrappers take a parameter's id only from that class and give
    any other parameter its index, which the LV2 cannot tell apart ("0" and "1" become "_").
*/
class HostParameterSlot : public juce::AudioProcessorParameterWithID
{
public:
    HostParameterSlot (AudioProcessorLight& owner, int index);

    int getSlotIndex() const noexcept { return index; }

    /** The parameter the slot forwards to, or null. */
    Parameter* getBoundParameter() const;

    /** Publishes the list's parameter at the index; true when it differs from the last one.
        Message thread. */
    bool refreshBinding();

    juce::String getParameterID() const override;
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override;

    static constexpr const char* placeholder = "--";

    /** True while a write of the host is being applied to the bound parameter. */
    bool isApplyingWrite() const noexcept { return applyingWrite.load (std::memory_order_acquire) > 0; }

private:
    AudioProcessorLight& owner;
    const int index;
    std::atomic<Parameter*> binding{nullptr};
    std::atomic<int> applyingWrite{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostParameterSlot)
};

/**
    The host's bypass switch over "power": its value is 1 while power is off, so a host's bypass
    at 1 switches power off. Changes of power made on our side are reported to the host.
*/
class BypassParameterSlot : public juce::AudioProcessorParameterWithID
{
public:
    explicit BypassParameterSlot (OnOffParameter& power);
    ~BypassParameterSlot() override;

    juce::String getParameterID() const override { return "power"; }
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }

private:
    struct PowerWatcher;

    OnOffParameter& power;
    std::unique_ptr<PowerWatcher> watcher;
    std::atomic<bool> settingFromHost{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassParameterSlot)
};
