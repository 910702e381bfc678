/*
 * Lays out a voice group's row: the name label gives up two squares at its right end to the voice
 * meter and the choke-fade slider.
 */
#include "instrument/VoiceGroupListItemGUI.h"
#include "instrument/VoiceGroup.h"

VoiceGroupListItemGUI::VoiceGroupListItemGUI (VoiceGroup& g)
    : AudioItemComp (g)
    , group (&g)
    , fade (1, &g.getChokeTime(), juce::String(), false)
    , meter (g)
{
    addAndMakeVisible (meter);
    addAndMakeVisible (fade);
    setSize (getWidth(), rowHeight);
}

VoiceGroupListItemGUI::~VoiceGroupListItemGUI() = default;

void VoiceGroupListItemGUI::resized()
{
    AudioItemComp::resized();

    const int h = getHeight();
    auto& label = getNameLabel();
    // A label 200 wide in a row 30 high shrinks to 140.
    label.setSize (juce::jmax (0, label.getWidth() - 2 * h), label.getHeight());
    meter.setBounds (label.getRight(), 0, h, h);
    fade.setBounds (meter.getRight(), 0, h, h);
}
