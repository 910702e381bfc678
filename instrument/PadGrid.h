#pragma once

#include "instrument/Pad.h"
#include "instrument/PadHost.h"

#include "Orbolib/core/PresetList.h"
#include "Orbolib/core/PresetSource.h"
#include "Orbolib/core/SteppedParameter.h"
#include "Orbolib/core/TypedAudioItemList.h"

#include <functional>
#include <memory>

class MidiSender;

/**
    The pads of an instrument in columns and rows, and the 128-entry note map through which MIDI
    reaches them. Column c lists its pads top to bottom; column arrays and pads are only ever
    added: shrinking the grid hides pads (they keep their notes and keep playing), growing it
    shows them again.

    What the audio thread walks (the note map, the active pads, the column arrays) changes only
    under the callback lock; the list's own lock is taken inside it.
*/
class PadGrid : public TypedAudioItemList<Pad>,
                public juce::ChangeListener,
                public PresetSource,
                public PadGridHost
{
    ORBO_XMLABLE (PadGrid)

public:
    static constexpr int maxSize = 64;

    /** No pads yet; the hub is handed to every pad for learn (may be null). */
    PadGrid (MidiSender* sender, juce::CriticalSection& frameLock);
    ~PadGrid() override;

    //==============================================================================
    /** Sets "cols" and "rows" (clamped to 1..64) and rebuilds. */
    void setGridSize (int numColumns, int numRows);

    int getNumColumns() const;

    /** The "rows" value (also the list box's row count). */
    int getNumRows() override;
    int getNumRowsValue() const;

    /** The pad at column c, row r of the column arrays; null outside them. */
    Pad* getPad (int column, int row) const;

    /** The pads of the current cols × rows in column order (those that exist). */
    juce::Array<Pad*> getShownPads() const;

    /**
        Adds column arrays and pads until cols × rows exist, selects the last pad of the list and
        sends a change message. Nothing is removed.
    */
    void rebuild();

    /** A new pad for the grid, owned by the caller; null in a plain grid. */
    virtual Pad* createPad() { return nullptr; }

    //==============================================================================
    /** A pad map of the grid: "keymap" with "cols", "rows" and one "pad" ("key", "name") per shown pad. */
    std::unique_ptr<Preset> createPreset (PresetListBase* list, int xmlFlags) override;

    /** Applies a pad map: the size, then notes and default names in column order, child by child. */
    void applyPreset (PresetListBase* list, const juce::XmlElement* element, juce::UndoManager* undoManager,
                      int xmlFlags) override;

    /** Reads the file through the guarded reader and applies it as a pad map; false, changing
        nothing, when it does not parse or is refused. */
    bool applyPadMapFile (const juce::File& file);

    PresetList<Preset>& getPadMaps() { return *padMaps; }

    //==============================================================================
    /** A pad that reads the element when one is given. */
    Pad* createNewItem (const juce::XmlElement* element) override;

    /** "cols", "rows", then the shown pads in column order. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** The size, then the shown pads read child by child until the children run out. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** A pad belongs to its grid for life: a pad of another grid is not taken by a drop (the
        grid it leaves would keep it in its columns and note map). */
    bool takesDroppedItem (AudioItem* item) const override;
    bool canLoadDroppedPresets (DragPayload* payload) override;
    void loadDroppedPresets (int x, int y, DragPayload* payload) override;

    // The active pads and the pad arrays change under the callback lock: the mix walks them.
    void addItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;
    void updateActive (AudioItem* item, bool remove) override;
    void setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems) override;

    //==============================================================================
    PadNoteMap& getNoteMap() override { return noteMap; }
    juce::CriticalSection& getCallbackLock() override { return callbackLock; }
    int getNumColumnArrays() const override { return columns.size(); }
    const juce::Array<Pad*>& getColumnArray (int column) const override;
    void selectOnlyPad (Pad& pad) override;
    bool isPadSelected (const Pad& pad) const override;
    juce::ChangeBroadcaster* getSelectionBroadcaster() override;

    SteppedParameter& getColumnsParameter() { return cols; }
    SteppedParameter& getRowsParameter() { return rows; }
    MidiSender* getHub() const { return hub; }

    /** The selected pads in the order they were selected. */
    juce::Array<Pad*> getSelectedPads();

protected:
    /** Called after every rebuild, before the change message. */
    virtual void gridRebuilt() {}

private:
    static int readSize (const juce::XmlElement& element, const char* name, int current);

    /** Hands each shown pad, in column order, the next child element of the parent. */
    void forEachShownPadAndChild (const juce::XmlElement& parent,
                                  const std::function<void (Pad&, const juce::XmlElement&)>& apply);
    bool isForeignPad (const AudioItem* item) const;

    MidiSender* hub = nullptr;
    juce::CriticalSection& callbackLock;
    PadNoteMap noteMap;
    juce::Array<juce::Array<Pad*>> columns;
    SteppedParameter cols{"cols", 1, maxSize, 4, false};
    SteppedParameter rows{"rows", 1, maxSize, 4, false};
    std::unique_ptr<PresetList<Preset>> padMaps;
    juce::Array<Pad*> emptyColumn;

    JUCE_DECLARE_NON_COPYABLE (PadGrid)
};
