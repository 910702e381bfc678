/*
 * Lays out one row for a sound and routes mouse input: clicks on the show button reach the row
 * through a mouse listener, and drags pass to the base class only from the name label.
 */
#include "instrument/SoundListGUI.h"
#include "instrument/Sound.h"

SoundListGUI::SoundListGUI (BriskoSound& sound)
    : AudioItemComp (sound)
{
    addAndMakeVisible (showButton);
    // Its clicks are the row's: they select the sound and show it.
    showButton.addMouseListener (this, false);
    getNameLabel().addListener (this);
}

SoundListGUI::~SoundListGUI()
{
    getNameLabel().removeListener (this);
    showButton.removeMouseListener (this);
}

void SoundListGUI::resized()
{
    AudioItemComp::resized();

    const int w = getWidth();
    const int h = getHeight();

    // With a width of 200 and a height of 20, the name takes 0 to 140, then the three buttons take
    // 20 each.
    getNameLabel().setBounds (0, 0, juce::jmax (0, w - 3 * h), h);
    showButton.setBounds (getNameLabel().getRight(), 0, h, h);
    getMuteButton().setBounds (showButton.getRight(), 0, h, h);
    getSoloButton().setBounds (getMuteButton().getRight(), 0, juce::jmax (0, w - getMuteButton().getRight()),
                               h);
    // Empty bounds keep the inherited delete button out of the row.
    getDeleteButton().setBounds (0, 0, 0, 0);
}

void SoundListGUI::mouseDrag (const juce::MouseEvent& e)
{
    if (e.originalComponent == &getNameLabel())
        AudioItemComp::mouseDrag (e);
}
