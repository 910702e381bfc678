#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PadGrid;
class PadGridHost;

/**
    The settings dialog of a pad grid: "columns" and "rows" (1 to 32) started from the grid, and
    the buttons "load map...", "save as...", "save default" (no action yet) and "ok", which sets
    the grid's size and closes the modal slot that shows the dialog. Holds the grid weakly.
    Message thread only.
*/
class PadGridSettings : public juce::Component, public juce::Button::Listener
{
public:
    explicit PadGridSettings (PadGrid& grid);
    ~PadGridSettings() override;

    /** Shows a new dialog for the grid in the modal slot of the nearest provider above the
        component; false (and nothing shown) without one. */
    static bool showFor (PadGrid& grid, juce::Component& from);

    void buttonClicked (juce::Button* button) override;
    void resized() override;

    juce::Value& getColumns() { return columns; }
    juce::Value& getRows() { return rows; }
    juce::PropertyPanel& getPanel() { return panel; }
    /** 0 "load map...", 1 "save as...", 2 "save default", 3 "ok". */
    juce::TextButton& getButton (int index) { return buttons[(size_t)index]; }

private:
    PadGrid* getGrid() const;

    juce::WeakReference<PadGridHost> grid;
    juce::Value columns, rows;
    juce::PropertyPanel panel;
    std::array<juce::TextButton, 4> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGridSettings)
};
