/*
 * Checks the row of buttons that works a set of channel switches: where the title and the buttons
 * lie, what a click does with and without radio mode and shift, and what remains when the switches
 * are destroyed. Two kinds of row are covered, the general one with a title and an All button, and
 * the stereo one that hides All and has no title. The results of clicks are read from the
 * switches, not from the buttons.
 */
#include "AnalyserViewTestHelpers.h"

#include "Orbolib/analyser/ChannelSwitcherGUI.h"

#include <gtest/gtest.h>

#include <memory>

using namespace analyserViews;

TEST (ChannelSwitcherGUI, theTitleTakesTheUpperHalfAndTheButtonsShareTheWidth)
{
    ChannelSwitches switches ("t", true, false);

    ChannelSwitcherGUI titled (switches, "view");
    titled.setSize (500, 40);
    EXPECT_EQ (titled.getTitleLabel().getBounds(), juce::Rectangle<int> (0, 0, 500, 20));
    EXPECT_EQ (titled.getTitleLabel().getName(), "title");
    EXPECT_EQ (titled.getTitleLabel().getJustificationType(), juce::Justification::centred);

    struct Expected
    {
        int channel;
        juce::Rectangle<int> bounds;
        juce::String name;
    };
    // Below the title the five buttons get 500 / 5 = 100 each. Side stands before Mid here, while
    // the text of switch states further down has mid before side.
    for (auto e : {Expected{ChannelSwitches::leftChannel, {0, 20, 100, 20}, "Left"},
                   Expected{ChannelSwitches::rightChannel, {100, 20, 100, 20}, "Right"},
                   Expected{ChannelSwitches::sideChannel, {200, 20, 100, 20}, "Side"},
                   Expected{ChannelSwitches::midChannel, {300, 20, 100, 20}, "Mid"},
                   Expected{ChannelSwitches::allChannel, {400, 20, 100, 20}, "All"}})
    {
        EXPECT_EQ (titled.getButton (e.channel)->getBounds(), e.bounds) << e.name;
        EXPECT_EQ (titled.getButton (e.channel)->getName(), e.name);
    }

    StereoAnalyzerChannelSwitcherGUI stereo (switches);
    stereo.setSize (500, 40);
    EXPECT_FALSE (stereo.getButton (ChannelSwitches::allChannel)->isVisible());
    // Without All and title, four buttons share the width, 500 / 4 = 125, over the full height.
    for (auto e : {Expected{ChannelSwitches::leftChannel, {0, 0, 125, 40}, "Left"},
                   Expected{ChannelSwitches::rightChannel, {125, 0, 125, 40}, "Right"},
                   Expected{ChannelSwitches::sideChannel, {250, 0, 125, 40}, "Side"},
                   Expected{ChannelSwitches::midChannel, {375, 0, 125, 40}, "Mid"}})
        EXPECT_EQ (stereo.getButton (e.channel)->getBounds(), e.bounds) << e.name;

    // 503 / 4 = 125 in whole pixels, so Mid starts at 375 and is 503 - 375 = 128 wide.
    stereo.setSize (503, 24);
    EXPECT_EQ (stereo.getButton (ChannelSwitches::midChannel)->getBounds(),
               juce::Rectangle<int> (375, 0, 128, 24))
        << "Mid takes the rest without All";
    EXPECT_TRUE (overlappingChildren (stereo).isEmpty());
    EXPECT_TRUE (childrenOutsideParent (stereo).isEmpty());
}

TEST (ChannelSwitcherGUI, aClickAppliesTheRadioRuleAndShiftFlipsIt)
{
    struct Case
    {
        bool radio;
        bool shift;
        juce::String after; // left, right, mid, side
    };
    // All four start on, as "1111". The radio rule leaves mid alone on, "0010"; a plain toggle
    // turns just mid off, "1101". Shift swaps the two, so radio with shift gives the same as
    // neither.
    for (auto c : {Case{true, false, "0010"}, Case{true, true, "1101"}, Case{false, false, "1101"},
                   Case{false, true, "0010"}})
    {
        // Radio mode switched on, as the reference rows have it (a radio default means always radio).
        ChannelSwitches switches ("t", true, false);
        // Switching the mode does not touch the channels: the radio case with shift still finds
        // the other three on.
        switches.getRadioMode().setValue (c.radio ? 1.0 : 0.0);
        EditorPanel window ({80, 80, 500, 40});
        ChannelSwitcherGUI row (switches, {});
        window.addAndMakeVisible (row);
        row.setBounds (window.getLocalBounds());

        auto* mid = row.getButton (ChannelSwitches::midChannel);
        {
            // The gesture is finished and destroyed with this scope, before the states are read.
            DesktopGesture gesture (window);
            auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                            (c.shift ? juce::ModifierKeys::shiftModifier : 0));
            gesture.click (*mid, mid->getLocalBounds().getCentre(), mods);
        }
        EXPECT_EQ (switchStates (switches), c.after) << "radio " << c.radio << " shift " << c.shift;
    }
}

TEST (ChannelSwitcherGUI, aRowWhoseSwitchesAreGonePaintsAndIgnoresClicks)
{
    auto switches = std::make_unique<ChannelSwitches> ("t", true, false);
    ChannelSwitcherGUI row (*switches, "title");
    row.setSize (500, 40);
    // The row was given a reference, yet it must notice the end of the switches: painting and
    // clicking go on, and getSwitches() then returns null.
    paintAndClickAfter (row, [&] { switches.reset(); });
    EXPECT_EQ (row.getSwitches(), nullptr);

    auto stereoSwitches = std::make_unique<ChannelSwitches> ("t", true, false);
    // The stereo row has its own layout and a hidden button, so it goes through the same loss
    // separately.
    StereoAnalyzerChannelSwitcherGUI stereo (*stereoSwitches);
    stereo.setSize (500, 40);
    paintAndClickAfter (stereo, [&] { stereoSwitches.reset(); });
}
