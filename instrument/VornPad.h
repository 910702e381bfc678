#pragma once

#include "instrument/LayerList.h"
#include "instrument/Pad.h"
#include "instrument/PadHost.h"
#include "instrument/PadVoice.h"
#include "instrument/VoiceGroup.h"
#include "instrument/VoiceParameterSet.h"
#include "instrument/VoicePool.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/AudioItemClientListener.h"
#include "Orbolib/core/AudioItemClientTyped.h"
#include "Orbolib/core/ChangeTransporter.h"
#include "Orbolib/core/ContextEditorManagerScene.h"
#include "Orbolib/core/PresetList.h"
#include "Orbolib/fx/Bus.h"

#include <atomic>
#include <functional>
#include <memory>

/**
    The product's pad: its layers, played through pad voices in its voice group (or, without a
    group, each active layer through its own), the pad bus "padFX" whose amp is the pad's volume
    and pan, the pad's tune and "predelay", its presets, and the operations the widget kit's drops
    and menus call ("loading layer", "loading pad", "flip pads", "copy pad", "add sounds").

    It is the pool of its pad voices: filled on the message thread while it has a group (2 × the
    limit, at most 256), cleared and refilled when its layers or its group change. The audio thread
    only triggers and releases: MIDI select and a host-set "predelay" raise a flag there, and the
    message thread selects the pad and recomputes the latency.
*/
class VornPad : public Pad,
                public juce::ChangeListener,
                public VoiceSource,
                public ChangeTransporter::Listener,
                public PadVoiceHost,
                public AudioItemClientListener
{
    ORBO_XMLABLE (VornPad)

public:
    explicit VornPad (PadInstrumentHost& instrument);
    ~VornPad() override;

    //==============================================================================
    /** MIDI select, then a pad voice on the note's slot in the group, or each active layer's voice
        without one. Audio thread, under the callback lock. */
    void trigger (int velocity, int channel) override;

    /** The note's slot is released in the group, or in each active layer's group. Audio thread. */
    void release() override;

    /** Whether the last trigger asked the message thread to select this pad. */
    bool isSelectionPending() const noexcept { return selectRequest.isNotificationPending(); }

    //==============================================================================
    Voice* createVoice() override;
    int getPreferredVoiceCount() override;
    bool canFillPool() override { return getVoiceGroup() != nullptr; }

    SoundSetups* getPadLayers() noexcept override { return layers.get(); }
    double getVoiceSampleRate() const noexcept override;
    int getInstrumentLatency() const noexcept override;

    //==============================================================================
    /** Empties the layers and the pad bus's chain, under the callback lock. */
    void clear (juce::UndoManager* undoManager) override;

    /** "loading layer": a new layer from the preset file (flags 1); the pad is selected. A file the
        reader refuses, or that is no layer preset, changes nothing. A given lock is held around
        the change, after the file was read. */
    bool loadLayerPreset (const juce::File& file, juce::UndoManager* undoManager,
                          juce::CriticalSection* lock = nullptr);

    /** "loading pad": the pad preset file applied without its "key" (the pad keeps its note),
        then the pad is selected and takes the item's name. A refused file changes nothing. A
        given lock is held around the change, after the file was read. */
    bool loadPadPreset (const juce::File& file, const juce::String& itemName, juce::UndoManager* undoManager,
                        juce::CriticalSection* lock = nullptr);

    /** "flip pads": the two pads exchange layers, chain elements, output bus, group and values. */
    void flipWith (VornPad& other, juce::UndoManager* undoManager);

    /** "copy pad": cleared, then the other's layers, chain elements and values; its output bus
        only when that bus is one of this pad's busses. The group link stays. */
    void copyFrom (VornPad& other, juce::UndoManager* undoManager);

    /** "add sounds": one sound per readable file and one layer per sound, then only this pad is
        selected. Files no format reads are left out; none at all changes nothing. */
    bool addSounds (const juce::StringArray& files, juce::UndoManager* undoManager, bool chooseTemplate);

    //==============================================================================
    /** Readable audio files or dragged sounds, layer, pad and kit presets, another pad, a layer,
        or what the pad bus takes; nothing over a pad of the browser's preview. */
    bool isInterestedInDrag (DragPayload* payload) override;

    /** "load preset" for a pad dragged from the preview; otherwise "default" and "options". */
    void getDropOptions (juce::StringArray& options, DragPayload* payload);

    /**
        The first case that matches: a layer preset, a kit, a pad preset, the pad bus's drop, a
        dragged layer, another pad (flip or copy); then, whatever matched, readable audio files
        become sounds and layers ("add sounds"). Changes hold the payload's drop lock; menus and
        file reading come before it, and a kit goes through the product, which suspends
        processing itself.
    */
    void itemDropped (int x, int y, DragPayload* payload) override;

    enum PadDropIds
    {
        flipId = 1,
        copyId = 2
    };

    /** The menu of a pad dropped with the right button: "flip" and "copy (replace)". */
    static void fillPadDropMenu (juce::PopupMenu& menu);

    /** Where the drop's menus go instead of the screen while set (tests answer them). */
    static std::function<int (juce::PopupMenu&)> dropMenuHook;

    /** The tile of the grid view. */
    juce::Component* createComponent() override;

    /** The pad editor, in the context editor and in the instrument editor's pad area. */
    juce::Component* createEditor() override;
    juce::Component* createListEditor() override { return createEditor(); }

    //==============================================================================
    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override;

    /** The pad's "predelay" asks for the latency (at once on the message thread, through the
        notifier elsewhere); "learn" goes to the plain pad. */
    void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) override;

    /** Follows the grid's selection with the layer selection and the sends' source state. */
    void setGrid (PadGridHost* newGrid) override;

    /** The layer list changed (the pool follows), or the grid's selection did. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** A layer changed: the pool is emptied and refilled for the layers as they are now. */
    void layersChanged();
    void transporterChanged (ChangeTransporter*) override { layersChanged(); }

    void audioItemClientChanged (AudioItemClient* client, AudioItem* newItem) override;

    /** A pad preset: the pad's element written with flags 1. */
    std::unique_ptr<Preset> createPreset (PresetListBase* list, int xmlFlags) override;

    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /**
        Muted meanwhile; the group link only for flags 0 and 2. Afterwards host state (flags 0)
        takes the element's "muted" (a missing one keeps the pad's); presets keep the pad's.
    */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    juce::String getIconName() const override { return "pad"; }

    //==============================================================================
    VoiceGroup* getVoiceGroup() const { return groupLink != nullptr ? groupLink->getTypedItem() : nullptr; }
    AudioItemClientTyped<VoiceGroup>& getVoiceGroupLink() { return *groupLink; }
    SoundSetups& getLayers() { return *layers; }
    Bus& getBus() { return *bus; }
    VoiceParameterSet& getVoiceParameters() { return *voiceParameters; }
    SimpleParameter& getPredelay() { return voiceParameters->getPredelay(); }
    PresetList<Preset>& getPresets() { return *presets; }
    ContextEditorManagerScene* getEditorScene() const { return editorScene.get(); }
    PadInstrumentHost* getInstrument() const { return instrument.get(); }

private:
    class GroupLink : public AudioItemClientTyped<VoiceGroup>
    {
    public:
        GroupLink (AudioItemList& groups, VornPad& pad);
        void setItemNow (AudioItem* newItem) override;

    private:
        VornPad& owner;
    };

    struct SelectRequest : AsyncNotifier::Receiver
    {
        explicit SelectRequest (VornPad& p)
            : pad (p)
        {
        }
        void handleNotification() override;
        VornPad& pad;
    };

    struct LatencyRequest : AsyncNotifier::Receiver
    {
        explicit LatencyRequest (VornPad& p)
            : pad (p)
        {
        }
        void handleNotification() override;
        VornPad& pad;
    };

    void selectThisPadOnly();
    void padDropped (VornPad& other, DragPayload& payload);
    bool isPreviewPad() const;
    void releaseNotesIn (VoiceGroup& group);
    void gridSelectionChanged();
    void rebuildPool();
    juce::CriticalSection& callbackLock() const;

    juce::WeakReference<PadInstrumentHost> instrument;
    juce::WeakReference<InstrumentResources> resources;
    std::unique_ptr<GroupLink> groupLink;
    juce::WeakReference<VoiceGroup> linkedGroup; // the group the pad's voices start in
    std::unique_ptr<SoundSetups> layers;
    std::unique_ptr<ContextEditorManagerScene> editorScene;
    std::unique_ptr<PresetList<Preset>> presets;
    std::unique_ptr<Bus> bus;
    std::unique_ptr<VoiceParameterSet> voiceParameters;
    SelectRequest selectRequest{*this};
    LatencyRequest latencyRequest{*this};
    juce::CriticalSection fallbackLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VornPad)
    JUCE_DECLARE_NON_COPYABLE (VornPad)
};
