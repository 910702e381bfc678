#pragma once

#include "ChannelSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Stand-ins until the widget kit brings the switch rows.

/** The row of toggle buttons of a switch set. */
class ChannelSwitcherGUI : public juce::Component
{
public:
    ChannelSwitcherGUI (ChannelSwitches& s, const juce::String& titleText) : switches (&s), title (titleText) {}
    ChannelSwitches* getSwitches() const { return switches.get(); }
    const juce::String& getTitle() const { return title; }

private:
    juce::WeakReference<ChannelSwitches> switches;
    juce::String title;
};

/** The stereo row without "All". */
class StereoAnalyzerChannelSwitcherGUI : public ChannelSwitcherGUI
{
public:
    explicit StereoAnalyzerChannelSwitcherGUI (ChannelSwitches& s) : ChannelSwitcherGUI (s, {}) {}
};
