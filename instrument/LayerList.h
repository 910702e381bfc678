#pragma once

#include "instrument/Layer.h"

#include "Orbolib/core/ChangeTransporter.h"
#include "Orbolib/core/TypedAudioItemList.h"

class PadVoiceHost;

/**
    The layers of one pad: it keeps the active layers the pad triggers when it has no group,
    gathers their change messages for the pad, makes layers from templates and for dropped
    sounds, and computes their latency compensation.
*/
class SoundSetups : public TypedAudioItemList<SoundSetup>, public juce::ChangeListener
{
    ORBO_XMLABLE (SoundSetups)

public:
    explicit SoundSetups (InstrumentResources& resources);

    /** Takes the transporter off every layer before it goes. */
    ~SoundSetups() override;

    /** A layer for the element (read by the caller); without one the template menu decides. */
    SoundSetup* createNewItem (const juce::XmlElement* element) override;

    /**
        One layer per sound, last sound first: from the default template (or one picked when asked
        or when there is none), linked to its sound, moved to the end, named after the sound and
        selected.
    */
    void addLayersForSounds (const juce::Array<AudioItem*>& sounds, juce::UndoManager* undoManager,
                             bool chooseTemplate);

    /** The largest "layerFX" latency over all layers; 0 without layers. */
    int getMaxLayerLatency();

    /** Every layer's compensation: base − its bus latency (+ the pad chain's when the bus targets a bus). */
    void setLayerCompensation (int base, int padChainLatency);

    /** The group of the pad that owns the list (its limit sizes the layer pools too). */
    void setPadVoiceGroup (VoiceGroup* group) { padVoiceGroup = group; }
    VoiceGroup* getPadVoiceGroup() const { return padVoiceGroup.get(); }

    /** The pad whose layers these are, for the voices (rate, latency); null: none. */
    void setPadVoiceHost (PadVoiceHost* host) noexcept { padVoiceHost = host; }
    PadVoiceHost* getPadVoiceHost() const noexcept { return padVoiceHost; }

    ChangeTransporter& getTransporter() { return *transporter; }
    InstrumentResources* getResources() const { return resources.get(); }

    void itemAdded (SoundSetup* layer) override;
    void itemRemoved (SoundSetup* layer) override;
    void addItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;
    void updateActive (AudioItem* item, bool remove) override;
    void setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The template menu; tests replace it, as they never run a modal loop. */
    virtual std::unique_ptr<Preset> chooseTemplate();

    /** The default template, or null. */
    virtual std::unique_ptr<Preset> loadDefaultTemplate();

private:
    void publishPlayable();

    juce::WeakReference<InstrumentResources> resources;
    juce::WeakReference<VoiceGroup> padVoiceGroup;
    std::unique_ptr<ChangeTransporter> transporter;
    PadVoiceHost* padVoiceHost = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SoundSetups)
    JUCE_DECLARE_NON_COPYABLE (SoundSetups)
};
