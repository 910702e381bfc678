/*
 * A pad joins a list of layers, an effect bus and a link to a voice group, and turns notes into
 * voices. Notes arrive on the audio thread and go one of two ways: a linked group starts a voice
 * with the pad as its source, otherwise the active layers are triggered directly. Work that
 * belongs to the message thread, such as selecting the pad or updating the latency, is only
 * requested there. Clearing, flipping and copying hold the callback lock throughout, whereas
 * reading XML mutes the pad and takes the lock briefly at both ends.
 */
#include "instrument/VornPad.h"
#include "instrument/Layer.h"
#include "instrument/Sound.h"
#include "instrument/VoiceGroupList.h"
#include "instrument/VornPadEditor.h"
#include "instrument/VornPadGUI.h"

#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/core/DragPayload.h"
#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/MenuIcons.h"
#include "Orbolib/core/ModulationInfo.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/Preset.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/fx/Sends.h"

namespace
{
// The name a dropped pad preset gives goes back with the rest of "loading pad".
class PadRename : public juce::UndoableAction
{
public:
    PadRename (VornPad& p, const juce::String& before, const juce::String& after)
        : pad (&p)
        , newName (after)
        , oldName (before)
    {
    }

    bool perform() override { return apply (newName); }
    bool undo() override { return apply (oldName); }

private:
    // The history can keep this action longer than the pad lives, hence the weak reference. False
    // reports the failure to the undo manager, which drops its history when an undo or redo fails.
    bool apply (const juce::String& name)
    {
        auto* p = pad.get();
        if (p == nullptr)
            return false;

        p->setName (name, false);
        return true;
    }

    juce::WeakReference<VornPad> pad;
    juce::String newName, oldName;
};
} // namespace

//==============================================================================
VornPad::GroupLink::GroupLink (AudioItemList& groups, VornPad& pad)
    : AudioItemClientTyped<VoiceGroup> (groups, &pad)
    , owner (pad)
{
}

void VornPad::GroupLink::setItemNow (AudioItem* newItem)
{
    // The trigger reads the link on the audio thread.
    const juce::ScopedLock sl (owner.callbackLock());
    AudioItemClientTyped<VoiceGroup>::setItemNow (newItem);
}

// Second half of the selection begun in trigger: the grid is asked for what recordMidiSelection
// noted, and the pad is selected only if the answer is true.
void VornPad::SelectRequest::handleNotification()
{
    if (auto* g = pad.getGrid(); g != nullptr && g->takeMidiSelection (pad))
        pad.selectThisPadOnly();
}

// Serves predelay changes that parameterChanged received off the message thread. The resources are
// held weakly and may be gone by the time this runs.
void VornPad::LatencyRequest::handleNotification()
{
    if (auto* r = pad.resources.get())
        r->updateLatency();
}

//==============================================================================
VornPad::VornPad (PadInstrumentHost& host)
    : Pad (host.getMidiSender())
    , VoiceSource (this)
    , instrument (&host)
    , resources (&host.getResources())
{
    auto& r = host.getResources();
    jassert (r.getVoiceGroups() != nullptr && r.getBusList() != nullptr);

    groupLink = std::make_unique<GroupLink> (*r.getVoiceGroups(), *this);
    layers = host.createLayerList();
    jassert (layers != nullptr);

    if (auto* editors = host.getContextEditorManager())
        editorScene = std::make_unique<ContextEditorManagerScene> (*editors);

    presets = std::make_unique<PresetList<Preset>> ("VornPad", "pad", "Vorn");

    bus = std::make_unique<Bus> (r.getBusList());
    bus->attachSendsToBusList (nullptr);
    bus->getSends().setSourceName ("pad");
    {
        // Registered, its sends follow the mixer: a bus deleted from the list takes its send along.
        const juce::ScopedLock sl (r.getCallbackLock());
        bus->getSends().registerWithBusList (true);
    }

    // The set is built on the bus's own volume and pan, so the bus must exist first; the
    // destructor resets the two in the opposite order.
    voiceParameters =
        std::make_unique<VoiceParameterSet> (&bus->getAmp().getVolume(), &bus->getAmp().getPan());
    getPredelay().addParameterListener (this);

    bus->addChangeListener (&r);
    if (auto* context = r.getModulationContext())
        bus->ModulationInfo::copyFrom (*context);
    bus->setName ("padFX", false);

    presets->setSource (this);
    presets->addListener (this);

    layers->setPadVoiceHost (this);
    groupLink->addListener (this);
    groupLink->ensureItem();
    // The starting point for the next change of group: audioItemClientChanged compares the new
    // group with this one to know where notes may still be held.
    linkedGroup = getVoiceGroup();

    layers->getTransporter().addTarget (this);
    layers->addChangeListener (this);
}

// Teardown runs in stages: no new notes, then no more callbacks, then no voices, and only then the
// parts themselves. The explicit resets fix the order of the parts here instead of leaving it to
// the order in which the members are declared.
VornPad::~VornPad()
{
    // The audio thread finds a pad through its note and its learn: both end before any part goes.
    leaveGridAndHub();
    if (auto* g = getGrid())
        g->takeMidiSelection (*this);

    if (auto* g = getGrid())
        if (auto* selection = g->getSelectionBroadcaster())
            selection->removeChangeListener (this);

    layers->removeChangeListener (this);
    layers->getTransporter().removeTarget (this);
    groupLink->removeListener (this);
    getPredelay().removeParameterListener (this);
    presets->removeListener (this);
    if (auto* r = resources.get())
        bus->removeChangeListener (r);

    // Weak references to the pad read null from here on, so a PadRename left in the history does
    // not reach a pad that is being taken apart.
    masterReference.clear();

    // Pad voices first: they hand their layer voices back to the layers' pools.
    finishPlayingVoices();
    // clearVoices merely retires voices that are still out, so they are finished first; a retired
    // voice could otherwise outlast the layers and the bus released below.
    clearVoices();

    layers->setPadVoiceHost (nullptr);
    layers.reset();
    editorScene.reset();
    presets.reset();
    groupLink.reset();
    voiceParameters.reset();
    bus.reset();
}

// Once the resources are gone the pad's own lock takes over, so callers get a valid reference in
// either case. The two are different objects: the fallback excludes only code that takes it
// through this same pad. The const_cast lets a const method hand out the member for locking.
juce::CriticalSection& VornPad::callbackLock() const
{
    if (auto* r = resources.get())
        return r->getCallbackLock();

    return const_cast<juce::CriticalSection&> (fallbackLock);
}

//==============================================================================
void VornPad::trigger (int, int channel) // audio thread
{
    if (auto* host = instrument.get())
    {
        // The selection is the message thread's: the audio thread only raises the flag.
        const auto selectChannel = host->getMidiChannel();
        // With selection on and channel 0, a note on channel 3 selects the pad and also sounds.
        // With channel 10 set, a note on channel 10 selects and returns before a voice starts,
        // while a note on channel 3 skips this block and just plays.
        if ((host->isMidiSelectOn() && selectChannel == 0) || selectChannel == channel)
        {
            if (auto* g = getGrid())
                g->recordMidiSelection (*this);
            // The grid's record is made before the flag goes up, because the handler asks the grid
            // for it.
            selectRequest.requestNotification();
            if (selectChannel != 0)
                return; // the selection channel selects and stays silent
        }
    }

    const auto note = getNoteNumber();
    if (auto* group = getVoiceGroup())
    {
        // A linked group that is not rendered starts nothing, and the return still applies: the
        // layers do not step in for it.
        if (group->isRendered())
            group->startVoiceOnNoteSlot (note, voiceParameters.get(), *this);
        return;
    }

    // The active array changes only under the callback lock, which the render holds.
    const auto& playing = layers->getActiveItems();
    for (int i = playing.size(); --i >= 0;)
        playing.getUnchecked (i)->triggerLayer (note, voiceParameters.get());
}

// Takes the same two ways as trigger but does not ask whether the group is rendered, so a note
// started earlier still gets its release after rendering has stopped.
void VornPad::release() // audio thread
{
    const auto note = getNoteNumber();
    if (auto* group = getVoiceGroup())
    {
        group->releaseNoteSlot (note);
        return;
    }

    const auto& playing = layers->getActiveItems();
    for (int i = playing.size(); --i >= 0;)
        playing.getUnchecked (i)->releaseLayer (note);
}

//==============================================================================
Voice* VornPad::createVoice()
{
    // Ownership passes to the caller; VoiceSource keeps its voices in unique pointers.
    return new PadVoice (*this);
}

// Sizes the pad's own pool. With a clamped count of 64 the pool's target is 2 × 64 = 128 voices.
// Without a group the layers play directly and the pad needs no voices of its own, hence 0.
int VornPad::getPreferredVoiceCount()
{
    auto* group = getVoiceGroup();
    return group != nullptr ? group->getClampedVoiceCount() : 0;
}

double VornPad::getVoiceSampleRate() const noexcept
{
    auto* host = instrument.get();
    // The fallback keeps the rate positive for voices that ask after the host has gone.
    return host != nullptr ? host->getSampleRate() : 44100.0;
}

int VornPad::getInstrumentLatency() const noexcept
{
    auto* host = instrument.get();
    return host != nullptr ? host->getLatencySamples() : 0;
}

// Drops the present voices and only asks for new ones. Free voices are deleted, while those still
// out are retired and go once they have finished. Until the requested fill has run the pool is
// empty, and a start in that gap is counted as missed. Without a group the pool simply stays
// empty.
void VornPad::rebuildPool()
{
    {
        const juce::ScopedLock sl (callbackLock());
        clearVoices();
    }

    // Made at the notifier's next poll, outside every lock, sized for the layers as they are then.
    if (getVoiceGroup() != nullptr)
        requestPoolFill();
}

// Without a group the layers are triggered directly, so a change among them leaves the pad's pool
// alone.
void VornPad::layersChanged()
{
    if (getVoiceGroup() != nullptr)
        rebuildPool();
}

// Moves the pad from one voice group to another. At this point the link already gives the new
// group, and linkedGroup still names the old one, so the held notes must be released before
// linkedGroup is overwritten. A callback that reports the same group again releases nothing but
// still rebuilds the pools.
void VornPad::audioItemClientChanged (AudioItemClient* client, AudioItem*)
{
    if (client != groupLink.get())
        return;

    auto* now = getVoiceGroup();
    if (auto* old = linkedGroup.get(); old != nullptr && old != now)
        releaseNotesIn (*old);
    linkedGroup = now;

    layers->setPadVoiceGroup (now);
    rebuildPool();

    // The layers' pools are sized for the pad's group too.
    for (auto* layer : layers->getTypedItems())
        layer->requestPoolFill();
}

// Several pads can share a group, so the scan releases only slots whose voice has this pad as its
// source; notes of other pads sound on. The callback lock is taken before the group's lock, and
// both are held for the whole scan so that a slot cannot change hands between the test and the
// release.
void VornPad::releaseNotesIn (VoiceGroup& group)
{
    // The note-offs go to the new group from now on: a note held in the old one would hang.
    const juce::ScopedLock sl (callbackLock());
    const juce::ScopedLock gl (group.getLock());
    for (int slot = 0; slot < VoiceGroup::numNoteSlots; ++slot)
        if (auto* voice = group.getVoiceOnSlot (slot); voice != nullptr && voice->getSource() == this)
            group.releaseNoteSlot (slot);
}

// The old broadcaster is reachable only through getGrid, so the pad must unsubscribe before
// Pad::setGrid replaces the grid. A null grid leaves the pad without a subscription.
void VornPad::setGrid (PadGridHost* newGrid)
{
    if (auto* old = getGrid())
        if (auto* selection = old->getSelectionBroadcaster())
            selection->removeChangeListener (this);

    Pad::setGrid (newGrid);

    if (newGrid != nullptr)
        if (auto* selection = newGrid->getSelectionBroadcaster())
            selection->addChangeListener (this);
}

void VornPad::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == static_cast<juce::ChangeBroadcaster*> (layers.get()))
    {
        layersChanged();
        return;
    }

    // The source is compared with the present grid's broadcaster, so a late message from a former
    // grid is ignored.
    if (auto* g = getGrid(); g != nullptr && source == g->getSelectionBroadcaster())
        gridSelectionChanged();
}

void VornPad::gridSelectionChanged()
{
    auto* g = getGrid();
    if (g == nullptr)
        return;

    // This comes before the test for the pad's own selection, so a pad with layers but none
    // selected gets its first one selected even when the pad itself is not.
    if (layers->getSelection().getNumSelected() == 0 && layers->size() > 0)
        layers->select (layers->getTypedItems().getFirst());

    const bool selected = g->isPadSelected (*this);
    bus->getSends().setSourceSelectedAndName (selected, getName());
    for (auto* layer : layers->getTypedItems())
        layer->getLayerFX().getSends().setSourceSelectedAndName (selected, layer->getName());
}

//==============================================================================
void VornPad::prepare (int blockSize, double sampleRate)
{
    layers->prepare (blockSize, sampleRate);
    bus->prepare (blockSize, sampleRate);
    // Layers and bus are prepared first, so the voices made here meet parts already set to this
    // block size and rate. Retired voices that have ended are deleted before new ones are added.
    deleteFinishedVoices();
    ensurePoolSize();
}

void VornPad::releaseResources()
{
    layers->releaseResources();
    bus->releaseResources();
}

// The predelay is the one parameter treated here, since a change to it calls for a new latency;
// everything else goes to the base class.
void VornPad::parameterChanged (Parameter& parameter, juce::UndoManager* undoManager)
{
    if (&parameter != &getPredelay())
    {
        Pad::parameterChanged (parameter, undoManager);
        return;
    }

    // A host sets it on the audio thread, where the recompute must not run.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* r = resources.get())
            r->updateLatency();
    }
    else
    {
        latencyRequest.requestNotification();
    }
}

//==============================================================================
void VornPad::selectThisPadOnly()
{
    if (auto* g = getGrid())
        g->selectOnlyPad (*this);
}

// Layers and effects go under one hold of the lock, so the render does not meet a pad with only
// one of the two emptied. copyFrom calls this with the lock already held, which works because a
// juce::CriticalSection is re-entrant. The bus target, the voice group and the voice parameters
// stay as they are.
void VornPad::clear (juce::UndoManager* undoManager)
{
    const juce::ScopedLock sl (callbackLock());
    layers->clear (undoManager);
    bus->List::clear (undoManager);
}

// Both refusals come before the transaction begins, so a rejected file leaves pad and history
// untouched. A file that fails to load shows its error; one of another type is refused silently.
bool VornPad::loadLayerPreset (const juce::File& file, juce::UndoManager* undoManager,
                               juce::CriticalSection* lock)
{
    const Preset preset (file);
    if (preset.failedToLoad())
        ErrorAlert::show (preset.getLoadError());

    if (preset.failedToLoad() || !preset.getType().equalsIgnoreCase (SoundSetup::getXmlClassName()))
        return false;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("loading layer");

    // Stands in when the caller passes no lock, so that one ScopedLock serves both cases. Being
    // local it excludes nobody, and it is declared first so that it outlives the ScopedLock.
    juce::CriticalSection none;
    const juce::ScopedLock sl (lock != nullptr ? *lock : none);
    layers->createItemFromXml (undoManager, &preset.getElement(), XmlFlags::preset);
    selectThisPadOnly();
    return true;
}

bool VornPad::loadPadPreset (const juce::File& file, const juce::String& itemName,
                             juce::UndoManager* undoManager, juce::CriticalSection* lock)
{
    auto preset = std::make_unique<Preset> (file);
    if (preset->failedToLoad())
        ErrorAlert::show (preset->getLoadError());

    if (preset->failedToLoad() || !presets->acceptsPresetXml (*preset))
        return false;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("loading pad");

    juce::CriticalSection none;
    const juce::ScopedLock sl (lock != nullptr ? *lock : none);

    // A dropped pad keeps its note.
    preset->removeAttribute ("key");
    // Read before the preset is applied, because applying it can rename the pad and the undo would
    // then bring back the wrong name.
    const auto nameBefore = getName();
    if (presets->applyPreset (std::move (preset), undoManager, XmlFlags::preset) == nullptr)
        return false;

    selectThisPadOnly();

    // Reading the preset renames the pad without a history: the undo brings the old name back.
    const auto nameAfter = itemName.isNotEmpty() ? itemName : getName();
    // For a pad called "Kick", a preset that names it "Snare" and an empty itemName, the action
    // stores Kick as the old name and Snare as the new; an itemName of "Rim" would win over Snare.
    // perform applies the name at once, in the transaction begun above, so one undo reverts
    // contents and name together.
    if (undoManager != nullptr)
        undoManager->perform (new PadRename (*this, nameBefore, nameAfter));
    else
        setName (nameAfter, false);
    return true;
}

// Exchanges layers, effects, bus targets, voice groups and voice parameters under one hold of the
// lock, so the render sees the pads either before or after the swap. Names and notes are not
// exchanged here.
void VornPad::flipWith (VornPad& other, juce::UndoManager* undoManager)
{
    if (&other == this)
        return;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("flip pads");

    {
        const juce::ScopedLock sl (callbackLock());

        // Both lists are copied before anything moves. With A and B here and C there, a second
        // list read after the first loop would hold C, A and B, and all three would end up here.
        const auto mine = layers->getTypedItems();
        const auto theirs = other.layers->getTypedItems();
        for (auto* layer : mine)
            layer->moveToList (other.layers.get(), -1, undoManager);
        for (auto* layer : theirs)
            layer->moveToList (layers.get(), -1, undoManager);

        const auto myElements = bus->getTypedItems();
        const auto theirElements = other.bus->getTypedItems();
        for (auto* e : myElements)
            e->moveToList (other.bus.get(), -1, undoManager);
        for (auto* e : theirElements)
            e->moveToList (bus.get(), -1, undoManager);

        // Both targets are read before either is set; otherwise the second setItem would give the
        // other pad its own target back. The groups below follow the same pattern.
        auto* myTarget = bus->getTargetBus();
        auto* theirTarget = other.bus->getTargetBus();
        bus->getTarget().setItem (theirTarget, undoManager);
        other.bus->getTarget().setItem (myTarget, undoManager);

        auto* myGroup = getVoiceGroup();
        auto* theirGroup = other.getVoiceGroup();
        groupLink->setItem (theirGroup, undoManager);
        other.groupLink->setItem (myGroup, undoManager);

        voiceParameters->swapWith (*other.voiceParameters, undoManager);
    }

    selectThisPadOnly();
}

// Replaces this pad's layers, effects and voice parameters with those of the other pad, which
// keeps its own. The voice group link is not touched.
void VornPad::copyFrom (VornPad& other, juce::UndoManager* undoManager)
{
    // Copying a pad onto itself has to stop here, since clear would remove the very layers that
    // are about to be duplicated.
    if (&other == this)
        return;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("copy pad");

    {
        const juce::ScopedLock sl (callbackLock());
        clear (undoManager);

        for (auto* layer : other.layers->getTypedItems())
            layer->duplicate (layers.get(), undoManager);

        for (auto* e : other.bus->getTypedItems())
            e->duplicate (bus.get(), undoManager);

        // A pad of another instrument (the preview's) routes to busses this pad cannot reach.
        auto* theirTarget = other.bus->getTargetBus();
        // An existing target is taken only if it sits in this pad's own bus list. A null target is
        // taken only within the same instrument; from another one it says nothing about the
        // routing here, so this pad keeps the target it has.
        const bool sameInstrument = other.resources.get() == resources.get();
        const bool reachable =
            theirTarget != nullptr ? theirTarget->getOwningList() == bus->getBusList() : sameInstrument;
        if (reachable)
            bus->getTarget().setItem (theirTarget, undoManager);

        voiceParameters->copyFrom (*other.voiceParameters, undoManager);
    }

    selectThisPadOnly();
}

// Unreadable files are filtered out first: of three files with two readable, those two become
// sounds. If none is left, the method returns false before a transaction begins.
bool VornPad::addSounds (const juce::StringArray& files, juce::UndoManager* undoManager, bool chooseTemplate)
{
    auto* r = resources.get();
    const auto readable = AudioFormatManagerEx::getInstance()->filterReadableFiles (files);
    if (r == nullptr || readable.isEmpty())
        return false;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction ("add sounds");

    // Sounds and the layers that play them are made in the same transaction, so one undo removes
    // both.
    const auto sounds = r->createSoundsFromFiles (readable, undoManager);
    layers->addLayersForSounds (sounds, undoManager, chooseTemplate);
    selectThisPadOnly();
    return true;
}

//==============================================================================
std::function<int (juce::PopupMenu&)> VornPad::dropMenuHook;

namespace
{
// A hook that is set answers in place of the real menu. show blocks until the user decides and
// returns 0 when the menu is dismissed, which padDropped takes as no change.
int showDropMenu (juce::PopupMenu& menu)
{
    return VornPad::dropMenuHook ? VornPad::dropMenuHook (menu) : menu.show();
}

// The earliest dragged entry the handler takes (the payload lists the latest first).
TaggedItemBase* earliestAccepted (const juce::Array<TaggedItemBase*>& tagged, TaggedItemHandler* handler)
{
    // Walking from the back finds the entry dragged first. For a payload of C, B, A, where the
    // handler accepts only B and C, the result is B. A null handler gives null, so callers can
    // pass one without testing it.
    if (handler != nullptr)
        for (int i = tagged.size(); --i >= 0;)
            if (auto* t = tagged.getUnchecked (i); t != nullptr && handler->canHandleTaggedItem (*t))
                return t;

    return nullptr;
}

juce::StringArray readableFiles (DragPayload& payload)
{
    return AudioFormatManagerEx::getInstance()->filterReadableFiles (payload.getDroppedFiles());
}

// A dragged layer or effect moved or copied to the end of the list. The "move"/"copy" question
// comes first, with the lock free, and goes through the pad's menu hook (the list's own has
// none); the item may go while it is open.
void dropItemInto (AudioItemList& list, DragPayload& payload)
{
    juce::WeakReference<AudioItem> item (payload.getFirstAudioItem());

    int choice = 0;
    if (payload.getDragModifiers().isPopupMenu())
    {
        juce::PopupMenu menu;
        list.fillDropMenu (menu);
        choice = showDropMenu (menu);
    }
    else
    {
        choice = list.chooseDropAction (payload);
    }

    if (item == nullptr)
        return;

    const juce::ScopedLock sl (payload.getDropLock());
    list.applyDropChoice (choice, *item, payload.getHistory());
    // Called directly instead of waiting for a posted update, so mute and solo are brought up to
    // date while the drop lock is still held.
    list.getMuteSoloSet().handleAsyncUpdate();
}
} // namespace

juce::Component* VornPad::createComponent()
{
    return new VornPadGUI (*this);
}

juce::Component* VornPad::createEditor()
{
    return new VornPadEditor (*this);
}

// Preview pads take no drops, and as the source of a drag they can only be copied. A pad whose
// host has gone counts as an ordinary one.
bool VornPad::isPreviewPad() const
{
    auto* host = instrument.get();
    return host != nullptr && host->isPreviewInstrument();
}

bool VornPad::isInterestedInDrag (DragPayload* payload)
{
    if (payload == nullptr || isPreviewPad())
        return false;

    auto* dragged = payload->getFirstAudioItem();
    const auto tagged = payload->getTaggedItems();
    auto* host = instrument.get();

    // The tests cover the branches of itemDropped, so a kind of payload added there has to be
    // added here as well.
    const bool interested =
        !readableFiles (*payload).isEmpty() || dynamic_cast<BriskoSound*> (dragged) != nullptr ||
        earliestAccepted (tagged, this) != nullptr || earliestAccepted (tagged, layers.get()) != nullptr ||
        earliestAccepted (tagged, host != nullptr ? host->getProductPresets() : nullptr) != nullptr ||
        dynamic_cast<VornPad*> (dragged) != nullptr || dynamic_cast<SoundSetup*> (dragged) != nullptr ||
        bus->isInterestedInDrag (payload);

    return interested || AudioItem::isInterestedInDrag (payload);
}

void VornPad::getDropOptions (juce::StringArray& options, DragPayload* payload)
{
    auto* dragged = payload != nullptr ? dynamic_cast<VornPad*> (payload->getFirstAudioItem()) : nullptr;
    // A preview pad offers a single option because padDropped copies it without asking.
    if (dragged != nullptr && dragged->isPreviewPad())
    {
        options.add ("load preset");
        return;
    }

    options.add ("default");
    options.add ("options");
}

void VornPad::fillPadDropMenu (juce::PopupMenu& menu)
{
    // padDropped compares the menu's answer with these same ids.
    menu.addItem (flipId, "flip", true, false, MenuIcons::create ("flip"));
    menu.addItem (copyId, "copy (replace)");
}

// The order of the tests settles payloads that fit several branches: a layer preset wins over a
// kit, a kit over a pad preset, and presets over effects, layers and pads. Each branch deals with
// the drop lock in its own way, so it is not taken here for the whole method.
void VornPad::itemDropped (int, int, DragPayload* payload)
{
    if (payload == nullptr || isPreviewPad())
        return;

    auto* history = payload->getHistory();
    auto& lock = payload->getDropLock();
    const auto tagged = payload->getTaggedItems();
    auto* dragged = payload->getFirstAudioItem();
    auto* host = instrument.get();
    auto* kits = host != nullptr ? host->getProductPresets() : nullptr;

    if (auto* layerPreset = earliestAccepted (tagged, layers.get()))
    {
        loadLayerPreset (layerPreset->getFile(), history, &lock);
    }
    else if (auto* kit = earliestAccepted (tagged, kits))
    {
        // The product suspends processing while a kit replaces its state: the processing lock
        // held here would come before the host's lock, against the lock order.
        if (history != nullptr)
            history->beginNewTransaction ("loading kit");
        kits->applyPreset (kits->loadPresetFile (kit->getFile()), history, XmlFlags::preset);
    }
    else if (auto* padPreset = earliestAccepted (tagged, this))
    {
        loadPadPreset (padPreset->getFile(), padPreset->getName(), history, &lock);
    }
    else if (bus->isInterestedInDrag (payload))
    {
        dropItemInto (*bus, *payload);
    }
    else if (dynamic_cast<SoundSetup*> (dragged) != nullptr)
    {
        dropItemInto (*layers, *payload);
    }
    else if (auto* other = dynamic_cast<VornPad*> (dragged); other != nullptr && other != this)
    {
        padDropped (*other, *payload);
    }

    // Files are looked for after the chain, whichever branch has run.
    const auto files = readableFiles (*payload);
    if (!files.isEmpty())
    {
        // Outside the lock: the template menu comes first, and the layers take the lock for
        // each one they add.
        addSounds (files, payload->getHistory(), payload->getDragModifiers().isPopupMenu());
    }
}

void VornPad::padDropped (VornPad& other, DragPayload& payload)
{
    // Held weakly across the menu: a rebuilt preview may take the dragged pad away.
    juce::WeakReference<VornPad> source (&other);

    // A preview pad is copied without a question. For other pads a plain drag flips and Alt
    // copies, but a popup drag asks, and its answer replaces the Alt choice. An answer of 0
    // changes neither pad, though this one is still selected.
    int choice = copyId;
    if (!other.isPreviewPad())
    {
        choice = HeldModifiers::isAltHeld() ? copyId : flipId;
        if (payload.getDragModifiers().isPopupMenu())
        {
            juce::PopupMenu menu;
            fillPadDropMenu (menu);
            choice = showDropMenu (menu);
        }
    }

    auto* history = payload.getHistory();
    if (auto* q = source.get(); q != nullptr && (choice == flipId || choice == copyId))
    {
        // Taken only after the menu has closed, so the lock is not held while the user decides.
        const juce::ScopedLock sl (payload.getDropLock());
        if (choice == flipId)
            flipWith (*q, history);
        else
            copyFrom (*q, history);
    }

    selectThisPadOnly();
}

//==============================================================================
std::unique_ptr<Preset> VornPad::createPreset (PresetListBase*, int)
{
    auto element = createXml();
    writeXml (element.get(), XmlFlags::preset);
    return std::make_unique<Preset> (*element);
}

void VornPad::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    Pad::writeXml (element, xmlFlags);
    layers->addToXml (element, xmlFlags);
    voiceParameters->writeXml (element, xmlFlags);
    bus->addToXml (element, xmlFlags);
    // The link is written as full state whatever the flags; readXml decides by its own flags
    // whether to apply it.
    groupLink->addToXml (element, XmlFlags::fullState);
}

// The callback lock is held only while the mute changes, at the start and at the end; between them
// the mute keeps the render away. Once the pad is muted there must be no early return, or it would
// stay silent.
void VornPad::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    bool wasMuted;
    {
        // Muted while it changes, so the render neither triggers nor mixes a half-read pad.
        const juce::ScopedLock sl (callbackLock());
        wasMuted = isMuted();
        setMuted (true);
    }

    // The item's attributes with "muted" held on: the element's own applies only at the end.
    juce::XmlElement attributes (element->getTagName());
    for (int i = 0; i < element->getNumAttributes(); ++i)
        attributes.setAttribute (element->getAttributeName (i), element->getAttributeValue (i));
    // Without this, an element with muted at 0 would unmute the pad while its effects and layers
    // are still to be read. Child elements are not copied; the parts below read theirs from the
    // original element.
    attributes.setAttribute ("muted", 1);
    Pad::readXml (&attributes, xmlFlags, undoManager);

    bus->loadFromXml (element, xmlFlags, undoManager);
    layers->loadFromXml (element, xmlFlags, undoManager);
    voiceParameters->readXml (element, xmlFlags, undoManager);

    // With other flags, such as those of a pad preset, the pad keeps the group it is linked to.
    if (xmlFlags == XmlFlags::fullState || xmlFlags == XmlFlags::productPreset)
        groupLink->loadFromXml (element, xmlFlags, undoManager);

    // Host state brings the pad's mute back; presets and copies leave the pad's own.
    const bool restoresMute = xmlFlags == XmlFlags::fullState && element->hasAttribute ("muted");
    const juce::ScopedLock sl (callbackLock());
    // A pad that was muted stays muted after a preset whose element says muted 0; the same element
    // read as host state unmutes it. Host state without the attribute also leaves the pad's own
    // mute.
    setMuted (restoresMute ? element->getBoolAttribute ("muted") : wasMuted);
}
