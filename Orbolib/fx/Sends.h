#pragma once

#include "Send.h"

#include "Orbolib/core/NamableObject.h"
#include "Orbolib/core/TypedAudioItemList.h"

/**
    The sends of one bus. Attached to the mixer's bus list (pad and layer busses) it holds one
    send per mixer bus; the lists of mixer busses stay unattached and empty. What the render reads
    (the active sends) changes only under the bus list's callback lock.
*/
class Sends : public TypedAudioItemList<Send>, public SimpleNamableObject
{
    ORBO_XMLABLE (Sends)

public:
    /** The owning bus gives the render lock (through its bus list); it may be null. */
    explicit Sends (Bus* owningBus = nullptr);
    ~Sends() override;

    /** Attaches, then gives every bus that no send targets yet a send, in bus order. */
    void setBusList (BusList* list, juce::UndoManager* undoManager);
    BusList* getBusList() const { return busList.get(); }
    bool isAttached() const { return busList != nullptr; }

    /** Joins (add) or leaves the bus list's registry; nothing without bus list. */
    void registerWithBusList (bool add);

    void addSendTo (Bus* bus, juce::UndoManager* undoManager);
    void removeSendsTo (Bus* bus, juce::UndoManager* undoManager);
    bool hasSendTo (const Bus* bus) const;

    void setSourceName (const juce::String& newSourceName);
    juce::String getSourceName() const { return sourceName; }
    void setSourceSelectedAndName (bool selected, const juce::String& newName);
    bool isSourceSelected() const { return sourceSelected; }

    /** A new send on the attached list, without target; null when not attached. */
    Send* createNewItem (const juce::XmlElement* element) override;

    /** Flags other than 0 leave the sends as they are. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    // What the render reads changes under the callback lock.
    void addItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;
    void updateActive (AudioItem* item, bool remove) override;
    void setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems) override;

    juce::String getName() const override { return SimpleNamableObject::getName(); }

private:
    void notifyReceivers();
    juce::CriticalSection* getRenderLock() const;

    juce::WeakReference<BusList> busList;
    juce::String sourceName;
    bool sourceSelected = false;
    Bus* owner = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Sends)
    JUCE_DECLARE_NON_COPYABLE (Sends)
};
