/*
 * Mixes the busses and the master mix, and keeps the order and the delays they need. On the audio
 * thread beginBlock comes first, then the pads write, then renderBusses runs. On the message
 * thread, edits to the list rebuild the render order and, where latency can change, the delays.
 * Both sides meet at the callback lock: new data is worked out first where possible and then put
 * in place under it. Loading reads all busses before it resolves their targets.
 */
#include "BusList.h"
#include "MultiFXChainElemtentManager.h"
#include "Sends.h"

#include "Orbolib/frame/MultiClientAudioSampleBuffer.h"

#include <algorithm>

BusList::BusList()
    : masterDelay (std::make_unique<SSE2DelayRing>())
{
}

BusList::~BusList()
{
    // Stops the busses from calling back into a list that is being destroyed.
    for (auto* bus : getTypedItems())
        bus->removeChangeListener (this);

    {
        const juce::ScopedLock sl (*callbackLock);
        renderOrder.clear();
    }

    masterReference.clear();
}

void BusList::setCallbackLock (juce::CriticalSection* newLock)
{
    // Null goes back to the list's own lock. The pointer is swapped without holding either lock,
    // so call this before other threads start to use it.
    callbackLock = newLock != nullptr ? newLock : &ownLock;
}

//==============================================================================
void BusList::beginBlock (int numFrames)
{
    // Never 0 and never a bus's initial mark, so a bus prepared in no block stays unprepared.
    if (++blockCounter == 0)
        blockCounter = 1;

    masterMix.beginBlock (numFrames);

    const auto& active = getActiveItems();
    // Busses outside the active list are not started here.
    for (int i = active.size(); --i >= 0;)
        active.getUnchecked (i)->beginBlock (numFrames);
}

// Takes no lock itself. renderOrder is swapped under the callback lock, so the caller must be
// inside that lock for the whole block.
void BusList::renderBusses (int numFrames, MultiClientAudioSampleBuffer<float>* outputs)
{
    for (auto* bus : renderOrder)
        if (bus->isPreparedThisBlock())
            bus->process (numFrames, nullptr, outputs);

    masterMix.fillToEnd (numFrames);
    auto& master = masterMix.getCurrentBuffer();
    // Runs before the early return below, so the delay line keeps moving while a bus is soloed and
    // holds current sound when the solo ends.
    masterDelay->process (master);

    // A soloed bus silences the master mix, which carries the pads that have no target bus. The
    // busses have already been rendered by then, even if there are no outputs.
    if (anySoloed.load (std::memory_order_relaxed) || numFrames <= 0 || outputs == nullptr ||
        outputs->getNumChannels() < 2)
        return;

    auto* l = outputs->getChannelData (0);
    auto* r = outputs->getChannelData (1);
    if (l == nullptr || r == nullptr)
        return;

    // The shortest of the four lengths wins: for 512 frames and channels of 512 and 256 samples,
    // 256 are added.
    const int count = std::min (
        {numFrames, master.getSize(), outputs->getChannelLength (0), outputs->getChannelLength (1)});
    const double* d = master.getDoubles();
    for (int i = 0; i < count; ++i)
    {
        // Adds to what the busses have already written to this pair. The first number of each
        // frame belongs to the second channel, the second to the first.
        r[i] = (float)((double)r[i] + d[2 * i]);
        l[i] = (float)((double)l[i] + d[2 * i + 1]);
    }
}

void BusList::prepare (int newBlockSize, double newSampleRate)
{
    TypedAudioItemList<Bus>::prepare (newBlockSize, newSampleRate);

    // The buffer only grows. Growing moves storage that the audio thread writes to, hence the
    // lock; a large enough buffer costs no lock at all.
    if (masterMix.own.getCapacity() < newBlockSize)
    {
        const juce::ScopedLock sl (*callbackLock);
        masterMix.own.reserve (newBlockSize);
    }

    updateLatencyCompensation();
}

//==============================================================================
void BusList::setNumOutputPairs (int numPairs)
{
    numOutputPairs = numPairs;

    const auto& busses = getTypedItems();
    for (int i = busses.size(); --i >= 0;)
        Bus::buildOutputOptions (busses.getUnchecked (i), numPairs);
}

MultiFXChainElement* BusList::chooseEffect()
{
    auto* product = MultiFXChainElemtentManager::getInstance()->chooseAndCreate (0);
    if (auto* e = dynamic_cast<MultiFXChainElement*> (product))
        return e;

    // The menu may create something that is no chain element. That object is deleted here, and a
    // null product passes through harmlessly, since deleting null does nothing.
    delete dynamic_cast<Object*> (product);
    return nullptr;
}

Bus* BusList::createNewItem (const juce::XmlElement* element)
{
    if (element != nullptr && !acceptsChildElement (*element))
        return nullptr;

    auto* bus = new Bus (this);
    static_cast<ModulationInfo&> (static_cast<MultiFXChain&> (*bus)).copyFrom (modulationContext);

    // A bus read from XML stops here: its name and effects come from the element, so no menu may
    // open.
    if (element != nullptr)
        return bus;

    if (auto* effect = chooseEffect())
    {
        effect->moveToList (bus, -1, nullptr);
        bus->setName (effect->getName() + " " + getItemTypeName());
    }
    else
    {
        // The bus is not in the list yet, so with two busses present the new one gets number 3.
        bus->setName (getItemTypeName() + juce::String (size() + 1));
    }

    for (int i = registry.size(); --i >= 0;)
        registry.getUnchecked (i)->addSendTo (bus, nullptr);

    return bus;
}

void BusList::updateLatencyCompensation()
{
    const auto& busses = getTypedItems();

    // Works out the largest chain latency and gives each bus the difference as input delay.
    // Latencies of 0, 64 and 256 samples give delays of 256, 192 and 0. The master mix has no
    // chain, so it waits the full 256.
    int most = 0;
    for (auto* bus : busses)
        most = std::max (most, bus->getLatencySamples());

    // The delays are storage the audio thread runs through.
    const juce::ScopedLock sl (*callbackLock);

    for (int i = busses.size(); --i >= 0;)
    {
        auto* bus = busses.getUnchecked (i);
        bus->getDelayRing().setDelay (most - bus->getLatencySamples());
    }

    masterDelay->setDelay (most);

    // Listeners hear of it only if the largest value moved; a bus changing below that maximum just
    // gets a new delay.
    if (alignmentLatency.exchange (most, std::memory_order_relaxed) != most)
        sendChangeMessage();
}

void BusList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Which bus has changed does not matter: one new latency can shift the delays of all the
    // others.
    updateLatencyCompensation();
    sendChangeMessage();
}

void BusList::setModulationContext (ModulationInfo* info)
{
    if (info == nullptr)
        return;

    // Kept as a copy as well, for busses that are created or added later.
    modulationContext.copyFrom (*info);

    const auto& busses = getTypedItems();
    for (int i = busses.size(); --i >= 0;)
        static_cast<ModulationInfo&> (static_cast<MultiFXChain&> (*busses.getUnchecked (i)))
            .copyFrom (modulationContext);
}

void BusList::registerSends (Sends* sends, bool add)
{
    if (sends == nullptr)
        return;

    // A layer re-registers on every arrival in a list (undo, redo, moves): one entry each.
    if (add)
        registry.addIfNotAlreadyThere (sends);
    else
        registry.removeAllInstancesOf (sends);
}

bool BusList::acceptsChildElement (const juce::XmlElement& element)
{
    return element.hasTagName (getItemTypeName());
}

void BusList::itemAdded (Bus* bus)
{
    // A bus can also arrive by undo or by a move, with settings from before the last
    // setModulationContext, so they are copied on each arrival.
    static_cast<ModulationInfo&> (static_cast<MultiFXChain&> (*bus)).copyFrom (modulationContext);
    bus->addChangeListener (this);
}

void BusList::itemRemoved (Bus* bus)
{
    bus->removeChangeListener (this);
}

//==============================================================================
void BusList::addItem (ListItem* item, int index)
{
    {
        const juce::ScopedLock sl (*callbackLock);
        TypedAudioItemList<Bus>::addItem (item, index);
    }

    updateRenderOrder();
    updateLatencyCompensation();
}

void BusList::removeItem (ListItem* item)
{
    {
        const juce::ScopedLock sl (*callbackLock);
        TypedAudioItemList<Bus>::removeItem (item);
    }

    updateRenderOrder();
    updateLatencyCompensation();
}

void BusList::updateActive (AudioItem* item, bool remove)
{
    {
        const juce::ScopedLock sl (*callbackLock);
        TypedAudioItemList<Bus>::updateActive (item, remove);
    }

    // The delays count every bus in the list, active or not, so here the order alone has to be
    // redone.
    updateRenderOrder();
}

void BusList::setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems)
{
    {
        const juce::ScopedLock sl (*callbackLock);
        TypedAudioItemList<Bus>::setActiveItems (audibleItems);
    }

    updateRenderOrder();
}

// Picks, again and again, the first waiting bus that no other waiting bus feeds. Take a list A, B,
// C where A feeds C. The waiting row is C, B, A; C must wait for A, so B goes first, then A, then
// C. Without targets the result is C, B, A.
void BusList::updateRenderOrder()
{
    juce::Array<Bus*> order;
    bool soloed = false;
    {
        const juce::ScopedLock sl (getLock());

        // The list's own order, last first, wherever every source already comes before its target.
        juce::Array<Bus*> pending;
        for (auto* bus : getActiveItems())
            pending.insert (0, bus);

        // Looks at all busses, not just the active ones.
        for (auto* bus : getTypedItems())
            soloed = soloed || bus->isSoloed();

        // Memory is taken here, before the callback lock, so audio does not wait for an
        // allocation.
        order.ensureStorageAllocated (pending.size());

        while (!pending.isEmpty())
        {
            int pick = -1;
            for (int i = 0; i < pending.size() && pick < 0; ++i)
            {
                // Only busses still waiting count as sources. A source that is inactive or already
                // placed does not hold its target back.
                bool fed = false;
                for (auto* other : pending)
                    if (other != pending.getUnchecked (i) &&
                        other->getTargetBus() == pending.getUnchecked (i))
                        fed = true;

                if (!fed)
                    pick = i;
            }

            // Targets never close a cycle; should one appear anyway, the rest keeps the list's order.
            if (pick < 0)
                pick = 0;

            order.add (pending.removeAndReturn (pick));
        }
    }

    {
        // The list lock has been released by now, so this method never holds both locks together.
        // The swap leaves the old array in order, which is freed on return, after the callback
        // lock is let go.
        const juce::ScopedLock sl (*callbackLock);
        renderOrder.swapWith (order);
        anySoloed.store (soloed, std::memory_order_relaxed);
    }
}

//==============================================================================
void BusList::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    // With a null element the list just ends up empty, and the steps after the loading still run.
    clear (undoManager);

    if (element != nullptr)
    {
        // Targets are resolved once every bus is in: a bus may feed one stored after it.
        juce::Array<std::pair<Bus*, const juce::XmlElement*>> read;
        // Raised while the busses are created, so isLoadingBusses() can tell them that a target
        // may not be there yet.
        loadingBusses = true;

        for (auto* child : element->getChildIterator())
            if (!child->isTextElement() && acceptsChildElement (*child))
                if (auto* bus = dynamic_cast<Bus*> (createItemFromXml (undoManager, child, xmlFlags)))
                    read.add (std::make_pair (bus, static_cast<const juce::XmlElement*> (child)));

        loadingBusses = false;

        for (auto& [bus, child] : read)
            if (bus->getTarget().findXml (child) != nullptr)
                bus->getTarget().loadFromXml (child, xmlFlags, undoManager);

        sendsSwitch.restoreFromParentXml (*element, xmlFlags, undoManager);
    }

    restoreSelection (element, xmlFlags);
    // Called directly instead of waiting for the message loop, so mute and solo are settled before
    // the render order is built from the active busses.
    getMuteSoloSet().handleAsyncUpdate();
    updateRenderOrder();
    updateLatencyCompensation();
    sendChangeMessage();
}

void BusList::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    TypedAudioItemList<Bus>::writeXml (element, xmlFlags);
    sendsSwitch.addToParentXml (*element, xmlFlags);
}
