/*
 * Edits a grid's size through a dialog that works on its own copies. The sliders write into the
 * columns and rows values, and the grid sees nothing until ok passes both to setGridSize and then
 * hides the slot.
 */
#include "instrument/PadGridSettings.h"
#include "instrument/PadGrid.h"

#include "Orbolib/core/LayoutSlotProvider.h"
#include "Orbolib/gui/BriskoLook.h"

namespace
{
constexpr int largestSize = 32;

juce::PropertyComponent* sizeRow (juce::Value& value, const juce::String& name)
{
    return new juce::SliderPropertyComponent (value, name, 1.0, (double)largestSize, 1.0);
}
} // namespace

PadGridSettings::PadGridSettings (PadGrid& g)
    : grid (static_cast<PadGridHost*> (&g))
{
    // The start value has to fit the slider's range: a grid of 40 columns starts at 32.
    columns = juce::jlimit (1, largestSize, g.getNumColumns());
    rows = juce::jlimit (1, largestSize, g.getNumRowsValue());

    panel.addProperties ({sizeRow (columns, "columns"), sizeRow (rows, "rows")});
    addAndMakeVisible (panel);

    // The order is fixed: buttonClicked and resized both treat index 3 as ok.
    const char* texts[] = {"load map...", "save as...", "save default", "ok"};
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i].setButtonText (texts[i]);
        buttons[i].addListener (this);
        addAndMakeVisible (buttons[i]);
    }

    const int r = BriskoLook::getInstance()->rowHeight;
    setSize (400, 5 * r);
}

PadGridSettings::~PadGridSettings()
{
    for (auto& b : buttons)
        b.removeListener (this);
}

bool PadGridSettings::showFor (PadGrid& g, juce::Component& from)
{
    // Looked up before the dialog is made, so a failed call leaves nothing to delete.
    auto* provider = LayoutSlotProvider::findProvider (&from);
    if (provider == nullptr)
        return false;

    auto* dialog = new PadGridSettings (g);
    provider->showInSlot (dialog, &g, dialog->getBounds(), {});
    return true;
}

void PadGridSettings::buttonClicked (juce::Button* button)
{
    // The map buttons have no action: the grid's pad maps are its own preset list's concern.
    if (button != &buttons[3])
        return;

    if (auto* g = getGrid())
        g->setGridSize ((int)columns.getValue(), (int)rows.getValue());

    // Must stay the last step, as no member may be touched after it. It also runs when the grid is
    // gone, so ok still closes the dialog.
    if (auto* provider = LayoutSlotProvider::findProvider (this))
        provider->hideSlot(); // deletes this dialog
}

PadGrid* PadGridSettings::getGrid() const
{
    return dynamic_cast<PadGrid*> (grid.get());
}

void PadGridSettings::resized()
{
    const int w = getWidth();
    const int r = BriskoLook::getInstance()->rowHeight;
    const int quarter = w / 4;

    panel.setBounds (0, 0, w, 4 * r);
    for (int i = 0; i < 3; ++i)
        buttons[(size_t)i].setBounds (i * quarter, 4 * r, quarter, r);
    // Takes the rounding remainder: at width 402 the others are 100 wide and this one 102.
    buttons[3].setBounds (3 * quarter, 4 * r, w - 3 * quarter, r);
}
