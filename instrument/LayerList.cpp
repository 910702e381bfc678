/*
 * Keeps a pad's layers wired to the change transporter and makes new ones from templates or for
 * sounds. Additions, removals and changes to the active set run under the resources' callback
 * lock, or the list's own lock once the resources are gone. The active-set overrides then copy the
 * result into each layer's playable flag. The list broadcasts to the resources, and listens to its
 * own selection so that picking a layer also selects its linked sound.
 */
#include "instrument/LayerList.h"
#include "instrument/LayerTemplates.h"

SoundSetups::SoundSetups (InstrumentResources& r)
    : resources (&r)
    , transporter (std::make_unique<ChangeTransporter>())
{
    addChangeListener (&r);
    getSelection().addChangeListener (this);
}

SoundSetups::~SoundSetups()
{
    getSelection().removeChangeListener (this);
    if (auto* r = resources.get())
        removeChangeListener (r);

    // The layers outlive this part of the list (the base deletes them): they must not keep
    // the transporter as a listener.
    for (auto* layer : getTypedItems())
        layer->removeChangeListener (transporter.get());

    transporter.reset();
    // Weak references to the list turn null here, before its members and bases are destroyed.
    masterReference.clear();
}

SoundSetup* SoundSetups::createNewItem (const juce::XmlElement* element)
{
    auto* r = resources.get();
    if (r == nullptr)
        return nullptr;

    auto* layer = new SoundSetup (*r);
    // When no template comes back, the layer is still returned, in the state its constructor gave
    // it.
    if (element == nullptr)
        if (auto chosen = chooseTemplate())
            layer->readXml (chosen.get(), XmlFlags::preset, nullptr);

    return layer;
}

std::unique_ptr<Preset> SoundSetups::chooseTemplate()
{
    return SoundSetupTemplates::getInstance()->showMenuAndLoad (nullptr, nullptr);
}

std::unique_ptr<Preset> SoundSetups::loadDefaultTemplate()
{
    return SoundSetupTemplates::getInstance()->loadDefault();
}

void SoundSetups::addLayersForSounds (const juce::Array<AudioItem*>& sounds, juce::UndoManager* undoManager,
                                      bool shouldChooseTemplate)
{
    // The menu's answer replaces the default even when it is null, so asking for a menu and
    // getting nothing makes layers without a template.
    auto chosen = loadDefaultTemplate();
    if (chosen == nullptr || shouldChooseTemplate)
        chosen = chooseTemplate();

    // A template the reader refused is no template.
    if (chosen != nullptr && chosen->failedToLoad())
        chosen.reset();

    // For sounds A, B, C the layers are appended as C, B, A, and A's layer is the last one passed
    // to select.
    for (int i = sounds.size(); --i >= 0;)
    {
        auto* sound = sounds.getUnchecked (i);
        auto* r = resources.get();
        // The remaining sounds are skipped; layers already added stay.
        if (r == nullptr)
            return;

        // Made directly: the template was settled above, a dismissed menu is not asked again.
        auto* layer = new SoundSetup (*r);

        if (chosen != nullptr)
            layer->readXml (chosen.get(), XmlFlags::preset, nullptr);

        layer->setSound (sound, undoManager);

        if (chosen != nullptr)
        {
            // The lock keeps the sound just set while the layer's own copy of the template applies.
            auto& soundLock = layer->getProvider().getSoundLock();
            soundLock.setValue (1.0);
            // applyPreset takes ownership, so each layer gets its own copy and the chosen template
            // remains for the next sound.
            layer->getPresetList().applyPreset (std::make_unique<Preset> (*chosen), undoManager,
                                                XmlFlags::soundSetupPreset);
            soundLock.setValue (0.0);
        }

        // Held to the end of the pass, covering the move, the name and the selection. The lock is
        // re-entrant, so addItem can take it again on this thread.
        const juce::ScopedLock sl (r->getCallbackLock());
        layer->moveToList (this, -1, undoManager);
        if (sound != nullptr)
            layer->setName (sound->getName(), false);
        select (layer);
    }
}

int SoundSetups::getMaxLayerLatency()
{
    int latency = 0;
    for (auto* layer : getTypedItems())
        latency = juce::jmax (latency, layer->getLayerFX().getLatencySamples());

    return latency;
}

void SoundSetups::setLayerCompensation (int base, int padChainLatency)
{
    const auto& layers = getTypedItems();
    for (int i = layers.size(); --i >= 0;)
    {
        auto* layer = layers.getUnchecked (i);
        auto& bus = layer->getLayerFX();
        // With base 100 and padChainLatency 20, a bus latency of 30 gives 70, or 90 when the bus
        // targets a bus. A base of at least getMaxLayerLatency() keeps the first part from going
        // negative.
        layer->setCompensationDelay (base - bus.getLatencySamples() +
                                     (bus.getTargetBus() != nullptr ? padChainLatency : 0));
    }
}

void SoundSetups::itemAdded (SoundSetup* layer)
{
    layer->addChangeListener (transporter.get());
}

void SoundSetups::itemRemoved (SoundSetup* layer)
{
    layer->removeChangeListener (transporter.get());
}

// The callback lock before the list's own: the mute/solo set recomputes inside an insertion.
void SoundSetups::addItem (ListItem* item, int index)
{
    auto* r = resources.get();
    const juce::ScopedLock sl (r != nullptr ? r->getCallbackLock() : getLock());
    TypedAudioItemList<SoundSetup>::addItem (item, index);
}

void SoundSetups::removeItem (ListItem* item)
{
    auto* r = resources.get();
    const juce::ScopedLock sl (r != nullptr ? r->getCallbackLock() : getLock());
    TypedAudioItemList<SoundSetup>::removeItem (item);
    // publishPlayable walks listed layers, so one that has left must have its flag cleared here.
    if (auto* layer = dynamic_cast<SoundSetup*> (item))
        layer->setPlayable (false);
}

void SoundSetups::publishPlayable()
{
    // Visits every layer, so one that dropped out of the active set gets false. Callers hold the
    // lock and update the active set first.
    for (auto* layer : getTypedItems())
        layer->setPlayable (getActiveItems().contains (layer));
}

void SoundSetups::updateActive (AudioItem* item, bool remove)
{
    // The pad's trigger walks the active layers on the audio thread.
    auto* r = resources.get();
    const juce::ScopedLock sl (r != nullptr ? r->getCallbackLock() : getLock());
    TypedAudioItemList<SoundSetup>::updateActive (item, remove);
    publishPlayable();
}

void SoundSetups::setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems)
{
    {
        // The pad's trigger walks the active layers on the audio thread.
        auto* r = resources.get();
        const juce::ScopedLock sl (r != nullptr ? r->getCallbackLock() : getLock());
        TypedAudioItemList<SoundSetup>::setActiveItems (audibleItems);
        publishPlayable();
    }

    // This method's own lock is released by now, though an addItem further up the stack may still
    // hold it.
    if (auto* r = resources.get())
        r->updateLatency();
}

void SoundSetups::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &getSelection() || getSelection().getNumSelected() == 0)
        return;

    // With several layers selected, the first one decides; a layer without a linked sound changes
    // nothing.
    if (auto* layer = dynamic_cast<SoundSetup*> (getSelection().getSelectedItem (0)))
        if (layer->getProvider().getSoundLink().getItem() != nullptr)
            layer->getProvider().getSoundLink().selectItemInList();
}
