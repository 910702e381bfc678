#pragma once

#include "instrument/SamplerInstrument.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class SamplerResources;

/** The host's position of the block plus what the render derives from it per slice. */
struct InstrumentTransport : public juce::AudioPlayHead::PositionInfo
{
    InstrumentTransport()
    {
        setBpm (120.0);
        setPpqPosition (0.0);
    }

    double beatsPerSample = 0.0;    // bpm / (rate × 60), for the current slice
    double positionInSamples = 0.0; // ppq / beatsPerSample, after each slice
    double sliceBeats = 0.0;        // the current slice's length in beats
    double freeRunningPpq = 0.0;    // the beat position while the host is not playing
};

/** Owns the shared resources, built before the instrument part that links them. */
class SamplerResourcesOwner
{
protected:
    explicit SamplerResourcesOwner (OrboFrame* owningFrame);
    ~SamplerResourcesOwner();

    std::unique_ptr<SamplerResources> ownedResources;
};

/**
    The instrument that owns its resources and renders its blocks sample-accurately: each block is
    cut at its MIDI events, modulation and voices render per slice, each event applies between
    two slices, then the pads mix into the busses and the busses into the output port.

    The render runs on the audio thread under the frame's callback lock (the caller's) and the
    render lock (the resources' connection list), and allocates and posts nothing once prepared.
*/
class SamplerInstrumentModule : private SamplerResourcesOwner, public SamplerInstrument
{
    ORBO_XMLABLE (SamplerInstrumentModule)

public:
    explicit SamplerInstrumentModule (OrboFrame* owningFrame);
    ~SamplerInstrumentModule() override;

    /** The instrument's prepare, then the resources'; the block size is the processing block. */
    void prepare (int blockSize, double newSampleRate) override;
    void releaseResources() override;

    /** The instrument's handling. The grid keeps its own latency alignment. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** As the product does before each block: the main port's channels cleared, the bus list's
        block begun, then the render. */
    void processAudio() override;

    /**
        One block of the output port's frame count at the processing rate, cut at the input port's
        MIDI events: the pads, busses and master end in the port's channels (the master added into
        0 and 1). Audio thread, under the callback lock.
    */
    void renderInstrumentBlock();

    /** The transport record; the product copies it into its preview. */
    InstrumentTransport& getPositionInfo() noexcept { return transport; }

    SamplerResources& getOwnedResources() { return *ownedResources; }

    /** The instrument editor, 300 × 300. */
    juce::Component* createEditor() override;

    /** The resources' element, then the instrument's part. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /**
        The resources' element; for "version" 1.7 and older also the voice groups and sounds that
        were direct children (sources before sounds, as the resources read them); then the
        instrument's part and the latency.
    */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

private:
    void renderSlice (int numFrames) noexcept;
    bool applyEvent (const juce::MidiMessage& message) noexcept;
    void readHostPosition() noexcept;

    int remaining = 0;
    int position = 0;
    InstrumentTransport transport;

    JUCE_DECLARE_NON_COPYABLE (SamplerInstrumentModule)
};
