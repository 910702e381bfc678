/*
 * Runs one layer as an item in a pad's list, as the pool of the voices that play its sound, and as
 * the listener that keeps those voices in step with its settings. A trigger on the audio thread
 * goes to the linked voice group, which is handed the layer as voice source. Changes to the links,
 * sound settings or modulations arrive through listener callbacks and lead to rebuildVoices, which
 * empties the pool under the instrument lock and asks for a later refill. Entering or leaving a
 * list drives the bus sends, the listing of the output port and the first fill. State is stored
 * and read through the same members, with a separate route for elements in the legacy layout.
 */
#include "instrument/Layer.h"
#include "Orbolib/core/XmlElementFunctions.h"
#include "instrument/LayerList.h"
#include "instrument/LayerVoice.h"
#include "instrument/SamplerSoundSourceProvider.h"
#include "instrument/SoundSetupLayerEditor.h"
#include "instrument/VoiceGroupList.h"

#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/core/DragPayload.h"
#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/TaggedItemBase.h"
#include "Orbolib/frame/PortList.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/fx/Sends.h"
#include "Orbolib/modulation/MidiModulationConnection.h"

#include <cmath>

namespace
{
constexpr int outputDirection = 1;
constexpr int voiceChainFlags = 1;

// A null payload gives an empty list and null items are skipped, so callers need only look at the
// size of the result.
juce::StringArray readableFilesOf (DragPayload* payload)
{
    juce::StringArray paths;
    if (payload == nullptr)
        return paths;

    for (auto* tagged : payload->getTaggedItems())
        if (tagged != nullptr)
            paths.add (tagged->getFile().getFullPathName());

    return AudioFormatManagerEx::getInstance()->filterReadableFiles (paths);
}

// Renews every id of the lists throughout the element, so migrated sources never collide.
void renewListIds (juce::XmlElement& root, const juce::StringArray& listTags)
{
    // Maps old id to new id. It is filled completely before anything is rewritten, because an
    // attribute that refers to a source may stand anywhere in the tree, also ahead of the source
    // itself.
    juce::StringPairArray renamed;
    for (auto* list : root.getChildIterator())
    {
        // Only direct children of the root count as lists; a list of the same name nested deeper
        // keeps its ids.
        if (!listTags.contains (list->getTagName()))
            continue;

        if (list->hasAttribute ("id"))
            renamed.set (list->getStringAttribute ("id"), juce::Uuid().toString());

        for (auto* item : list->getChildIterator())
            if (item->hasAttribute ("id"))
                renamed.set (item->getStringAttribute ("id"), juce::Uuid().toString());
    }

    if (renamed.size() == 0)
        return;

    // Iterative walk: the element came from outside and may be deep.
    juce::Array<juce::XmlElement*> pending{&root};
    while (!pending.isEmpty())
    {
        auto* e = pending.removeAndReturn (pending.size() - 1);
        for (int i = 0; i < e->getNumAttributes(); ++i)
        {
            // Compares whole attribute values under whatever attribute name, so references follow
            // their source: if an item's id "a1" becomes a new uuid, a connection attribute
            // holding "a1" gets that same uuid. Overwriting an existing attribute leaves the count
            // and order unchanged, so the index loop stays valid.
            const auto value = e->getAttributeValue (i);
            if (renamed.containsKey (value))
                e->setAttribute (e->getAttributeName (i), renamed[value]);
        }

        for (auto* c : e->getChildIterator())
            pending.add (c);
    }
}

// Accepts the number either on the element itself or on its "parameter" child. When neither
// carries a "value", the parameter keeps what it has instead of falling to zero.
void readLegacyValue (Parameter& parameter, const juce::XmlElement* element, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    const auto* source = element->hasAttribute ("value") ? element : element->getChildByName ("parameter");
    if (source == nullptr || !source->hasAttribute ("value"))
        return;

    // The finite check comes before the clamp because NaN fails both comparisons in jlimit and
    // would pass through unchanged. Finite values outside the range land on its edge: in a range
    // of -1 to 1, a stored 2.5 is set as 1.
    const auto v = readStoredNumber (*source, "value", 0.0);
    if (std::isfinite (v))
        parameter.setValue (juce::jlimit (parameter.getMinimum(), parameter.getMaximum(), v), undoManager);
}
} // namespace

//==============================================================================
SoundSetup::GroupLink::GroupLink (AudioItemList& groups, SoundSetup& layer)
    : AudioItemClientTyped<VoiceGroup> (groups, &layer)
    , owner (layer)
{
}

void SoundSetup::GroupLink::setItemNow (AudioItem* newItem)
{
    // The trigger reads the link on the audio thread.
    if (auto* r = owner.resources.get())
    {
        // Held for the whole swap, so a trigger meets either the old group or the new one.
        const juce::ScopedLock sl (r->getCallbackLock());
        AudioItemClientTyped<VoiceGroup>::setItemNow (newItem);
        return;
    }

    // With the resources gone there is no callback lock to take, so the link is set directly.
    AudioItemClientTyped<VoiceGroup>::setItemNow (newItem);
}

//==============================================================================
SoundSetup::SoundSetup (InstrumentResources& r)
    : VoiceSource (this)
    , resources (&r)
    , modulationList (r.getModulationList())
{
    // Runs before the port exists; setName tolerates the null port, and the port gets its name
    // further down, once it is made.
    setName ("layer", false);
    predelay.setIconName ("clock");

    // Registering as voice owner is what brings growth of this chain back to voiceChainGrew, and
    // from there to the pooled voices.
    voiceFX = std::make_unique<MultiFXChain> (voiceChainFlags);
    voiceFX->setName ("voiceFX", false);
    voiceFX->setVoiceOwner (this);
    if (auto* context = r.getModulationContext())
        voiceFX->ModulationInfo::copyFrom (*context);

    jassert (r.getBusList() != nullptr);
    layerFX = std::make_unique<Bus> (r.getBusList());
    layerFX->setName ("layerFX", false);
    layerFX->getSends().setSourceName ("layer");
    layerFX->attachSendsToBusList (nullptr);
    // Changes of the layer bus go to the resources, not to this layer, so the destructor has to
    // take that listener off while the resources still exist.
    layerFX->addChangeListener (&r);

    provider = r.createSoundSourceProvider();
    jassert (provider != nullptr);
    // Two separate routes: a change of the settings arrives in changeListenerCallback, a change of
    // the linked sound in audioItemClientChanged.
    provider->addChangeListener (this);
    provider->getSoundLink().addListener (this);

    // Without an output port list the port stays null; getOutputTarget then yields null and
    // setPortListed does nothing.
    if (auto* outputs = r.getOutputPortList())
    {
        portList = outputs;
        port = std::make_unique<AudioPort> (*outputs, outputDirection);
        // Made here, so the audio thread's copies of it never create the shared master.
        portReference = port.get();
        port->setName (getName(), false);
        // A new port joins its list when made; the layer's port stands there only while the layer
        // sits in a list.
        outputs->remove (port.get());
    }

    jassert (r.getVoiceGroups() != nullptr);
    groupLink = std::make_unique<GroupLink> (*r.getVoiceGroups(), *this);
    groupLink->addListener (this);

    presetList = std::make_unique<PresetList<Preset>> ("SoundSetup", "soundsetup", "Vorn");
    presetList->setSource (this);
    presetList->addListener (this);

    if (auto* m = modulationList.get())
        m->addListener (this);
}

SoundSetup::~SoundSetup()
{
    // The resources are held weakly and may be gone before the layer, in which case there is
    // nothing left to unsubscribe there.
    if (auto* r = resources.get())
    {
        provider->removeChangeListener (this);
        layerFX->removeChangeListener (r);
        predelay.removeParameterListener (r);
    }

    if (auto* m = modulationList.get())
        m->removeListener (this);

    provider->getSoundLink().removeListener (this);
    groupLink->removeListener (this);

    // A watched list may have been deleted already; its weak reference then reads null and is
    // passed over.
    for (auto& list : watchedSourceLists)
        if (auto* l = list.get())
            l->removeChangeListener (this);

    // A layer deleted without leaving its list (a list cleared without a history) got no
    // listChanged: its port must not stay in the array block processing walks.
    setPortListed (false);

    // Voices first, while the chains and the provider they may hold still exist.
    finishPlayingVoices();
    clearVoices();

    // From here weak references to the layer read null, before its members are destroyed.
    masterReference.clear();
}

//==============================================================================
void SoundSetup::triggerLayer (int slot, const VoiceParameterSet* trigger) // audio thread
{
    // The active arrays stand for "audible": the mute flags change on the message thread unlocked.
    auto* group = getVoiceGroup();
    if (group != nullptr && isPlayable() && group->isRendered())
        group->startVoiceOnNoteSlot (slot, trigger, *this);
}

// Does not repeat the audibility tests of triggerLayer: a note begun before the layer was muted
// must still get its note-off, or it would go on holding.
void SoundSetup::releaseLayer (int slot) // audio thread
{
    if (auto* group = getVoiceGroup())
        group->releaseNoteSlot (slot);
}

juce::WeakReference<AudioPort> SoundSetup::getOutputTarget() const
{
    auto* r = resources.get();
    auto* walked = r != nullptr ? r->getWalkedOutputs() : nullptr;
    // Owning a port is not enough. A port outside the walked outputs is not handled by block
    // processing, so voices must not be pointed at it.
    if (port == nullptr || walked == nullptr || !walked->contains (port.get()))
        return {};

    return portReference;
}

// With a compensation of 64 samples and a target latency of 128 the result is 192. A negative
// latency counts as 0, and without a target only the 64 remain.
int SoundSetup::getStartDelay() const
{
    auto* r = resources.get();
    auto target = getOutputTarget();
    if (r == nullptr || target == nullptr)
        return getCompensationDelay();

    return getCompensationDelay() + juce::jmax (0, r->getOutputTargetLatency (*target));
}

// Watches the source lists first, so the lists of the sources the new voice may render are already
// reporting changes when it is made.
Voice* SoundSetup::createVoice()
{
    watchSourceLists();
    return new LayerVoice (*this);
}

// Gives a new voice its chain state at creation; voices already pooled when the chain grows get
// the same through reservePooledVoices.
void SoundSetup::prepareNewVoice (Voice& voice)
{
    voice.reserveChainState();
}

// Subscribes once per list, however many sources share it: three used sources from one list add
// one entry. Entries stay until the layer is destroyed, so a list remains watched after its
// sources are no longer used.
void SoundSetup::watchSourceLists()
{
    for (auto* source : getUsedModulationSources())
    {
        auto* list = source->getCurrentList();
        if (list == nullptr || List::isTrashList (list))
            continue;

        bool watched = false;
        // An entry whose list was deleted reads null and cannot match, since the list being looked
        // for is not null here.
        for (auto& w : watchedSourceLists)
            watched = watched || w.get() == list;

        if (!watched)
        {
            list->addChangeListener (this);
            watchedSourceLists.add (list);
        }
    }
}

bool SoundSetup::isWatchedSourceList (juce::ChangeBroadcaster* source) const
{
    // The cast turns the list into the base pointer that the change callback passes, so that both
    // sides of the comparison have the same type.
    for (auto& w : watchedSourceLists)
        if (auto* l = w.get(); l != nullptr && static_cast<juce::ChangeBroadcaster*> (l) == source)
            return true;

    return false;
}

void SoundSetup::poolNotified()
{
    // A source deleted without a history waits for the renderers that hold it; those live as
    // long as their voice objects, so voices holding one are rebuilt without it.
    bool holdsRemovedSource = false;
    forEachVoice (
        [&] (Voice& v)
        {
            if (auto* lv = dynamic_cast<LayerVoice*> (&v))
                holdsRemovedSource = holdsRemovedSource || lv->holdsSourceOutsideItsList();
        });

    // Done after the walk, because rebuilding clears the very voices that forEachVoice is
    // visiting. The provider is left as it is.
    if (holdsRemovedSource)
        rebuildVoices (false);
}

// The larger limit wins: 4 in the layer's own group and 8 in the pad's group give 8, a missing own
// group also gives 8, and with neither the count is 0.
int SoundSetup::getPreferredVoiceCount()
{
    // The pad's voice takes one voice of every layer, also of a layer without a group of its own
    // (as a layer read from a preset is): the pad's group sizes the pool too.
    int count = 0;
    if (auto* group = getVoiceGroup())
        count = group->getClampedVoiceCount();

    if (auto* layers = getLayerList())
        if (auto* padGroup = layers->getPadVoiceGroup())
            count = juce::jmax (count, padGroup->getClampedVoiceCount());

    return count;
}

SoundSetups* SoundSetup::getLayerList() const
{
    // Yields null both for a layer in no list and for one in a list of another kind, so callers
    // test one condition.
    return dynamic_cast<SoundSetups*> (getCurrentList());
}

bool SoundSetup::canFillPool()
{
    auto* layers = getLayerList();
    return layers != nullptr && (getVoiceGroup() != nullptr || layers->getPadVoiceGroup() != nullptr);
}

// Setting the link is enough: its listener call reaches audioItemClientChanged, which rebuilds the
// voices of a layer that has a voice group.
void SoundSetup::setSound (AudioItem* sound, juce::UndoManager* undoManager)
{
    provider->getSoundLink().setItem (sound, undoManager);
}

// Refreshes the provider without emptying the pool, unlike rebuildVoices with true. The lock keeps
// rendering away during the update.
void SoundSetup::updateSoundSource()
{
    {
        const ScopedInstrumentLock sl (resources.get());
        provider->update();
    }
}

void SoundSetup::rebuildVoices (bool updateProvider)
{
    {
        // One lock scope covers both steps, and the voices go first, so none of them is left in
        // the pool reading a provider that is being updated.
        const ScopedInstrumentLock sl (resources.get());
        clearVoices();
        if (updateProvider)
            provider->update();
    }

    // The caller may hold the callback lock (a link set under it): the fill comes at the next
    // poll, outside every lock, so a block never waits for it.
    requestPoolFill();
}

// Reached through the ChainGrowth notification. Voices pooled before the chain grew hold state for
// its former size; the callback lock keeps the audio thread off them while they are enlarged.
void SoundSetup::reservePooledVoices()
{
    auto* r = resources.get();
    if (r == nullptr)
        return;

    const juce::ScopedLock sl (r->getCallbackLock());
    forEachVoice ([] (Voice& v) { v.reserveChainState(); });
}

void SoundSetup::voiceChainGrew (MultiFXChain&)
{
    // Only asks for a notification; the work under the callback lock happens later, in
    // reservePooledVoices, and not inside the chain's own call.
    chainGrowth.requestNotification();
}

// Looks at the provider's parameters alone: a source connected only to "predelay" is not in the
// result, and its list is not watched on that account.
juce::Array<ModulationSource*> SoundSetup::getUsedModulationSources()
{
    juce::Array<ModulationSource*> used;
    for (int i = 0; i < provider->getNumParameters(); ++i)
        if (auto* p = provider->getParameter (i))
            for (auto* c : p->getConnections())
                if (c != nullptr && dynamic_cast<MidiModulationConnection*> (c) == nullptr)
                    if (auto* source = c->getSource())
                        used.addIfNotAlreadyThere (source);

    return used;
}

// The passes overlap on purpose. A connection from a used source to a sound parameter turns up in
// the first and second pass and is kept once, while MIDI connections come in only through the
// parameter passes, because the source list leaves them out.
juce::Array<ModulationConnection*> SoundSetup::getModulationConnections()
{
    juce::Array<ModulationConnection*> all;
    for (auto* source : getUsedModulationSources())
        for (auto* c : source->getConnections())
            all.addIfNotAlreadyThere (c);

    for (int i = 0; i < provider->getNumParameters(); ++i)
        if (auto* p = provider->getParameter (i))
            for (auto* c : p->getConnections())
                all.addIfNotAlreadyThere (c);

    for (auto* c : predelay.getConnections())
        all.addIfNotAlreadyThere (c);

    return all;
}

void SoundSetup::setName (const juce::String& newName, bool force)
{
    SimpleNamableObject::setName (newName, force);
    // Takes getName() and not the argument, so the port shows the name the base class really holds
    // after the call.
    if (port != nullptr)
        port->setName (getName(), false);
}

juce::Component* SoundSetup::createComponent()
{
    return new SoundSetupLayerEditor (*this);
}

void SoundSetup::newItemCreated()
{
    auto& link = provider->getSoundLink();
    // Runs without an undo manager, so the new sound makes no undo step of its own.
    if (link.getItem() == nullptr)
        link.createNewItem (nullptr);
}

//==============================================================================
void SoundSetup::prepare (int blockSize, double sampleRate)
{
    // Paired with the removal in releaseResources; the destructor removes the listener as well,
    // for a layer deleted while still prepared.
    if (auto* r = resources.get())
        predelay.addParameterListener (r);

    // A rate of zero or below keeps the last valid one, so getSampleRate does not return zero.
    if (sampleRate > 0.0)
        preparedRate = sampleRate;

    // New players are sized for the slice; the pooled ones grow here, not on the audio thread.
    if (auto* sampler = dynamic_cast<SamplerSoundSourceProvider*> (provider.get()))
        sampler->setMaximumSliceFrames (blockSize);

    {
        // Keeps rendering out while the players of pooled voices change their buffers for the new
        // block size.
        const ScopedInstrumentLock sl (resources.get());
        forEachVoice (
            [blockSize] (Voice& v)
            {
                // The static cast relies on createVoice, which makes nothing but LayerVoice
                // objects. A voice may have no player yet.
                if (auto* player = static_cast<LayerVoice&> (v).getSoundSource())
                    player->prepare (blockSize);
            });
    }

    voiceFX->prepare (blockSize, sampleRate);
    layerFX->prepare (blockSize, sampleRate);
}

void SoundSetup::releaseResources()
{
    if (auto* r = resources.get())
        predelay.removeParameterListener (r);

    layerFX->releaseResources();
}

void SoundSetup::setPortListed (bool listed)
{
    auto* r = resources.get();
    auto* outputs = portList.get();
    if (port == nullptr || r == nullptr)
        return;

    auto* walked = r->getWalkedOutputs();
    // Storage grows before the lock is taken, so the add below need not allocate while the audio
    // thread waits: with 7 ports walked, room for 8 is ensured.
    if (listed && walked != nullptr)
        walked->ensureStorageAllocated (walked->size() + 1);

    // Both lists change within one lock scope, so a block does not find the port in one and
    // missing from the other.
    const juce::ScopedLock sl (r->getCallbackLock());
    if (listed)
    {
        if (outputs != nullptr)
            outputs->add (port.get());
        // Listing an already listed port leaves a single entry; a second one would have block
        // processing walk the port twice.
        if (walked != nullptr)
            walked->addIfNotAlreadyThere (port.get());
    }
    else
    {
        if (outputs != nullptr)
            outputs->remove (port.get());
        if (walked != nullptr)
            walked->removeAllInstancesOf (port.get());
    }
}

void SoundSetup::listWillChange (List* newList, juce::UndoManager* undoManager)
{
    // Undo and redo come without an undo manager: the sends go and come back by their own steps.
    if (undoManager != nullptr)
    {
        auto* oldList = getCurrentList();
        // Of the four possible moves two touch the sends: from a real list to the trash or to none
        // removes them, and from the trash or none to a real list attaches them. A move between
        // two real lists, or between trash and none, leaves them alone.
        const bool leavingForGood = newList == nullptr || List::isTrashList (newList);

        if (oldList != nullptr && !List::isTrashList (oldList))
        {
            // Reordering or moving to another pad keeps the sends and their levels.
            if (leavingForGood)
                layerFX->removeSends (undoManager);
        }
        else if (!leavingForGood)
        {
            layerFX->attachSendsToBusList (undoManager);
        }
    }

    AudioItem::listWillChange (newList, undoManager);
}

void SoundSetup::listChanged (List* newList)
{
    // The trash counts as gone, just as in listWillChange, so port, sends and voices follow the
    // same idea of being in use.
    const bool gone = newList == nullptr || List::isTrashList (newList);

    if (port != nullptr)
        port->setName (getName(), false);

    setPortListed (!gone);

    if (auto* r = resources.get())
    {
        // Registration with the bus list changes under the callback lock, apart from the port,
        // whose lock scope has already ended.
        const juce::ScopedLock sl (r->getCallbackLock());
        layerFX->getSends().registerWithBusList (!gone);
    }

    AudioItem::listChanged (newList);

    if (gone)
        return;

    // Moves run under the callback lock (dropped sounds): the voices come outside it.
    requestPoolFill();
}

void SoundSetup::detachClients (juce::UndoManager* undoManager)
{
    AudioItem::detachClients (undoManager);

    // Voices hold modulation connections and chain state, so they are cleared before the
    // modulations and both chains are emptied, within the same lock scope.
    const ScopedInstrumentLock sl (resources.get());
    clearVoices();
    provider->removeAllModulations (undoManager);
    voiceFX->clear (undoManager);
    layerFX->clear (undoManager);
}

//==============================================================================
bool SoundSetup::isInterestedInDrag (DragPayload* payload)
{
    // Uses the same filter as itemDropped, so what is accepted while dragging matches what the
    // drop handles. Two readable files are refused, while one readable file among unreadable ones
    // is accepted.
    return readableFilesOf (payload).size() == 1;
}

void SoundSetup::itemDropped (int, int, DragPayload* payload)
{
    const auto files = readableFilesOf (payload);
    auto* r = resources.get();
    // This test also covers a null payload, which yields no files; below it the payload can be
    // used without a further check.
    if (files.size() != 1 || r == nullptr)
        return;

    auto* history = payload->getHistory();
    juce::UndoManager* um = history;
    // Opened before the sound is made, so that making it and linking it undo together. Without a
    // history the drop still works, only without an undo step.
    if (um != nullptr)
        um->beginNewTransaction ("change sound");

    const auto sounds = r->createSoundsFromFiles (files, um);
    // If no sound could be made from the file, the present link stays.
    if (sounds.size() == 1 && sounds.getFirst() != nullptr)
        setSound (sounds.getFirst(), um);
}

void SoundSetup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A change in a source list concerns only the voices that render its sources, so it ends here
    // and is not passed on to the layer's own listeners.
    if (isWatchedSourceList (source))
    {
        poolNotified();
        return;
    }

    // This is the one caller that also has the provider updated, because the settings themselves
    // have changed. Changes from other broadcasters are merely passed on.
    if (source == static_cast<juce::ChangeBroadcaster*> (provider.get()))
        rebuildVoices (true);

    sendChangeMessage();
}

void SoundSetup::modulationsChanged (ModulationList*)
{
    rebuildVoices (false);
    sendChangeMessage();
}

void SoundSetup::audioItemClientChanged (AudioItemClient* client, AudioItem*)
{
    // A relink while notes sound: the playing voices retire, new notes use fresh ones.
    if (client == groupLink.get() || client == &provider->getSoundLink())
        if (getVoiceGroup() != nullptr)
            rebuildVoices (false);
}

void SoundSetup::applyPreset (PresetListBase* presets, const juce::XmlElement* element,
                              juce::UndoManager* undoManager, int xmlFlags)
{
    bool wasMuted;
    {
        // The locks cover only the switch to mute: rendering in progress finishes first, and the
        // preset is then read outside this scope.
        const ScopedInstrumentLock sl (resources.get());
        wasMuted = isMuted();
        setMuted (true);
    }

    AudioItem::applyPreset (presets, element, undoManager, xmlFlags);
    // Set after the read, so the state from before the preset wins over whatever the read left
    // behind.
    setMuted (wasMuted);
}

//==============================================================================
void SoundSetup::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    predelay.addToParentXml (*element, xmlFlags);
    AudioItem::writeXml (element, xmlFlags);
    voiceFX->addToXml (element, xmlFlags);
    provider->writeXml (element, xmlFlags);
    // The group link is written with fullState whatever flags were passed; readXml decides from
    // its own flags whether to use it.
    groupLink->addToXml (element, XmlFlags::fullState);
    layerFX->addToXml (element, xmlFlags);
}

void SoundSetup::migrateLegacyState (const juce::XmlElement& legacy, int xmlFlags,
                                     juce::UndoManager* undoManager)
{
    auto* storedController = legacy.getChildByName ("briskosoundcontroller");
    // A legacy element without its controller migrates nothing: "predelay" and the voice chain
    // keep their present state.
    if (storedController == nullptr)
        return;

    // Works on a copy, since renewing the ids rewrites attributes and the stored element is const.
    // The sources and the voice chain are both read from this copy, so their ids still agree.
    juce::XmlElement controller (*storedController);
    renewListIds (controller, {"envelopelist", "lfolist"});

    auto* r = resources.get();
    // Makes each stored child anew in the instrument's own list. A missing tag or target list is
    // skipped without stopping the rest of the migration.
    auto moveInto = [&] (const char* tag, AudioItemList* target)
    {
        auto* stored = controller.getChildByName (tag);
        if (stored == nullptr || target == nullptr)
            return;

        for (auto* child : stored->getChildIterator())
            target->createItemFromXml (undoManager, child, XmlFlags::fullState);
    };

    // The sources are made before the voice chain is loaded at the end, so they already exist
    // under their renewed ids when the chain's references are read.
    if (r != nullptr)
    {
        moveInto ("envelopelist", r->getEnvelopeList());
        moveInto ("lfolist", r->getLfoList());
    }

    readLegacyValue (predelay, controller.getChildByName ("predelayparameter"), undoManager);
    readLegacyValue (provider->getSampleStart(), controller.getChildByName ("samplestartparameter"),
                     undoManager);
    readLegacyValue (provider->getVolume(), controller.getChildByName ("volparameter"), undoManager);
    readLegacyValue (provider->getPan(), controller.getChildByName ("panparameter"), undoManager);
    readLegacyValue (provider->getTune(), controller.getChildByName ("tunparameter"), undoManager);
    voiceFX->loadFromXml (&controller, xmlFlags, undoManager);
}

void SoundSetup::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    AudioItem::readXml (element, xmlFlags, undoManager);
    // Read ahead of the legacy branch, so that migrated volume, pan, tune and sample start replace
    // what the provider took from the element.
    provider->readXml (element, xmlFlags, undoManager);

    // The presence of this child selects the legacy layout. Only one branch runs, so "predelay"
    // and the voice chain are not loaded twice.
    if (auto* legacy = element->getChildByName ("briskosoundcontrollerclient"))
    {
        migrateLegacyState (*legacy, xmlFlags, undoManager);
    }
    else
    {
        predelay.restoreFromParentXml (*element, xmlFlags, undoManager);
        voiceFX->loadFromXml (element, xmlFlags, undoManager);
    }

    // Compares the flags as whole values, not as bits: with other flags, or a combination of
    // these, the layer keeps its present group.
    if (xmlFlags == XmlFlags::fullState || xmlFlags == XmlFlags::productPreset)
        groupLink->loadFromXml (element, xmlFlags, undoManager);

    layerFX->loadFromXml (element, xmlFlags, undoManager);

    // A layer that is still in no list skips both the provider update and the change message.
    if (getCurrentList() != nullptr)
    {
        updateSoundSource();
        sendChangeMessage();
    }
}
