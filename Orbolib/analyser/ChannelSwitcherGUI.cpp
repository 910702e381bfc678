/*
 * Builds one parameter slider per channel switch and lays the sliders out in equal shares of the
 * width. Storage follows the channel index while the screen order comes from a separate table in
 * resized, so either can change without the other. Hiding the All toggle changes the divisor of
 * the layout, which is why setAllVisible ends in a layout pass.
 */
#include "ChannelSwitcherGUI.h"

ChannelSwitcherGUI::ChannelSwitcherGUI (ChannelSwitches& s, const juce::String& titleText)
    : switches (&s)
{
    title.setText (titleText, juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (title);

    const auto list = s.getSwitches();
    // The list position becomes the channel index, so getSwitches has to return the switches in
    // the order of the channel constants.
    for (int i = 0; i < ChannelSwitches::numChannels && i < list.size(); ++i)
    {
        auto* parameter = list.getUnchecked (i);
        buttons[i] = std::make_unique<ParameterSlider> (0, parameter, parameter->getDisplayName(), false);
        buttons[i]->setName (parameter->getDisplayName());
        buttons[i]->setIcon (parameter->getIconName());
        addAndMakeVisible (*buttons[i]);
    }
}

ChannelSwitcherGUI::~ChannelSwitcherGUI() = default;

ParameterSlider* ChannelSwitcherGUI::getButton (int channelIndex) const
{
    // A valid index can still give null, if the switch list was shorter than numChannels.
    return juce::isPositiveAndBelow (channelIndex, (int)ChannelSwitches::numChannels)
               ? buttons[channelIndex].get()
               : nullptr;
}

void ChannelSwitcherGUI::setAllVisible (bool visible)
{
    if (auto* all = getButton (ChannelSwitches::allChannel))
        all->setVisible (visible);
    resized();
}

void ChannelSwitcherGUI::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    int top = 0;

    if (title.getText().isNotEmpty())
    {
        title.setBounds (0, 0, width, height / 2);
        top = height / 2;
    }
    else
    {
        title.setBounds ({});
    }

    auto* all = getButton (ChannelSwitches::allChannel);
    const bool allShown = all != nullptr && all->isVisible();
    // At a width of 403 with All shown, w is 80 and All takes the remaining 403 - 320 = 83;
    // without it, w is 100 and Mid takes 403 - 300 = 103.
    const int w = width / (allShown ? 5 : 4);
    const int rowHeight = height - top;

    // Left to right: Left, Right, Side, Mid, then All to the edge (or Mid to the edge without it).
    const int order[] = {ChannelSwitches::leftChannel, ChannelSwitches::rightChannel,
                         ChannelSwitches::sideChannel, ChannelSwitches::midChannel};
    for (int slot = 0; slot < 4; ++slot)
        if (auto* button = getButton (order[slot]))
        {
            const bool last = slot == 3 && !allShown;
            button->setBounds (slot * w, top, last ? width - slot * w : w, rowHeight);
        }

    if (allShown)
        all->setBounds (4 * w, top, width - 4 * w, rowHeight);
}

//==============================================================================
StereoAnalyzerChannelSwitcherGUI::StereoAnalyzerChannelSwitcherGUI (ChannelSwitches& s)
    : ChannelSwitcherGUI (s, {})
{
    // The toggle is still created, so getButton returns it for the All index; it is only hidden.
    setAllVisible (false);
}
