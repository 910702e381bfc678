/*
 * Mixes one stereo channel per block and routes it onward. Within a block beginBlock comes first
 * and stamps the bus as prepared, then sources write their frames in, then process renders them
 * through chain, amp and meter, feeds the sends and hands the result to one destination. The write
 * mark, 0 while nothing has arrived, decides whether a writer replaces or adds. Sources have to
 * render before the bus they feed, so a new target also refreshes the list's render order. Target
 * changes, chain switching and buffer growth take the list's callback lock when there is a list.
 */
#include "Bus.h"
#include "BusEditor.h"
#include "BusGUI.h"
#include "BusList.h"
#include "Sends.h"

#include "Orbolib/frame/MultiClientAudioSampleBuffer.h"

#include <algorithm>

namespace
{
constexpr int maxOutputPairs = 16;
} // namespace

//==============================================================================
BusTargetReference::BusTargetReference (AudioItemList& targetList, Bus& owningItem)
    : AudioItemClientTyped<Bus> (targetList, &owningItem)
    , owningBus (owningItem)
{
}

void BusTargetReference::setItem (AudioItem* newItem, juce::UndoManager* undoManager)
{
    // A refusal returns before the base class or the undo manager is involved. Null, or an item
    // that is not a Bus, casts to null and passes the check, so a target can be cleared this way.
    if (owningBus.wouldCloseCycle (dynamic_cast<Bus*> (newItem)))
        return;

    AudioItemClientTyped<Bus>::setItem (newItem, undoManager);
}

void BusTargetReference::setItemNow (AudioItem* newItem)
{
    // Also the path of undo and redo, which may meet a state that would now close a cycle.
    if (owningBus.wouldCloseCycle (dynamic_cast<Bus*> (newItem)))
        return;

    auto* busses = owningBus.getBusList();
    if (busses == nullptr)
    {
        // Without a list there is neither a callback lock to take nor a render order to refresh.
        AudioItemClientTyped<Bus>::setItemNow (newItem);
        return;
    }

    {
        const juce::ScopedLock sl (busses->getCallbackLock());
        AudioItemClientTyped<Bus>::setItemNow (newItem);
    }

    // Called once the scoped lock has been released, with the new target already stored.
    busses->updateRenderOrder();
}

//==============================================================================
Bus::Bus (BusList* mixer)
    : MonoPhonicMultiFXChain (0)
    , sends (std::make_unique<Sends> (this))
    , amp (std::make_unique<StereoAmp>())
    , busList (mixer)
    , meter (std::make_unique<Meter>())
{
    target = std::make_unique<BusTargetReference> (*mixer, *this);
    jassert (mixer != nullptr);

    // From here on a change of "out" reaches recalculate, which turns the pair number into a
    // channel index.
    out.setRecalculator (this);
    buildOutputOptions (this, mixer->getNumOutputPairs());

    amp->setFactory (StereoAmp::registerFactory());
    amp->getVolume().setMaximum (24.0);

    meter->setColour (juce::Colour (108, 150, 196));
    leftChannel.store (0);
}

Bus::~Bus()
{
    if (sends != nullptr)
        sends->registerWithBusList (false);

    // Weak references to this bus read null from here on, before its members are destroyed.
    masterReference.clear();
}

//==============================================================================
void Bus::beginBlock (int numFrames)
{
    SSE2TransportBuffer::beginBlock (numFrames);

    if (auto* busses = busList.get())
        preparedBlock = busses->getBlockCounter();
}

bool Bus::isPreparedThisBlock() const noexcept
{
    // Without a list the answer is false, so sends and feeding busses skip this bus.
    auto* busses = busList.get();
    return busses != nullptr && preparedBlock == busses->getBlockCounter();
}

void Bus::addInto (SSE2TransportBuffer& destination, const SSE2Buffer& source) noexcept
{
    if (destination.writeMark == 0)
    {
        // The first writer lends its buffer: it is done with it (its sends came first).
        destination.borrowed = const_cast<SSE2Buffer*> (&source);
        // The mark travels with the lent buffer; once it is above 0, the next writer adds instead
        // of lending its own.
        destination.writeMark = writeMark;
        return;
    }

    auto& d = destination.getCurrentBuffer();
    const int end = std::min (writeMark, d.getSize());
    // Clears the frames between the destination's mark and this bus's before adding, as they may
    // hold old data. With marks 128 and 256, frames 128 to 255 are zeroed and the sum then starts
    // from silence there.
    for (int i = destination.writeMark; i < end; ++i)
        d[i] = _mm_setzero_pd();

    destination.writeMark = std::max (destination.writeMark, end);

    const int n = std::min (source.getSize(), d.getSize());
    for (int i = 0; i < n; ++i)
        d[i] = _mm_add_pd (d[i], source[i]);
}

void Bus::process (int numFrames, SSE2TransportBuffer* parent, MultiClientAudioSampleBuffer<float>* outputs)
{
    runBlock (numFrames);

    auto& frames = getCurrentBuffer();
    amp->applyGainAndPan (frames);
    meter->process (frames);

    const int n = frames.getSize();
    const auto& activeSends = sends->getActiveItems();
    // Sends run after amp and meter, so they carry the bus's gain and pan. They also run before
    // addInto, which may lend this buffer to a destination that others then add to.
    for (int s = activeSends.size(); --s >= 0;)
    {
        auto* send = activeSends.getUnchecked (s);
        auto* t = send->getTargetBus();
        const double gain = send->getGain().getValue();
        // A send at 0 adds nothing: frames a target has not been given are zeros anyway. New
        // sends stay active at 0 (one per mixer bus on every pad and layer bus), so an idle kit
        // would otherwise add 16 silent copies per source per block, and 0 x inf would be NaN.
        if (gain == 0.0 || t == nullptr || t == this || !t->isPreparedThisBlock())
            continue;

        const __m128d g = _mm_set1_pd (gain);
        auto& d = t->getCurrentBuffer();
        const int count = std::min (n, d.getSize());

        if (t->writeMark == 0)
        {
            // The first writer overwrites, because the target's buffer has received nothing in
            // this block.
            for (int i = 0; i < count; ++i)
                d[i] = _mm_mul_pd (frames[i], g);

            // Without this mark a following addInto would see 0 and put its borrowed buffer in
            // place of the frames just sent.
            t->writeMark = std::min (writeMark, d.getSize());
        }
        else
        {
            for (int i = 0; i < count; ++i)
                d[i] = _mm_add_pd (d[i], _mm_mul_pd (frames[i], g));
        }
    }

    if (auto* t = getTargetBus())
    {
        // A target left out of this block takes nothing: its buffer may be smaller or stale.
        if (t != this && t->isPreparedThisBlock())
            addInto (*t, frames);
        // A bus with a target ends here even if that target was skipped: its audio is dropped for
        // this block and does not fall back to the parent or the outputs.
        return;
    }

    if (parent != nullptr)
    {
        addInto (*parent, frames);
        return;
    }

    if (outputs == nullptr || numFrames <= 0)
        return;

    // The left index is even, so setting the lowest bit gives its neighbour: 4 becomes 5. A pair
    // beyond the buffer's channels is silently dropped.
    const int left = getLeftChannel();
    const int right = left | 1;
    if (left < 0 || right >= outputs->getNumChannels())
        return;

    auto* l = outputs->getChannelData (left);
    auto* r = outputs->getChannelData (right);
    if (l == nullptr || r == nullptr)
        return;

    const int count =
        std::min ({numFrames, n, outputs->getChannelLength (left), outputs->getChannelLength (right)});
    const double* d = frames.getDoubles();
    for (int i = 0; i < count; ++i)
    {
        // Adds to what the channels already hold, so several busses can share one output pair.
        r[i] = (float)((double)r[i] + d[2 * i]);
        l[i] = (float)((double)l[i] + d[2 * i + 1]);
    }
}

void Bus::prepare (int newBlockSize, double newSampleRate)
{
    MultiFXChain::prepare (newBlockSize, newSampleRate);
    meter->setSampleRate (newSampleRate);

    // beginBlock then allocates nothing for blocks up to this size; the buffer is the audio
    // thread's while a block renders.
    if (own.getCapacity() < newBlockSize)
    {
        auto* busses = busList.get();
        const juce::ScopedLock sl (busses != nullptr ? busses->getCallbackLock() : getLock());
        own.reserve (newBlockSize);
    }
}

void Bus::recalculate (Parameter& parameter)
{
    if (&parameter != &out)
        return;

    // A restored value is not clamped: only pairs the work buffer has become indices.
    const double v = out.getValue();
    // The fraction is cut and the result limited: 3.7 gives pair 3 and left channel 4, 20 gives
    // pair 16 and channel 30, and a non-finite value gives pair 1 and channel 0.
    const int pair = std::isfinite (v) ? (int)std::clamp (std::trunc (v), 1.0, (double)maxOutputPairs) : 1;
    leftChannel.store (std::max (0, 2 * pair - 2), std::memory_order_relaxed);
}

void Bus::buildOutputOptions (Bus* bus, int numPairs)
{
    if (bus == nullptr)
        return;

    auto& p = bus->out;
    p.clearOptions();
    p.setMinimum (1.0);
    p.setMaximum ((double)numPairs);

    // Each option's value is the pair number itself, the form recalculate expects.
    for (int k = (int)std::trunc (p.getMinimum()); k <= numPairs; ++k)
        p.addOption (new ParameterOption ("Out " + juce::String (k), juce::String(), (double)k));
}

void Bus::attachSendsToBusList (juce::UndoManager* undoManager)
{
    sends->setBusList (busList.get(), undoManager);
}

void Bus::removeSends (juce::UndoManager* undoManager)
{
    // Iterates over a copy, so removing a send cannot shift the items still to be visited.
    const auto current = sends->getTypedItems();
    for (int i = current.size(); --i >= 0;)
        current.getUnchecked (i)->removeToTrash (undoManager);
}

void Bus::detachClients (juce::UndoManager* undoManager)
{
    if (auto* busses = busList.get())
    {
        // Also a copy, in case removing sends changes which lists are registered.
        const auto registered = busses->getRegisteredSends();
        for (int i = registered.size(); --i >= 0;)
            registered.getUnchecked (i)->removeSendsTo (this, undoManager);
    }

    AudioItem::detachClients (undoManager);
}

void Bus::setChainEnabled (bool shouldBeEnabled)
{
    if (auto* busses = busList.get())
    {
        const juce::ScopedLock sl (busses->getCallbackLock());
        setEnabled (shouldBeEnabled);
        return;
    }

    setEnabled (shouldBeEnabled);
}

juce::Component* Bus::createComponent()
{
    return new BusGUI (*this);
}

juce::Component* Bus::createEditor()
{
    return new BusEditor (*this);
}

bool Bus::wouldCloseCycle (const Bus* candidate) const
{
    // Bounded: a loop already present elsewhere must not hang the check.
    int steps = 0;
    // Follows the targets from the candidate. With A feeding B and B feeding C, asking C about A
    // visits A, B, then C itself and returns true. A bus proposed as its own target is caught at
    // the first step; null gives false.
    for (auto* b = candidate; b != nullptr && steps < 100000; b = b->getTargetBus(), ++steps)
        if (b == this)
            return true;

    return false;
}

//==============================================================================
void Bus::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    amp->addToXml (element, xmlFlags);
    AudioItem::writeXml (element, xmlFlags);

    auto chain = MultiFXChain::createXml();
    chain->setAttribute ("type", getTypeName());
    writeIdTo (*chain);
    MultiFXChain::writeXml (chain.get(), xmlFlags);
    // The parent element takes ownership of the chain's element, hence the release.
    element->addChildElement (chain.release());

    out.addToParentXml (*element, xmlFlags);

    // Sends that are not attached are left out here, and readXml skips them under the same
    // condition.
    if (sends->isAttached())
        sends->addToXml (element, xmlFlags);

    target->addToXml (element, xmlFlags);
}

void Bus::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    amp->loadFromXml (element, xmlFlags, undoManager);
    AudioItem::readXml (element, xmlFlags, undoManager);
    MultiFXChain::loadFromXml (element, xmlFlags, undoManager);
    out.restoreFromParentXml (*element, xmlFlags, undoManager);

    if (sends->isAttached())
        sends->loadFromXml (element, xmlFlags, undoManager);

    // A list that is reading all its busses resolves the targets once every bus is in.
    auto* busses = busList.get();
    // While the whole list loads, the target may be a bus that has not been read yet.
    if (busses != nullptr && busses->isLoadingBusses())
        return;

    // If the element stores no target, the current one stays as it is.
    if (target->findXml (element) != nullptr)
        target->loadFromXml (element, xmlFlags, undoManager);
}
