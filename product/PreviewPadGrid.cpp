/*
 * Shows a pad grid in which a click on a tile plays that pad through the preview instance instead
 * of operating the tile's own controls. Each tile has its children hidden and reports its mouse
 * events to the grid. This is done in the constructor for tiles that already exist and in
 * createPadComponent for later ones, and the destructor undoes the listening.
 */
#include "product/PreviewPadGrid.h"
#include "product/SlaveInstance.h"

#include "instrument/PadGrid.h"
#include "instrument/VornPadGUI.h"

namespace
{
void makePreviewTile (juce::Component& tile, juce::MouseListener& grid)
{
    // Hidden children receive no mouse events, so a click lands on the tile itself; mouseDown
    // depends on that when it casts the clicked component.
    for (auto* child : tile.getChildren())
        child->setVisible (false);

    tile.addMouseListener (&grid, true);
}
} // namespace

PreviewPadGrid::PreviewPadGrid (PadGrid& shownGrid, SlaveInstance* slave)
    : PadGridGUI (shownGrid)
    , instance (slave)
{
    // The base made the first tiles before this class's factory existed.
    for (int c = 0; c < getNumColumns(); ++c)
        for (int r = 0; r < getNumRows(); ++r)
            if (auto* tile = getTile (c, r))
                makePreviewTile (*tile, *this);
}

PreviewPadGrid::~PreviewPadGrid()
{
    // The tiles can outlive this part of the object, as the base class is destroyed after it, so
    // they must drop the listener now.
    for (int c = 0; c < getNumColumns(); ++c)
        for (int r = 0; r < getNumRows(); ++r)
            if (auto* tile = getTile (c, r))
                tile->removeMouseListener (this);
}

SlaveInstance* PreviewPadGrid::getInstance() const
{
    return instance.get();
}

juce::Component* PreviewPadGrid::createPadComponent (int column, int row)
{
    auto* tile = PadGridGUI::createPadComponent (column, row);
    if (tile != nullptr)
        makePreviewTile (*tile, *this);

    return tile;
}

void PreviewPadGrid::resized()
{
    const int columns = getNumColumns();
    const int rows = getNumRows();
    if (columns == 0 || rows == 0)
        return;

    const int w = getWidth();
    const int h = getHeight();
    // Tiles are square. In 400 by 300 with 4 columns and 2 rows the side is min(100, 150) = 100,
    // giving x0 = 0 and y0 = 50.
    const int side = std::min (w / columns, h / rows);
    // The block is centred, not a square of the smaller side: a wide grid stays inside.
    const int x0 = (w - columns * side) / 2;
    const int y0 = (h - rows * side) / 2;

    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            if (auto* tile = getTile (c, r))
                tile->setBounds (x0 + side * c, y0 + side * r, side, side);
}

void PreviewPadGrid::mouseDown (const juce::MouseEvent& e)
{
    auto* slave = instance.get();
    // A click on the free area around the tiles also arrives here, with the grid as its component;
    // the cast then gives null and nothing plays.
    auto* tile = dynamic_cast<VornPadGUI*> (e.originalComponent);

    if (slave == nullptr || tile == nullptr)
        return;

    if (auto* pad = tile->getVornPad())
        slave->previewPad (pad);
}
