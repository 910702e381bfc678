#pragma once

#include "Bus.h"

#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/TypedAudioItemList.h"

#include <atomic>

class Sends;

/**
    The mixer busses plus the master mix every pad without a target bus goes to. Per block the
    owner calls beginBlock, the instrument renders its pads into the master mix or into list
    busses, then renderBusses renders the busses (every source before its target) and the master.

    Everything the audio thread reads here (active busses, render order, targets, delays) changes
    only under the callback lock the owner hands over (the frame's callback lock).
*/
class BusList : public TypedAudioItemList<Bus>, public juce::ChangeListener
{
    ORBO_XMLABLE (BusList)

public:
    BusList();
    ~BusList() override;

    /** The frame's callback lock; until it is set the list uses a lock of its own. */
    void setCallbackLock (juce::CriticalSection* newLock);
    juce::CriticalSection& getCallbackLock() const { return *callbackLock; }

    //==============================================================================
    /** Advances the block counter, prepares the master mix and the active busses. Audio thread. */
    void beginBlock (int numFrames);

    /** The active busses in render order, then the delayed master mix into pair 1. Audio thread. */
    void renderBusses (int numFrames, MultiClientAudioSampleBuffer<float>* outputs);

    juce::uint32 getBlockCounter() const noexcept { return blockCounter; }

    void prepare (int blockSize, double sampleRate) override;

    //==============================================================================
    void setNumOutputPairs (int numPairs);
    int getNumOutputPairs() const { return numOutputPairs; }

    /**
        A bus for the element, or for the user (the effect menu: a chosen effect names the bus
        "<effect> bus", else "bus" + the next number; every registered Sends list gets a send).
    */
    Bus* createNewItem (const juce::XmlElement* element) override;

    /** Input delays so that every bus and the master mix leave with the largest chain latency;
        a change of that latency sends a change message. */
    void updateLatencyCompensation();

    /** The largest chain latency, by which every path through the list is delayed. Any thread. */
    int getAlignmentLatency() const noexcept { return alignmentLatency.load (std::memory_order_relaxed); }
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void setModulationContext (ModulationInfo* info);
    ModulationInfo& getModulationContext() { return modulationContext; }

    juce::Array<Sends*> getRegisteredSends() const { return registry; }
    void registerSends (Sends* sends, bool add);

    /** Only "bus" children become busses. */
    bool acceptsChildElement (const juce::XmlElement& element) override;

    void itemAdded (Bus* bus) override;
    void itemRemoved (Bus* bus) override;

    // What the render reads changes under the callback lock, and the render order follows.
    void addItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;
    void updateActive (AudioItem* item, bool remove) override;
    void setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems) override;

    /** Recomputes the render order (message thread) and publishes it under the callback lock. */
    void updateRenderOrder();
    const juce::Array<Bus*>& getRenderOrder() const { return renderOrder; }

    /** Whether the list is reading its busses; their targets are resolved once all are in. */
    bool isLoadingBusses() const { return loadingBusses; }

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    SSE2TransportBuffer& getMasterMix() { return masterMix; }
    SSE2DelayRing& getMasterDelay() { return *masterDelay; }
    OnOffParameter& getSendsSwitch() { return sendsSwitch; }

protected:
    /** The effect menu for a new bus; tests replace it, as they never run a modal loop. */
    virtual MultiFXChainElement* chooseEffect();

private:
    SSE2TransportBuffer masterMix;
    std::unique_ptr<SSE2DelayRing> masterDelay;
    juce::Array<Sends*> registry;
    OnOffParameter sendsSwitch{"sends", true};
    ModulationInfo modulationContext;
    int numOutputPairs = 1;

    juce::CriticalSection ownLock;
    juce::CriticalSection* callbackLock = &ownLock;

    juce::Array<Bus*> renderOrder;
    std::atomic<bool> anySoloed{false};
    std::atomic<int> alignmentLatency{0};
    juce::uint32 blockCounter = 1;
    bool loadingBusses = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BusList)
    JUCE_DECLARE_NON_COPYABLE (BusList)
};
