/*
 * Exercises ChannelSwitches from outside: clicks with held modifier keys, copying to followers,
 * saving to XML and back, rewriting audio blocks for listening, default colours, and automation
 * from another thread. The larger tests run tables of cases, building new objects for each row so
 * that no state leaks between rows. A row's starting combination goes in through setStates, which
 * keeps the switching rule out of the way. A single setValue or applyListen is then the step under
 * test. Switch results are compared as five-character strings from states, whose positions are
 * also the indexes into getSwitches.
 */
#include "Orbolib/analyser/ChannelSwitches.h"
#include "Orbolib/core/HeldModifiers.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
/** Left, right, mid, side, all as '1' and '0'. */
juce::String states (ChannelSwitches& s)
{
    juce::String text;
    for (auto* p : s.getSwitches())
        text << (p->isOn() ? "1" : "0");
    return text;
}

// Forces an exact combination, even one the radio rule would not leave standing, such as "11000".
// The text needs one character per switch, and whatever is not '1' counts as off.
void setStates (ChannelSwitches& s, const juce::String& text)
{
    auto switches = s.getSwitches();
    for (int i = 0; i < switches.size(); ++i)
    {
        // With no recalculator attached, writing this value cannot make the object rework the
        // other switches, which would spoil positions already written. The object itself is put
        // back straight afterwards, so a later setValue on the switch triggers the rule again.
        switches[i]->setRecalculator (nullptr);
        switches[i]->setValue (text[i] == '1' ? 1.0 : 0.0);
        switches[i]->setRecalculator (&s);
    }
}

// Looks only at direct children tagged "parameter" and overwrites the value of those whose name
// matches. If none matches, the element stays as it was and no error is raised.
void setStoredValue (juce::XmlElement& element, const juce::String& name, const juce::String& value)
{
    for (auto* p : element.getChildWithTagNameIterator ("parameter"))
        if (p->getStringAttribute ("name") == name)
            p->setAttribute ("value", value);
}
} // namespace

TEST (ChannelSwitches, clicksFollowTheRadioRuleTheModifiersAndTheFollowers)
{
    // Read together, the rows show that Shift inverts the radio setting for one click and Alt
    // inverts followMaster. Copying also needs the rule to be in force: with radio off, no Shift
    // and followMaster on, the click gives "01111" but the follower stays "00000". The last row is
    // the exception to the copy setting: an always-radio follower goes to "00001" when the master
    // returns to all on, although followMaster is off and Alt is up.
    struct Case
    {
        const char* what;
        bool radio, alwaysRadio, followMaster;
        const char* initial;
        int clicked;
        bool clickOn;
        bool shift, alt;
        const char* expected;
        bool followerAlwaysRadio;
        const char* followerExpected;
    };
    // Columns of the states: left, right, mid, side, all.
    const Case cases[] = {
        {"radio: switching mid on leaves only mid", true, false, false, "10000", 2, true, false, false, "00100", false, "00000"},
        {"radio: the only active off turns all on", true, false, false, "00100", 2, false, false, false, "11111", false, "00000"},
        {"radio: again, only mid", true, false, false, "11111", 2, false, false, false, "00100", false, "00000"},
        {"always-radio keeps the active switch on", false, true, false, "00010", 3, false, false, false, "00010", false, "00000"},
        {"radio off toggles alone", false, false, true, "11111", 0, false, false, false, "01111", false, "00000"},
        {"radio off with Shift applies the rule and copies", false, false, true, "11111", 0, false, true, false, "10000", false, "10000"},
        {"radio on with Shift suspends the rule", true, false, true, "10000", 1, true, true, false, "11000", false, "00000"},
        {"followMaster off: Alt copies", true, false, false, "10000", 2, true, false, true, "00100", false, "00100"},
        {"followMaster on: Alt suppresses the copy", true, false, true, "10000", 2, true, false, true, "00100", false, "00000"},
        {"followMaster on copies without Alt", true, false, true, "10000", 2, true, false, false, "00100", false, "00100"},
        {"all on again switches an always-radio follower to all", true, false, false, "00100", 2, false, false, false, "11111", true, "00001"},
    };

    for (const auto& c : cases)
    {
        ChannelSwitches master ("m", false, c.radio);
        master.setAlwaysRadio (c.alwaysRadio);
        master.getFollowMaster().setValue (c.followMaster ? 1.0 : 0.0);
        setStates (master, c.initial);

        ChannelSwitches follower ("f", false, false);
        follower.setAlwaysRadio (c.followerAlwaysRadio);
        // The same follower is registered twice in succession, so the expected strings must also
        // hold after a repeated add.
        master.addFollower (&follower);
        master.addFollower (&follower);

        {
            // The override lasts only for this inner block, so the keys are held during the click
            // and released before the comparisons and the next row. Alt comes before Shift in the
            // initialiser, the reverse of their order in Case.
            HeldModifiers::Override keys ({false, false, c.alt, c.shift});
            master.getSwitches()[c.clicked]->setValue (c.clickOn ? 1.0 : 0.0);
        }

        EXPECT_EQ (states (master), juce::String (c.expected)) << c.what;
        EXPECT_EQ (states (follower), juce::String (c.followerExpected)) << c.what;
    }
}

TEST (ChannelSwitches, aFollowerSwitchReachedByTwoKeysTakesTheLargerValue)
{
    ChannelSwitches master ("m", false, true);
    master.getFollowMaster().setValue (1.0);
    ChannelSwitches follower ("f", false, false);
    // "all" (on) and "side" (off) both lead to the follower's all switch.
    follower.setKey ("side", &follower.getAll());
    master.addFollower (&follower);

    // The radio rule leaves the master at "00001", so its side switch offers 0 and its all switch
    // offers 1 to the same follower switch. The larger value, 1, has to win; otherwise the
    // follower would read "00000".
    master.getAll().setValue (1.0);
    EXPECT_EQ (states (master), "00001");
    EXPECT_EQ (states (follower), "00001");
}

TEST (ChannelSwitches, storedCombinationsComeBackExactly)
{
    ChannelSwitches stored ("ref", false, false);
    setStates (stored, "11000");
    // Radio mode goes on after the two switches are set, giving a stored state that a radio click
    // would not produce. Loading must therefore write the values without applying the rule, or
    // "11000" would collapse to a single switch.
    stored.getRadioMode().setValue (1.0);
    juce::XmlElement parent ("parent");
    stored.addToXml (&parent, XmlFlags::fullState);
    ASSERT_NE (parent.getChildByName ("refchannelswitches"), nullptr);

    ChannelSwitches restored ("ref", false, false);
    restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (states (restored), "11000");
    EXPECT_TRUE (restored.getRadioMode().isOn());
    EXPECT_EQ (restored.getId(), stored.getId());
}

TEST (ChannelSwitches, applyListenRewritesTheBlockAsTheSwitchesAndModeSay)
{
    // A mode of -1 lets the switches decide, while modes 0 to 4 override them: mode 1 gives left
    // even though side is switched on. Mode 0 and the unknown mode 9 leave the block unchanged.
    struct Case
    {
        const char* what;
        const char* switches;
        double ratio;
        int mode;
        float left, right;
    };
    // With left 0.3 and right 0.1, the figures fit mid = (left + right) · 10^m and side = (left -
    // right) · 10^-m. So mid at m = 1 is 0.4 · 10 = 4.0, and side at m = -1 is 0.2 · 10 = 2.0.
    // Both channels receive the same result.
    const Case cases[] = {
        {"side, m = 0", "00010", 0.0, -1, 0.2f, 0.2f},
        {"mid, m = 1", "00100", 1.0, -1, 4.0f, 4.0f},
        {"side before mid", "00110", 0.0, -1, 0.2f, 0.2f},
        {"left", "10000", 0.0, -1, 0.3f, 0.3f},
        {"right", "01000", 0.0, -1, 0.1f, 0.1f},
        {"only all leaves the block", "00001", 0.0, -1, 0.3f, 0.1f},
        {"mode left", "00010", 0.0, 1, 0.3f, 0.3f},
        {"mode right", "00010", 0.0, 2, 0.1f, 0.1f},
        {"mode mid", "00010", 0.0, 3, 0.4f, 0.4f},
        {"mode side, m = -1", "00100", -1.0, 4, 2.0f, 2.0f},
        {"mode all", "00010", 0.0, 0, 0.3f, 0.1f},
        {"another mode", "00010", 0.0, 9, 0.3f, 0.1f},
    };

    for (const auto& c : cases)
    {
        ChannelSwitches s ("listen", false, false);
        setStates (s, c.switches);
        s.getMsRatio().setValue (c.ratio);
        s.setListenMode (c.mode);

        // 7 samples: the vector part and the rest both run.
        juce::AudioBuffer<float> block (2, 7);
        for (int i = 0; i < 7; ++i)
        {
            block.setSample (0, i, 0.3f);
            block.setSample (1, i, 0.1f);
        }
        s.applyListen (block);

        for (int i = 0; i < 7; ++i)
        {
            EXPECT_FLOAT_EQ (block.getSample (0, i), c.left) << c.what;
            EXPECT_FLOAT_EQ (block.getSample (1, i), c.right) << c.what;
        }
    }
}

TEST (ChannelSwitches, applyListenLeavesMonoBlocksAndLimitsARestoredRatio)
{
    ChannelSwitches s ("listen", false, false);
    setStates (s, "00010");

    juce::AudioBuffer<float> mono (1, 4);
    mono.clear();
    mono.setSample (0, 0, 0.5f);
    s.applyListen (mono);
    // Side is switched on here, yet a one-channel block has no second channel to combine with, so
    // the sample must come back exactly as it was.
    EXPECT_EQ (mono.getSample (0, 0), 0.5f);

    juce::XmlElement parent ("parent");
    s.addToXml (&parent, XmlFlags::fullState);
    // The ratio is changed in the saved XML rather than through the parameter, so the huge value
    // arrives by way of loadFromXml.
    setStoredValue (*parent.getFirstChildElement(), "msRatio", "1e6");

    for (const auto* key : {"side", "mid"})
    {
        ChannelSwitches restored ("listen", false, false);
        restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);
        EXPECT_EQ (restored.getMsRatio().getValue(), 1e6) << "kept as stored";
        // The saved state already has side on, so only the mid pass has to change the switches
        // after loading.
        if (juce::String (key) == "mid")
            setStates (restored, "00100");

        juce::AudioBuffer<float> block (2, 4);
        for (int i = 0; i < 4; ++i)
        {
            block.setSample (0, i, 0.3f);
            block.setSample (1, i, 0.1f);
        }
        // The parameter still reports 1e6, but the calculation has to use a limited ratio of 1:
        // mid gives 0.4 · 10 = 4.0 and side gives 0.2 / 10 = 0.02. Without the limit, 10 to the
        // power 1e6 would overflow to infinity, which the isfinite check catches.
        restored.applyListen (block);
        EXPECT_TRUE (std::isfinite (block.getSample (0, 0))) << key;
        EXPECT_FLOAT_EQ (block.getSample (0, 0), juce::String (key) == "mid" ? 4.0f : 0.02f) << key;
    }
}

TEST (ChannelSwitches, defaultColours)
{
    EXPECT_EQ (ChannelSwitches::getDefaultColour (0), juce::Colour (0xff5fdb76));
    EXPECT_EQ (ChannelSwitches::getDefaultColour ("right"), juce::Colour (0xfffc9a9a));
    EXPECT_EQ (ChannelSwitches::getDefaultColour (2), juce::Colour (0xff589fff));
    EXPECT_EQ (ChannelSwitches::getDefaultColour ("side"), juce::Colour (0xfffef365));
    EXPECT_EQ (ChannelSwitches::getDefaultColour (4), juce::Colour (0xffffffff));
    // Indexes outside 0 to 4 and unknown keys give a default-constructed colour, which is
    // transparent black, and not the colour of the nearest valid switch.
    EXPECT_EQ (ChannelSwitches::getDefaultColour (5), juce::Colour());
    EXPECT_EQ (ChannelSwitches::getDefaultColour (-1), juce::Colour());
    EXPECT_EQ (ChannelSwitches::getDefaultColour ("x"), juce::Colour());
}

TEST (ChannelSwitches, automationOffTheMessageThreadAllocatesNothing)
{
    struct Case
    {
        const char* what;
        bool radio, followMaster;
        const char* expected;
        const char* followerExpected;
    };
    // A host sets the mid switch on from its audio thread; states are left, right, mid, side, all.
    const Case cases[] = {
        {"radio, copied to the follower", true, true, "00100", "00100"},
        {"radio, not copied", true, false, "00100", "11111"},
        {"no radio", false, true, "10100", "11111"},
    };

    for (const auto& c : cases)
    {
        ChannelSwitches master ("m", false, false);
        // This follower starts with all five switches on, so "11111" at the end proves it was not
        // touched, and "00100" proves that the copy also switched the other four off.
        ChannelSwitches follower ("f", true, false);
        master.addFollower (&follower);
        master.getRadioMode().setValue (c.radio ? 1.0 : 0.0);
        master.getFollowMaster().setValue (c.followMaster ? 1.0 : 0.0);
        setStates (master, "10000");

        // Starting at -1 keeps the check honest: the zero it expects can only come from the
        // counter's reading inside the thread.
        int allocations = -1;
        std::thread audio ([&] {
            // The counter is created inside the thread and read there, so memory taken to start
            // the thread is spent before counting begins. The setup above has finished too, which
            // leaves one setValue to be measured.
            AllocationCounter counter;
            master.getMid().setValue (1.0);
            allocations = counter.getCount();
        });
        // Joining makes the thread's writes visible here, so the count and the switch states can
        // be read without a lock.
        audio.join();

        EXPECT_EQ (allocations, 0) << c.what;
        EXPECT_EQ (states (master), c.expected) << c.what;
        EXPECT_EQ (states (follower), c.followerExpected) << c.what;
    }
}
