/*
 * Checks a channel strip effect the way a host, a chain and an editor use it: made by its factory,
 * fed blocks of frames, saved to XML and read back. The helpers build or restore a strip and
 * return its settled output, so a test can switch the stages off, turn one on and compare the
 * result with a closed formula. Live strips find each other through shared state, and the styles
 * come from a file on disk, so the tests keep their strips local and put the styles file in a
 * temporary folder.
 */
#include "AllocationCounter.h"
#include "ChainTestTypes.h"
#include "FactoryChecks.h"
#include "HeldLock.h"
#include "TestDataFolders.h"

#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/gui/ParameterPropertyComp.h"
#include "Orbolib/fx/CompStrip.h"
#include "Orbolib/fx/MultiFXChainElemtentManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace
{
constexpr int blockSize = 512;

// Lets a test decide the answer to the Alt query, so no key state is needed. It is built directly
// and not through the factory.
class AltStrip : public CompStrip
{
public:
    bool isAltHeld() const override { return alt; }
    bool alt = false;
};

// A rate of 0 leaves the strip unprepared, for tests of the state before the first prepare or of
// what prepare itself sizes. The result is null when the factory's product is not a CompStrip.
std::unique_ptr<CompStrip> makeStrip (double rate = 44100.0)
{
    std::unique_ptr<CompStrip> s (dynamic_cast<CompStrip*> (CompStrip::registerFactory()->create (nullptr)));
    if (s != nullptr && rate > 0.0)
        s->prepare (blockSize, rate);
    return s;
}

// A strip made from stored XML as a chain makes it: by "typename", then read.
std::unique_ptr<CompStrip> stripFromXml (const juce::XmlElement& stored)
{
    // The registry finds the type by its "typename", so the factory has to be registered before
    // the lookup. The strip comes back unprepared; a test that wants audio from it must call
    // prepare itself.
    CompStrip::registerFactory();
    std::unique_ptr<CompStrip> s (dynamic_cast<CompStrip*> (
        MultiFXChainElemtentManager::getInstance()->createElementFromXml (&stored)));
    if (s != nullptr)
        s->readXml (&stored, XmlFlags::preset, nullptr);
    return s;
}

std::unique_ptr<juce::XmlElement> saved (CompStrip& s)
{
    juce::XmlElement parent ("chain");
    s.addToXml (&parent, XmlFlags::fullState);
    // The parent owns the child and deletes it on return, so the caller gets a deep copy.
    return std::make_unique<juce::XmlElement> (*parent.getChildElement (0));
}

// Everything that shapes the sound off, so what is left is the stage under test.
void silenceAllStages (CompStrip& s)
{
    // The bypass parameter reads the other way round from its name: 1 shows as "enabled" and runs
    // the character stage, 0 skips it.
    s.getBypass().setValue (0.0);
    s.getEqState().setValue (0.0);
    s.getCompressorState().setValue (0.0);
}

// The start frame carries the phase from block to block. With start = b * 512 the sine runs on
// without a jump, which would otherwise add a click and raise the measured peak.
SSE2Buffer sine (int n, double amplitude, double hz, double rate, int start)
{
    SSE2Buffer b (n);
    for (int k = 0; k < n; ++k)
    {
        const double v = amplitude * std::sin (juce::MathConstants<double>::twoPi * hz * (start + k) / rate);
        b[k] = _mm_set_pd (v, v);
    }
    return b;
}

// The largest first-lane value of the last of `blocks` blocks of a 1 kHz sine.
double sinePeak (CompStrip& s, double amplitude, int blocks = 40)
{
    double peak = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        // The sine is made for 44100 Hz, so the strip must be prepared at that rate for the tone
        // to be 1 kHz.
        auto block = sine (blockSize, amplitude, 1000.0, 44100.0, b * blockSize);
        s.processStereoFrames (block, s.getStateBlock().getData());
        // Earlier blocks only let the fade-in and the filters settle. One block of 512 frames
        // holds about 11.6 periods of 44.1 frames each, enough for a sample to land close to the
        // crest.
        if (b == blocks - 1)
            for (int k = 0; k < blockSize; ++k)
                peak = std::max (peak, lane (block, k, 0));
    }
    return peak;
}

// Two blocks are the least that give a settled result: at 44100 Hz the 10 ms fade-in lasts 441
// frames, so it ends inside the first block of 512 and the returned second block is at full level.
SSE2Buffer steadyBlock (CompStrip& s, double first, double second, int blocks = 2)
{
    SSE2Buffer block;
    for (int b = 0; b < blocks; ++b)
    {
        block = makeBlock (blockSize, first, second);
        s.processStereoFrames (block, s.getStateBlock().getData());
    }
    return block;
}

// A styles file in a temporary common data folder for the fixture's lifetime.
struct StylesFile
{
    void write (const juce::String& text) const
    {
        auto file = CompStrip::getStylesFile();
        file.getParentDirectory().createDirectory();
        // A failed assertion here leaves only this method; the calling test goes on with whatever
        // file there is.
        ASSERT_TRUE (file.replaceWithText (text));
    }

    void remove() const { CompStrip::getStylesFile().deleteFile(); }

    TestDataFolders folders;
};

// The entries differ in what can be used: the first is whole, the second has no noise, and in the
// third only the noise counts, since "loud" is no number and 1e999 is beyond the largest double.
const char* const threeStyles = R"([
    {"name": "warm", "noise": -80, "odd": 10, "even": -30},
    {"name": "no noise", "odd": 5, "even": -20},
    {"name": "odd as text", "noise": -70, "odd": "loud", "even": 1e999}
])";
} // namespace

//==============================================================================
TEST (CompStrip, isRegisteredAsKavelWithItsListAndItsSavedNames)
{
    expectRegisteredOnce<CompStrip> ({"dynamic", "KA-V-E-L", "KA-V-E-Licon", false});

    auto s = makeStrip();
    ASSERT_NE (s, nullptr);
    auto& list = s->getParameterList();
    ASSERT_EQ (list.getCount(), 32);
    // The list is itself the array of keys, in the order of its parameters. The keys are unique
    // where the names are not: index 4 has the key "master" and index 17 the key "isMaster", yet
    // both parameters are named "master".
    EXPECT_EQ (
        static_cast<juce::StringArray&> (list).joinIntoString (","),
        "even,odd,noise,---KIVA-bypass---,master,High Pass Frequency,Low Shelf Gain,Low Shelf Frequency,"
        "Peak I Gain,Peak I Frequency,Peak II Gain,Peak II Frequency,High Shelf Gain,EQ Gain,EQ Power,"
        "Threshold,Ratio,isMaster,Attack,Release,SC High Pass Frequency,makeup,Hardness,mix,reduction,"
        "Compressor Power,optimized,ms,pre-sat,comp-sat,post-sat,style");
    EXPECT_EQ (
        parameterNames (list.getParameters()),
        "even,odd,noise,---KIVA-bypass---,master,hp-frequency,ls-gain,ls-frequency,pk1-gain,pk1-frequency,"
        "pk2-gain,pk2-frequency,hs-gain,gain,eq-state,threshold,ratio,master,attack,release,sc-frequency,"
        "makeup,hardness,mix,reduction,compressor-state,optimized,ms,pre-sat,comp-sat,post-sat,style");

    // This set contains "order", which the parameter list above lacks. Saving follows the list,
    // which is why the order is absent from the stored names checked further down.
    EXPECT_EQ (
        parameterNames (s->getParameters()),
        "hp-frequency,pk1-gain,pk1-frequency,pk2-gain,pk2-frequency,hs-gain,ls-gain,ls-frequency,gain,"
        "eq-state,threshold,ratio,attack,release,makeup,hardness,sc-frequency,mix,ms,compressor-state,order,"
        "reduction");
    EXPECT_EQ (parameterNames (s->getMainParameters()),
               "hp-frequency,pk1-gain,pk1-frequency,pk2-gain,pk2-frequency");
    EXPECT_EQ (parameterNames (s->getToolbarParameters()), "style");
    EXPECT_EQ (s->getNumParameters(), 32);
    // The position counts as well as the name: the link has to stay at index 4, after even, odd,
    // noise and the bypass.
    EXPECT_EQ (s->getParameter (4), &s->getLink());

    auto stored = saved (*s);
    EXPECT_EQ (stored->getTagName(), "compstrip");
    EXPECT_EQ (stored->getStringAttribute ("type"), "compstrip");
    EXPECT_EQ (stored->getStringAttribute ("typename"), "KA-V-E-L");
    for (const char* id : {"instance_id", "referenced_id"})
    {
        const auto text = stored->getStringAttribute (id);
        EXPECT_EQ (text.length(), 32) << id;
        EXPECT_TRUE (text.containsOnly ("0123456789abcdef")) << id;
    }
    EXPECT_EQ (stored->getStringAttribute ("instance_id"), s->getInstanceId().toString());

    // Saved under the parameters' names, the two "master" parameters both as "master".
    auto* params = stored->getChildByAttribute ("name", "parameters");
    ASSERT_NE (params, nullptr);
    juce::StringArray savedNames;
    for (auto* child : params->getChildWithTagNameIterator ("parameter"))
        savedNames.add (child->getStringAttribute ("name"));
    EXPECT_EQ (savedNames.size(), 32);
    for (const char* name : {"ls-gain", "---KIVA-bypass---", "sc-frequency", "style", "reduction"})
        EXPECT_TRUE (savedNames.contains (name)) << name;
    int masters = 0;
    for (auto& n : savedNames)
        masters += n == "master" ? 1 : 0;
    EXPECT_EQ (masters, 2);
    for (const char* key : {"Low Shelf Gain", "isMaster", "EQ Power", "order"})
        EXPECT_FALSE (savedNames.contains (key)) << key;
}

TEST (CompStrip, startsWithTheCharacterStageOnAFlatEqAndTheCompressorOff)
{
    auto unprepared = makeStrip (0.0);
    EXPECT_EQ (unprepared->getRate(), 44100.0);
    EXPECT_EQ (unprepared->getCompressor().getSampleRate(), 44100.0);

    auto s = makeStrip();
    EXPECT_EQ (s->getBypass().getText(), "enabled");
    EXPECT_EQ (s->getOdd().getValue(), 25.0);
    EXPECT_EQ (s->getNoiseLevel().getValue(), -96.0);
    EXPECT_EQ (s->getEven().getValue(), -200.0);
    EXPECT_EQ (s->getEqState().getText(), "enabled");
    EXPECT_EQ (s->getCompressorState().getText(), "bypassed");
    EXPECT_EQ (s->getOrder().getText(), "ce");
    EXPECT_EQ (s->getMasterRole().getText(), "channel");
    EXPECT_EQ (s->getEqGain().getValue(), 0.0);
    for (EQBand* b : {&s->getLowShelf(), &s->getPeak1(), &s->getPeak2(), &s->getHighShelf()})
        EXPECT_EQ (b->getGain().getValue(), 0.0) << b->getName();
    EXPECT_NEAR (s->getHighPass().getFrequency().getFrequency(), 20.0, 1e-9);
    // The frequency parameters hold a position within their range and not hertz, so a default of
    // 0.0 goes together with 20 Hz, the bottom of the range.
    EXPECT_EQ (s->getHighPass().getFrequency().getDefault(), 0.0);
    EXPECT_NEAR (s->getSideChainBand().getFrequency().getFrequency(), 20.0, 1e-9);
    EXPECT_EQ (s->getHighPass().getFrequency().getIconName(), "hp");
    EXPECT_EQ (s->getSideChainBand().getFrequency().getIconName(), "hp");
    // The start lies halfway between 80 and 2200 Hz on a logarithmic scale, at about 419.5 Hz; the
    // linear middle would be 1140 Hz.
    EXPECT_NEAR (s->getPeak1().getFrequency().getFrequency(), std::sqrt (80.0 * 2200.0), 1e-6);
    EXPECT_TRUE (s->getReduction().isReadOnly());
    EXPECT_EQ (s->getTimerInterval(), 40);

    // The high shelf's range is the single frequency 12000 Hz.
    for (double v : {0.0, 0.5, 1.0})
    {
        s->getHighShelf().getFrequency().setValue (v);
        EXPECT_NEAR (s->getHighShelf().getFrequency().getFrequency(), 12000.0, 1e-9) << v;
    }
}

TEST (CompStrip, savingRestoresEveryListedParameterButNotTheOrder)
{
    // The values set here differ from the defaults (odd starts at 25, noise at -96), so a
    // parameter that was not stored or not read shows up as its default.
    auto s = makeStrip();
    s->getOdd().setValue (12.5);
    s->getNoiseLevel().setValue (-120.0);
    s->getBypass().setValue (0.0);
    s->getLowShelf().getGain().setValue (0.4);
    s->getPeak2().getFrequency().setValue (0.25);
    s->getSideChainBand().getFrequency().setValue (0.75);
    s->getCompressor().getRelease().setValue (0.6);
    s->getCompressorState().setValue (1.0);
    s->getPostSat().setValue (0.3);
    s->getMasterRole().setValue (1.0);
    s->getOrder().setValue (1.0);
    auto stored = saved (*s);

    auto restored = stripFromXml (*stored);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getOdd().getValue(), 12.5);
    EXPECT_EQ (restored->getNoiseLevel().getValue(), -120.0);
    EXPECT_EQ (restored->getBypass().getValue(), 0.0);
    EXPECT_NEAR (restored->getLowShelf().getGain().getValue(), 0.4, 1e-12);
    EXPECT_NEAR (restored->getPeak2().getFrequency().getValue(), 0.25, 1e-12);
    EXPECT_NEAR (restored->getSideChainBand().getFrequency().getValue(), 0.75, 1e-12);
    EXPECT_EQ (restored->getCompressor().getRelease().getValue(), 0.6);
    EXPECT_EQ (restored->getCompressorState().getValue(), 1.0);
    EXPECT_EQ (restored->getPostSat().getValue(), 0.3);
    EXPECT_EQ (restored->getMasterRole().getValue(), 1.0);
    // The source strip was set to "ec", but the order is not stored, so the new strip still has
    // its starting order.
    EXPECT_EQ (restored->getOrder().getText(), "ce");

    // A strip read from XML keeps the order it had.
    restored->getOrder().setValue (1.0);
    restored->readXml (stored.get(), XmlFlags::preset, nullptr);
    EXPECT_EQ (restored->getOrder().getText(), "ec");
}

//==============================================================================
TEST (CompStrip, theBypassSkipsOnlyTheCharacterStage)
{
    struct Case
    {
        const char* what;
        std::function<void (CompStrip&)> setup;
        std::function<double (double)> expected;
    };
    // The saturation curve expected for a setting v, with g = 10 * v * v. For v = 0.5, g is 2.5
    // and an input of 0.5 gives tanh(1.25) / 2.5, about 0.339. Dividing by g keeps the slope at 1
    // for small signals. The formula divides by zero at v = 0, so cases without saturation use the
    // identity.
    const auto tanhSat = [] (double v)
    { return [g = 10.0 * v * v] (double x) { return std::tanh (g * x) / g; }; };
    const auto same = [] (double x) { return x; };
    // The saturations depend on different switches. Pre-sat and post-sat act even with the EQ and
    // the compressor off, while comp-sat belongs to the compressor stage and does nothing until
    // that runs. A compressor at its default settings leaves this level unchanged, so only the
    // tanh remains.
    const Case cases[] = {
        {"nothing runs", [] (CompStrip&) {}, same},
        {"M/S there and back", [] (CompStrip& s) { s.getCompressor().getMs().setValue (1.0); }, same},
        {"pre-sat", [] (CompStrip& s) { s.getPreSat().setValue (0.5); }, tanhSat (0.5)},
        {"post-sat with the EQ bypassed", [] (CompStrip& s) { s.getPostSat().setValue (0.4); },
         tanhSat (0.4)},
        {"comp-sat without the compressor", [] (CompStrip& s) { s.getCompSat().setValue (0.5); }, same},
        {"comp-sat after a unity compressor",
         [] (CompStrip& s)
         {
             s.getCompSat().setValue (0.5);
             s.getCompressorState().setValue (1.0);
         },
         tanhSat (0.5)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a new strip, so that neither settings nor filter state pass from one case
        // to the next.
        auto s = makeStrip();
        silenceAllStages (*s);
        c.setup (*s);
        auto out = steadyBlock (*s, 0.5, -0.8);
        EXPECT_NEAR (lane (out, blockSize - 1, 0), c.expected (0.5), 1e-12);
        EXPECT_NEAR (lane (out, blockSize - 1, 1), c.expected (-0.8), 1e-12);
    }

    // With the character stage on, the default odd harmonics (25 dB) and the noise floor add.
    auto s = makeStrip();
    silenceAllStages (*s);
    s->getBypass().setValue (1.0);
    auto out = steadyBlock (*s, 0.5, -0.8);
    // The factor comes to about 0.00178 and multiplies the cube of the input. For 0.5 the cube is
    // 0.125, which adds about 0.00022; for -0.8 it is -0.512, which takes away about 0.00091. The
    // tolerance of 2e-5 is far below both and leaves room for the noise.
    const double odd = std::pow (10.0, 25.0 / 20.0) * 1e5 * 1e-9;
    EXPECT_NEAR (lane (out, blockSize - 1, 0), 0.5 + odd * 0.125, 2e-5);
    EXPECT_NEAR (lane (out, blockSize - 1, 1), -0.8 - odd * 0.512, 2e-5);
    // An exact match would mean that nothing but the harmonics was added, so the inequality shows
    // the noise is there.
    EXPECT_NE (lane (out, blockSize - 1, 0), 0.5 + odd * 0.125);

    // The EQ still runs with the character stage off: its input gain reaches a 1 kHz sine.
    auto eq = makeStrip();
    silenceAllStages (*eq);
    eq->getEqState().setValue (1.0);
    eq->getEqGain().setValue (6.0);
    EXPECT_NEAR (sinePeak (*eq, 0.25), 0.25 * std::pow (10.0, 6.0 / 20.0), 0.005);
}

TEST (CompStrip, theOrderDecidesWhetherTheEqGainFeedsTheCompressorSaturation)
{
    // A unity compressor with comp-sat 0.5 (g = 2.5) and +6 dB of EQ gain on a 1 kHz sine of 0.5.
    const double g = 2.5, gain = std::pow (10.0, 6.0 / 20.0);
    struct Case
    {
        double order;
        double peak;
    };
    // Order 0 saturates first and then applies the gain: 0.339 * 1.995 is about 0.677. Order 1
    // drives the gained sine, with a peak of 0.998, into the saturation and ends at about 0.395.
    // The two lie far enough apart for the tolerance of one percent to tell them apart.
    for (const auto& c :
         {Case{0.0, gain * std::tanh (g * 0.5) / g}, Case{1.0, std::tanh (g * 0.5 * gain) / g}})
    {
        SCOPED_TRACE (c.order);
        auto s = makeStrip();
        silenceAllStages (*s);
        s->getEqState().setValue (1.0);
        s->getEqGain().setValue (6.0);
        s->getCompressorState().setValue (1.0);
        s->getCompSat().setValue (0.5);
        s->getOrder().setValue (c.order);
        EXPECT_NEAR (sinePeak (*s, 0.5), c.peak, 0.01 * c.peak);
    }
}

TEST (CompStrip, theCompressorReducesALoudSineAndFeedsTheMeter)
{
    auto s = makeStrip();
    silenceAllStages (*s);
    auto& comp = s->getCompressor();
    s->getCompressorState().setValue (1.0);
    comp.getThreshold().setValue (-30.0);
    comp.getRatio().setValue (0.75);
    // The sine peaks 30 dB above the threshold. 80 blocks are about 0.93 seconds, which gives the
    // attack time to settle before the last block is measured.
    const double peak = sinePeak (*s, 1.0, 80);
    EXPECT_LT (peak, 0.5);
    EXPECT_GT (peak, 0.0);

    // Calling the timer's method directly moves the held reduction into the meter without a
    // running message loop. The reading is a positive number of decibels and goes no higher than
    // 12.
    s->timerCallback();
    EXPECT_GT (s->getReduction().getValue(), 6.0);
    EXPECT_LE (s->getReduction().getValue(), 12.0);
}

TEST (CompStrip, theMeterFallsBackInGrowingStepsAfterTheLastRise)
{
    auto s = makeStrip();
    // The hold has one value for each channel and is viewed here as two doubles, so the test can
    // plant reductions without running audio.
    auto* h = reinterpret_cast<double*> (&s->getCompressor().getReductionHold());

    // The step starts at 0: without any reduction the meter holds.
    s->timerCallback();
    EXPECT_EQ (s->getReduction().getValue(), 0.0);

    h[0] = -6.0;
    h[1] = -4.0;
    // The meter shows the larger reduction, 6 and not 4. It then falls by 0.1, 0.2, 0.4, 0.8 and
    // 1.6, the step doubling at each call. The next step of 3.2 would take 2.9 below zero, so the
    // reading stops at 0 and stays there.
    const double readings[] = {6.0, 5.9, 5.7, 5.3, 4.5, 2.9, 0.0, 0.0};
    for (double expected : readings)
    {
        s->timerCallback();
        EXPECT_NEAR (s->getReduction().getValue(), expected, 1e-9);
    }

    // A reduction of 20 dB is past the meter's scale and reads as its top, 12.
    h[0] = h[1] = -20.0;
    s->timerCallback();
    EXPECT_EQ (s->getReduction().getValue(), 12.0);
}

//==============================================================================
TEST (CompStrip, aRateChangeFadesTheOutputInOver10msAndTheEvenHarmonicsOverASecond)
{
    for (double rate : {48000.0, 96000.0})
    {
        SCOPED_TRACE (rate);
        auto s = makeStrip (rate);
        silenceAllStages (*s);
        EXPECT_EQ (s->getFadePosition(), 0.0);

        const int rampFrames = (int)std::lround (rate / 100.0);
        SSE2Buffer out;
        std::vector<double> first;
        // The loop runs past the end of the ramp, so that the samples checked around it exist. At
        // 48000 Hz the ramp is 480 frames and two blocks give 1024; at 96000 Hz it is 960 frames
        // and three blocks give 1536.
        for (int b = 0; b * blockSize < rampFrames + blockSize; ++b)
        {
            out = makeBlock (blockSize, 0.5, 0.5);
            s->processStereoFrames (out, s->getStateBlock().getData());
            for (int k = 0; k < blockSize; ++k)
                first.push_back (lane (out, k, 1));
        }
        EXPECT_EQ (first[0], 0.0);
        // The fade is linear: halfway through the ramp the constant 0.5 comes out as 0.25.
        EXPECT_NEAR (first[(size_t)rampFrames / 2], 0.25, 1e-9);
        EXPECT_LT (first[(size_t)rampFrames - 1], 0.5);
        EXPECT_EQ (first[(size_t)rampFrames + 1], 0.5);

        // The even-harmonic factor rises from 1e-25 with a time constant of one second.
        s->getBypass().setValue (1.0);
        // Preparing again restarts the even-harmonic factor, so the rise is timed from a known
        // point with the character stage already on.
        s->prepare (blockSize, rate);
        EXPECT_EQ (s->getEvenFade(), 1e-25);
        const int blocks = (int)(rate / blockSize);
        for (int b = 0; b < blocks; ++b)
            steadyBlock (*s, 0.1, 0.1, 1);
        // At 48000 Hz the 93 whole blocks make 47616 frames, or 0.992 seconds, so the factor
        // should have reached 1 - exp(-0.992), about 0.629.
        EXPECT_NEAR (s->getEvenFade(), 1.0 - std::exp (-(double)(blocks * blockSize) / rate), 1e-4);
    }
}

TEST (CompStrip, workBuffersAreSizedWhenPreparingAndBlocksAllocateNothing)
{
    auto s = makeStrip (0.0);
    // The ratio is set before prepare, because the work buffers are sized for the oversampled
    // block: factor 2 on 512 frames needs room for 1024.
    s->getRealtimeOverSampler().getRatio().setValue (1.0);
    s->prepare (blockSize, 44100.0);
    const int factor = s->getRealtimeOverSampler().getEffective().getFactor();
    EXPECT_EQ (factor, 2);
    EXPECT_GE (s->getWorkCapacity(), blockSize * factor);

    s->getCompressorState().setValue (1.0);
    s->getCompressor().getThreshold().setValue (-20.0);
    s->getCompressor().getRatio().setValue (0.5);
    s->getPreSat().setValue (0.2);
    s->getCompSat().setValue (0.2);
    s->getPostSat().setValue (0.2);
    s->getCompressor().getMs().setValue (1.0);

    auto block = makeBlock (blockSize, 0.7, -0.3);
    // The first block may still reserve memory, so it runs before any counting.
    s->processDoubleBlock (block);

    for (double order : {0.0, 1.0})
    {
        SCOPED_TRACE (order);
        s->getOrder().setValue (order);
        // Counting starts after the order has been set, so that only the blocks are measured, in
        // each of the two orders.
        AllocationCounter counter;
        for (int i = 0; i < 6; ++i)
        {
            // The block is processed in place, so it has to be filled again or the next round
            // would be fed the previous output.
            for (int k = 0; k < blockSize; ++k)
                block[k] = _mm_set_pd (-0.3, 0.7);
            s->processDoubleBlock (block);
        }
        EXPECT_EQ (counter.getCount(), 0);
    }

    // A longer block than prepared grows the buffers once, as a fallback.
    SSE2Buffer longer (4 * blockSize * factor);
    s->processStereoFrames (longer, s->getStateBlock().getData());
    EXPECT_GE (s->getWorkCapacity(), 4 * blockSize * factor);
    AllocationCounter again;
    // The same length a second time has to fit into the grown buffers, so the growth does not
    // repeat for each long block.
    s->processStereoFrames (longer, s->getStateBlock().getData());
    EXPECT_EQ (again.getCount(), 0);
}

//==============================================================================
TEST (CompStrip, stripsMadeFromOnePresetGetDistinctInstanceIds)
{
    auto original = makeStrip();
    auto stored = saved (*original);
    const auto storedId = stored->getStringAttribute ("instance_id");

    auto a = stripFromXml (*stored);
    auto b = stripFromXml (*stored);
    // A stored id is taken only if no live strip has it. The original is alive here, so both
    // copies keep ids of their own.
    EXPECT_NE (a->getInstanceId(), original->getInstanceId());
    EXPECT_NE (b->getInstanceId(), original->getInstanceId());
    EXPECT_NE (a->getInstanceId(), b->getInstanceId());

    // With the original gone the first copy takes the stored id, the second a fresh one.
    original.reset();
    a.reset();
    b.reset();
    auto c = stripFromXml (*stored);
    auto d = stripFromXml (*stored);
    EXPECT_EQ (c->getInstanceId().toString(), storedId);
    EXPECT_NE (d->getInstanceId(), c->getInstanceId());

    // Reading its own state back keeps a strip's id.
    c->readXml (saved (*c).get(), XmlFlags::preset, nullptr);
    EXPECT_EQ (c->getInstanceId().toString(), storedId);

    // A damaged id is not taken.
    auto damaged = saved (*c);
    damaged->setAttribute ("instance_id", "not an id");
    damaged->setAttribute ("referenced_id", "");
    // The expected ids are noted before reading, since a refused id must leave the earlier one in
    // place and not bring a new one.
    const auto before = d->getInstanceId();
    const auto referenced = d->getReferencedId();
    d->readXml (damaged.get(), XmlFlags::preset, nullptr);
    EXPECT_EQ (d->getInstanceId(), before);
    EXPECT_EQ (d->getReferencedId(), referenced);
}

TEST (CompStrip, theLinkSelectorListsEveryStripAndFallsBackWhenItsStripGoes)
{
    // Labels and options number the live strips from 1, so a strip left alive elsewhere would
    // shift every number below.
    ASSERT_TRUE (CompStrip::getLiveStrips().isEmpty());
    auto first = makeStrip();
    auto second = makeStrip();
    auto third = makeStrip();
    EXPECT_EQ (first->getInstanceLabel(), "1");
    EXPECT_EQ (third->getInstanceLabel(), "3");
    EXPECT_EQ (first->getReferencedStrip(), first.get());

    auto& link = second->getLink();
    ASSERT_EQ (link.getNumOptions(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (link.getOptions()[i]->getName(), juce::String (i + 1));
        // The options all have the same value, so the value cannot tell the strips apart. The
        // choice is carried by the key, which is the strip itself, and that is why choosing leaves
        // the parameter's value as it was.
        EXPECT_EQ (link.getOptions()[i]->getValue(), -1.0);
    }
    EXPECT_EQ (link.getOptions()[2]->getKey(), third.get());

    // Choosing the first strip's option (menu id 1) references it; the value stays.
    const double value = link.getValue();
    link.handleOptionMenuResult (1, 0, nullptr);
    EXPECT_EQ (second->getReferencedStrip(), first.get());
    EXPECT_EQ (second->getReferencedId(), first->getInstanceId());
    EXPECT_EQ (link.getValue(), value);
    EXPECT_EQ (link.getCurrentOption(), link.getOptions()[0]);

    // The link comes back through "referenced_id", also when the referenced strip is read later.
    auto storedFirst = saved (*first);
    auto storedSecond = saved (*second);
    first.reset();
    EXPECT_EQ (second->getReferencedStrip(), second.get());
    EXPECT_EQ (third->getLink().getNumOptions(), 2);

    // The second strip is restored first, so the id it refers to belongs to nobody yet and it
    // points to itself. Once the first strip is read and takes its stored id, which is free again,
    // the link resolves without another read.
    second.reset();
    auto secondAgain = stripFromXml (*storedSecond);
    EXPECT_EQ (secondAgain->getReferencedStrip(), secondAgain.get());
    auto firstAgain = stripFromXml (*storedFirst);
    EXPECT_EQ (secondAgain->getReferencedStrip(), firstAgain.get());
}

TEST (CompStrip, anAltToggleOfTheBypassReachesEveryStrip)
{
    AltStrip a;
    auto b = makeStrip();
    auto c = makeStrip();

    a.alt = true;
    a.getBypass().setValue (0.0);
    EXPECT_EQ (b->getBypass().getValue(), 0.0);
    EXPECT_EQ (c->getBypass().getValue(), 0.0);

    // Without Alt the toggle stays local: this strip goes to 1 and the others keep the 0 they were
    // given before.
    a.alt = false;
    a.getBypass().setValue (1.0);
    EXPECT_EQ (b->getBypass().getValue(), 0.0);
    EXPECT_EQ (c->getBypass().getValue(), 0.0);

    // A host writing the value on another thread does not spread it, even with Alt held.
    a.alt = true;
    std::thread ([&a] { a.getBypass().setValue (0.0); }).join();
    EXPECT_EQ (a.getBypass().getValue(), 0.0);
    // The write of 0 just before could not show a spread, because the other strips are at 0
    // already. This write of 1 would change them if it got through.
    std::thread ([&a] { a.getBypass().setValue (1.0); }).join();
    EXPECT_EQ (b->getBypass().getValue(), 0.0);
}

TEST (CompStrip, theAltHeldIsTheModifierQuerysAnswer)
{
    auto a = makeStrip();
    auto b = makeStrip();

    {
        // The override lasts for this block only, so the later change of the same strip is made
        // with no key held. These are plain strips, so the real Alt query is tested and not a
        // subclass's answer.
        HeldModifiers::Keys alt;
        alt.alt = true;
        HeldModifiers::Override held (alt);
        a->getBypass().setValue (0.0);
    }
    EXPECT_EQ (b->getBypass().getValue(), 0.0);

    a->getBypass().setValue (1.0);
    EXPECT_EQ (b->getBypass().getValue(), 0.0) << "nothing held";
}

//==============================================================================
TEST (CompStrip, withoutAStylesFileThereIsNoStyleRow)
{
    StylesFile styles;
    // Four ways to have no usable list: no file, an object where an array is expected, an array
    // that is cut off, and an empty array.
    const char* const documents[] = {nullptr, R"({"name": "warm", "noise": -80})", "[1, 2", "[]"};
    for (const char* text : documents)
    {
        SCOPED_TRACE (text == nullptr ? "no file" : text);
        if (text != nullptr)
            styles.write (text);
        else
            styles.remove();

        auto s = makeStrip();
        juce::OwnedArray<juce::PropertyComponent> rows;
        // Asking for the property components is also what makes the strip read the styles file.
        // The caller owns the returned components, so they go into an owning array.
        rows.addArray (s->getPropertyComponents());
        ASSERT_EQ (rows.size(), 1);
        EXPECT_EQ (s->getStyle().getNumOptions(), 0);
        EXPECT_EQ (s->getStyle().getRecalculator(), nullptr);
        // Two different values are set so that at least one is a change, whatever the style was
        // before.
        s->getStyle().setValue (0.0);
        s->getStyle().setValue (1.0);
        EXPECT_EQ (s->getNoiseLevel().getValue(), -96.0);
    }

    // A document nested past the reader's limit is refused, not parsed.
    styles.write (juce::String::repeatedString ("[", 300) + juce::String::repeatedString ("]", 300));
    auto s = makeStrip();
    EXPECT_TRUE (s->getKeptStyles()->styles.empty());
}

TEST (CompStrip, aStyleSetsTheCharacterStageAndLeavesWhatItLacks)
{
    StylesFile styles;
    styles.write (threeStyles);

    struct Case
    {
        const char* what;
        double style;
        double noise, odd, even;
    };
    // Before each case: noise -50, odd 3, even -60.
    const Case cases[] = {
        {"a whole style", 0.0, -80.0, 10.0, -30.0},
        {"a style without noise", 1.0, -50.0, 5.0, -20.0},
        {"a number as text and one not finite", 2.0, -70.0, 3.0, -60.0},
        {"an index past the list", 3.0, -50.0, 3.0, -60.0},
        {"the end of the range", 100.0, -50.0, 3.0, -60.0},
    };

    auto s = makeStrip();
    juce::OwnedArray<juce::PropertyComponent> rows;
    rows.addArray (s->getPropertyComponents());
    // With a usable list a second row appears after the one that is there without styles.
    ASSERT_EQ (rows.size(), 2);
    auto* row = dynamic_cast<ParameterPropertyComp*> (rows[1]);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getParameter(), &s->getStyle());
    ASSERT_EQ (s->getStyle().getNumOptions(), 3);
    EXPECT_EQ (s->getStyle().getOptions()[1]->getName(), "no noise");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Index 50 is past the three styles and selects nothing, so it moves the style away from
        // the previous case without touching the levels. The baseline is then set, and the case's
        // own index is a real change. Style 1, for example, leaves the noise at -50 and sets odd
        // to 5 and even to -20.
        s->getStyle().setValue (50.0);
        s->getNoiseLevel().setValue (-50.0);
        s->getOdd().setValue (3.0);
        s->getEven().setValue (-60.0);
        s->getStyle().setValue (c.style);
        EXPECT_EQ (s->getNoiseLevel().getValue(), c.noise);
        EXPECT_EQ (s->getOdd().getValue(), c.odd);
        EXPECT_EQ (s->getEven().getValue(), c.even);
    }

    // A restored index far outside the range selects nothing either.
    juce::XmlElement parent ("strip");
    s->getStyle().addToParentXml (parent, XmlFlags::fullState);
    for (double stored : {-3.0, 1e12})
    {
        // The last case left the noise at -50, so any entry applied by mistake would show. 1e12
        // does not even fit a 32-bit int, so the index must be checked before it is converted.
        parent.getChildElement (0)->setAttribute ("value", stored);
        s->getStyle().restoreFromParentXml (parent, XmlFlags::fullState, nullptr);
        EXPECT_EQ (s->getNoiseLevel().getValue(), -50.0) << stored;
    }
}

TEST (CompStrip, aStyleChangeOffTheMessageThreadReadsNoFileAndAppliesTheKeptList)
{
    StylesFile styles;
    styles.write (threeStyles);
    auto s = makeStrip();
    juce::OwnedArray<juce::PropertyComponent> rows;
    rows.addArray (s->getPropertyComponents());
    s->getStyle().setValue (1.0);

    // The file changes (and then goes) after the list was kept.
    styles.write (R"([{"name": "other", "noise": -150, "odd": -7, "even": -8}])");
    for (bool removed : {false, true})
    {
        SCOPED_TRACE (removed ? "file removed" : "file changed");
        if (removed)
            styles.remove();

        // A level found in neither the kept list nor the new file, so the -80 read later proves
        // that the kept entry was applied again in this round.
        s->getNoiseLevel().setValue (-40.0);
        // The starting value of -1 cannot pass for a count of 0 if the thread never stores its
        // result.
        int allocations = -1;
        std::thread (
            [&]
            {
                AllocationCounter counter;
                // The style moves to 1 and back to 0, so the last setting is a change in both
                // rounds. Entry 0 of the kept list gives -80; the changed file would have given
                // -150.
                s->getStyle().setValue (1.0);
                s->getStyle().setValue (0.0);
                allocations = counter.getCount();
            })
            .join();
        EXPECT_EQ (s->getNoiseLevel().getValue(), -80.0);
        EXPECT_EQ (s->getOdd().getValue(), 10.0);
        EXPECT_EQ (allocations, 0);
    }

    // On the message thread a change reads the file again.
    styles.write (R"([{"name": "other", "noise": -150, "odd": -7, "even": -8}])");
    // The style is still 0 from the thread, so it has to move away before setting 0 counts as a
    // change. Index 1 is past the new list of one entry and applies nothing.
    s->getStyle().setValue (1.0);
    s->getStyle().setValue (0.0);
    EXPECT_EQ (s->getNoiseLevel().getValue(), -150.0);
    EXPECT_EQ (s->getOdd().getValue(), -7.0);
    ASSERT_NE (s->getKeptStyles(), nullptr);
    EXPECT_EQ (s->getKeptStyles()->styles.size(), 1u);
}

TEST (CompStrip, registryChangesAndRateChangesNeverDeadlockAgainstRunningBlocks)
{
    // One thread plays the audio thread: oversampler locks, then the registry lock, per block.
    // The message thread meanwhile reads XML that changes the oversampling, selects
    // links and makes and removes strips; holding the registry lock across any of those would
    // invert the order and hang here.
    auto s = makeStrip();
    s->getCompressorState().setValue (1.0);
    // The two saved states differ in the oversampling ratio, so reading them in turn changes the
    // oversampler on every pass while blocks run.
    auto plain = saved (*s);
    s->getRealtimeOverSampler().getRatio().setValue (1.0);
    auto oversampled = saved (*s);
    s->getRealtimeOverSampler().getRatio().setValue (0.0);

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            SSE2Buffer block (blockSize);
            while (running.load())
            {
                for (int k = 0; k < blockSize; ++k)
                    block[k] = _mm_set_pd (-0.3, 0.6);
                s->processDoubleBlock (block);
                ++blocks;
            }
        });

    // The changes overlap running blocks from the first one on.
    while (blocks.load() == 0)
        std::this_thread::yield();

    for (int i = 0; i < 60; ++i)
    {
        s->readXml ((i % 2 == 0 ? oversampled : plain).get(), XmlFlags::fullState, nullptr);
        auto other = makeStrip();
        // Menu ids are the option index plus one, so the number of options picks the last one, the
        // strip just made. That strip is destroyed at the end of the pass, which forces the link
        // to fall back while audio runs.
        s->getLink().handleOptionMenuResult (s->getLink().getNumOptions(), 0, nullptr);
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    // The last linked strip is gone by now, so the link must have returned to the strip itself.
    EXPECT_EQ (s->getReferencedStrip(), s.get());
}

TEST (CompStrip, aBlockTakesNoLockOfItsBandsAndABandEditWaitsOnlyForTheStripsBlock)
{
    auto s = makeStrip();
    s->getCompressorState().setValue (1.0);
    EQBand* bands[] = {&s->getSideChainBand(), &s->getHighPass(), &s->getLowShelf(),
                       &s->getPeak1(),         &s->getPeak2(),    &s->getHighShelf()};

    // A block of the strip never waits for a lock a band keeps of its own.
    for (auto* band : bands)
    {
        SCOPED_TRACE (band->getName());
        SSE2Buffer block = makeBlock (blockSize, 0.5, -0.25);
        // The long limit belongs to the call that is expected to finish, so a slow machine does
        // not fail it. The edit below is expected to be held up, and 30 is enough to see that.
        EXPECT_TRUE (endsWhileLockIsHeld (
            band->getRealtimeOverSampler().getLock(), [&] { s->processDoubleBlock (block); }, 5000));
    }

    // While a block of the strip runs, an edit of a band waits, then lands whole.
    auto& peak = s->getPeak1();
    EXPECT_FALSE (endsWhileLockIsHeld (
        s->getRealtimeOverSampler().getLock(), [&] { peak.setGain (0.5); }, 30));

    // A separate band with the same type, range, position, width, gain and rate serves as the
    // reference. Equal coefficients show that the delayed edit arrived complete. The range is set
    // before the frequency, because the frequency is a position within it.
    EQBand alone;
    alone.setName ("alone");
    alone.setBandType (peak.getBandType());
    alone.setFrequencyRange (peak.getMinFrequency(), peak.getMaxFrequency());
    alone.setFrequency (peak.getFrequency().getValue());
    alone.setWidth (peak.getWidthParameter().getValue());
    alone.setGain (0.5);
    alone.prepare (128, s->getRate());
    EXPECT_EQ (peak.getCoefficientsForBlock().b0, alone.getCoefficients().b0);
    EXPECT_EQ (peak.getCoefficientsForBlock().a1, alone.getCoefficients().a1);
}
