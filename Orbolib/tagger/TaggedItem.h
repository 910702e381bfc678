#pragma once

#include "Orbolib/core/FileReciever.h"
#include "Orbolib/core/SimpleTaggedItem.h"
#include "Orbolib/core/UISource.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class Sortelle;

/**
    One row of the table data as a browser item: id, path, name, type, rating and tags. Path, name
    and type are read from the row on first use. The search makes items on its thread; everything
    else runs on the message thread. The tag list has a lock of its own, since the search appends
    to the tags of items the message thread reads.
*/
class TaggedItem : public FileReciever, public SimpleTaggedItem, public UISource
{
public:
    /** Not loaded, no tags, empty name and file. The reference must have been made on the
        message thread (JUCE creates a weak reference's master lazily and unlocked). */
    TaggedItem (const juce::WeakReference<Sortelle>& sortelle, int id, const juce::String& type, double quality);

    /** A copy as copyFrom makes it; the other is loaded when needed. */
    TaggedItem (TaggedItem& other);

    ~TaggedItem() override;

    /** Takes loaded flag, model, id, tags, file (loading the other), name, rating and type; not
        the relocated flag. */
    void copyFrom (TaggedItem& other);

    /** A new copy; the caller owns it. */
    std::unique_ptr<TaggedItem> clone();

    /**
        Reads path, name and type of the row. A missing row gives empty ones; a stored path that is
        empty or not absolute gives no file. A failed read (a lock held past the wait, I/O) leaves
        the item unloaded and unchanged, and answers false.
    */
    bool load();

    /**
        Writes path and name to the row (a new row when the id is 0 or below) and refreshes the
        search. An item without a file writes nothing. Answers whether the write ran; an insert
        that did not run leaves the id 0. The error, when given, gets SQLite's message.
    */
    bool store (juce::String* error = nullptr);

    int getId() const noexcept { return id; }
    double getQuality() const noexcept { return quality; }

    /** Sets the rating; a change message. */
    void setQuality (double newQuality);

    /** Null once the model is gone. */
    Sortelle* getSortelle() const { return sortelle.get(); }

    bool isLoaded() const noexcept { return loaded; }
    bool isRelocated() const noexcept { return relocated; }

    /** A copy of the tag ids (an id may stand more than once). Any thread. */
    juce::Array<int> getTagIds() const;
    bool hasTag (int tagId) const;
    void addTagId (int tagId);
    void addTagIds (const juce::Array<int>& tagIds);
    /** Removes every occurrence. */
    void removeTagId (int tagId);
    void setTagIds (const juce::Array<int>& tagIds);

    /** The icon of the item's type entry, "star" when the browser has none. */
    juce::String getIconName() const override;

    /** Loads when not loaded (the drag payload calls it before it reads the item). */
    void ensureLoaded() override;

    /** Stops the browser's preview player. */
    void stopPreview() override;

    /** Loads first when the type is empty. */
    juce::String getType() override;

    /** The item's file; loads first when not loaded. */
    juce::File getFile() override;

    // As a receiver of found files it names none (a const call reaches this one).
    using FileReciever::getFile;

    std::unique_ptr<TaggedItemBase> createCopy() override;

    /** Starts the missing-file search when the item's file is gone; always true. */
    bool checkFile();

    /** Hands a short-lived copy to the handler of the item's type (a preview, a preset load). */
    void open();

    /** The handler's component for the item, or null; the caller owns it. */
    juce::Component* createPreviewComponent();
    juce::Component* createUI() override { return createPreviewComponent(); }

    /** Takes a file found for the item and stores it under the item's id. */
    void receiveFile (const juce::File& found) override;

    /** The name of the first registered audio format that handles the file, or empty. */
    static juce::String typeForFile (const juce::File& candidate);

    class UndoableDeleteAction;
    class UndoableChangeAction;

private:
    class MissingFileReceiver;

    void setFileAndType (const juce::File& newFile, const juce::String& newType);

    /** Takes the file and stores it under the id; a failed write shows the error. */
    bool relocateTo (const juce::File& found);

    mutable juce::CriticalSection tagLock;
    juce::Array<int> tagIds;
    bool relocated = false;
    bool loaded = false;
    int id = 0;
    double quality = 0.0;
    juce::WeakReference<Sortelle> sortelle;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TaggedItem)
};

/**
    Flags rows as removed (perform) or live again (undo), then restarts the search and recounts.
    A write that fails shows the error and answers false, so no undo step is kept.
*/
class TaggedItem::UndoableDeleteAction : public juce::UndoableAction
{
public:
    UndoableDeleteAction (const juce::Array<int>& fileIds, Sortelle& sortelle);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    bool setDeleted (int deleted);

    juce::WeakReference<Sortelle> sortelle;
    juce::Array<int> fileIds;

    JUCE_DECLARE_NON_COPYABLE (UndoableDeleteAction)
};

/**
    Gives an item another state (a rename): stores the state's path and name to its row, then
    copies it into the live item, or restarts the search once the item is gone. A write that fails
    leaves memory as it was, shows the error and answers false.
*/
class TaggedItem::UndoableChangeAction : public juce::UndoableAction
{
public:
    /** Loads the item first; keeps copies of it and of the new state. */
    UndoableChangeAction (TaggedItem& item, TaggedItem& newState);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    bool apply (TaggedItem& state);

    juce::WeakReference<TaggedItem> item;
    std::unique_ptr<TaggedItem> oldState;
    std::unique_ptr<TaggedItem> newState;

    JUCE_DECLARE_NON_COPYABLE (UndoableChangeAction)
};
