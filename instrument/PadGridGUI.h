#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Pad;
class PadGrid;
class PadGridHost;

/**
    The pad grid as a matrix of tiles, one per shown pad, each made by its pad. The grid's change
    message also comes for a mute or a list move: the tiles are made again only when "cols",
    "rows" or the pad at a place changed, so a gesture on a tile (a held note, a slider drag)
    survives everything else. Message thread only.
*/
class PadGridGUI : public juce::ChangeListener, public juce::Component
{
public:
    explicit PadGridGUI (PadGrid& grid);

    /** Stops listening, then deletes the tiles, last column and last tile first. */
    ~PadGridGUI() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The component the pad at (column, row) makes; overridable. */
    virtual juce::Component* createPadComponent (int column, int row);

    /** The tile at (column, row), or null. */
    juce::Component* getTile (int column, int row) const;

    int getNumColumns() const { return (int)tiles.size(); }
    int getNumRows() const { return tiles.empty() ? 0 : (int)tiles.front().size(); }

    PadGrid* getGrid() const;

private:
    /** The pads the tiles show now, column by column. */
    std::vector<std::vector<Pad*>> shownPads() const;
    void deleteTiles();

    juce::WeakReference<PadGridHost> grid; // the grid's own weak master is ambiguous
    std::vector<std::vector<std::unique_ptr<juce::Component>>> tiles;
    std::vector<std::vector<juce::WeakReference<Pad>>> tilePads;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGridGUI)
};
