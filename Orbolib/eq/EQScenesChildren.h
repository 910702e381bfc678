#pragma once

#include "EQScenesInstanceReference.h"
#include "TextEditorListItemFilter.h"

#include "Orbolib/core/AggregatedListReader.h"
#include "Orbolib/core/ListListener.h"
#include "Orbolib/core/ListReadInterfaceArrayWrapper.h"
#include "Orbolib/core/Preset.h"
#include "Orbolib/core/PresetList.h"
#include "Orbolib/core/PresetSource.h"
#include "Orbolib/core/TypedAudioItemList.h"

class EQScenes;

/**
    The references of one EQ instance: one per registered instance of its reference group (its own
    included), kept in step with the registry. It decides which instance the editor edits, reads
    the band lists of the selected instances through one reader, records which instances are the
    owner's children, and stores the references' states as "mixpreset" presets. Message thread.

    It listens to the registry and to each band list it reads, and leaves each of them when it
    stops reading it, when that list's instance leaves the registry, and when it is destroyed.
*/
class EQScenesChildren : public TypedAudioItemList<EQScenesInstanceReference>,
                         public juce::ChangeListener,
                         public ListListener,
                         public PresetSource
{
    ORBO_XMLABLE (EQScenesChildren)

public:
    explicit EQScenesChildren (EQScenes& owner);
    ~EQScenesChildren() override;

    /** The reference that stands for the owner. */
    EQScenesInstanceReference* getOwnReference();

    /** The reference of the instance (created and appended when there is none). */
    EQScenesInstanceReference* getOrCreateReference (EQScenes& instance);

    EQScenesInstanceReference* findById (const juce::Uuid& wantedId) const override;
    EQScenesInstanceReference* findByName (const juce::String& wantedName) const;

    /** The target of the last selected reference when it resolves, else the owner (null when gone). */
    EQScenes* getEditedScenes() const;

    /** A reference with the element's "id" for the owner; null without element. */
    EQScenesInstanceReference* createNewItem (const juce::XmlElement* element) override;

    /** The references, then a synchronise. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** One "state" ("id", "name", the reference's state) per reference, last first. */
    std::unique_ptr<Preset> createPreset (PresetListBase* list, int xmlFlags) override;

    /** Each "state" goes to its reference by id, else by name; only selected ones while some are. */
    void applyPreset (PresetListBase* list, const juce::XmlElement* element, juce::UndoManager* undoManager,
                      int xmlFlags) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // ListListener: the registry and the band lists read.
    void itemAdded (List* list, ListItem* item) override;
    void itemRemoved (List* list, ListItem* item) override;
    using TypedAudioItemList<EQScenesInstanceReference>::itemAdded;

    /** A removed reference leaves the two reference readers. */
    void itemRemoved (EQScenesInstanceReference* reference) override;

    /** References for every instance of the group, each re-resolved; the two reference arrays and the owner's children. */
    void synchronise();

    /** Re-resolves every reference, last first, and moves the unresolved ones to the trash. */
    void purgeUnresolved (juce::UndoManager* undoManager);

    /** The references whose curves the editor draws (change messages on every change). */
    juce::SelectedItemSet<ListItem*>& getCurveSelection() { return curveSelection; }
    /** The references whose analysers the editor draws. */
    juce::SelectedItemSet<ListItem*>& getAnalyserSelection() { return analyserSelection; }
    /** The filter of the references pane's rows, driven by its search box. */
    TextEditorListItemFilter& getFilter() { return filter; }

    /** The band lists of the selected references' targets, else the owner's. */
    void rebuildBandReader();

    ListReadInterface& getBandReader() { return bandReader; }
    /** References whose target has the owner's parent. */
    ListReadInterface& getSiblingReferences() { return siblingReferences; }
    /** References whose target is a child of the owner. */
    ListReadInterface& getChildReferences() { return childReferences; }
    PresetListBase& getPresetList() { return presetList; }
    EQScenes* getOwner() const { return owner.get(); }

    /** The band lists the reader follows now. */
    int getNumListenedBandLists() const { return listenedBandLists.size(); }

    /** Orders instances so each comes after those it depends on; cycles keep the given order. */
    static juce::Array<EQScenes*> sortByDependencies (const juce::Array<EQScenes*>& instances);

private:
    struct BandReader : public AggregatedListReader
    {
        explicit BandReader (EQScenesChildren& l) : list (l) {}
        juce::CriticalSection& getLock() override { return list.getLock(); }
        EQScenesChildren& list;
    };

    EQScenesInstanceReference* findFirst (std::function<bool (EQScenesInstanceReference&)> matches) const;
    void listenToBandList (List& bandList);
    void stopListeningToBandLists();
    void instanceLeaving (EQScenes& leaving);

    juce::WeakReference<EQScenes> owner;
    BandReader bandReader{*this};
    ListReadInterfaceArrayWrapper siblingReferences, childReferences;
    PresetList<Preset> presetList{"mixpreset", "mixpreset"};
    juce::Array<juce::WeakReference<List>> listenedBandLists;
    juce::SelectedItemSet<ListItem*> curveSelection, analyserSelection;
    TextEditorListItemFilter filter;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQScenesChildren)
    JUCE_DECLARE_NON_COPYABLE (EQScenesChildren)
};
