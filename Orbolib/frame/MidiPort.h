#pragma once

#include "NodePort.h"

#include <juce_audio_basics/juce_audio_basics.h>

class AudioNode;
class MidiConnection;

/** A port that carries a block's MIDI events and counts the writers that filled it. */
class MidiPort : public TypedNodePort<MidiConnection>
{
public:
    MidiPort (PortList& list, int direction);
    ~MidiPort() override;

    /** Refuses null and non-MIDI ports and a connection that would close a cycle; it has no direction check.
     */
    bool canConnectTo (NodePort* other) override;

    /** Both counters back to 0 for a new block. */
    void resetCounts() noexcept
    {
        blockCount = 0;
        writtenCount = 0;
    }

    juce::MidiBuffer& getMidiBuffer() noexcept { return midiBuffer; }
    int getWrittenCount() const noexcept { return writtenCount; }
    void markWritten() noexcept { ++writtenCount; }
    AudioNode* getAudioNode() const noexcept { return audioNode; }

private:
    juce::MidiBuffer midiBuffer;
    int blockCount = 0;
    int writtenCount = 0;
    AudioNode* audioNode;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiPort)
    JUCE_DECLARE_NON_COPYABLE (MidiPort)
};
