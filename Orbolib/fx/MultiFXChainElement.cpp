/*
 * Implements the common part of an effect: state, parameter curves, oversampling, dry and wet
 * mixing, XML and editors. A block goes through curve filling, upsampling, processStereoFrames,
 * the mix and downsampling, all under the locks of both oversamplers, taken realtime first.
 * Preparation and oversampler callbacks size the buffers beforehand, so that processing finds its
 * storage reserved. Parameter curves start from a base value and get their connections applied on
 * top, either live or from the snapshot set for the current thread. Each stereo frame is one
 * __m128d with left in the high half and right in the low half.
 */
#include "MultiFXChainElement.h"
#include "ModulationSnapshot.h"
#include "MultiFXChain.h"
#include "MultiFXChainElementFactory.h"
#include "MultiFXChainElemtGUI.h"
#include "MultiFXEditorII.h"
#include "MultiFXGUI.h"
#include <cstddef>

#include "Orbolib/core/DragPayload.h"
#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/gui/ParameterPropertyComp.h"
#include "Orbolib/core/Translate.h"
#include "Orbolib/frame/MultiClientAudioSampleBuffer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace
{
// Set only by a thread rendering a chain outside the audio callback, for the length of a chunk.
thread_local const ModulationSnapshot* threadSnapshot = nullptr;

void zeroFrames (SSE2Buffer& buffer) noexcept
{
    for (int k = 0; k < buffer.getSize(); ++k)
        buffer[k] = _mm_setzero_pd();
}
} // namespace

// A negative size becomes 0, which means an element without state. Dry starts at 0 and wet at 1,
// so a new element outputs the effect alone.
MultiFXChainElement::MultiFXChainElement (int size)
    : stateSize (std::max (0, size))
{
    dry = std::make_unique<PercentageParameter> ("dry", 0.0, 0.0, 1.0);
    wet = std::make_unique<PercentageParameter> ("wet", 1.0, 0.0, 1.0);

    // Set so that the setOffline (false) below takes effect.
    offline = true;
    settingsShown = false;
    parameters.setName ("parameters");
    sampleRate = 0.0;

    mono.setDisplayName ("signal is mono");
    mono.setHelpText (Translate::translate ("shared", "signalIsMono"));

    // Renderer 0 has to exist from the start: the block methods fetch it unchecked, and setOffline
    // below assigns an oversampler to the renderers present.
    renderers.add (new MultiOverSampler::Renderer (realtimeOverSampler));

    realtimeOverSampler.setName ("realtime oversampling");
    offlineOverSampler.setName ("offline oversampling");
    offlineOverSampler.setSyncSource (&realtimeOverSampler);
    // Both oversamplers are written into the same parent element, and the prefix keeps their
    // entries apart.
    offlineOverSampler.setPrefix ("offline");

    dry->setDisplayName ("dry through");
    dry->setHelpText (Translate::translate ("shared", "dryThrough"));
    dry->setIconName ("dry");
    wet->setDisplayName ("wet through");
    wet->setHelpText (Translate::translate ("shared", "wetThrough"));
    wet->setIconName ("wet");

    setChannelConfiguration (2, 2);
    setOffline (false);
}

MultiFXChainElement::~MultiFXChainElement()
{
    for (auto* os : {&realtimeOverSampler, &offlineOverSampler})
    {
        // Either oversampler may have the two listeners, depending on the last setOffline, so both
        // are cleared. Holding the lock keeps the removal from overlapping a block that is being
        // processed.
        const juce::ScopedLock sl (os->getLock());
        os->removeListener (&sizer);
        os->removeListener (this);
    }

    // Undoes listenToParameters, so that no parameter keeps a pointer to the relay of a destroyed
    // element.
    for (int i = parameters.getCount(); --i >= 0;)
        if (auto* p = parameters.getParameter (i))
            p->removeChangeListener (&changeRelay);
}

//==============================================================================
void MultiFXChainElement::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    beforeWriteXml (element, xmlFlags);

    // This attribute is what lets MultiFXChain::createNewItem pick the right type on loading. An
    // element without a factory writes none.
    if (auto* maker = getFactory())
        element->setAttribute ("typename", maker->getName());

    mono.addToParentXml (*element, xmlFlags);
    dry->addToParentXml (*element, xmlFlags);
    wet->addToParentXml (*element, xmlFlags);

    AudioItem::writeXml (element, xmlFlags);

    realtimeOverSampler.addToXml (element, xmlFlags);
    offlineOverSampler.addToXml (element, xmlFlags);

    parameters.writeToXml (*element, xmlFlags);

    for (int i = persistentParts.size(); --i >= 0;)
        persistentParts.getUnchecked (i)->addToXml (element, xmlFlags);
}

void MultiFXChainElement::readXml (const juce::XmlElement* element, int xmlFlags,
                                   juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    AudioItem::readXml (element, xmlFlags, undoManager);

    // Presets, copies and duplicates keep the oversampling the user set here.
    if (xmlFlags == XmlFlags::fullState)
    {
        realtimeOverSampler.loadFromXml (element, XmlFlags::fullState, undoManager);
        offlineOverSampler.loadFromXml (element, XmlFlags::fullState, undoManager);
    }

    mono.restoreFromParentXml (*element, xmlFlags, undoManager);
    dry->restoreFromParentXml (*element, xmlFlags, undoManager);
    wet->restoreFromParentXml (*element, xmlFlags, undoManager);

    // The older name of the parameter-list child; read through a renamed copy, so the caller's
    // document stays as it came.
    const juce::XmlElement* legacy = nullptr;
    // Scans all children without stopping, so the last match is kept; only whether one exists
    // matters, since the renaming below covers every match.
    for (auto* child : element->getChildWithTagNameIterator ("parameters"))
        if (child->getStringAttribute ("name") == "pluginParameters")
            legacy = child;

    if (legacy != nullptr)
    {
        juce::XmlElement renamed (*element);
        for (auto* child : renamed.getChildWithTagNameIterator ("parameters"))
            if (child->getStringAttribute ("name") == "pluginParameters")
                child->setAttribute ("name", "parameters");

        parameters.restoreFromXml (renamed, xmlFlags, undoManager);
    }
    else
    {
        parameters.restoreFromXml (*element, xmlFlags, undoManager);
    }

    for (int i = persistentParts.size(); --i >= 0;)
        persistentParts.getUnchecked (i)->loadFromXml (element, xmlFlags, undoManager);
}

//==============================================================================
void MultiFXChainElement::listChanged (List* newList)
{
    // Also the trash: a removed element no longer knows a chain.
    setChain (dynamic_cast<MultiFXChain*> (newList));
}

void MultiFXChainElement::detachClients (juce::UndoManager* undoManager)
{
    AudioItem::detachClients (undoManager);

    // A detached element must not leave connections pointing at its parameters. The undo manager
    // is handed on so that the removal can take part in the same undo step as the base class's
    // work.
    for (int i = parameters.getCount(); --i >= 0;)
        if (auto* p = parameters.getParameter (i))
            p->removeAllConnections (undoManager);
}

// Stores rate and block size before anything is sized from them, then resets the state, sets the
// parameters to mono or polyphonic and lets allocateChannelBuffers pass the rate to the
// oversamplers. The element must already know its chain, as isInVoiceChain decides two of these
// steps.
void MultiFXChainElement::prepare (int newBlockSize, double newSampleRate)
{
    // An effect whose factory rules out voices is muted instead of refused, so it stays in the
    // chain with its settings. Without an element factory nothing is known about it and it is left
    // alone.
    if (isInVoiceChain() && getElementFactory() != nullptr && !isAvailableInVoiceChain())
        setMuted (true);

    sampleRate = newSampleRate;
    blockSize = std::max (0, newBlockSize);

    allocateState();

    const bool polyphonic = isInVoiceChain();
    for (int i = modulatedParameters.size(); --i >= 0;)
        modulatedParameters.getUnchecked (i)->setPolyphonic (polyphonic);

    allocateChannelBuffers();
}

juce::String MultiFXChainElement::getIconName() const
{
    if (auto* maker = getFactory())
        return maker->getIconName();

    return AudioItem::getIconName();
}

juce::Component* MultiFXChainElement::createPlaceholder (const juce::String& what)
{
    auto* c = new juce::Component (what);
    c->setSize (240, 24);
    return c;
}

juce::Component* MultiFXChainElement::createEditor()
{
    return new MultiFXEditorII (*this, createCustomEditor());
}

juce::Component* MultiFXChainElement::createComponent()
{
    return new MultiFXChainElemtGUI (*this);
}

juce::Component* MultiFXChainElement::createGenericEditor (juce::Component* previous)
{
    // Takes ownership of the previous editor, which the caller must not use afterwards; null is
    // accepted.
    delete previous;
    return new MultiFXGUI (*this);
}

MultiFXChainElement* MultiFXChainElement::getDraggedElement (DragPayload* payload)
{
    return payload != nullptr ? dynamic_cast<MultiFXChainElement*> (payload->getFirstAudioItem()) : nullptr;
}

// Two kinds of drag qualify: what the base class accepts, such as a preset, and an element the
// surrounding chain would take. An element dragged onto itself is refused, and without a chain
// only the first kind counts.
bool MultiFXChainElement::isInterestedInDrag (DragPayload* payload)
{
    if (AudioItem::isInterestedInDrag (payload))
        return true;

    auto* holder = getChain();
    if (holder == nullptr || payload == nullptr)
        return false;

    auto* dragged = dynamic_cast<MultiFXChainElement*> (payload->getFirstAudioItem());
    return holder->isInterestedInDrag (payload) && dragged != this;
}

void MultiFXChainElement::replaceFromDrop (int x, int y, DragPayload* payload)
{
    // Moves of elements are the chain tile's; here only a replacement by a dropped preset.
    if (AudioItem::isInterestedInDrag (payload))
        AudioItem::replaceFromDrop (x, y, payload);
}

//==============================================================================
void MultiFXChainElement::addPropertiesTo (juce::PropertyPanel& panel)
{
    PropertySource::addPropertiesTo (panel);
    realtimeOverSampler.addPropertiesTo (panel);
    offlineOverSampler.addPropertiesTo (panel);
}

void MultiFXChainElement::propagateModulationContext()
{
    for (int i = modulatedParameters.size(); --i >= 0;)
        modulatedParameters.getUnchecked (i)->setFrom (static_cast<ModulationInfo&> (*this));
}

void MultiFXChainElement::contextChanged (ModulationInfo&)
{
    propagateModulationContext();
}

void MultiFXChainElement::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* modulations = getModulationList();
    if (modulations == nullptr || source != static_cast<juce::ChangeBroadcaster*> (modulations))
        return;

    // Only a change of this element's own connections: every other message would also pull the
    // selected element back into the context editor.
    juce::Array<ListItem*> connections;
    for (auto* c : getModulationConnections())
        connections.add (c);

    if (announcedConnections.matches (connections))
        return;

    // Stored before the message goes out, so a further callback with the same connections finds a
    // match and stays silent.
    announcedConnections.set (connections);
    sendModulationChange();
}

int MultiFXChainElement::getLatencySamples()
{
    return getActiveOverSampler().getEffective().getLatencySamples();
}

juce::Array<Parameter*> MultiFXChainElement::getMainParameters()
{
    auto all = getParameters();
    // Keeps indices 0 to 4: of 8 parameters the last three go, and of 3 none, because removeRange
    // clips its range to the array.
    all.removeRange (5, all.size());
    return all;
}

// Grows the renderers and pair buffers to the largest number the channel layout can need and never
// shrinks them. With 2 inputs and 2 outputs in stereo n is 2; with the mono switch on it is 4.
// Called again with fewer channels, it only passes on the rate.
void MultiFXChainElement::allocateChannelBuffers()
{
    int n = std::max (numInputs, numOutputs);
    if (!processesStereo())
        n *= 2;

    // New renderers follow the oversampler in use, so they hear its rate.
    while (renderers.size() < n)
        renderers.add (new MultiOverSampler::Renderer (getActiveOverSampler()));

    while (channelPairBuffers.size() < n)
        channelPairBuffers.add (new SSE2Buffer());

    while (inputPairBuffers.size() < n)
        inputPairBuffers.add (new SSE2Buffer());

    // The rate is passed on last because sizeBuffers reserves only for renderers and buffers that
    // exist when it runs.
    realtimeOverSampler.setSampleRate (sampleRate);
    offlineOverSampler.setSampleRate (sampleRate);
}

juce::Array<ModulationConnection*> MultiFXChainElement::getModulationConnections()
{
    juce::Array<ModulationConnection*> result;

    for (int i = modulatedParameters.size(); --i >= 0;)
    {
        const auto connections = modulatedParameters.getUnchecked (i)->getConnections();
        for (int c = connections.size(); --c >= 0;)
            result.addIfNotAlreadyThere (connections.getUnchecked (c));
    }

    return result;
}

void MultiFXChainElement::resetRenderers()
{
    for (int i = resetList.size(); --i >= 0;)
        resetList.getUnchecked (i)->reset();
}

// Clears stateSize entries, so a non-null pointer must have room for that many. It serves the
// element's own block and accepts state held elsewhere too.
void MultiFXChainElement::initState (__m128d* state)
{
    if (state == nullptr)
        return;

    for (int i = 0; i < stateSize; ++i)
        state[i] = _mm_setzero_pd();
}

bool MultiFXChainElement::processesStereo()
{
    // Channels are paired only when the inputs come in twos, the mono switch is off and there is
    // more than a single output. 2 in and 2 out gives true, 3 in or 1 out gives false, and 0
    // inputs counts as even.
    return numInputs % 2 == 0 && !mono.isOn() && numOutputs != 1;
}

void MultiFXChainElement::setChannelConfiguration (int newNumInputs, int newNumOutputs)
{
    // The constructor has already set 2 and 2, so the same call from MultiFXChain::itemAdded ends
    // here unless the counts were changed in between.
    if (newNumInputs == numInputs && newNumOutputs == numOutputs)
        return;

    numInputs = newNumInputs;
    numOutputs = newNumOutputs;
    channelConfigurationChanged();
}

juce::String MultiFXChainElement::getPropertySectionName()
{
    if (auto* maker = getFactory())
        return maker->getName();

    return getName();
}

juce::Array<juce::PropertyComponent*> MultiFXChainElement::getPropertyComponents()
{
    return {new ParameterPropertyComp (mono)};
}

juce::Array<MultiFXChainElement::ParameterGroupInfo> MultiFXChainElement::getParameterGroups()
{
    ParameterGroupInfo group;
    group.parameters = getParameters();
    return {group};
}

//==============================================================================
MultiOverSampler& MultiFXChainElement::getActiveOverSampler()
{
    // The offline oversampler is used only when offline and its sync value is 0; otherwise offline
    // rendering shares the realtime settings.
    if (offline && offlineOverSampler.getSync().getValue() == 0.0)
        return offlineOverSampler;

    return realtimeOverSampler;
}

double MultiFXChainElement::getProcessingRate()
{
    // At factor 4 and 44100 Hz the effect runs at 176400 Hz. Before the first prepare sampleRate
    // is 0 and so is the result.
    return getActiveOverSampler().getEffective().getFactor() * sampleRate;
}

void MultiFXChainElement::setOffline (bool shouldBeOffline)
{
    // Everything here that needs both locks takes realtime before offline. Taking them the other
    // way round in one place could deadlock against a running block.
    const juce::ScopedLock realtimeLock (realtimeOverSampler.getLock());
    const juce::ScopedLock offlineLock (offlineOverSampler.getLock());

    if (shouldBeOffline == offline)
        return;

    offline = shouldBeOffline;
    const bool useOffline = shouldBeOffline && offlineOverSampler.getSync().getValue() == 0.0;
    auto& chosen = useOffline ? offlineOverSampler : realtimeOverSampler;
    auto& other = useOffline ? realtimeOverSampler : offlineOverSampler;

    // All renderers switch together while both locks are held, so a block never mixes the factors
    // of two oversamplers.
    for (auto* r : renderers)
        r->setOverSampler (chosen);

    other.removeListener (&sizer);
    other.removeListener (this);

    // The element before the sizer: the sizer reads the extra latency the element has just set.
    chosen.removeListener (&sizer);
    chosen.addListener (this);
    chosen.addListener (&sizer);

    // Switching alone resizes nothing; this call makes the element and the sizer take over the
    // chosen oversampler's settings at once.
    chosen.notifyListeners();
}

MultiFXChain* MultiFXChainElement::getChain() const
{
    return chain.get();
}

void MultiFXChainElement::setChain (MultiFXChain* newChain)
{
    chain = newChain;
}

void MultiFXChainElement::listenToParameters()
{
    for (int i = parameters.getCount(); --i >= 0;)
        if (auto* p = parameters.getParameter (i))
            p->addChangeListener (&changeRelay);
}

MultiFXChainElementFactory* MultiFXChainElement::getElementFactory() const
{
    return dynamic_cast<MultiFXChainElementFactory*> (getFactory());
}

bool MultiFXChainElement::isAvailableInVoiceChain() const
{
    auto* maker = getElementFactory();
    return maker != nullptr && maker->isAvailableInVoiceChain();
}

PresetList<Preset>* MultiFXChainElement::getPresetList()
{
    auto* maker = getFactory();
    if (maker == nullptr)
        return nullptr;

    // Built on first use because its name and folder come from the factory; an element without a
    // factory has no preset list. Later calls return the same object, which the element keeps
    // owning.
    if (presetList == nullptr)
    {
        presetList = std::make_unique<PresetList<Preset>> (maker->getName(), maker->getName() + "/presets");
        presetList->addListener (this);
        presetList->setSource (this);
    }

    return presetList.get();
}

void MultiFXChainElement::toggleSettingsShown()
{
    settingsShown = !settingsShown;
    sendChangeMessage();
}

bool MultiFXChainElement::isInVoiceChain() const
{
    auto* holder = chain.get();
    // An element without a chain, or whose chain is gone, counts as being in an ordinary one.
    return holder != nullptr && holder->getChainFlags() != 0;
}

// Brings records, state block and curve lists in line with the current parameters and clears the
// state. Any tail held in the state is lost, so this belongs to preparation and not between two
// blocks.
void MultiFXChainElement::allocateState()
{
    while (modulationRecords.size() < parameters.getCount())
        modulationRecords.add ({});

    stateBlock.setSize (stateSize);

    for (int i = parameters.getCount(); --i >= 0;)
    {
        const float b = parameters.getParameter (i)->isBaseAdditive() ? 1.0f : 0.0f;
        auto& record = modulationRecords.getReference (i);
        // The offset is the value that leaves the base unchanged: 0 for an additive parameter,
        // where it is added, and 1 for the others, where it is multiplied. fillListedCurve relies
        // on this.
        record.modulationOffset = 1.0f - b;
        record.neutral = record.modulationOffset;
    }

    rebuildUnmodulatedIndices();
    initState (stateBlock.getData());
}

void MultiFXChainElement::releaseState()
{
    // Once the records are gone, fillListedCurve falls back to the neutral offsets until
    // allocateState builds them again.
    stateBlock.setSize (0);
    modulationRecords.clear();
}

// Derives two lookups from the parameter order. With three parameters of which only the second is
// modulated, unmodulatedIndices becomes 0 and 2, and readsCurve is true at 1 and wherever
// curveParameters names a parameter. Both are built aside and swapped in, so they must be rebuilt
// whenever one of those lists changes.
void MultiFXChainElement::rebuildUnmodulatedIndices()
{
    juce::Array<int> indices;
    for (int i = 0; i < parameters.getCount(); ++i)
        if (!modulatedParameters.contains (parameters.getParameter (i)))
            indices.add (i);

    // Voices read this array without a lock: it is replaced only when it really changes.
    if (indices != unmodulatedIndices)
        unmodulatedIndices.swapWith (indices);

    juce::Array<bool> reads;
    for (int i = 0; i < parameters.getCount(); ++i)
    {
        auto* p = parameters.getParameter (i);
        reads.add (modulatedParameters.contains (p) || curveParameters.contains (p));
    }

    // Read by the audio thread without a lock, as above.
    if (reads != readsCurve)
        readsCurve.swapWith (reads);
}

void MultiFXChainElement::latencyChanged()
{
    {
        const juce::ScopedLock realtimeLock (realtimeOverSampler.getLock());
        const juce::ScopedLock offlineLock (offlineOverSampler.getLock());
        sizeBuffers();
        // Recorded under the locks, so that processingRateApplied does not announce the same
        // latency a second time. The chain is told only after both locks are released.
        lastLatency = getLatencySamples();
    }

    if (auto* holder = chain.get())
        holder->latencyChanged();
}

void MultiFXChainElement::processingRateApplied()
{
    sizeBuffers();

    // The chain's delay compensation follows a new factor or filter path; an unchanged latency
    // (a preparation at the same rate) tells nobody.
    const int latency = getLatencySamples();
    if (latency == lastLatency)
        return;

    lastLatency = latency;
    if (auto* holder = chain.get())
        holder->latencyChanged();
}

void MultiFXChainElement::sizeBuffers()
{
    // Per-voice curves hold one value per voice frame, never oversampled; sizing them for a
    // larger factor would move storage a playing voice is writing.
    const bool voiceChain = isInVoiceChain();
    const int factor = std::max (1, getActiveOverSampler().getEffective().getFactor());
    const int base = blockSize;
    // Everything behind the upsampler needs base times factor: 512 frames at factor 4 make 2048.
    // Buffers in front of it stay at the base size.
    const int frames = base * factor;

    const int latency = std::max (0, getExtraLatency());
    // The ring is left alone while the latency stays the same, because clearing it would punch a
    // gap into the delayed dry signal.
    if (latency != dryDelayRing.getSize())
    {
        dryDelayRing.setSize (latency);
        zeroFrames (dryDelayRing);
        dryDelayIndex = 0;
    }

    for (auto* r : renderers)
        r->setMaximumBlockSize (base);

    // Before the first prepare the block size may still be 0, and there is nothing to reserve yet.
    if (base <= 0)
        return;

    // Reserved here for the longest block, so that filling a curve during processing fits into
    // existing storage.
    for (int i = parameters.getCount(); --i >= 0;)
        parameters.getParameter (i)->buffer.reserve (voiceChain ? base : frames);

    // The buffers below serve the block paths only; a voice chain is never run as a block.
    if (voiceChain)
        return;

    workBuffer.reserve (frames);
    dryBuffer.reserve (frames);
    floatInputBuffer.reserve (base);

    for (auto* b : inputPairBuffers)
        b->reserve (base);

    for (auto* b : channelPairBuffers)
        b->reserve (frames);
}

//==============================================================================
const ModulationSnapshot* MultiFXChainElement::getThreadSnapshot() noexcept
{
    return threadSnapshot;
}

// The former pointer is kept, so uses can be nested and each end restores the outer snapshot. The
// pointer is thread-local: the object has to be destroyed on the thread that made it, in reverse
// order of creation, and the snapshot must outlive it.
ModulationSnapshot::ScopedUse::ScopedUse (const ModulationSnapshot& snapshot) noexcept
    : previous (threadSnapshot)
{
    threadSnapshot = &snapshot;
}

ModulationSnapshot::ScopedUse::~ScopedUse()
{
    threadSnapshot = previous;
}

void MultiFXChainElement::applyConnections (ModulationTarget& target, double* curve, int numFrames) noexcept
{
    if (curve == nullptr || numFrames <= 0)
        return;

    // A renderer off the audio thread must not read connections the other threads change.
    if (const auto* snapshot = threadSnapshot)
    {
        snapshot->apply (target, curve, numFrames);
        return;
    }

    const auto& connections = target.getSampleConnections();
    applyConnections (connections.begin(), connections.size(), target.areConnectionsAdditive(), target.getDepthMax(),
                      curve, numFrames);
}

// Works the connections into a curve that already holds the base value. Additive targets get
// source times depth added; the others are multiplied by a factor per connection. The curve is
// changed in place, so calling this twice without refilling applies the modulation twice.
void MultiFXChainElement::applyConnections (ModulationConnection* const* connections, int numConnections,
                                            bool additive, float range, double* curve, int numFrames) noexcept
{
    if (connections == nullptr || curve == nullptr || numFrames <= 0)
        return;

    for (int i = numConnections; --i >= 0;)
    {
        auto* c = connections[i];
        auto* source = c != nullptr ? c->getSource() : nullptr;
        // A muted source is skipped, not treated as zero: in the multiplying case a zero would
        // still pull the curve down.
        if (source == nullptr || source->isMuted())
            continue;

        const auto* out = c->getOutput();
        if (out == nullptr || out->data == nullptr || out->size <= 0)
            continue;

        const float d = c->getDepthValue();
        const double* s = out->data;
        const int available = out->size;

        if (additive)
        {
            // A source buffer of another length is stretched by repeating values: with 64 values
            // for 256 frames, frame 255 reads 255 * 64 / 256 = 63, the last one. The product is
            // formed in 64 bits, so long blocks do not overflow, and the index stays below the
            // source length.
            if (available == numFrames)
                for (int k = 0; k < numFrames; ++k)
                    curve[k] += s[k] * d;
            else
                for (int k = 0; k < numFrames; ++k)
                    curve[k] += s[(int64_t)k * available / numFrames] * d;
        }
        else
        {
            // Chosen so that depth sets how far the source can lower the curve. With range 1 and
            // depth 0.5, off is 0.5: a source at 1 gives factor 1, a source at 0 gives 0.5. A
            // range of 0 would divide by zero, so off is then 1.
            const float off = range != 0.0f ? 1.0f - d / range : 1.0f;

            if (available == numFrames)
                for (int k = 0; k < numFrames; ++k)
                    curve[k] = (s[k] * d + off) * curve[k];
            else
                for (int k = 0; k < numFrames; ++k)
                    curve[k] = (s[(int64_t)k * available / numFrames] * d + off) * curve[k];
        }
    }
}

void MultiFXChainElement::fillCurve (ModulationTarget& target, float base, int numFrames) noexcept
{
    auto& curve = target.buffer;
    curve.ensure (numFrames);

    // The base has to be written first, since the connections add to or scale what the curve
    // holds. Old values from the previous block are overwritten completely.
    std::fill (curve.data, curve.data + curve.size, (double)base);
    applyConnections (target, curve.data, curve.size);
}

void MultiFXChainElement::fillListedCurve (int i, int numFrames) noexcept
{
    auto* p = parameters.getParameter (i);
    if (p == nullptr)
        return;

    const bool additive = p->isBaseAdditive();

    // Before the first prepare there are no records yet; the neutral offset stands in.
    const float offset = i < modulationRecords.size() ? modulationRecords.getReference (i).modulationOffset
                                                      : (additive ? 0.0f : 1.0f);
    // With a neutral offset both forms below give the plain value: v + 0 or v * 1.
    const float v = p->getAudioValue();
    fillCurve (*p, additive ? v + offset : v * offset, numFrames);
}

void MultiFXChainElement::fillRealtimeCurves (int numFrames) noexcept
{
    for (int i = parameters.getCount(); --i >= 0;)
        fillListedCurve (i, numFrames);
}

// Saves work by leaving out curves nobody reads. A left-out curve keeps its old content, so an
// effect that reads one must have the parameter in modulatedParameters or curveParameters; a live
// connection also brings it in.
void MultiFXChainElement::fillNeededCurves (int numFrames) noexcept
{
    // A snapshot decides on its own which targets it modulates.
    const bool all = threadSnapshot != nullptr;
    const int known = readsCurve.size();

    for (int i = parameters.getCount(); --i >= 0;)
    {
        auto* p = parameters.getParameter (i);
        if (p == nullptr)
            continue;

        // Before the first prepare nothing is known; every curve is filled.
        if (all || i >= known || readsCurve.getUnchecked (i) || p->getSampleConnections().size() > 0)
            fillListedCurve (i, numFrames);
    }
}

void MultiFXChainElement::fillUnmodulatedCurves (int numFrames) noexcept
{
    // Leaves the curves of modulatedParameters untouched and goes by the index list alone, so it
    // fills nothing until rebuildUnmodulatedIndices has run.
    for (int j = unmodulatedIndices.size(); --j >= 0;)
        fillListedCurve (unmodulatedIndices.getUnchecked (j), numFrames);
}

//==============================================================================
void MultiFXChainElement::processDoubleBlock (SSE2Buffer& block)
{
    // Both locks are held for the whole block, so neither the factor nor the buffers can change
    // between upsampling and downsampling.
    const juce::ScopedLock realtimeLock (realtimeOverSampler.getLock());
    const juce::ScopedLock offlineLock (offlineOverSampler.getLock());

    auto& renderer = *renderers.getUnchecked (0);
    filledPairBuffers = 1;

    // Read once: a host write between two reads would add a dry copy this block never took.
    const double dryGain = dry->getValue();
    const double wetGain = wet->getValue();

    // Curves are as long as the frames the effect sees: a block of 128 at factor 4 needs 512
    // values.
    fillNeededCurves (block.getSize() * std::max (1, renderer.getFactor()));

    // At factor 1 the effect works on the block itself: exchanging buffers costs more than it does.
    const bool direct = renderer.passesThrough();
    auto& frames = direct ? block : workBuffer;
    if (!direct)
        renderer.upsample (block, workBuffer);

    // The effect works in place, so the dry signal must be copied before it runs.
    if (dryGain != 0.0)
        takeDryCopy (frames, dryGain);

    processStereoFrames (frames, stateBlock.getData());
    // Mixed before downsampling: dry and wet pass the same resampling filters and stay aligned,
    // and only the effect's extra latency needs the delay ring.
    applyWetDry (frames, wetGain, dryGain);

    if (!direct)
        renderer.downsample (workBuffer, block);
}

void MultiFXChainElement::processFloatBlockModulated (MultiClientAudioSampleBuffer<float>& buffer)
{
    // Curves follow the renderer's factor, as in processDoubleBlock. They must be filled before
    // processFloatBlock, which reads state and curves but fills none itself.
    const int factor = std::max (1, renderers.getUnchecked (0)->getFactor());
    fillNeededCurves (buffer.getNumSamples() * factor);
    processFloatBlock (buffer, stateBlock.getData());
}

void MultiFXChainElement::processFloatBlock (MultiClientAudioSampleBuffer<float>& buffer, __m128d* state)
{
    const juce::ScopedLock realtimeLock (realtimeOverSampler.getLock());
    const juce::ScopedLock offlineLock (offlineOverSampler.getLock());

    filledPairBuffers = 1;
    // Fewer than two channels cannot form a stereo frame, so the buffer is left as it is.
    if (buffer.getNumDescriptors() < 2)
        return;

    // The shortest of the three lengths wins, so neither channel is read or written past its end.
    const int n =
        std::min ({buffer.getNumSamples(), buffer.getChannelLength (0), buffer.getChannelLength (1)});
    auto* left = buffer.getChannelData (0);
    auto* right = buffer.getChannelData (1);
    if (n <= 0 || left == nullptr || right == nullptr)
        return;

    floatInputBuffer.setSize (n);
    // _mm_set_pd takes the high half first, so left goes high and right low.
    for (int k = 0; k < n; ++k)
        floatInputBuffer[k] = _mm_set_pd ((double)left[k], (double)right[k]);

    auto& renderer = *renderers.getUnchecked (0);
    if (renderer.passesThrough())
    {
        processStereoFrames (floatInputBuffer, state);
    }
    else
    {
        renderer.upsample (floatInputBuffer, workBuffer);
        processStereoFrames (workBuffer, state);
        renderer.downsample (workBuffer, floatInputBuffer);
    }

    const double* pairs = floatInputBuffer.getDoubles();
    const int m = std::min (n, floatInputBuffer.getSize());
    for (int k = 0; k < m; ++k)
    {
        // In memory the low half comes first: index 2k is right and 2k + 1 is left, the reverse of
        // the argument order used when packing.
        right[k] = (float)pairs[2 * k];
        left[k] = (float)pairs[2 * k + 1];
    }
}

void MultiFXChainElement::processRoutingBlock (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedLock realtimeLock (realtimeOverSampler.getLock());
    const juce::ScopedLock offlineLock (offlineOverSampler.getLock());

    beginRoutingBlock (buffer);

    // Only the first pair goes through the effect here; further pairs are just resampled on the
    // way in and out.
    if (!channelPairBuffers.isEmpty())
        processStereoFrames (*channelPairBuffers.getUnchecked (0), stateBlock.getData());

    endRoutingBlock (buffer);
}

// Packs the input channels into frames and upsamples them, one renderer per pair, because each
// renderer carries its own signal. The caller holds both oversampler locks, and endRoutingBlock
// must follow with the same buffer.
void MultiFXChainElement::beginRoutingBlock (juce::AudioBuffer<float>& buffer)
{
    const bool stereo = processesStereo();
    const int channels = buffer.getNumChannels();
    const int n = std::min (channels, numInputs);
    const int numSamples = buffer.getNumSamples();
    const int pairs = std::min ({inputPairBuffers.size(), channelPairBuffers.size(), renderers.size()});

    filledPairBuffers = 0;
    for (int i = 0, c = 0; c < n && i < pairs; ++i)
    {
        // In stereo channels go in twos; with 3 channels present the third has no partner and
        // fills both halves. Without stereo each channel does that and takes a pair of its own.
        const int c2 = stereo && c + 1 < channels ? c + 1 : c;
        auto& in = *inputPairBuffers.getUnchecked (i);
        in.setSize (numSamples);

        const float* first = buffer.getReadPointer (c2);
        const float* second = buffer.getReadPointer (c);
        for (int k = 0; k < numSamples; ++k)
            in[k] = _mm_set_pd ((double)second[k], (double)first[k]);

        renderers.getUnchecked (i)->upsample (in, *channelPairBuffers.getUnchecked (i));
        filledPairBuffers = i + 1;
        // Continues behind the last channel used: c moves by 2 after a real pair and by 1 after a
        // doubled channel.
        c = c2 + 1;
    }

    // Kept in members until endRoutingBlock, so that a change of dry or wet in between cannot ask
    // for a copy that was never taken.
    routingDryGain = dry->getValue();
    routingWetGain = wet->getValue();

    if (routingDryGain != 0.0 && !channelPairBuffers.isEmpty())
        takeDryCopy (*channelPairBuffers.getUnchecked (0), routingDryGain);
}

void MultiFXChainElement::endRoutingBlock (juce::AudioBuffer<float>& buffer)
{
    if (!channelPairBuffers.isEmpty())
        applyWetDry (*channelPairBuffers.getUnchecked (0), routingWetGain, routingDryGain);

    const bool even = hasEvenOutputCount();
    const int channels = buffer.getNumChannels();
    const int n = std::min (channels, numOutputs);
    const int pairs = std::min ({inputPairBuffers.size(), channelPairBuffers.size(), renderers.size()});

    for (int i = 0, c = 0; c < n && i < pairs; ++i)
    {
        auto& out = *inputPairBuffers.getUnchecked (i);
        // inputPairBuffers are reused as output storage, so the packed input is gone after this.
        // The wet and dry mix has to be finished before, on the oversampled frames.
        renderers.getUnchecked (i)->downsample (*channelPairBuffers.getUnchecked (i), out);

        const double* values = out.getDoubles();
        const int m = std::min (buffer.getNumSamples(), out.getSize());
        const bool partner = even && c + 1 < channels;

        // getWritePointer also resets the buffer's cleared flag.
        float* own = buffer.getWritePointer (c);
        float* next = partner ? buffer.getWritePointer (c + 1) : own;

        for (int k = 0; k < m; ++k)
        {
            own[k] = (float)values[2 * k + 1];
            next[k] = (float)values[2 * k];
        }

        c += even ? 2 : 1;
    }
}

// Applies the dry gain while copying, so applyWetDry only has to add. The copy has the length of
// the source, oversampled or not.
void MultiFXChainElement::takeDryCopy (const SSE2Buffer& source, double dryGain)
{
    dryBuffer.setSize (source.getSize());

    const auto g = _mm_set1_pd (dryGain);
    for (int k = 0; k < source.getSize(); ++k)
        dryBuffer[k] = _mm_mul_pd (source[k], g);
}

void MultiFXChainElement::applyWetDry (SSE2Buffer& frames)
{
    // Reads both gains at the time of the call; the block methods pass the values they read
    // earlier instead, to match their dry copy.
    applyWetDry (frames, wet->getValue(), dry->getValue());
}

void MultiFXChainElement::applyWetDry (SSE2Buffer& frames, double wetGain, double dryGain) noexcept
{
    // At full wet gain the multiplication would change nothing and is left out.
    if (wetGain != 1.0)
    {
        const auto g = _mm_set1_pd (wetGain);
        for (int k = 0; k < frames.getSize(); ++k)
            frames[k] = _mm_mul_pd (frames[k], g);
    }

    // With a dry gain of 0 the block methods take no copy, so dryBuffer may still hold frames of
    // an earlier block and must not be added.
    if (dryGain == 0.0)
        return;

    // Sized by sizeBuffers off the audio thread, from the extra latency of the last change.
    const int d = dryDelayRing.getSize();
    if (d > 0)
    {
        for (int k = 0; k < dryBuffer.getSize(); ++k)
        {
            // The swap stores the new frame and takes out the one from d frames ago. With d = 3
            // and a cleared ring, frames 0 to 2 become silence and frame 3 receives frame 0;
            // dryDelayIndex carries the position into the next block.
            std::swap (dryBuffer[k], dryDelayRing[dryDelayIndex]);
            dryDelayIndex = (dryDelayIndex + 1) % d;
        }
    }

    // The two lengths can differ when the copy was taken from other frames; only the common part
    // is mixed.
    const int m = std::min (dryBuffer.getSize(), frames.getSize());
    for (int k = 0; k < m; ++k)
        frames[k] = _mm_add_pd (frames[k], dryBuffer[k]);
}
