#pragma once

#include "OverSampledBuffer.h"
#include "RoutingNode.h"

class AudioPort;
class MidiPort;

/**
    A node that renders audio. The subclass makes its ports, calls updatePortConnections and
    appends the ports to the typed lists, which block processing walks; it renders in processAudio.
*/
class AudioNode : public RoutingNode
{
    ORBO_XMLABLE (AudioNode)

public:
    explicit AudioNode (const juce::Uuid& identity);
    ~AudioNode() override;

    bool isChainLink() override;
    RoutingNode* getChainSuccessor() override;

    /** Sizes the outputs, zeroes every port's counts and sets the ready counter (audio thread). */
    void prepareBlock (int blockSize) override;

    /** Zeroes unwritten inputs, empties unwritten MIDI inputs, renders, pushes to the connections and
        releases the downstream nodes (audio thread, under the node's lock). */
    void process() override;

    /**
        The block work: inputs hold written data or zeros, MIDI inputs this block's events or
        nothing; fill each used output channel for its length. Audio thread, under the node's lock.
    */
    virtual void processAudio() = 0;

    /** Gives every port storage for blocks of up to n samples, so such blocks allocate nothing.
        Message thread, while no block renders. */
    virtual void reserveBlock (int blockSize);

    /** The samples this node itself delays its audio by. */
    virtual int getLatency() { return 0; }
    /** The largest latency along any path up to this node's output. */
    virtual int getTotalLatency();
    /** Aligns the connections out of every node that feeds this one. */
    virtual void setCompensationDelays();
    /** Delays the connections out of the node so that the nodes it feeds line up. */
    static void alignOutputDelays (AudioNode* node);

    /** Each connection of each audio port, last to first, gets its update. */
    void updatePortConnections();

    const juce::Array<AudioPort*>& getAudioInputs() const noexcept { return audioInputs; }
    const juce::Array<AudioPort*>& getAudioOutputs() const noexcept { return audioOutputs; }
    const juce::Array<MidiPort*>& getMidiInputs() const noexcept { return midiInputs; }
    const juce::Array<MidiPort*>& getMidiOutputs() const noexcept { return midiOutputs; }

    bool sizesOutputBuffers() const noexcept { return sizesOutputs; }
    void setSizesOutputBuffers (bool shouldSize) noexcept { sizesOutputs = shouldSize; }

    /** Room reserved in every MIDI port, in bytes. */
    static constexpr int reservedMidiBytes = 4096;

protected:
    juce::Array<AudioPort*> audioInputs;
    juce::Array<AudioPort*> audioOutputs;
    juce::Array<MidiPort*> midiInputs;
    juce::Array<MidiPort*> midiOutputs;

private:
    bool unusedFlag = true;
    bool sizesOutputs = true;
    OverSampledBuffer overSampledBuffer;

    JUCE_DECLARE_NON_COPYABLE (AudioNode)
};
