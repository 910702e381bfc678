/*
 * Shows one envelope segment as a row and carries edits both ways. The sliders are bound straight
 * to the segment's time and vol, while the two switches mirror its macro flags. Clicks go to the
 * segment, and changes in the segment or in the loop's node selection come back through
 * changeListenerCallback, which reads both flags again and repaints. Segment and loop are held
 * weakly, so each use first checks that they still exist.
 */
#include "SegmentModulationsGUI.h"
#include "AutomationLoop.h"
#include "FlexibleEnvelopeSegment.h"

#include "Orbolib/gui/BriskoLook.h"

SegmentModulationsGUI::SegmentModulationsGUI (FlexibleEnvelopeSegment& s)
    : segment (&s)
    , loop (s.getLoop())
    , timeSlider (0, &s.time, {}, false)
    , volSlider (0, &s.vol, {}, false)
    , nameLabel (s)
{
    addAndMakeVisible (timeSlider);
    addAndMakeVisible (volSlider);
    addAndMakeVisible (nameLabel);
    nameLabel.addMouseListener (this, false);
    addAndMakeVisible (volumeButton);
    addAndMakeVisible (clockButton);
    volumeButton.addListener (this);
    clockButton.addListener (this);

    // The highlight follows the loop's node selection, so a change there must repaint this row
    // too.
    if (auto* l = loop.get())
        l->getNodeSelection().addChangeListener (this);
    s.addChangeListener (this);
    // Called directly because change messages arrive later; the switches show the segment's state
    // from the start.
    changeListenerCallback (&s);
}

SegmentModulationsGUI::~SegmentModulationsGUI()
{
    nameLabel.removeMouseListener (this);
    if (auto* s = segment.get())
        s->removeChangeListener (this);
    if (auto* l = loop.get())
        l->getNodeSelection().removeChangeListener (this);
}

FlexibleEnvelopeSegment* SegmentModulationsGUI::getSegment() const
{
    return segment.get();
}

void SegmentModulationsGUI::resized()
{
    const int h = getHeight();
    // Two squares of side h go to the switches and the rest is cut into sevenths: 3 for the name,
    // 2 for each slider. At 200 by 25, b is 150 / 7 = 21, giving 63, 42, 25 and 42.
    const int b = (getWidth() - 2 * h) / 7;

    nameLabel.setBounds (0, 0, 3 * b, h);
    timeSlider.setBounds (nameLabel.getRight(), 0, 2 * b, h);
    clockButton.setBounds (timeSlider.getRight(), 0, h, h);
    volSlider.setBounds (clockButton.getRight(), 0, 2 * b, h);
    // The last switch takes what the division left over, 28 pixels in that example; the limit
    // stops a very narrow row from giving a negative width.
    volumeButton.setBounds (volSlider.getRight(), 0, juce::jmax (0, getWidth() - volSlider.getRight()), h);
}

void SegmentModulationsGUI::paint (juce::Graphics& g)
{
    auto* s = segment.get();
    if (s != nullptr && loop != nullptr && s->isSelected())
        g.fillAll (BriskoLook::getInstance()->accentColour);
}

void SegmentModulationsGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* s = segment.get())
    {
        clockButton.setToggleStateAndUpdate (s->isTimeInMacro());
        volumeButton.setToggleStateAndUpdate (s->isVolumeInMacro());
    }

    repaint();
}

void SegmentModulationsGUI::buttonClicked (juce::Button* button)
{
    auto* s = segment.get();
    if (s == nullptr)
        return;

    if (button == &clockButton)
        s->setTimeInMacro (!s->isTimeInMacro());
    else if (button == &volumeButton)
        s->setVolumeInMacro (!s->isVolumeInMacro());
    else
        return;

    // The segment's change message comes later; the switch shows its state at once.
    changeListenerCallback (s);
}
