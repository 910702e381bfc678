/*
 * Checks what each kind of parameter adds to a plain one: the text it shows, the text it accepts,
 * and the value it hands to audio code. Values arrive in two ways that follow different rules.
 * Typed text passes through the text reader and setValue and ends inside the range, while a value
 * restored from XML may stay outside it and is limited for display. Where a restored number would
 * make the derived audio value infinite, the last usable one is kept. Most tests are tables that
 * build a fresh parameter for each case.
 */
#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/ExponentialParameter.h"
#include "Orbolib/core/MidiChannelParameter.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/PanParameter.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/RatioParameter.h"
#include "Orbolib/core/SteppedParameter.h"
#include "Orbolib/core/TargetChannelParameter.h"
#include "Orbolib/core/TunParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Name and value go in unescaped, so they must not contain characters special to XML: a failed
// parse gives null, and the callers dereference the result. They pass this element itself to
// restoreFromParentXml, without a parent around it.
std::unique_ptr<juce::XmlElement> restoreElement (const juce::String& name, const juce::String& value)
{
    return juce::parseXML ("<parameter name=\"" + name + "\" value=\"" + value + "\"/>");
}

// Runs the whole typing path, reader first and then setValue, and returns what was stored. The
// result does not tell which of the two steps limited a value.
double typed (SimpleParameter& p, const juce::String& text)
{
    p.setValue (p.getTextReader()->textToValue (p, text));
    return p.getValue();
}
} // namespace

TEST (ParameterKinds, valueTexts)
{
    struct Case
    {
        const char* kind;
        // A factory and not an object, so that each case starts from a parameter no other case has
        // touched.
        std::function<std::unique_ptr<SimpleParameter>()> make;
        double value;
        const char* text;
    };

    // The ratio texts follow 1 / (1 - value): 0 gives 1, 0.5 gives 2 and 0.75 gives 4. Several
    // cases start away from the value they set, such as "off" from a switch that is on, so a
    // setValue without effect would show.
    const Case cases[] = {
        {"db", [] { return std::make_unique<DBParameter> ("gain", -60.0, 12.0, 0.0); }, -6.0, "-6.00db"},
        {"percentage", [] { return std::make_unique<PercentageParameter> ("mix", 0.0, 0.0, 1.0); }, 0.5,
         "50.00%"},
        {"ratio", [] { return std::make_unique<RatioParameter> ("ratio", 0.5); }, 0.0, "1.00:1"},
        {"ratio", [] { return std::make_unique<RatioParameter> ("ratio", 0.0); }, 0.5, "2.00:1"},
        {"ratio", [] { return std::make_unique<RatioParameter> ("ratio", 0.0); }, 0.75, "4.00:1"},
        {"pan", [] { return std::make_unique<PanParameter> ("pan"); }, 0.5, "0.50"},
        {"tuning", [] { return std::make_unique<TunParameter>(); }, 12.0, "12.00"},
        {"tuning", [] { return std::make_unique<TunParameter>(); }, -12.0, "-12.00"},
        {"on/off", [] { return std::make_unique<OnOffParameter> ("power", false); }, 1.0, "on"},
        {"on/off", [] { return std::make_unique<OnOffParameter> ("power", true); }, 0.0, "off"},
        {"midi channel", [] { return std::make_unique<MidiChannelParameter>(); }, 0.0, "all"},
        {"midi channel", [] { return std::make_unique<MidiChannelParameter>(); }, 7.0, "7"},
        {"target channel", [] { return std::make_unique<TargetChannelParameter>(); }, 4.0, "side"},
        {"roman", [] { return std::make_unique<SteppedParameter> ("order", 1, 5, 1, true); }, 4.0, "IV"},
        {"roman", [] { return std::make_unique<SteppedParameter> ("order", 1, 5, 2, true); }, 1.0, "I"},
        {"stepped", [] { return std::make_unique<SteppedParameter> ("steps", 0, 12, 0, false); }, 9.0, "9"},
        {"exponential", [] { return std::make_unique<ExponentialParameter> ("curve", 0.0, 1.0, 0.0); }, 0.5,
         "0.50"},
    };

    for (const auto& c : cases)
    {
        auto p = c.make();
        p->setValue (c.value);
        EXPECT_EQ (p->getText(), c.text) << c.kind << " at " << c.value;
    }
}

TEST (ParameterKinds, typedTexts)
{
    struct Case
    {
        const char* kind;
        std::function<std::unique_ptr<SimpleParameter>()> make;
        const char* text;
        double value;
    };

    // Typed ratios go the other way, 1 - 1 / r: 4 gives 0.75. Below 1 the formula turns negative,
    // for example -1 for 0.5, and the value ends at 0. A typed channel 17 becomes 0, "all",
    // whereas a restored 17 shows as 16. Roman steps also take plain digits, the loose form
    // "IIII", and a number followed by words.
    const Case cases[] = {
        {"db", [] { return std::make_unique<DBParameter> ("gain", -60.0, 12.0, 0.0); }, "-12db", -12.0},
        {"percentage", [] { return std::make_unique<PercentageParameter> ("mix", 0.0, 0.0, 1.0); }, "50%",
         0.5},
        {"percentage", [] { return std::make_unique<PercentageParameter> ("mix", 0.0, 0.0, 1.0); }, "50",
         0.5},
        {"ratio", [] { return std::make_unique<RatioParameter> ("ratio", 0.0); }, "4:1", 0.75},
        {"ratio", [] { return std::make_unique<RatioParameter> ("ratio", 0.0); }, "4", 0.75},
        {"ratio below 1:1", [] { return std::make_unique<RatioParameter> ("ratio", 0.5); }, "0.5:1", 0.0},
        {"ratio 0", [] { return std::make_unique<RatioParameter> ("ratio", 0.5); }, "0", 0.0},
        {"on/off", [] { return std::make_unique<OnOffParameter> ("power", false); }, "ON", 1.0},
        {"midi channel", [] { return std::make_unique<MidiChannelParameter>(); }, "5", 5.0},
        {"midi channel", [] { return std::make_unique<MidiChannelParameter>(); }, "all", 0.0},
        {"midi channel 17", [] { return std::make_unique<MidiChannelParameter>(); }, "17", 0.0},
        {"target channel", [] { return std::make_unique<TargetChannelParameter>(); }, "Mid", 3.0},
        {"roman", [] { return std::make_unique<SteppedParameter> ("order", 1, 5, 1, true); }, "iv", 4.0},
        {"roman", [] { return std::make_unique<SteppedParameter> ("order", 1, 5, 1, true); }, "IIII", 4.0},
        {"roman", [] { return std::make_unique<SteppedParameter> ("order", 1, 5, 1, true); }, "4", 4.0},
        {"roman", [] { return std::make_unique<SteppedParameter> ("order", 1, 5, 1, true); }, "3 voices",
         3.0},
        {"stepped", [] { return std::make_unique<SteppedParameter> ("steps", 0, 12, 0, false); },
         "99999999999999999999", 12.0},
        {"pan", [] { return std::make_unique<PanParameter> ("pan"); }, "-0.25", -0.25},
    };

    for (const auto& c : cases)
    {
        auto p = c.make();
        // Compares with a small tolerance, since ratios and percentages are the result of a
        // division.
        EXPECT_DOUBLE_EQ (typed (*p, c.text), c.value) << c.kind << " typed " << c.text;
    }
}

// JUCE's number reader overflows an int on an exponent of ten digits or more: such text, typed or
// restored, must leave the value as it was.
TEST (ParameterKinds, runawayExponentsLeaveTheValue)
{
    // The plain and the ratio parameter start at 0.25, so a fallback to zero would be noticed and
    // not pass for the old value.
    const std::function<std::unique_ptr<SimpleParameter>()> kinds[] = {
        [] { return std::make_unique<SimpleParameter> ("plain", 0.0, 1.0, 0.25); },
        [] { return std::make_unique<DBParameter> ("gain", -60.0, 12.0, 0.0); },
        [] { return std::make_unique<PercentageParameter> ("mix", 0.0, 0.0, 1.0); },
        [] { return std::make_unique<RatioParameter> ("ratio", 0.25); },
        [] { return std::make_unique<PanParameter> ("pan"); },
        [] { return std::make_unique<TunParameter>(); },
    };

    // The texts cover both signs of the exponent, both cases of its letter, and a percent sign at
    // the end.
    for (const auto* text : {"1e4444444444", "-1e-4444444444", "2.5E+37777777777", "50e9999999999%"})
        for (const auto& make : kinds)
        {
            auto p = make();
            const auto before = p->getValue();

            // The element carries the parameter's own name, so the value is kept because of its
            // text and not because the name did not match.
            p->restoreFromParentXml (*restoreElement (p->getName(), text), XmlFlags::fullState, nullptr);
            EXPECT_EQ (p->getValue(), before) << p->getName() << " restored " << text;

            // A result that is not finite is how the reader says that the text holds no usable
            // number. The typed path is checked up to this point, without calling setValue.
            EXPECT_FALSE (std::isfinite (p->getTextReader()->textToValue (*p, text)))
                << p->getName() << " typed " << text;
        }
}

TEST (ParameterKinds, romanNumerals)
{
    // 1994 splits into M, CM, XC and IV: 1000 + 900 + 90 + 4. Zero has no numeral and gives an
    // empty text.
    EXPECT_EQ (SteppedParameter::toRoman (1994), "MCMXCIV");
    EXPECT_EQ (SteppedParameter::toRoman (0), "");
    EXPECT_EQ (SteppedParameter::toRoman (40), "XL");

    double v = -1.0;
    EXPECT_TRUE (SteppedParameter::parseRoman ("mcmxciv", v));
    EXPECT_EQ (v, 1994.0);
    // Empty text counts as a valid zero, the reverse of toRoman (0). As v still holds 1994, the 0
    // must really have been written.
    EXPECT_TRUE (SteppedParameter::parseRoman ("", v));
    EXPECT_EQ (v, 0.0);
    // One foreign letter rejects the whole text, even after a valid numeral.
    EXPECT_FALSE (SteppedParameter::parseRoman ("IVa", v));

    SteppedParameter order ("order", 1, 5, 1, true);
    juce::StringArray names;
    for (auto* option : order.getOptions())
        names.add (option->getName());
    EXPECT_EQ (names, juce::StringArray ({"I", "II", "III", "IV", "V"}));
    EXPECT_TRUE (order.isIntegerMode());
}

TEST (ParameterKinds, restoredOutOfRangeSteppedValueKeepsItsNumberButShowsTheRangeEnd)
{
    SteppedParameter order ("order", 1, 5, 1, true);
    // 1e12 does not fit a 32-bit int, so the value has to be limited to the range before it can
    // choose a numeral.
    order.restoreFromParentXml (*restoreElement ("order", "1e12"), XmlFlags::fullState, nullptr);

    EXPECT_EQ (order.getValue(), 1e12);
    EXPECT_EQ (order.getText(), "V");

    order.restoreFromParentXml (*restoreElement ("order", "-1e12"), XmlFlags::fullState, nullptr);
    EXPECT_EQ (order.getText(), "I");

    MidiChannelParameter channel;
    channel.restoreFromParentXml (*restoreElement ("chan", "1e12"), XmlFlags::fullState, nullptr);
    EXPECT_EQ (channel.getValue(), 1e12);
    EXPECT_EQ (channel.getText(), "16");
}

TEST (ParameterKinds, restoredChannelShowsWhatTheLimitedValueIs)
{
    struct Case
    {
        const char* restored;
        const char* text;
    };

    // Below the range is "all", the range's lower end, never "0"; a fraction of a channel rounds.
    const Case cases[] = {{"-1e12", "all"}, {"-1", "all"}, {"0", "all"},  {"3", "3"},
                          {"16", "16"},     {"17", "16"},  {"4.5", "4"}, {"-0.4", "all"}};

    for (const auto& c : cases)
    {
        MidiChannelParameter channel;
        // Moves away from "all" first, so that an "all" in the table has to come from the restored
        // value.
        channel.setValue (5.0);
        channel.restoreFromParentXml (*restoreElement ("chan", c.restored), XmlFlags::fullState, nullptr);
        EXPECT_EQ (channel.getText(), c.text) << c.restored;
        // The parameter is also its own text converter, and both ways to the text must agree.
        EXPECT_EQ (channel.valueToText (channel), c.text) << c.restored;
    }
}

TEST (ParameterKinds, integerModeRoundsHalvesToEvenInDoublePrecision)
{
    struct Case
    {
        const char* restored;
        double value;
    };

    // 4.5 goes down to 4 and 5.5 up to 6, the even neighbours. That 6 lies above the maximum of 5,
    // so rounding does not limit. Near 1e12 neighbouring floats are 65536 apart, so a detour
    // through float would change the last value.
    const Case cases[] = {{"4.5", 4.0}, {"5.5", 6.0}, {"2.4", 2.0}, {"1000000000000.5", 1e12}};

    for (const auto& c : cases)
    {
        SteppedParameter order ("order", 1, 5, 1, true);
        order.restoreFromParentXml (*restoreElement ("order", c.restored), XmlFlags::fullState, nullptr);
        EXPECT_EQ (order.getValue(), c.value) << c.restored;
        EXPECT_EQ (order.getAudioValue(), static_cast<float> (c.value)) << c.restored;
    }
}

TEST (ParameterKinds, dbParameterKeepsTheLinearGainForDsp)
{
    DBParameter gain ("gain", -60.0, 12.0, -6.0);
    // The gain is 10^(dB / 20), so -6 dB gives 10^-0.3, about 0.5. The audio value is this linear
    // gain and not the decibels.
    EXPECT_DOUBLE_EQ (gain.getGain(), std::pow (10.0, -0.3));
    EXPECT_FLOAT_EQ (gain.getAudioValue(), static_cast<float> (std::pow (10.0, -0.3)));
    EXPECT_FALSE (gain.isBaseAdditive());
    EXPECT_FALSE (gain.areConnectionsAdditive());
    EXPECT_EQ (gain.getIconName(), "volume");
    EXPECT_TRUE (gain.drawsFromDisplay());

    // 0 dB is a gain of 1, and this is the gain that has to survive the restore below.
    gain.setValue (0.0);
    EXPECT_DOUBLE_EQ (gain.getGain(), 1.0);

    // Far beyond the range, 10^(v/20) is infinite: DSP keeps the last usable gain.
    gain.restoreFromParentXml (*restoreElement ("gain", "1e300"), XmlFlags::fullState, nullptr);
    EXPECT_EQ (gain.getValue(), 1e300);
    EXPECT_DOUBLE_EQ (gain.getGain(), 1.0);
    EXPECT_FLOAT_EQ (gain.getAudioValue(), 1.0f);
}

TEST (ParameterKinds, tuningRatio)
{
    TunParameter tun;
    EXPECT_EQ (tun.getName(), "tun");
    EXPECT_EQ (tun.getIconName(), "note");
    EXPECT_DOUBLE_EQ (tun.getRatio(), 1.0);

    // The ratio is 2^(value / 12): 12 doubles it and -12 halves it. Unlike the decibel kind, the
    // audio value here is the plain value and not the derived ratio.
    tun.setValue (12.0);
    EXPECT_DOUBLE_EQ (tun.getRatio(), 2.0);
    EXPECT_FLOAT_EQ (tun.getAudioValue(), 12.0f);
    tun.setValue (-12.0);
    EXPECT_DOUBLE_EQ (tun.getRatio(), 0.5);

    // 2^(1e6 / 12) is far beyond a double, so the ratio stays at the 0.5 set just before, while
    // the audio value does follow.
    tun.restoreFromParentXml (*restoreElement ("tun", "1e6"), XmlFlags::fullState, nullptr);
    EXPECT_DOUBLE_EQ (tun.getRatio(), 0.5);
    EXPECT_FLOAT_EQ (tun.getAudioValue(), 1e6f);
}

TEST (ParameterKinds, exponentialAudioCopyIsTheSquareFromTheStart)
{
    ExponentialParameter curve ("curve", 0.0, 1.0, 0.5);
    // The square of the default, 0.5 * 0.5, must be there before any setValue call.
    EXPECT_FLOAT_EQ (curve.getAudioValue(), 0.25f);

    curve.setValue (0.2);
    EXPECT_FLOAT_EQ (curve.getAudioValue(), 0.04f);
    // Goes back to 0.5, so the copy that has to survive is 0.25 and not 0.04.
    curve.setValue (0.5);
    EXPECT_FLOAT_EQ (curve.getAudioValue(), 0.25f);

    // The square, 1e60, fits a double but not a float, which ends near 3.4e38, so the copy keeps
    // its last value.
    curve.restoreFromParentXml (*restoreElement ("curve", "1e30"), XmlFlags::fullState, nullptr);
    EXPECT_FLOAT_EQ (curve.getAudioValue(), 0.25f);
}

TEST (ParameterKinds, kindSettings)
{
    PercentageParameter mix ("mix", 0.25, 0.0, 2.0);
    EXPECT_EQ (mix.getDefault(), 0.25);
    EXPECT_EQ (mix.getMinimum(), 0.0);
    EXPECT_EQ (mix.getMaximum(), 2.0);
    // Steps are in units of the value, so 0.1 is ten percentage points on display.
    EXPECT_DOUBLE_EQ (mix.getStepSize ({}, true), 0.1);
    EXPECT_TRUE (mix.drawsFromDisplay());

    RatioParameter ratio ("ratio", 0.5);
    EXPECT_DOUBLE_EQ (ratio.getStepSize ({}, true), 0.1);
    // At 1 the formula would divide by zero, so just the ending of the text is checked and the
    // number is left open.
    ratio.setValue (1.0);
    EXPECT_TRUE (ratio.getText().endsWith (":1"));

    PanParameter pan ("pan");
    EXPECT_EQ (pan.getMinimum(), -1.0);
    EXPECT_EQ (pan.getDepthMin(), -2.0f);
    EXPECT_EQ (pan.getDepthMax(), 2.0f);
    EXPECT_EQ (pan.getDepthDefault(), 1.0f);
    EXPECT_EQ (pan.getIconName(), "pan");

    OnOffParameter power ("power", true);
    EXPECT_TRUE (power.isOn());
    power.setOn (false);
    EXPECT_FALSE (power.isOn());
    EXPECT_EQ (power.getValue(), 0.0);

    MidiChannelParameter midi;
    // Sixteen channels plus "all" at 0.
    EXPECT_EQ (midi.getNumOptions(), 17);
    EXPECT_EQ (midi.getIconName(), "midi");

    TargetChannelParameter target;
    EXPECT_EQ (target.getDisplayName(), "channel");
    // The icon depends on the current value, so the channel is chosen before it is asked for.
    target.setValue (2.0);
    EXPECT_EQ (target.getIconName(), "c_right");
}
