/*
 * Places the parts of a source row by hand, from both ends inwards, with square buttons as wide as
 * the row is high.
 */
#include "SourceRowLayout.h"

#include "Orbolib/gui/BriskoLook.h"

void layOutSourceRowWithSliders (ModulationSourceGUI& row, juce::Component& first, juce::Component& second,
                                 juce::Component& third)
{
    const int w = row.getWidth();
    const int h = row.getHeight();
    const int nameWidth = 2 * BriskoLook::getInstance()->unitWidth;

    row.getIconButton().setBounds (0, 0, h, h);
    row.getMuteButton().setBounds (h, 0, h, h);
    row.getSoloButton().setBounds ({});
    row.getDeleteButton().setBounds (w - h, 0, h, h);
    row.getNameLabel().setBounds (2 * h, 0, nameWidth, h);

    const int x = 2 * h + nameWidth;
    // With w 400, h 20 and a 60-pixel name, x is 100 and share is 280 / 3 = 93; the third slider
    // gets 94 and ends exactly at the delete button.
    const int share = (w - (x + h)) / 3;
    first.setBounds (x, 0, share, h);
    second.setBounds (x + share, 0, share, h);
    third.setBounds (x + 2 * share, 0, (w - h) - (x + 2 * share), h);
}
