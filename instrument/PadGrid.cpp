/*
 * Grows a grid of pads to a requested size and stores or restores it as XML state or as pad maps.
 * Each pad is kept twice, in the inherited item list and in a column array that gives it its
 * position. Both readers set the size first, which makes rebuild add the missing pads, and then
 * hand the child elements to the shown pads by position. Pads are created outside the callback
 * lock, but the list and the columns are changed while holding it.
 */
#include "instrument/PadGrid.h"

#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/XmlElementFunctions.h"

#include <cmath>

namespace
{
// Text between the children is no child: counted, it would shift every pad after it.
const juce::XmlElement* firstChildElement (const juce::XmlElement& element)
{
    auto* child = element.getFirstChildElement();
    while (child != nullptr && child->isTextElement())
        child = child->getNextElement();
    return child;
}

const juce::XmlElement* nextChildElement (const juce::XmlElement& child)
{
    auto* next = child.getNextElement();
    while (next != nullptr && next->isTextElement())
        next = next->getNextElement();
    return next;
}
} // namespace

PadGrid::PadGrid (MidiSender* sender, juce::CriticalSection& frameLock)
    : hub (sender)
    , callbackLock (frameLock)
    , padMaps (std::make_unique<PresetList<Preset>> ("padmap", "padmaps"))
{
    // Both links point back at this grid; the destructor undoes them before it touches the pads.
    padMaps->setSource (this);
    padMaps->addListener (this);
}

PadGrid::~PadGrid()
{
    padMaps->removeListener (this);
    padMaps->setSource (nullptr);

    // The pads go while the grid is whole: each frees its note and leaves the hub and the
    // selection it listens to.
    juce::Array<Pad*> pads;
    {
        // One hold of the lock covers all removals and the clearing of the columns, so a thread
        // that takes the lock never meets a half-emptied grid. removeItem locks again, which works
        // because a juce::CriticalSection is re-entrant. The loop walks a copy, since removeItem
        // changes the list itself.
        const juce::ScopedLock sl (callbackLock);
        pads = getTypedItems();
        for (auto* pad : pads)
            removeItem (pad);
        columns.clear();
    }

    // The pads are handed over for deletion only after the lock has been released.
    for (int i = pads.size(); --i >= 0;)
        DeferredDeleter::deleteWhenUnused (pads.getUnchecked (i));
}

//==============================================================================
void PadGrid::setGridSize (int numColumns, int numRows)
{
    // A request for 0 columns stores 1 and one for 65 stores 64; rebuild then reads the stored
    // values, not the arguments.
    cols.setValue ((double)juce::jlimit (1, maxSize, numColumns));
    rows.setValue ((double)juce::jlimit (1, maxSize, numRows));
    rebuild();
}

int PadGrid::getNumColumns() const
{
    return juce::jlimit (1, maxSize, (int)cols.getValue());
}

int PadGrid::getNumRows()
{
    return getNumRowsValue();
}

int PadGrid::getNumRowsValue() const
{
    return juce::jlimit (1, maxSize, (int)rows.getValue());
}

Pad* PadGrid::getPad (int column, int row) const
{
    if (!juce::isPositiveAndBelow (column, columns.size()))
        return nullptr;

    // The row needs no check of its own: juce::Array's operator[] returns a null pointer for an
    // index out of range, whereas getReference relies on the column check above.
    return columns.getReference (column)[row];
}

juce::Array<Pad*> PadGrid::getShownPads() const
{
    juce::Array<Pad*> shown;
    const auto numColumns = getNumColumns();
    const auto numRows = getNumRowsValue();

    for (int c = 0; c < numColumns; ++c)
        for (int r = 0; r < numRows; ++r)
            if (auto* pad = getPad (c, r))
                shown.add (pad);

    return shown;
}

const juce::Array<Pad*>& PadGrid::getColumnArray (int column) const
{
    // The result is a reference, so an unknown column is answered with an empty member array that
    // lives as long as the grid.
    return juce::isPositiveAndBelow (column, columns.size()) ? columns.getReference (column) : emptyColumn;
}

void PadGrid::rebuild()
{
    const auto numColumns = getNumColumns();
    const auto numRows = getNumRowsValue();

    for (int c = 0; c < numColumns; ++c)
    {
        if (columns.size() <= c)
        {
            // Adding a column may move the existing arrays in memory, so it must not happen while
            // the audio thread walks them.
            const juce::ScopedLock sl (callbackLock);
            columns.add ({});
        }

        // Only the shortfall is made: going from 4 × 4 to 5 × 4 leaves the first four columns
        // alone and puts four pads into the new one. After a shrink the size is already at or
        // above numRows and nothing happens.
        while (columns.getReference (c).size() < numRows)
        {
            // Built outside the lock: a pad allocates and fills its pools.
            std::unique_ptr<Pad> pad (createPad());
            // Without this exit a grid whose createPad returns null would loop forever, as the
            // column would never grow.
            if (pad == nullptr)
                break;

            pad->setGrid (this);
            auto* added = pad.release();
            added->moveToList (this, -1, nullptr);

            {
                // The pad enters its column once it has its grid and its place in the list, so
                // whoever finds it through the columns finds it attached.
                const juce::ScopedLock sl (callbackLock);
                columns.getReference (c).add (added);
            }

            // Must follow the insertion into the column, because the default name is built from
            // the pad's position there: column 1, row 2 gives the number 1 × 64 + 2 + 1 = 67.
            added->setName (added->getDefaultName(), false);
        }
    }

    // Runs on every rebuild, even one that added no pad, so the previous selection is replaced
    // each time.
    if (auto* last = dynamic_cast<Pad*> (getLastItem()))
        selectOnlyPad (*last);

    gridRebuilt();
    sendChangeMessage();
}

//==============================================================================
std::unique_ptr<Preset> PadGrid::createPreset (PresetListBase*, int)
{
    auto preset = std::make_unique<Preset> ("padmap", 1.0);
    auto map = std::make_unique<juce::XmlElement> ("keymap");
    const auto numColumns = getNumColumns();
    const auto numRows = getNumRowsValue();
    map->setAttribute ("cols", numColumns);
    map->setAttribute ("rows", numRows);

    for (int c = 0; c < numColumns; ++c)
        for (int r = 0; r < numRows; ++r)
            if (auto* pad = getPad (c, r))
            {
                auto* child = map->createNewChildElement ("pad");
                // A pad without a note writes -1, which readKey turns back into "no note" when the
                // map is applied.
                child->setAttribute ("key", pad->getNoteNumber());
                child->setAttribute ("name", pad->getName());
            }

    preset->addChildElement (map.release());
    return preset;
}

int PadGrid::readSize (const juce::XmlElement& element, const char* name, int current)
{
    if (!element.hasAttribute (name))
        return current;

    // Parsed as a number: JUCE's integer parse overflows on long digit strings.
    const auto value = readStoredNumber (element, name, (double)current);
    if (!std::isfinite (value))
        return current;

    // Limited while still a double, since converting a value outside the int range is undefined.
    // The limits lie one step outside 1..64 or beyond, so callers can still tell a size below 1:
    // "-5" becomes -1, while "1e12" becomes 65 and is cut to 64 by setGridSize.
    return (int)juce::jlimit (-1.0, (double)maxSize + 1.0, value);
}

void PadGrid::applyPreset (PresetListBase*, const juce::XmlElement* element, juce::UndoManager*, int)
{
    if (element == nullptr)
        return;

    // The map is taken by position, as the first child that is not text; its tag name is not
    // checked.
    auto* map = firstChildElement (*element);
    if (map == nullptr)
        return;

    const auto numColumns = readSize (*map, "cols", getNumColumns());
    const auto numRows = readSize (*map, "rows", getNumRowsValue());
    setGridSize (numColumns, numRows);

    // Tests the value as read, not the clamped one: a map with "cols" 0 has already set the grid
    // to one column, but its children are not applied.
    if (numColumns < 1)
        return;

    forEachShownPadAndChild (*map,
                             [] (Pad& pad, const juce::XmlElement& child)
                             {
                                 // A child without "key" asks for note 0 here rather than keeping
                                 // the pad's note. Since a pad takes its note from the previous
                                 // holder, the last pad in column order wins when two children
                                 // share a key.
                                 pad.setNoteNumber (Pad::readKey (child, 0));

                                 // Only a pad still carrying its default name is renamed, so names
                                 // given by the user survive a change of map.
                                 if (pad.getName() == pad.getDefaultName())
                                     pad.setName (child.getStringAttribute ("name", pad.getName()), false);
                             });
}

bool PadGrid::applyPadMapFile (const juce::File& file)
{
    auto root = GuardedReader::parseXml (file);
    if (root == nullptr)
        return false;

    // The root stands in for the preset element, so the file needs the map as a child of its root,
    // the same shape createPreset builds.
    applyPreset (padMaps.get(), root.get(), nullptr, XmlFlags::preset);
    return true;
}

//==============================================================================
Pad* PadGrid::createNewItem (const juce::XmlElement* element)
{
    auto* pad = createPad();
    if (pad != nullptr && element != nullptr)
        pad->readXml (element, XmlFlags::fullState, nullptr);

    return pad;
}

void PadGrid::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    const auto numColumns = getNumColumns();
    const auto numRows = getNumRowsValue();
    element->setAttribute ("cols", numColumns);
    element->setAttribute ("rows", numRows);

    // Hidden pads are not written. The column order has to match forEachShownPadAndChild, which
    // pairs children with pads purely by position.
    for (int c = 0; c < numColumns; ++c)
        for (int r = 0; r < numRows; ++r)
            if (auto* pad = getPad (c, r))
                pad->addToXml (element, xmlFlags);
}

void PadGrid::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // Unlike in applyPreset, a missing size counts as 0 instead of the current one: without "cols"
    // the grid is set to one column and the pads are not read, without "rows" it gets one row and
    // reading goes on.
    const auto numColumns = readSize (*element, "cols", 0);
    const auto numRows = readSize (*element, "rows", 0);
    setGridSize (numColumns, numRows);

    if (numColumns <= 0)
        return;

    forEachShownPadAndChild (*element, [&] (Pad& pad, const juce::XmlElement& child)
                             { pad.readXml (&child, xmlFlags, undoManager); });
}

void PadGrid::forEachShownPadAndChild (const juce::XmlElement& parent,
                                       const std::function<void (Pad&, const juce::XmlElement&)>& apply)
{
    // With four shown rows, the seventh child belongs to column 1, row 2. The size must therefore
    // be set before this call, or the children land on other pads.
    auto* child = firstChildElement (parent);
    const auto shownColumns = getNumColumns();
    const auto shownRows = getNumRowsValue();

    // Children are matched by position; a short list stops at its last one and the remaining
    // pads keep what they have.
    for (int c = 0; c < shownColumns && child != nullptr; ++c)
        for (int r = 0; r < shownRows && child != nullptr; ++r)
        {
            if (auto* pad = getPad (c, r))
                apply (*pad, *child);

            // Moves on even when the cell has no pad, so a gap does not shift the pads after it.
            child = nextChildElement (*child);
        }
}

//==============================================================================
bool PadGrid::isForeignPad (const AudioItem* item) const
{
    auto* pad = dynamic_cast<const Pad*> (item);
    // A pad without a grid also counts as foreign, while null or an item of another type does not.
    // The cast compares both sides as PadGridHost pointers, the type getGrid returns.
    return pad != nullptr && pad->getGrid() != static_cast<const PadGridHost*> (this);
}

bool PadGrid::takesDroppedItem (AudioItem* item) const
{
    return !isForeignPad (item) && TypedAudioItemList<Pad>::takesDroppedItem (item);
}

bool PadGrid::canLoadDroppedPresets (DragPayload* payload)
{
    if (payload != nullptr && isForeignPad (payload->getFirstAudioItem()))
        return false;

    return TypedAudioItemList<Pad>::canLoadDroppedPresets (payload);
}

void PadGrid::loadDroppedPresets (int x, int y, DragPayload* payload)
{
    // Repeats the test of canLoadDroppedPresets, so a foreign pad is refused even if that method
    // was not asked first.
    if (payload != nullptr && isForeignPad (payload->getFirstAudioItem()))
        return;

    TypedAudioItemList<Pad>::loadDroppedPresets (x, y, payload);
}

void PadGrid::addItem (ListItem* item, int index)
{
    // The callback lock comes first and the list's own lock second, here and in the three
    // overrides below; taking them in the opposite order elsewhere could deadlock.
    const juce::ScopedLock sl (callbackLock);
    TypedAudioItemList<Pad>::addItem (item, index);
}

void PadGrid::removeItem (ListItem* item)
{
    const juce::ScopedLock sl (callbackLock);
    // Takes the pad out of the inherited list only; its column entry stays until the destructor
    // clears the columns.
    TypedAudioItemList<Pad>::removeItem (item);
}

void PadGrid::updateActive (AudioItem* item, bool remove)
{
    const juce::ScopedLock sl (callbackLock);
    TypedAudioItemList<Pad>::updateActive (item, remove);
}

void PadGrid::setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems)
{
    // The base class replaces the set within one hold of the lock, so the mix sees either the old
    // active pads or the new ones.
    const juce::ScopedLock sl (callbackLock);
    TypedAudioItemList<Pad>::setActiveItems (audibleItems);
}

//==============================================================================
void PadGrid::selectOnlyPad (Pad& pad)
{
    getSelection().selectOnly (static_cast<ListItem*> (&pad));
}

bool PadGrid::isPadSelected (const Pad& pad) const
{
    // getSelection is not const, so the cast is needed for what is only a query; nothing is
    // changed through it.
    auto& self = const_cast<PadGrid&> (*this);
    return self.getSelection().isSelected (static_cast<ListItem*> (const_cast<Pad*> (&pad)));
}

juce::ChangeBroadcaster* PadGrid::getSelectionBroadcaster()
{
    return &getSelection();
}

juce::Array<Pad*> PadGrid::getSelectedPads()
{
    juce::Array<Pad*> selected;
    auto& chosen = getSelection();
    for (int i = 0; i < chosen.getNumSelected(); ++i)
        if (auto* pad = dynamic_cast<Pad*> (chosen.getSelectedItem (i)))
            selected.add (pad);

    return selected;
}
