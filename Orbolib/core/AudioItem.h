#pragma once

#include "ContextEditorSource.h"
#include "DeferredDeletable.h"
#include "IconSource.h"
#include "MuteSoloItem.h"
#include "NamableObject.h"
#include "OnOffParameter.h"
#include "PresetListListener.h"
#include "PresetSource.h"
#include "TaggedItemHandler.h"
#include "TaggedItemSource.h"
#include "XmlAbleFactory.h"
#include "XmlAbleListItem.h"

class AudioItemClient;
class AudioItemList;
class DragPayload;
class OrboHistory;

/**
    The base of every model object that lives in an item list: effect elements, busses, pads,
    layers, sounds, modulation sources, EQ bands... It is stored, listed, named, muted and
    soloed, locked against removal, referenced, dragged, duplicated, turned into a preset and
    shown in the context editor. Concrete items add their state and the two audio hooks.

    Items are deleted only through DeferredDeleter (by their list or the history's trash), so a
    voice that holds an item (retainForAudio) keeps it alive until it lets go.
*/
class AudioItem : public MuteSoloItem,
                  public XmlAbleFactoryProduct,
                  public XmlAbleListItem,
                  public virtual SimpleNamableObject,
                  public virtual juce::ChangeBroadcaster,
                  public TaggedItemSource,
                  public TaggedItemHandler,
                  public DraggableObject,
                  public PresetListListener,
                  public PresetSource,
                  public ContextEditorSource,
                  public DeferredDeletable
{
    ORBO_XMLABLE (AudioItem)

public:
    AudioItem();

    /** Tells every reference that the item is gone, last first. */
    ~AudioItem() override;

    /** Writes "muted", "soloed", "name" and "id". */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** Reads the flags, the name and the id; a missing attribute keeps the current value. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** Prepares for the block size and rate; subclasses may call this empty base. */
    virtual void prepare (int blockSize, double sampleRate) = 0;

    /** Frees what prepare made; may be called twice when the item lands in the trash. */
    virtual void releaseResources() = 0;

    // ListItem hooks
    void listChanged (List* newList) override;
    void trashed() override { releaseResources(); }
    void willBeTrashed (juce::UndoManager* undoManager) override { detachClients (undoManager); }
    /** False while the item is locked. */
    bool isRemovable() override { return !locked.isOn(); }
    void itemClicked (const juce::MouseEvent&) override {}
    /** The widget kit's row for the item (installed through setComponentFactory), or null. */
    juce::Component* createComponent() override;

    using ComponentFactory = juce::Component* (*) (AudioItem&);
    static void setComponentFactory (ComponentFactory factory);

    /** Leaving the trash brings the selection and the context editor back; entering it lets them go. */
    void listWillChange (List* newList, juce::UndoManager* undoManager) override;

    /** The owning item list (kept while the item sits in the trash), or null. */
    List* getList() const override;
    AudioItemList* getOwningList() const;

    /** Switches every reference to no item, undoably with an undo manager. */
    virtual void detachClients (juce::UndoManager* undoManager);
    virtual void releaseWhenTrashed() { releaseResources(); }
    virtual void reattachClients();

    /** A preset of the item: its own element written with the flags. */
    std::unique_ptr<Preset> createPreset (PresetListBase* presetList, int xmlFlags) override;
    juce::String getSourceName() const override { return getName(); }

    juce::String getIconName() const override { return "star"; }

    std::unique_ptr<TaggedItemBase> createTaggedItem() override { return nullptr; }

    /** Accepts a tagged item of this item's type name, ignoring case. */
    bool canHandleTaggedItem (TaggedItemBase& item) override;
    void taggedItemHandled (TaggedItemBase&) override {}

    /** The editor; effect elements wrap their custom editor here. */
    virtual juce::Component* createEditor() { return createEditorComponent(); }
    virtual juce::String getBaseTypeName() const { return "audioitem"; }

    /**
        A copy at the end of the target list (the owning list when null), made through XML with
        the duplicate flags, with a new id and " copy" appended to its name; null when the list
        makes none.
    */
    virtual AudioItem* duplicate (AudioItemList* targetList, juce::UndoManager* undoManager);

    /** Whether the payload holds a tagged item of this item's kind (a preset from the browser). */
    bool isInterestedInDrag (DragPayload* payload) override;
    void itemDropped (int x, int y, DragPayload* payload) override { replaceFromDrop (x, y, payload); }

    /** Replaces the item by the dropped preset; a preset that does not parse is refused with
        the error alert and replaces nothing. */
    virtual void replaceFromDrop (int x, int y, DragPayload* payload);

    /** The earliest added dropped preset of this item's kind, read through the guarded reader;
        null (with the reason in error) when there is none or it does not parse. */
    std::unique_ptr<juce::XmlElement> readDroppedPreset (DragPayload* payload, juce::String* error) const;

    /** In the transaction "replace " + name: moves the item to the trash and appends an item
        made from the element, both in the history. */
    void replaceWith (const juce::XmlElement& element, OrboHistory* history);

    virtual bool isActive() const { return active; }

    /** The component the context editor shows for the item. */
    virtual juce::Component* createEditorComponent() { return createComponent(); }

    /** The component an item-list editor shows for the selected item; may be null. */
    virtual juce::Component* createListEditor() { return createEditorComponent(); }

    /** Called on an item a list has just made for the user. */
    virtual void newItemCreated() {}

    juce::Component* createContextEditor() override { return createEditor(); }
    juce::String getContextEditorText() override { return getName(); }

    /** Works on the owning list's selection, only while the item is in that list. */
    void select (bool exclusive);

    /** A change tells the owning list, which keeps its active array. */
    void setActive (bool shouldBeActive);

    /** Registration of the references that point at the item; only AudioItemClient calls these. */
    void addClient (AudioItemClient* client);
    void removeClient (AudioItemClient* client);
    bool hasOnlyClient (const AudioItemClient* client) const;
    const juce::Array<AudioItemClient*>& getClients() const { return clients; }

    /**
        Called by the list under its lock before it inserts the item: the item joins the list's
        mute/solo set and is prepared with the list's stored block size and rate.
    */
    void attachToList (AudioItemList* newList);

    bool isOwned() const { return owned; }
    void setOwned (bool shouldBeOwned);

    /** The user lock: while it is on, the item cannot be removed from its list. */
    OnOffParameter& getLockedParameter() { return locked; }
    bool isLocked() const { return locked.isOn(); }

private:
    OnOffParameter locked{"locked", false};
    juce::Array<AudioItemClient*> clients;
    bool active = true;
    bool owned = false;
    bool wasSelectedWhenTrashed = false;
    juce::WeakReference<AudioItemList> owningList;

    // Set when the item leaves the trash; its selection and editor come back once it has arrived.
    bool returningFromTrash = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioItem)
    JUCE_DECLARE_NON_COPYABLE (AudioItem)
};
