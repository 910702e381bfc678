#pragma once

#include "EQScenes.h"

#include "Orbolib/core/MuteSoloSet.h"
#include "Orbolib/core/OwnedList.h"

/**
    The process-wide list of registered EQ instances: how they find one another by id and name,
    and the mute/solo set of their registration items. Its change message tells that the set of
    instances, or a name, id, group or parent of one of them, changed.

    Message thread only: the audio thread never reads it (side chains reach another instance
    through a reference-counted source resolved here). It does not own its entries: chains do.
*/
class EQInstanceList : public OwnedList<EQScenes>, public juce::DeletedAtShutdown
{
public:
    /** The one list; created on first use. */
    static EQInstanceList* getInstance();

    /** The list when it exists, else null (an instance destroyed at shut-down after the list). */
    static EQInstanceList* getInstanceWithoutCreating() noexcept;

    /** Forgets its entries (they belong to chains) and clears the singleton. */
    ~EQInstanceList() override;

    /** Takes EQScenes only, each once; then the listeners, last to first, and a change message. */
    void insertItem (ListItem* item, int index) override;

    /** Takes the first occurrence out (no delete); listeners are told before the caller goes on. */
    void removeItem (ListItem* item) override;

    /** The instance at the index, or null. */
    EQScenes* getInstanceAt (int index) const;

    /** The last registered instance with that id; null for a null id or none. */
    EQScenes* findById (const juce::Uuid& wantedId) const;

    /** The last registered instance with that name, or null. */
    EQScenes* findByName (const juce::String& wantedName) const;

    MuteSoloSet& getMuteSoloSet() { return muteSoloSet; }

    // List
    ListItem* addNewItem (juce::UndoManager*) override { return nullptr; }
    void clear (juce::UndoManager*) override {}

private:
    EQInstanceList() = default;

    MuteSoloSet muteSoloSet;

    JUCE_DECLARE_NON_COPYABLE (EQInstanceList)
};
