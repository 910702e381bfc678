/*
 * Keeps one child component per pad of a grid and lays them out in equal cells. A change message
 * makes changeListenerCallback compare the grid's pads with tilePads; on a difference it drops the
 * tiles, builds new ones through createPadComponent and places them with resized. tiles and
 * tilePads share one shape, column first, so an index into one fits the other. The grid is held
 * weakly, and once it is gone the matrix comes out empty.
 */
#include "instrument/PadGridGUI.h"
#include "instrument/PadGrid.h"

#include "Orbolib/gui/BriskoLook.h"

PadGridGUI::PadGridGUI (PadGrid& g)
    : grid (static_cast<PadGridHost*> (&g))
{
    g.addChangeListener (this);
    // Fills the tiles by hand, because the grid sends no message merely for a new listener.
    changeListenerCallback (&g);
    setOpaque (true);
    setBufferedToImage (true);
}

PadGridGUI::~PadGridGUI()
{
    if (auto* g = getGrid())
        g->removeChangeListener (this);

    deleteTiles();
}

PadGrid* PadGridGUI::getGrid() const
{
    return dynamic_cast<PadGrid*> (grid.get());
}

void PadGridGUI::deleteTiles()
{
    for (auto column = tiles.rbegin(); column != tiles.rend(); ++column)
        while (!column->empty())
            column->pop_back();

    tiles.clear();
    tilePads.clear();
}

std::vector<std::vector<Pad*>> PadGridGUI::shownPads() const
{
    std::vector<std::vector<Pad*>> pads;
    auto* g = getGrid();
    if (g == nullptr)
        return pads;

    const int numColumns = g->getNumColumns();
    const int numRows = g->getNumRowsValue();
    pads.resize ((size_t)numColumns);
    for (int c = 0; c < numColumns; ++c)
        for (int r = 0; r < numRows; ++r)
            pads[(size_t)c].push_back (g->getPad (c, r));

    return pads;
}

void PadGridGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto pads = shownPads();

    bool same = pads.size() == tilePads.size();
    for (size_t c = 0; same && c < pads.size(); ++c)
    {
        same = pads[c].size() == tilePads[c].size();
        // tilePads holds weak references: a deleted pad reads as null, so a new pad at the same
        // address is not taken for it.
        for (size_t r = 0; same && r < pads[c].size(); ++r)
            same = pads[c][r] == tilePads[c][r].get();
    }

    if (same && !pads.empty())
        return;

    deleteTiles();

    for (size_t c = 0; c < pads.size(); ++c)
    {
        tiles.emplace_back();
        tilePads.emplace_back();
        for (size_t r = 0; r < pads[c].size(); ++r)
        {
            // A place without a pad keeps a null tile, so row indices still match the grid's.
            std::unique_ptr<juce::Component> tile (createPadComponent ((int)c, (int)r));
            if (tile != nullptr)
                addAndMakeVisible (*tile);
            tiles.back().push_back (std::move (tile));
            tilePads.back().push_back (pads[c][r]);
        }
    }

    // The new tiles have no bounds yet, and JUCE calls this by itself only when the component's
    // own size changes.
    resized();
}

juce::Component* PadGridGUI::createPadComponent (int column, int row)
{
    auto* g = getGrid();
    auto* pad = g != nullptr ? g->getPad (column, row) : nullptr;
    return pad != nullptr ? pad->createComponent() : nullptr;
}

juce::Component* PadGridGUI::getTile (int column, int row) const
{
    if (!juce::isPositiveAndBelow (column, (int)tiles.size()))
        return nullptr;

    const auto& cells = tiles[(size_t)column];
    return juce::isPositiveAndBelow (row, (int)cells.size()) ? cells[(size_t)row].get() : nullptr;
}

void PadGridGUI::resized()
{
    const int numColumns = (int)tiles.size();
    if (numColumns == 0)
        return;

    // Whole-pixel cells with a gap of 2: width 410 and 4 columns give cw 102, tiles 100 wide at x
    // 2, 104, 206 and 308, and the remainder stays at the right edge.
    const int cw = getWidth() / numColumns;
    for (int c = 0; c < numColumns; ++c)
    {
        const auto& column = tiles[(size_t)c];
        const int numRows = (int)column.size();
        if (numRows == 0)
            continue;

        const int rh = getHeight() / numRows;
        for (int r = 0; r < numRows; ++r)
            if (auto* tile = column[(size_t)r].get())
                tile->setBounds (2 + cw * c, 2 + rh * r, cw - 2, rh - 2);
    }
}

void PadGridGUI::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->darkColour);
    BriskoLook::fillBaseBox (g, 0.0f, 0.0f, (float)getWidth(), (float)getHeight(), 5.0f);
}
