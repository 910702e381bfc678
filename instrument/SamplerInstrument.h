#pragma once

#include "instrument/InstrumentResources.h"
#include "instrument/PadHost.h"
#include "instrument/VornGUIState.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/MidiChannelParameter.h"
#include "Orbolib/core/PropertySource.h"
#include "Orbolib/frame/AudioNode.h"
#include "Orbolib/frame/AudioPort.h"
#include "Orbolib/frame/MidiPort.h"
#include "Orbolib/fx/BusList.h"

#include <atomic>
#include <memory>

class MidiRemoteHub;
class OrboFrame;
class SamplerResources;
class VornPadGrid;

/**
    The pad sampler as a node of the routing graph: its MIDI input and stereo output ports, the
    mixer busses, the pad grid, the window layout, MIDI select and the "chan" parameter, and a
    weak link to the shared resources. It renders nothing itself; the module does.

    It is the instrument of its pads and hands its layers their resources (the frame's callback
    lock, the node's busses and ports, the latency, the shared lists). Construction, XML and
    property rows run on the message thread; prepare and release while processing is suspended.
    Lock order: callback, render, a list's lock, a group's lock, a pool's lock.
*/
class SamplerInstrument : public AudioNode,
                          public juce::ChangeListener,
                          public PadInstrumentHost,
                          public PropertySource
{
    ORBO_XMLABLE (SamplerInstrument)

public:
    /** Both may be null; without resources the pads have no sounds, groups or sources. */
    SamplerInstrument (SamplerResources* sharedResources, OrboFrame* owningFrame);
    ~SamplerInstrument() override;

    /** Fills the effect registry; every instrument calls it at construction. */
    using RegistryFill = void (*)();

    /** The product installs its registry fill (which adds only what is missing); tests their own. */
    static void setRegistryFill (RegistryFill fill) noexcept;
    static RegistryFill getRegistryFill() noexcept;

    //==============================================================================
    /** A change of the bus list, a pad bus or the pad selection: the pad selected last shows its
        editor scene; a change of the grid's pads recomputes the latency. Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    virtual bool isBussesVisible() const { return layoutState.bussesVisible; }

    /** Stores the flag in the layout state and sends the node's change message. */
    virtual void setBussesVisible (bool visible);

    /** One row: the pad-map presets of the grid. */
    virtual juce::Array<juce::PropertyComponent*> createPropertyComponents();
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override
    {
        return createPropertyComponents();
    }

    /**
        The square of the most negative predelay (each limited to -1..1, non-finite as 0) of every
        layer and the pad of every audible pad, in seconds, as samples at the processing rate.
        Stored and returned. Message thread.
    */
    virtual int computeLatency();

    //==============================================================================
    /** Stores the rate, then the ports, the pads (layers, voices, busses) and the bus list get
        the block size, so no block of at most that size grows a buffer. */
    void prepare (int blockSize, double newSampleRate) override;
    void releaseResources() override;

    /** Nothing: the module renders. */
    void processAudio() override {}

    /** The node's own latency is the instrument's. */
    int getLatency() override { return getLatencySamples(); }

    juce::Component* createEditorComponent() override { return nullptr; }

    /** The bus list, "chan", the grid, "padmode", then the node's own attributes. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** The bus list, the grid, "chan" (each from its own child, a missing one keeps the member),
        "padmode" (0 when missing), then the node's own part. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    //==============================================================================
    SamplerResources* getSamplerResources() const;

    BusList* getBusList() { return &busses; }

    /** The resources' groups and hub; null without resources. */
    VoiceGroups* getVoiceGroups() const;
    MidiRemoteHub* getMidiSources() const;

    bool getMidiSelect() const noexcept { return midiSelect.load (std::memory_order_relaxed); }

    /** A change message only when the value changes. */
    void setMidiSelect (bool shouldSelect);

    int getPadMode() const noexcept { return padMode; }
    OrboFrame* getFrame() const;

    /** The frame's callback lock (an own one without a frame), held by the audio thread for a block. */
    juce::CriticalSection& getCallbackLock();

    /** The layers' seam: the frame's lock, the node's busses and ports, the resources' lists. */
    InstrumentResources& getLayerResources();

    /** Recomputes the latency on the message thread; elsewhere only asks for it through the notifier. */
    void updateLatency();

    /** Whether a latency recompute waits for the message thread. */
    bool isLatencyUpdatePending() const noexcept { return latencyRequest.isNotificationPending(); }

    /** Whether any group has an active voice, last group first; false without resources. */
    bool anyVoiceActive() const;

    VornPadGrid& getPadGrid() { return *padGrid; }
    VornGUIState& getLayoutState() { return layoutState; }
    MidiChannelParameter& getMidiChannelParameter() { return *midiChannel; }
    MidiPort& getMidiInput() { return midiIn; }
    AudioPort& getAudioOutput() { return audioOut; }

    //==============================================================================
    // The pads' seam.
    InstrumentResources& getResources() override { return getLayerResources(); }
    MidiSender* getMidiSender() override;
    int getMidiChannel() const noexcept override;
    bool isMidiSelectOn() const noexcept override { return getMidiSelect(); }
    double getSampleRate() const noexcept override { return sampleRate.load (std::memory_order_relaxed); }
    int getLatencySamples() const noexcept override { return latency.load (std::memory_order_relaxed); }
    ContextEditorManager* getContextEditorManager() override;
    std::unique_ptr<SoundSetups> createLayerList() override;

    /** The preset list of the frame's product, or null. */
    PresetListBase* getProductPresets() override;

protected:
    /** A product that aligns more than the predelays stores the instrument's share here. */
    void storeLatency (int samples) noexcept { latency.store (samples, std::memory_order_relaxed); }

    /** Built by the constructor; the module's render reads it. */
    std::unique_ptr<VornPadGrid> padGrid;

private:
    class LayerResources;

    juce::WeakReference<SamplerResources> resources;
    VornGUIState layoutState;
    std::atomic<int> latency{0};
    MidiPort midiIn;
    BusList busses;
    std::atomic<double> sampleRate{0.0};
    juce::uint8 padMode = 1;
    std::atomic<bool> midiSelect{false};
    juce::WeakReference<OrboFrame> frame;
    std::unique_ptr<MidiChannelParameter> midiChannel;
    AudioPort audioOut;
    AsyncNotifier::Call latencyRequest{[this] { computeLatency(); }};
    juce::CriticalSection ownCallbackLock;
    std::unique_ptr<LayerResources> layerResources;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SamplerInstrument)
    JUCE_DECLARE_NON_COPYABLE (SamplerInstrument)
};
