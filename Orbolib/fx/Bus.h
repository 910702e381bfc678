#pragma once

#include "Meter.h"
#include "MonoPhonicMultiFXChain.h"
#include "StereoAmp.h"

#include "Orbolib/core/AudioItemClientTyped.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/SimpleParameter.h"

#include <atomic>

class BusList;
class BusTargetReference;
class Sends;
template <typename> class MultiClientAudioSampleBuffer;

/**
    A stereo mixing channel. Pads, layers, sends and other busses write into it during a block;
    its render runs the gathered audio through its chain, amp, meter and sends, then hands it to
    one destination: its target bus, else the parent mix, else its output pair.

    Writes reach a bus only in a block it was prepared for (its mark equals the list's block
    counter); a bus left out of this block (muted, silenced by a solo) takes none.
*/
class Bus : public MonoPhonicMultiFXChain, public ParamaterRecalculator
{
    ORBO_XMLABLE (Bus)

public:
    /** The list is required: the output options come from it. */
    explicit Bus (BusList* list);
    ~Bus() override;

    //==============================================================================
    /** Own buffer sized to n (grows only), write mark 0, nothing borrowed, marked for this block. */
    void beginBlock (int numFrames);

    /** Whether beginBlock ran since the list's last block begin. Audio thread. */
    bool isPreparedThisBlock() const noexcept;

    /**
        Renders the gathered block once: chain, amp, meter, sends, then the target, the parent
        or the output pair (channels of outputs; none outside it). Audio thread.
    */
    void process (int numFrames, SSE2TransportBuffer* parent, MultiClientAudioSampleBuffer<float>* outputs);

    /** The chain, the meter's rate, and the own buffer reserved for the block size. */
    void prepare (int blockSize, double sampleRate) override;

    /** "out" changed: the output pair follows, limited to pairs 1..16. */
    void recalculate (Parameter& parameter) override;

    /** The options "Out 1" .. "Out n" and the range 1..n. */
    static void buildOutputOptions (Bus* bus, int numPairs);

    void attachSendsToBusList (juce::UndoManager* undoManager);
    void removeSends (juce::UndoManager* undoManager);

    /** First the sends to this bus in every registered list, then the references to it. */
    void detachClients (juce::UndoManager* undoManager) override;

    /** The chain switch; under the callback lock, as the audio thread reads it. */
    void setChainEnabled (bool shouldBeEnabled);

    /** The tile (BusGUI) and the editor (BusEditor). */
    juce::Component* createComponent() override;
    juce::Component* createEditor() override;

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    //==============================================================================
    /** True when making target the target of this bus would lead back to this bus. */
    bool wouldCloseCycle (const Bus* target) const;

    Bus* getTargetBus() const;
    BusTargetReference& getTarget() { return *target; }
    Sends& getSends() { return *sends; }
    SimpleParameter& getOut() { return out; }
    StereoAmp& getAmp() { return *amp; }
    Meter& getMeter() { return *meter; }
    juce::ChangeBroadcaster& getReceivers() { return receivers; }
    BusList* getBusList() const { return busList.get(); }

    int getLeftChannel() const noexcept { return leftChannel.load (std::memory_order_relaxed); }
    int getRightChannel() const noexcept { return getLeftChannel() | 1; }

private:
    void addInto (SSE2TransportBuffer& destination, const SSE2Buffer& source) noexcept;

    std::unique_ptr<Sends> sends;
    SimpleParameter out{"out", 1.0, 16.0, 1.0};
    std::unique_ptr<BusTargetReference> target;
    std::unique_ptr<StereoAmp> amp;
    juce::ChangeBroadcaster receivers;
    juce::WeakReference<BusList> busList;
    std::unique_ptr<Meter> meter;

    // The right channel is always the left one | 1, so one value carries the pair.
    std::atomic<int> leftChannel{0};

    // The list's block counter when beginBlock last ran; the list's counter never equals the start.
    juce::uint32 preparedBlock = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Bus)
    JUCE_DECLARE_NON_COPYABLE (Bus)
};

/** The bus a bus feeds. A bus that would lead back to the owner is refused. */
class BusTargetReference : public AudioItemClientTyped<Bus>
{
public:
    BusTargetReference (AudioItemList& list, Bus& owner);

    void setItem (AudioItem* newItem, juce::UndoManager* undoManager) override;

    /** Under the callback lock: the audio thread reads the target. */
    void setItemNow (AudioItem* newItem) override;

private:
    Bus& owningBus;
};

inline Bus* Bus::getTargetBus() const
{
    return target != nullptr ? target->getTypedItem() : nullptr;
}
