/*
 * Builds one square switch per entry of the browser's type list, tied to that entry's own enabled
 * parameter, and centres the row.
 */
#include "TypeFilterListGUI.h"
#include "Sortelle.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ParameterSlider.h"

TypeFilterListGUI::TypeFilterListGUI (Sortelle& model)
    : sortelle (&model)
{
    for (auto* type : model.getTypes())
    {
        const auto icon = type->getDescriptor().getIconId();
        auto* toggle = toggles.add (new ParameterSlider (0, &type->getEnabled(), juce::String(), false));
        toggle->setIcon (icon);
        // The icon id "wav" gives the component ID "ItemTypeWAV".
        toggle->setComponentID ("ItemType" + icon.toUpperCase());
        addAndMakeVisible (toggle);
    }
}

TypeFilterListGUI::~TypeFilterListGUI() = default;

int TypeFilterListGUI::getPreferredWidth() const
{
    // Follows the current height, so it is 0 until a height is set.
    return toggles.size() * getHeight();
}

void TypeFilterListGUI::resized()
{
    const int n = toggles.size();
    if (n == 0)
        return;

    const int side = getHeight();
    // Five switches at height 20 in width 160 start at 30; a row too wide starts at 0 and overruns
    // the right edge.
    const int first = juce::jmax (0, (getWidth() - n * side) / 2);

    for (int i = 0; i < n; ++i)
        toggles.getUnchecked (i)->setBounds (first + i * side, 0, side, side);
}

void TypeFilterListGUI::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->baseColour);
}
