// A stored pad grid (host state) or a pad-map file, read through the guarded reader into a grid.
#include "../instrument/PlainPadGrid.h"
#include "FuzzChecks.h"

using namespace fuzzChecks;

namespace
{
// Kept for the whole process (never torn down after JUCE at exit).
const juce::File& mapFile()
{
    static auto* file = new juce::File (juce::File::createTempFile ("padmap.xml"));
    return *file;
}

/** What any grid promises after a read: the shown pads exist, the note map is whole. */
void checkGrid (gridFixtures::PlainPadGrid& grid)
{
    const auto cols = grid.getNumColumns();
    const auto rows = grid.getNumRowsValue();
    require (cols >= 1 && cols <= PadGrid::maxSize && rows >= 1 && rows <= PadGrid::maxSize,
             "a restored grid size is used outside 1..64");
    require (grid.getShownPads().size() == cols * rows, "a shown cell of the grid has no pad");

    for (int note = 0; note < PadNoteMap::numNotes; ++note)
        if (auto* pad = grid.getNoteMap().getPad (note))
        {
            require (grid.getTypedItems().contains (pad), "the note map holds a pad outside the grid");
            require (grid.getNoteMap().findFirst (pad) == note, "a pad holds two notes");
        }

    // What was read writes out whole and reads back the same.
    juce::XmlElement parent ("p");
    grid.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildByName ("padgrid");
    require (element != nullptr && element->getNumChildElements() == cols * rows,
             "a grid writes missing pads");

    gridFixtures::PlainPadGrid again;
    again.readXml (element, XmlFlags::fullState, nullptr);
    require (again.getNumColumns() == cols && again.getNumRowsValue() == rows,
             "a grid's size changes when written and read");
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            require (again.getPad (c, r)->getNoteNumber() == grid.getPad (c, r)->getNoteNumber(),
                     "a pad's note changes when written and read");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto element = readGuardedXml (data, size);

    // As a pad-map file: a refused one leaves the grid as it was.
    {
        gridFixtures::PlainPadGrid grid;
        grid.setGridSize (2, 2);
        grid.getPad (1, 1)->setNoteNumber (60);
        mapFile().replaceWithData (data, size);
        const bool applied = grid.applyPadMapFile (mapFile());
        require (applied == (element != nullptr), "the pad-map file and the guarded reader disagree");
        if (!applied)
            require (grid.getNumColumns() == 2 && grid.getPad (1, 1)->getNoteNumber() == 60,
                     "a refused pad map changed the grid");
        checkGrid (grid);
    }

    if (element == nullptr)
        return 0;

    // As a grid element, for host state and for a preset.
    for (const int flags : {XmlFlags::fullState, XmlFlags::preset})
    {
        gridFixtures::PlainPadGrid grid;
        grid.setGridSize (4, 4);
        grid.readXml (element.get(), flags, nullptr);
        checkGrid (grid);
    }

    return 0;
}
