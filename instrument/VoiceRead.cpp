/*
 * A rotary slider without a text box paints the group's live voice count beside its own value. A
 * timer polls that count and repaints when it differs, while a drag travels the other way, through
 * valueChanged into the group's limit. The group is held weakly, so every path that needs it
 * checks for null first.
 */
#include "instrument/VoiceRead.h"
#include "instrument/VoiceGroup.h"

#include "Orbolib/gui/BriskoLook.h"

VoiceRead::VoiceRead (VoiceGroup& g)
    : group (&g)
{
    setName ("voiceread");
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 30, 20);
    setRange (1.0, (double)VoiceGroup::maxVoiceLimit, 1.0);
    // Without a notification valueChanged does not run, so the limit just read is not written back
    // to the group.
    setValue ((double)g.getVoiceLimit(), juce::dontSendNotification);
    addAndMakeVisible (overlay);
    setOpaque (true);
    startTimer (pollMs);
}

VoiceRead::~VoiceRead()
{
    stopTimer();
}

void VoiceRead::timerCallback()
{
    auto* g = group.get();
    if (g == nullptr)
        return;

    const int count = g->getActiveVoiceCount();
    // With 3 shown, a poll of 3 draws nothing; a poll of 4 is stored before the repaint, because
    // the painted text is built from shownCount.
    if (count != shownCount)
    {
        shownCount = count;
        repaint();
    }
}

void VoiceRead::valueChanged()
{
    if (auto* g = group.get())
        g->setVoiceLimit (juce::roundToInt (getValue()), false);
}

juce::String VoiceRead::getTextFromValue (double value)
{
    return juce::String (juce::roundToInt (value));
}

void VoiceRead::mouseDoubleClick (const juce::MouseEvent&)
{
    // The group takes its own lock.
    if (auto* g = group.get())
        g->chokeAll();
}

juce::String VoiceRead::getShownText() const
{
    return juce::String (shownCount) + "/" + juce::String (juce::roundToInt (getValue()));
}

void VoiceRead::paint (juce::Graphics& g)
{
    if (group.get() == nullptr)
        return;

    const auto area = getLocalBounds().toFloat();
    g.fillAll (BriskoLook::getInstance()->baseColour);
    const auto font = BriskoLook::getLabelFont (area.getWidth(), area.getHeight());
    BriskoLook::drawFittedText (g, getShownText(), area, juce::Justification::centred, 0.0f,
                                font.getHeight());
}

void VoiceRead::resized()
{
    juce::Slider::resized();
    overlay.setBounds (getLocalBounds());
}
