#pragma once

#include "ScopedMessageThreadLock.h"

#include "HostParameterSlot.h"

#include "Orbolib/core/ParameterList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    The lower layer of the processor shell: it answers the host's parameter, program, channel-name
    and state questions from one parameter list, "pluginParameters", whose index i is host
    parameter i, and turns the host's state bytes into one XML element and back.

    The host sees 64 fixed parameters "parameter-0" .. "parameter-63" that forward to the list;
    JUCE 7 has no index-based parameter calls that are not deprecated, so the list's own queries
    are project methods here.
*/
class AudioProcessorLight : public juce::AudioProcessor
{
public:
    static constexpr int numHostSlots = 64;

    explicit AudioProcessorLight (const juce::AudioProcessor::BusesProperties& buses);
    ~AudioProcessorLight() override;

    //==============================================================================
    const juce::String getName() const override { return "unnamed"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override
    {
        return "getProgramName(" + juce::String (index) + ")";
    }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override
    {
        getStateInformation (destData);
    }
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override
    {
        setStateInformation (data, sizeInBytes);
    }

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }

    //==============================================================================
    /** True unless parameter index of the host list is read-only. */
    virtual bool isHostAutomatable (int index);

    /** Restores the state from the element; the base does nothing. Message thread. */
    virtual void setStateFromXml (const juce::XmlElement& element);

    /** The state as one element; the base has none. */
    virtual std::unique_ptr<juce::XmlElement> createStateXml();

    //==============================================================================
    ParameterList& getPluginParameters() { return pluginParameters; }
    const ParameterList& getPluginParameters() const { return pluginParameters; }

    int getNumPluginParameters() const { return pluginParameters.getCount(); }
    juce::String getPluginParameterName (int index);
    float getPluginParameterValue (int index);
    juce::String getPluginParameterText (int index);
    float getPluginParameterDefaultValue (int index);

    /** Sets parameter index from a normalised value, with notification and without undo. */
    void setPluginParameterValue (int index, float normalisedValue);

    /** Host slot index (0 .. 63), or null. */
    HostParameterSlot* getHostSlot (int index) const { return slots[index]; }

    /** Publishes the list's current parameters to the slots and tells the host about every slot
        whose parameter was added or replaced. Message thread; it also runs on the list's change
        message. */
    void refreshHostSlots();

    /** The element of JUCE's binary state form (magic number, length, UTF-8 text), read through
        the depth-checked reader; null for data that is no such state. */
    static std::unique_ptr<juce::XmlElement> parseStateData (const void* data, int sizeInBytes,
                                                             juce::String* error = nullptr);

    /** Writes an element in that binary state form; any tree the reader gives can be written. */
    static void writeStateData (const juce::XmlElement& element, juce::MemoryBlock& destData);

protected:
    /** Called first by a destructor: when the host deletes the processor from a thread other than
        the message thread, that thread's callbacks wait until every member is gone. */
    void holdMessageThreadUntilDestroyed();

private:
    // Declared first, so it is released after every other member.
    std::unique_ptr<ScopedMessageThreadLock> teardownLock;

    struct ListWatcher : public juce::ChangeListener
    {
        explicit ListWatcher (AudioProcessorLight& o)
            : owner (o)
        {
        }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { owner.refreshHostSlots(); }
        AudioProcessorLight& owner;
    };

    ParameterList pluginParameters;
    juce::Array<HostParameterSlot*> slots;
    ListWatcher listWatcher{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorLight)
};
