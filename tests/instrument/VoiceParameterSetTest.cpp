/*
 * Checks the four parameters of a voice set (volume, pan, pitch and predelay) and the mode
 * parameter, through their public values and their XML. The set can use a volume owned by someone
 * else, so several tests prove that reads, writes and swaps reach that outer object and not the
 * set's own one. Predelay has a curve between the stored value and the seconds a voice waits, and
 * the last test feeds it damaged values. No audio runs here; everything is a direct call followed
 * by a comparison.
 */
#include "instrument/VoiceParameterSet.h"
#include "instrument/PlayMode.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

TEST (VoiceParameterSetTest, anExternalVolumeIsWrittenReadAndNamedVolume)
{
    // Declared before the set, which hands out this very object by address and therefore needs it
    // to live longer than itself.
    DBParameter external ("padvolume", -128.0, 128.0, 0.0);
    VoiceParameterSet set (&external);

    EXPECT_EQ (&set.getVolume(), &external);
    EXPECT_EQ (external.getDisplayName(), "Volume");
    EXPECT_NE (&set.getVolume(), &set.getOwnVolume()) << "the owned volume exists but is not used";

    external.setValue (-6.0);
    juce::XmlElement saved ("pad");
    set.writeXml (&saved, 0);
    EXPECT_EQ (childTags (saved, true), juce::StringArray ({"parameter:padvolume", "parameter:pan",
                                                            "parameter:tun", "parameter:predelay"}));

    // Moves the value away from the saved -6 first, so the read has something to undo; without
    // this step a read that did nothing would pass too.
    external.setValue (3.0);
    set.readXml (&saved, 0, nullptr);
    EXPECT_DOUBLE_EQ (external.getValue(), -6.0);
    EXPECT_DOUBLE_EQ (set.getOwnVolume().getValue(), 0.0);
}

TEST (VoiceParameterSetTest, ownParametersCarryTheirNamesRangesAndIcon)
{
    VoiceParameterSet set;

    struct Case
    {
        Parameter* parameter;
        const char* name;
        const char* displayName;
        double minimum, maximum;
    };

    for (const auto& c :
         {Case{&set.getVolume(), "volume", "Volume", -128.0, 128.0},
          Case{&set.getPan(), "pan", "Pan", -1.0, 1.0}, Case{&set.getPitch(), "tun", "Pitch", -48.0, 48.0},
          Case{&set.getPredelay(), "predelay", "Predelay", -1.0, 1.0}})
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.parameter->getName(), c.name);
        EXPECT_EQ (c.parameter->getDisplayName(), c.displayName);
        EXPECT_EQ (c.parameter->getMinimum(), c.minimum);
        EXPECT_EQ (c.parameter->getMaximum(), c.maximum);
        EXPECT_EQ (c.parameter->getValue(), 0.0);
    }

    EXPECT_EQ (set.getPredelay().getIconName(), "clock");
    // Seconds are the square of the value with its sign kept: -0.3 gives -(0.3 × 0.3) = -0.09.
    EXPECT_DOUBLE_EQ (VoiceParameterSet::predelaySeconds (-0.3), -0.09);
}

TEST (VoiceParameterSetTest, copyFromAndSwapWithCoverAllFour)
{
    DBParameter padVolume ("volume", -128.0, 128.0, 0.0);
    VoiceParameterSet pad (&padVolume), sound;

    // Four different values, none of them a default, so that a parameter that is skipped or mixed
    // up with another one shows in the comparison.
    padVolume.setValue (-6.0);
    pad.getPan().setValue (0.5);
    pad.getPitch().setValue (7.0);
    pad.getPredelay().setValue (-0.3);

    sound.copyFrom (pad, nullptr);
    EXPECT_NEAR (sound.getVolume().getValue(), -6.0, 1.0e-9);
    EXPECT_NEAR (sound.getPan().getValue(), 0.5, 1.0e-9);
    EXPECT_NEAR (sound.getPitch().getValue(), 7.0, 1.0e-9);
    EXPECT_NEAR (sound.getPredelay().getValue(), -0.3, 1.0e-9);

    sound.getVolume().setValue (12.0);
    sound.getPan().setValue (-1.0);
    sound.getPitch().setValue (-24.0);
    sound.getPredelay().setValue (0.25);

    juce::UndoManager undo;
    undo.beginNewTransaction();
    pad.swapWith (sound, &undo);

    // Both tables and both pointer lists keep the order volume, pan, pitch, predelay, because the
    // loop below pairs them by index. The pad must end with what the sound was set to, and the
    // sound with what the pad had.
    const double padAfter[] = {12.0, -1.0, -24.0, 0.25};
    const double soundAfter[] = {-6.0, 0.5, 7.0, -0.3};
    Parameter* padParameters[] = {&pad.getVolume(), &pad.getPan(), &pad.getPitch(), &pad.getPredelay()};
    Parameter* soundParameters[] = {&sound.getVolume(), &sound.getPan(), &sound.getPitch(),
                                    &sound.getPredelay()};

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (padParameters[i]->getValue(), padAfter[i], 1.0e-9) << i;
        EXPECT_NEAR (soundParameters[i]->getValue(), soundAfter[i], 1.0e-9) << i;
    }

    EXPECT_DOUBLE_EQ (padVolume.getValue(), padParameters[0]->getValue())
        << "the external volume took the swap";
}

TEST (VoiceParameterSetTest, playModeOptionsAndIcons)
{
    PlayModeParameter mode;
    EXPECT_EQ (mode.getName(), "mode");
    EXPECT_EQ (mode.getMinimum(), 0.0);
    EXPECT_EQ (mode.getMaximum(), 3.0);
    ASSERT_EQ (mode.getNumOptions(), 4);

    const char* names[] = {"shot", "loop", "pingpong", "scratch"};
    const char* icons[] = {"shot", "loop", "pingpong", "vinyl"};

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (mode.getOptions()[i]->getName(), names[i]);
        EXPECT_EQ (mode.getOptions()[i]->getIconName(), icons[i]);
        EXPECT_EQ (mode.getOptions()[i]->getValue(), (double)i);
    }

    // Restored or modulated values select by their integer part, inside the four modes.
    struct Case
    {
        double value;
        PlayMode mode;
    };

    // 2.9 is cut to 2, which is pingPong; 7.0 is held at the last mode and -1.0 at the first. NaN
    // has no integer part, and converting it to an int is undefined in C++, so it needs its own
    // answer: shot.
    for (const auto& c : {Case{2.9, PlayMode::pingPong}, Case{7.0, PlayMode::scratch},
                          Case{-1.0, PlayMode::shot}, Case{std::nan (""), PlayMode::shot}})
        EXPECT_EQ (PlayModeParameter::modeOf (c.value), c.mode) << c.value;
}

TEST (VoiceParameterSetTest, aDamagedRestoredPredelayActsWithinOneSecond)
{
    // The predelay sizes a voice's delay: a restored value outside -1..1 must not reach it as such.
    struct Case
    {
        const char* stored;
        double seconds;
    };

    // The value is held to -1..1 and then squared with its sign: 0.5 gives 0.25, while 5 is first
    // cut to 1 and gives 1. The huge values show that the cut comes before the square, which would
    // overflow to infinity for 1e300.
    const Case cases[] = {{"0.5", 0.25}, {"-0.5", -0.25}, {"5", 1.0}, {"-1e300", -1.0}, {"1e300", 1.0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        VoiceParameterSet set;
        auto element = juce::parseXML (juce::String ("<sound><parameter name=\"predelay\" value=\"") + c.stored +
                                       "\"/></sound>");
        ASSERT_NE (element, nullptr);
        set.readXml (element.get(), 0, nullptr);
        EXPECT_DOUBLE_EQ (VoiceParameterSet::predelaySeconds (set.getPredelay().getValue()), c.seconds);
    }

    // NaN compares false with both limits, so a plain range check would let it through; it has to
    // end as no delay.
    EXPECT_EQ (VoiceParameterSet::predelaySeconds (std::nan ("")), 0.0);
}
