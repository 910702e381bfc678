#pragma once

#include "ChannelSwitches.h"

#include "Orbolib/gui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The row of toggles of a switch set, Left, Right, Side, Mid and All from the left, under an
    optional title in the upper half. Each toggle is a parameter slider of its switch, so the
    switch set's radio rule and followers run as for any change. Message thread only.
*/
class ChannelSwitcherGUI : public juce::Component
{
public:
    ChannelSwitcherGUI (ChannelSwitches& switches, const juce::String& title);
    ~ChannelSwitcherGUI() override;

    ChannelSwitches* getSwitches() const { return switches.get(); }
    juce::String getTitle() const { return title.getText(); }

    /** The toggle of a channel index (left, right, mid, side, all), or null outside them. */
    ParameterSlider* getButton (int channelIndex) const;
    juce::Label& getTitleLabel() { return title; }

    void resized() override;

protected:
    /** Shows or hides "All"; the layout then shares the width among four. */
    void setAllVisible (bool visible);

private:
    juce::WeakReference<ChannelSwitches> switches;
    juce::Label title{"title"};
    // Indexed by channel: left, right, mid, side, all.
    std::unique_ptr<ParameterSlider> buttons[ChannelSwitches::numChannels];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSwitcherGUI)
};

/** The per-reference row of a stereo analyser: Left, Right, Side and Mid, no title, no All. */
class StereoAnalyzerChannelSwitcherGUI : public ChannelSwitcherGUI
{
public:
    explicit StereoAnalyzerChannelSwitcherGUI (ChannelSwitches& switches);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoAnalyzerChannelSwitcherGUI)
};
