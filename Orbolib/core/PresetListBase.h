#pragma once

#include "IconSource.h"
#include "Preset.h"
#include "PresetListListener.h"
#include "PresetProduct.h"
#include "PresetSource.h"
#include "TaggedItemHandler.h"
#include "TaggedItemSource.h"
#include "XmlAble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The presets of one object type: files in a factory folder (common data) and a user folder
    (user data), the current preset, the last file, in-memory snapshots, the source that makes
    presets of the live state and the listeners that apply them. Message thread only; a caller
    that applies presets beside audio holds the processing lock (the menu load takes it itself).
*/
class PresetListBase : public XmlAble,
                       public juce::ChangeListener,
                       public TaggedItemSource,
                       public TaggedItemHandler,
                       public DraggableObject
{
    ORBO_XMLABLE (PresetListBase)

public:
    /** Asks for the file to save to, starting at the given file or folder; empty when cancelled. */
    using SaveChooser = std::function<juce::File (const juce::File& start)>;

    PresetListBase();
    PresetListBase (const juce::String& type, const juce::String& folder, const juce::String& extra);

    /** The product's own list: type = the product's name, folder = that name + "/presets", the
        product as source and first listener. */
    explicit PresetListBase (PresetProduct& product);

    ~PresetListBase() override;

    //==============================================================================
    void writeXml (juce::XmlElement* element, int flags) override;
    void readXml (const juce::XmlElement* element, int flags, juce::UndoManager* undoManager) override;

    bool canHandleTaggedItem (TaggedItemBase& item) override;
    void taggedItemHandled (TaggedItemBase&) override {}
    juce::String getIconName() const override { return "save"; }

    /** Saves the live state to a file the user picks; a tagged item of it, or null when nothing
        was saved. */
    std::unique_ptr<TaggedItemBase> createTaggedItem() override;

    /** Something the presets capture has changed. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** A new preset of the list's own kind read from the file; never null. */
    virtual std::unique_ptr<Preset> loadPresetFile (const juce::File& file) = 0;

    /** A new preset of the list's own kind holding a copy of the element; never null. */
    virtual std::unique_ptr<Preset> createPresetFromXml (const juce::XmlElement& element) = 0;

    //==============================================================================
    void setSource (PresetSource* newSource) { source = newSource; }

    /** Adds the listener once; later listeners are told first. */
    void addListener (PresetListListener* listener);
    void removeListener (PresetListListener* listener);
    bool hasListener (PresetListListener* listener) const { return listeners.contains (listener); }

    const juce::String& getType() const { return type; }
    Preset* getCurrentPreset() const { return currentPreset.get(); }

    /** The last file loaded or saved; the factory "init.xml" when there is none yet. */
    juce::File getLastFile();

    /** The source, else the first listener when it is a preset source, else null. */
    PresetSource* getPresetSource() const;

    /** The product of a product's own list, while it exists. */
    PresetProduct* getProduct() const { return product.get(); }

    void setUndoableLoad (bool shouldBeUndoable) { undoableLoad = shouldBeUndoable; }
    bool isUndoableLoad() const { return undoableLoad; }

    juce::File getFactoryFolder() const;
    juce::File getUserFolder() const;

    /** Whether the element is of this list's type (its "type", its "typename" or its tag). */
    bool acceptsPresetXml (const juce::XmlElement& element) const;

    /** Whether the file's outer element parses and is of this list's type. */
    bool isPresetFile (const juce::File& file) const;

    bool hasDefault() const;

    /** The user "default.xml", else the factory one, else the first file in folder order (user
        folder first); empty when there is no file at all. */
    juce::File findDefaultFile() const;

    /** The default preset, not applied; null when there is none or it does not parse. */
    std::unique_ptr<Preset> loadDefault();

    /** Makes the factory "init.xml" the last file and the current preset; applies nothing. */
    void loadInit();

    /** The current preset's name, or "(select " + type + " preset)". */
    juce::String getDisplayName() const;

    /** Whether the live state still equals the last file (names, "version" and ids aside);
        cached until the next change. */
    bool isUnmodified();

    /** Writes the live state to the file (".xml" appended) and makes it current. Null, with the
        "error" alert, when the file could not be written; nothing else changes then. */
    Preset* saveTo (const juce::File& file);

    /** saveTo a file the user picks through the save chooser; null when cancelled or failed. */
    Preset* saveWithChooser();

    static void setSaveChooser (SaveChooser chooser);

    /** Keeps the live state as a snapshot with its time; only with a source set. */
    void takeSnapshot();

    /** Hands snapshot i to every listener; the list itself stays as it is. */
    void applySnapshot (int index, juce::UndoManager* undoManager);

    int getNumSnapshots() const { return snapshots.size(); }
    Preset* getSnapshot (int index) const { return snapshots[index]; }
    void removeSnapshot (int index);
    void clearSnapshots();

    /**
        Makes the preset current (undoably with an undo manager, inside the caller's transaction)
        and hands it to every listener. A preset whose file did not parse is not applied: the
        "error" alert names the file and null is returned. Otherwise returns the applied element,
        owned by the list or the history.
    */
    const juce::XmlElement* applyPreset (std::unique_ptr<Preset> preset, juce::UndoManager* undoManager,
                                         int flags);

    //==============================================================================
    /** Fills the menu with the sub-menus "factory" and "user" and the files array with the
        listed paths (user files first); item ids are firstId + the file's index. */
    juce::SparseSet<int> buildMenu (juce::PopupMenu& menu, juce::StringArray& files, int firstId);

    /** Adds the folder's preset files and non-empty sub-folders, in name order, to the menu. */
    void scanFolder (juce::PopupMenu& menu, juce::StringArray& files, const juce::File& folder, int firstId);

    /** Shows the preset menu and loads the chosen file (see loadMenuResult). */
    std::unique_ptr<Preset> showMenuAndLoad (juce::UndoManager* undoManager, juce::Component* component);

    /**
        Acts on a result of the preset menu. With an undo manager the chosen file is applied in
        the transaction "change preset" under the component's processing lock, and null is
        returned; without one the loaded preset is returned unapplied. Null for a dismissed menu.
    */
    std::unique_ptr<Preset> loadMenuResult (int result, const juce::StringArray& files, int firstId,
                                            juce::UndoManager* undoManager, juce::Component* component);

    juce::StringArray getPresetFiles();
    juce::File getNextFile();
    juce::File getPreviousFile();
    bool hasNext();
    bool hasPrevious();
    const juce::XmlElement* loadNext (juce::UndoManager* undoManager);
    const juce::XmlElement* loadPrevious (juce::UndoManager* undoManager);

    //==============================================================================
    /** Makes a copy of the new preset current; undo brings back a copy of the old one. */
    class PresetChange : public juce::UndoableAction
    {
    public:
        PresetChange (PresetListBase& list, std::unique_ptr<Preset> newPreset);

        bool perform() override;
        bool undo() override;

        Preset* getNewPreset() const { return newPreset.get(); }

    private:
        bool makeCurrent (const Preset* preset);

        juce::WeakReference<PresetListBase> list;
        std::unique_ptr<Preset> oldPreset;
        std::unique_ptr<Preset> newPreset;
    };

    /** Loads a file as one step; undo reads back the whole list state saved at construction. */
    class UndoablePresetChange : public juce::UndoableAction
    {
    public:
        UndoablePresetChange (PresetListBase& list, const juce::File& file);

        /** The same with the file already read, so that the first perform reads nothing (callers
            read outside the processing lock); redo reads the file again. */
        UndoablePresetChange (PresetListBase& list, const juce::File& file, std::unique_ptr<Preset> loaded);

        /** False, so that nothing is recorded, when the file cannot be applied the first time. */
        bool perform() override;
        bool undo() override;

    private:
        juce::WeakReference<PresetListBase> list;
        juce::File file;
        std::unique_ptr<juce::XmlElement> savedState;
        std::unique_ptr<Preset> preloaded;
        bool performed = false;
    };

private:
    void setCurrentPreset (std::unique_ptr<Preset> preset);
    void sendListChange();
    int indexOfLastFile (const juce::StringArray& files);
    void scanFolderOnPath (juce::PopupMenu& menu, juce::StringArray& files, const juce::File& folder,
                           int firstId, const juce::String& checkIcon, juce::StringArray& path);

    juce::OwnedArray<Preset> snapshots;
    juce::String type;
    juce::String extra;
    juce::String folder;
    int modifiedState = -1;
    bool undoableLoad = true;
    juce::File lastFile;
    std::unique_ptr<Preset> currentPreset;
    PresetSource* source = nullptr;
    juce::Array<PresetListListener*> listeners;
    juce::WeakReference<PresetProduct> product;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetListBase)
    JUCE_DECLARE_NON_COPYABLE (PresetListBase)
};
