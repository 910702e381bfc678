#pragma once

#include "MultiClientAudioSampleBuffer.h"
#include "NodePort.h"

class AudioConnection;
class AudioNode;

/** A port that carries a block of audio channels; made with 2 channels of 0 samples. */
class AudioPort : public TypedNodePort<AudioConnection>
{
public:
    AudioPort (PortList& list, int direction);
    ~AudioPort() override;

    /** Refuses null and non-audio ports, a second connection, two inputs or two outputs, and any
        connection that would close a cycle. */
    bool canConnectTo (NodePort* other) override;

    /** On an output port, orders the connections by the connection count of their input ends, most first. */
    void sortConnections() override;

    /** Every connection, last to first, hands this block on (audio thread). */
    void pushToConnections() noexcept;

    int getNumChannels() const noexcept { return buffer.getNumChannels(); }
    MultiClientAudioSampleBuffer<float>& getBuffer() noexcept { return buffer; }
    AudioNode* getAudioNode() const noexcept { return audioNode; }

private:
    MultiClientAudioSampleBuffer<float> buffer;
    AudioNode* audioNode;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioPort)
    JUCE_DECLARE_NON_COPYABLE (AudioPort)
};
