#pragma once

#include "instrument/PadGrid.h"
#include "instrument/VornPad.h"

#include <atomic>

class BusList;
class SSE2TransportBuffer;

/**
    The instrument's grid of product pads: it applies the user's or the factory's default pad map
    at construction, mixes the layer busses into the pad busses and those into the master once per
    block, keeps the layers' latency compensation so that every layer reaches the master after the
    same A + B samples, and follows the pad selection with the sound selection.

    The grid hears every pad bus and layer bus (and their targets), every pad's layer list and the
    bus list: a chain latency, a bus target, a layer or a pad that changes recomputes the
    compensation on the message thread.
*/
class VornPadGrid : public PadGrid
{
public:
    /**
        Takes the hub, the callback lock and the sound list from the instrument, whose resources
        (bus list, voice groups, sounds) must exist already. Applies "default.xml" of the pad-map
        list (user folder, then factory folder) when it parses, else sets cols × rows.
    */
    VornPadGrid (PadInstrumentHost& instrument, int numColumns = 4, int numRows = 4);
    ~VornPadGrid() override;

    /** A product pad of the instrument. */
    Pad* createPad() override;

    //==============================================================================
    /**
        Each active pad, last first: its active layers' busses into the pad bus, then the pad bus
        into the master input (or the busses' own targets). Audio thread, under the callback lock;
        allocates nothing.
    */
    void renderPads (int numFrames, SSE2TransportBuffer* masterInput);

    /** Bus::beginBlock on every pad bus and every layer bus. Audio thread, under the callback lock. */
    void beginPadBusses (int numFrames);

    /**
        A = the pads' bus latencies summed, B = the pads' largest layer-bus latencies summed; each
        layer's delay becomes A + B − P + (P when its bus has a target) − L. Message thread.
    */
    void updateLatencyCompensation();

    /** The last A + B, in frames. Any thread. */
    int getAlignmentLatency() const noexcept { return alignmentLatency.load (std::memory_order_relaxed); }

    /** Sends a change message (message thread) whenever the A + B changed. */
    juce::ChangeBroadcaster& getAlignmentBroadcaster() { return alignmentBroadcaster; }

    //==============================================================================
    /** The selection: none deselects every sound, else the first selected pad's first selected
        layer shows its sound (none without a selected layer); the pad selected last gets the
        editors' current scene. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Every pad of the list, prepared and released with the list's values. */
    using PadGrid::prepare;
    using PadGrid::releaseResources;

    /** The pads of the list as product pads, in list order. */
    juce::Array<VornPad*> getVornPads() const;

    /** The product pad at (c, r), or null. */
    VornPad* getVornPad (int column, int row) const;

    PadInstrumentHost* getInstrument() const { return instrument.get(); }

protected:
    void gridRebuilt() override;

private:
    /** Hears the busses and layer lists the compensation depends on. */
    struct LatencyWatch : public juce::ChangeListener
    {
        explicit LatencyWatch (VornPadGrid& g)
            : grid (g)
        {
        }
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;
        VornPadGrid& grid;
    };

    void rewatch();
    void unwatch (Bus& bus);
    void unwatchAll();
    void deselectAllSounds();

    juce::WeakReference<PadInstrumentHost> instrument;
    LatencyWatch latencyWatch{*this};
    juce::WeakReference<BusList> watchedBusList;
    juce::Array<juce::WeakReference<Bus>> watchedBusses;
    juce::Array<juce::WeakReference<SoundSetups>> watchedLayerLists;
    juce::ChangeBroadcaster alignmentBroadcaster;
    std::atomic<int> alignmentLatency{0};

    JUCE_DECLARE_NON_COPYABLE (VornPadGrid)
};
