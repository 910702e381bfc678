#pragma once

#include "AudioPort.h"
#include "AudioRoutingWeb.h"
#include "MidiPort.h"
#include "OrboFrame.h"

/**
    The processor the plug-in makes: an OrboFrame that owns the routing graph's renderer and binds
    the host's channels and MIDI to four ports of the graph in every block.
*/
class OrboStudioFrame : public OrboFrame
{
public:
    OrboStudioFrame();
    ~OrboStudioFrame() override;

    /** The port whose channels point at the host's channels in each block; null clears it. */
    void setAudioInputPort (AudioPort* port);
    /** The port copied back to the host; its node becomes the root of the graph. */
    void setAudioOutputPort (AudioPort* port);
    void setMidiInputPort (MidiPort* port);
    void setMidiOutputPort (MidiPort* port);

    AudioPort* getAudioInputPort() const { return audioInputPort.get(); }
    AudioPort* getAudioOutputPort() const { return audioOutputPort.get(); }
    MidiPort* getMidiInputPort() const { return midiInputPort.get(); }
    MidiPort* getMidiOutputPort() const { return midiOutputPort.get(); }

    AudioRoutingWeb& getRoutingWeb() noexcept { return routingWeb; }

    /** Stores rate and block size, prepares the product, rebuilds the order and sizes every port
        the blocks use, so no block of at most this size allocates. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    void bindAudioInput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void copyAudioOutput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void releaseAudioInput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    AudioRoutingWeb routingWeb;
    juce::WeakReference<AudioPort> audioInputPort;
    juce::WeakReference<AudioPort> audioOutputPort;
    juce::WeakReference<MidiPort> midiInputPort;
    juce::WeakReference<MidiPort> midiOutputPort;

    JUCE_DECLARE_NON_COPYABLE (OrboStudioFrame)
};
