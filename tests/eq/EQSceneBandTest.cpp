/*
 * Runs single equaliser bands through a scene double and checks the processed blocks, the reported
 * latency and the stored XML against values worked out by hand. Most audio tests set a band's
 * parameters, let the scene prepare again so that smoothing is over, process a copy of a seeded
 * noise or sine block in place and compare it with the untouched input. The scene carries what the
 * band asks for from outside: rate, engine order, second input and named side-chain sources. The
 * test thread is also the message thread, so steps that a band defers happen only while the test
 * pumps messages, and those tests wait with a time limit.
 */
#include "AllocationCounter.h"
#include "EQSceneDouble.h"
#include "TestHelpers.h"

#include "Orbolib/core/XmlAble.h"
#include "Orbolib/eq/EQBandEditorGUI.h"
#include "Orbolib/eq/EQBandListGUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Frames are interleaved pairs of doubles, so frame 3, lane 1 is double number 7. In the left and
// right tests below, lane 0 is the right channel and lane 1 the left, because _mm_set_pd and the
// buffer layout put the low half first.
double lane (const SSE2Buffer& b, int frame, int which)
{
    return b.getDoubles()[2 * frame + which];
}

// The same seed gives the same noise in every run, so two calls with equal arguments can stand for
// one signal. The samples stay within 0.5, about -6 dB, and several tests rely on this being below
// a threshold of 0 dB.
SSE2Buffer noise (int n, unsigned seed = 3)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> d (-0.5, 0.5);
    SSE2Buffer b (n);
    for (int i = 0; i < n; ++i)
        b[i] = _mm_set_pd (d (rng), d (rng));
    return b;
}

SSE2Buffer constant (int n, double value)
{
    SSE2Buffer b (n);
    for (int i = 0; i < n; ++i)
        b[i] = _mm_set1_pd (value);
    return b;
}

// Picks a fixed menu result instead of showing the menu.
struct ChoosingFactory : public EQSceneBandFactory
{
    // The given number is what the factory gets back as the menu's answer; 0 is what a JUCE menu
    // returns when it is dismissed without a choice.
    explicit ChoosingFactory (int r)
        : result (r)
    {
    }
    int showMenu (juce::PopupMenu& menu) override
    {
        // Stays 0 when the factory never asks, which lets a test tell "asked and dismissed" from
        // "not asked".
        shown = menu.getNumItems();
        return result;
    }
    int result;
    int shown = 0;
};

// Searches the whole tree, the root included, with an explicit stack instead of recursion. The
// last entry is taken first, so if two parameters share a name, the one under the later child is
// returned. The result still belongs to the tree and dies with it; no match gives null.
juce::XmlElement* findParameter (juce::XmlElement& root, const juce::String& name)
{
    juce::Array<juce::XmlElement*> pending{&root};
    while (! pending.isEmpty())
    {
        auto* e = pending.removeAndReturn (pending.size() - 1);
        if (e->hasTagName ("parameter") && e->getStringAttribute ("name") == name)
            return e;
        for (auto* c : e->getChildIterator())
            pending.add (c);
    }
    return nullptr;
}

// A band prepared with the settings, its smoothing settled at them (the idle rate change resets it).
void settle (EQSceneDouble& scene)
{
    scene.prepare (scene.rate);
}

// The finite check has to come first: a comparison with NaN is false, so the bound alone would let
// NaN through. The bound catches a filter that is running away but has not yet overflowed.
bool allFinite (const SSE2Buffer& b, double bound = 1e6)
{
    for (int i = 0; i < 2 * b.getSize(); ++i)
        if (! std::isfinite (b.getDoubles()[i]) || std::abs (b.getDoubles()[i]) > bound)
            return false;
    return true;
}
} // namespace

//==============================================================================
TEST (EQSceneBand, aFactoryBandHasADetectorIsStaticAndListsItsParametersAfterTheBands)
{
    // Even a dismissed menu has to yield a band, with the default settings checked below.
    ChoosingFactory factory (0);
    std::unique_ptr<EQSceneBand> band (dynamic_cast<EQSceneBand*> (factory.createInstance (nullptr)));
    ASSERT_NE (band, nullptr);
    EXPECT_GT (factory.shown, 0);
    EXPECT_TRUE (band->hasBandPassDetector());
    EXPECT_EQ (band->getBandPassDetector()->getBandType(), 3);
    EXPECT_TRUE (band->getBandPassDetector()->isListenBand());
    EXPECT_FALSE (band->isLinearPhase());
    EXPECT_FALSE (band->isDynamic());
    EXPECT_EQ (band->getRatio().getValue(), 0.0);
    EXPECT_EQ (band->getRange().getValue(), 0.0);
    EXPECT_EQ (band->getBoostRatio().getValue(), 0.0);

    juce::XmlElement element ("band");
    band->writeXml (&element, XmlFlags::fullState);
    EXPECT_EQ (element.getStringAttribute ("bandPassDetector"), "1");

    // A plain band tells how many parameters come before the eight extra ones, so a parameter
    // added to the base class moves the expected positions along instead of breaking the test.
    EQBand plain;
    const auto bandList = band->getParameters();
    const int first = plain.getParameters().size();
    ASSERT_EQ (bandList.size(), first + 8);
    const char* expected[] = {"linearPhase", "bypassDynamics", "boostRatio", "threshold",
                              "ratio",       "attack",         "release",    "range"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (bandList[first + i]->getName(), expected[i]) << i;

    // The dynamics' parameters are enabled only while the band is dynamic.
    EXPECT_FALSE (band->getRatio().isEnabled());

    // The band's list row and its one-row editor.
    std::unique_ptr<juce::Component> row (band->createComponent()), editor (band->createEditorComponent());
    EXPECT_NE (dynamic_cast<EQBandListGUI*> (row.get()), nullptr);
    EXPECT_NE (dynamic_cast<EQBandEditorGUI*> (editor.get()), nullptr);
}

TEST (EQSceneBand, theFactoryMenuChoiceSetsTheTypeAndAStoredBandAsksNothing)
{
    struct Case
    {
        // The pairs show that menu position and type number are different things: the seventh
        // entry gives type 8 and the eleventh type 7.
        int menuResult, type;
    };
    // Menu ids are 1 + option index; the options are in menu order (peak, low shelf, ... 18 dB high pass ...).
    for (auto c : {Case{1, 0}, Case{4, 3}, Case{7, 8}, Case{11, 7}})
    {
        ChoosingFactory factory (c.menuResult);
        std::unique_ptr<EQSceneBand> band (dynamic_cast<EQSceneBand*> (factory.createInstance (nullptr)));
        EXPECT_EQ (band->getLimitedBandType(), c.type) << c.menuResult;
    }

    // This factory would answer 4, which gives type 3 in the loop above. Type 0 together with an
    // item count of 0 shows that the stored element, although empty, kept the menu from being
    // asked.
    ChoosingFactory factory (4);
    juce::XmlElement stored ("band");
    std::unique_ptr<EQSceneBand> band (dynamic_cast<EQSceneBand*> (factory.createInstance (&stored)));
    EXPECT_EQ (factory.shown, 0);
    EXPECT_EQ (band->getLimitedBandType(), 0);
}

TEST (EQSceneBand, aRoundTripKeepsTheSideChainSettingsAndTheRatioUnderTheBand)
{
    EQSceneBand band;
    band.setExternalSideChain (true);
    band.setSideChainSource ("other eq");
    band.getRatio().setValue (-0.25);
    band.setBandPassDetector (false);

    juce::XmlElement element ("band");
    band.writeXml (&element, XmlFlags::fullState);
    EXPECT_EQ (element.getStringAttribute ("externalsidechain"), "1");
    EXPECT_EQ (element.getStringAttribute ("sidechainsource"), "other eq");
    EXPECT_EQ (element.getStringAttribute ("bandPassDetector"), "0");

    // The iterator visits direct children only, so a ratio that is found solely inside the nested
    // list leaves this null and stops the test.
    const juce::XmlElement* ratioChild = nullptr;
    for (auto* c : element.getChildWithTagNameIterator ("parameter"))
        if (c->getStringAttribute ("name") == "ratio")
            ratioChild = c;
    ASSERT_NE (ratioChild, nullptr);

    // Only the direct child holds the ratio: the copy reads it from there.
    juce::XmlElement onlyDirect (element);
    // Copying an XmlElement copies its children too, so the removal leaves the first element as it
    // was. The search starts at the list and not at the root, because starting at the root could
    // return the direct child that has to stay.
    if (auto* list = onlyDirect.getChildByName ("parameters"))
        if (auto* inList = findParameter (*list, "ratio"))
            list->removeChildElement (inList, true);

    EQSceneBand copy;
    copy.readXml (&onlyDirect, XmlFlags::fullState, nullptr);
    EXPECT_TRUE (copy.usesExternalSideChain());
    EXPECT_EQ (copy.getSideChainSourceName(), "other eq");
    EXPECT_FALSE (copy.hasBandPassDetector());
    EXPECT_DOUBLE_EQ (copy.getRatio().getValue(), -0.25);
}

TEST (EQSceneBand, passAndNotchTypesIgnoreQAndTakeTheirQFromTheGain)
{
    EQSceneDouble scene;
    auto& band = scene.addBand();
    struct Case
    {
        // The expected Q follows 10^(2 * gain): gain 0 gives 1, gain 0.5 gives 10 and gain -1
        // gives 0.01. The three widths must make no difference to it.
        double gain, q;
    };
    for (int type = 3; type <= 6; ++type)
        for (auto c : {Case{0.0, 1.0}, Case{0.5, 10.0}, Case{-1.0, 0.01}})
            for (double width : {-2.0, 0.0, 1.5})
            {
                SCOPED_TRACE (juce::String (type) + " " + juce::String (c.gain) + " " + juce::String (width));
                band.setBandType (type);
                band.setGain (c.gain);
                band.setWidth (width);
                EXPECT_NEAR (band.getEffectiveQ(), c.q, 1e-9);
                EXPECT_FALSE (band.getWidthParameter().isEnabled());
            }

    // Back at type 0 the width counts again: 1.0 gives a Q of 0.1, whereas the gain rule above
    // would give 1 at gain 0. This also shows that the width parameter is enabled again after
    // having been disabled.
    band.setBandType (0);
    band.setGain (0.0);
    band.setWidth (1.0);
    EXPECT_NEAR (band.getEffectiveQ(), 0.1, 1e-12);
    EXPECT_TRUE (band.getWidthParameter().isEnabled());
}

//==============================================================================
TEST (EQSceneBand, theDynamicMixFadesBetweenDryAndFilteredByTheSideChainLevel)
{
    struct Case
    {
        const char* what;
        // The fade is the decibels over the threshold times the ratio's size, divided by the
        // band's gain in decibels and held within 0 and 1. 3 dB over at ratio 1 with a 6 dB band
        // gives 3 / 6 = 0.5; 6 dB over at ratio 0.5 gives the same; 12 dB over gives 2, held at 1.
        // A 0 dB band has no gain to divide by and must report 0.
        double ratio, gain, sideChainDb, fade;
    };
    // Scale 15: gain 0.4 is +6 dB. Threshold 0 dB.
    const Case cases[] = {
        {"ratio +1, 3 dB over: half and half", 1.0, 0.4, 3.0, 0.5},
        {"ratio +1, below: dry", 1.0, 0.4, -6.0, 0.0},
        {"ratio +1, 12 dB over: full EQ", 1.0, 0.4, 12.0, 1.0},
        {"ratio -1, below: full EQ", -1.0, 0.4, -6.0, 0.0},
        {"ratio -1, 6 dB over: dry", -1.0, 0.4, 6.0, 1.0},
        {"ratio +0.5, 6 dB over: half", 0.5, 0.4, 6.0, 0.5},
        {"0 dB band: nothing to fade", 1.0, 0.0, 6.0, 0.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // At 88.2 kHz an attack of 0 follows the level at once.
        EQSceneDouble scene (88200.0, 256);
        // The side chain is a constant level, which a band pass would take away, so this band goes
        // without a detector.
        auto& band = scene.addBand (false);
        // Type 7 multiplies every frequency by one factor. The expected output can therefore be
        // computed sample by sample, with no filter state to account for.
        band.setBandType (7);
        band.setGain (c.gain);
        band.getRatio().setValue (c.ratio);
        band.setExternalSideChain (true);
        // Has to come after the setters: otherwise the first frames would still be gliding from
        // the default values, and the comparison at 1e-9 would fail.
        settle (scene);

        const auto side = constant (256, std::pow (10.0, c.sideChainDb / 20.0));
        // Only the address is handed over, so the buffer has to live until the last process call
        // that uses it.
        scene.second = &side;

        const auto input = noise (256);
        auto block = input;
        scene.process (block);

        const double a = band.getAmplitudeFactor();
        // The fade means opposite things for the two signs. At a positive ratio it is the share of
        // the filtered signal, at a negative one the share of the dry signal, so ratio -1 below
        // the threshold has fade 0 and weight 1. At weight 0.5 and +6 dB the output is about 0.5 +
        // 0.5 * 1.995 = 1.498 times the input.
        const double w = c.ratio > 0.0 ? c.fade : 1.0 - c.fade; // weight of the filtered signal
        for (int i = 8; i < 256; ++i)
            for (int l = 0; l < 2; ++l)
                ASSERT_NEAR (lane (block, i, l), (1.0 - w) * lane (input, i, l) + w * a * lane (input, i, l), 1e-9)
                    << i;

        EXPECT_NEAR (band.getFirstMixValue(), c.fade, 1e-6);
    }
}

// The noise stays below the threshold, so at ratio +1 the mix is fully dry and the 6 dB boost adds
// nothing. What is left is the range alone, -6 dB or a factor of about 0.501, which shows that it
// applies to the dry signal as well.
TEST (EQSceneBand, rangeScalesTheOutputOfADynamicBand)
{
    EQSceneDouble scene (88200.0, 64);
    auto& band = scene.addBand (false);
    band.setBandType (7);
    band.setGain (0.4);
    band.getRatio().setValue (1.0);
    band.getRange().setValue (-6.0);
    settle (scene);

    const auto input = noise (64);
    auto block = input;
    scene.process (block);
    const double g = std::pow (10.0, -6.0 / 20.0);
    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (lane (block, i, 1), g * lane (input, i, 1), 1e-9);
}

TEST (EQSceneBand, aChannelBandLeavesTheOtherChannelOrSignalUntouched)
{
    struct Case
    {
        int channel;
        const char* untouched;
    };
    for (auto c : {Case{1, "right lane"}, Case{2, "left lane"}, Case{3, "side"}, Case{4, "mid"}})
    {
        SCOPED_TRACE (c.untouched);
        EQSceneDouble scene;
        auto& band = scene.addBand();
        band.setGain (0.8);
        band.setFrequency (0.4);
        band.getChannelParameter().setValue (c.channel);

        const auto input = noise (512);
        auto block = input;
        scene.process (block);

        // Tracks the largest change in the signal the band does work on. Without it a band that
        // did nothing at all would pass every case.
        double changed = 0.0;
        for (int i = 0; i < 512; ++i)
        {
            const double r = lane (block, i, 0), l = lane (block, i, 1);
            const double r0 = lane (input, i, 0), l0 = lane (input, i, 1);
            switch (c.channel)
            {
                case 1:
                    // Exact equality, since the other lane must not be touched at all, not even by
                    // rounding.
                    ASSERT_EQ (r, r0);
                    changed = std::max (changed, std::abs (l - l0));
                    break;
                case 2:
                    ASSERT_EQ (l, l0);
                    changed = std::max (changed, std::abs (r - r0));
                    break;
                case 3:
                    // A mid band leaves the difference of the channels alone. Going to mid and
                    // side and back costs rounding, so here and in the last case a tiny tolerance
                    // replaces exact equality. The factor of a half is left out because only
                    // changes are compared.
                    ASSERT_NEAR (r - l, r0 - l0, 1e-12);
                    changed = std::max (changed, std::abs ((r + l) - (r0 + l0)));
                    break;
                default:
                    ASSERT_NEAR (r + l, r0 + l0, 1e-12);
                    changed = std::max (changed, std::abs ((r - l) - (r0 - l0)));
                    break;
            }
        }
        EXPECT_GT (changed, 1e-3);
    }
}

TEST (EQSceneBand, steepPassTypesPassTheBlockBeforeTheFirstRateChangeAndFilterAfter)
{
    for (int type : {8, 9, 10})
    {
        SCOPED_TRACE (type);
        EQSceneDouble scene;
        // The band is hooked into the scene's arrays by hand, so that no prepare call stands
        // between its creation and the first block. That is the state under test: without a rate
        // there is no design yet, and the input has to come back bit for bit.
        auto* band = new EQSceneBand (false);
        band->setScene (&scene);
        scene.owned.add (band);
        scene.bands.add (band);
        scene.processing.add (band);
        band->setBandType (type);
        band->setFrequency (0.5);

        const auto input = noise (256);
        auto block = input;
        scene.process (block);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (lane (block, i, 0), lane (input, i, 0));

        scene.prepare (44100.0);
        const double f = band->getFrequency().getFrequency();
        // The design's response: 3 dB at the cutoff, passing on the far side.
        EXPECT_NEAR (BiquadPeakEQCoeffs::gainToDecibels (band->getMagnitudeForFrequency (f)), -3.0103, 1e-3);
        // Types 8 and 9 pass what lies above the cutoff and type 10 what lies below it, so the
        // frequency that must come through unchanged is on a different side for type 10.
        const double far = type == 10 ? f / 50.0 : f * 20.0;
        EXPECT_NEAR (band->getMagnitudeForFrequency (far), 1.0, 1e-2);

        block = input;
        scene.process (block);
        // The response checked above comes from the design; this confirms that the audio path uses
        // it as well.
        double diff = 0.0;
        for (int i = 0; i < 256; ++i)
            diff = std::max (diff, std::abs (lane (block, i, 0) - lane (input, i, 0)));
        EXPECT_GT (diff, 1e-3);
    }
}

//==============================================================================
TEST (EQSceneBand, aStaticLinearPhasePeakFiltersByItsMagnitudeDelayedByItsLatencyWhichStaysAfterItIsOff)
{
    EQSceneDouble scene (44100.0, 512);
    auto& band = scene.addBand();
    band.setGain (0.6);
    band.setFrequency (0.55);
    band.getLinearPhase().setValue (1.0);

    ASSERT_TRUE (band.getEngine().isActive());
    ASSERT_TRUE (band.isRunHead());
    // The latency is one and a half windows less one frame: with 8192 frames, 3 * 4096 - 1 =
    // 12287.
    const int latency = band.getEngineLatency();
    EXPECT_EQ (latency, 3 * 4096 - 1);

    // A sine on a bin centre of the 8192-frame window.
    const int N = 8192;
    // Bin 190 lies at about 1022.8 Hz.
    const double f = 190.0 * 44100.0 / N;
    const double w = 2.0 * pi * f / 44100.0;
    const double m = band.getMagnitudeForFrequency (f);
    // Guards the test itself: were the band nearly flat at this frequency, a missing filter would
    // go unnoticed.
    ASSERT_GT (BiquadPeakEQCoeffs::gainToDecibels (m), 3.0);

    SSE2Buffer block (512);
    double worstDb = 0.0, worstDelay = 0.0;
    for (int b = 0; b < 80; ++b)
    {
        for (int i = 0; i < 512; ++i)
            block[i] = _mm_set1_pd (0.25 * std::sin (w * (b * 512 + i)));
        scene.process (block);

        // Nothing is compared until the latency and one more window have passed, 12287 + 8192 =
        // 20479 frames. The first block checked is number 40, so 40 of the 80 blocks count.
        if (b * 512 > latency + N)
            for (int i = 0; i < 512; ++i)
            {
                const double expected = 0.25 * m * std::sin (w * (b * 512 + i - latency));
                worstDelay = std::max (worstDelay, std::abs (lane (block, i, 1) - expected));
            }
    }
    // Turns the largest error into decibels relative to the sine's own peak. The 0.1 dB limit
    // allows an error of about 1.2 percent of the amplitude, which a wrong delay would exceed just
    // as a wrong gain would.
    worstDb = BiquadPeakEQCoeffs::gainToDecibels ((0.25 * m + worstDelay) / (0.25 * m));
    EXPECT_LT (worstDb, 0.1);

    // Turning linear phase off does not shorten the delay in mid-stream. The band counts as in
    // transition and keeps reporting the old latency, even after another block, until a rate
    // change gives it the chance to drop the engine and go to 0.
    band.getLinearPhase().setValue (0.0);
    EXPECT_TRUE (band.isInTransition());
    EXPECT_EQ (band.getEngineLatency(), latency);
    block = noise (512);
    scene.process (block);
    EXPECT_EQ (band.getEngineLatency(), latency);

    scene.prepare (48000.0);
    EXPECT_FALSE (band.isInTransition());
    EXPECT_EQ (band.getEngineLatency(), 0);
    EXPECT_FALSE (band.getEngine().isActive());
}

TEST (EQSceneBand, aLinearPhaseDynamicBandMixesItsFilteredSignalWithTheEquallyDelayedDry)
{
    // A flat gain band at half its fade: a dry path not delayed like the engine's would comb.
    EQSceneDouble scene (88200.0, 256);
    auto& band = scene.addBand (false);
    band.setBandType (7);
    band.setGain (0.4);
    band.getRatio().setValue (1.0);
    band.setExternalSideChain (true);
    band.getLinearPhase().setValue (1.0);
    settle (scene);

    const int latency = band.getEngineLatency();
    ASSERT_EQ (latency, 3 * 4096 - 1);
    const auto side = constant (256, std::pow (10.0, 3.0 / 20.0));
    scene.second = &side;

    const double a = band.getAmplitudeFactor();
    // Keeps the whole input of lane 0, because an output frame belongs to an input frame many
    // blocks earlier.
    std::vector<double> input;
    SSE2Buffer block (256);
    double worst = 0.0;
    for (int k = 0; k * 256 < latency + 3 * 8192; ++k)
    {
        // Each block gets its own seed. With the same noise in every block, the input would repeat
        // after 256 frames and a delay wrong by a multiple of 256 would stay hidden.
        const auto chunk = noise (256, (unsigned) k + 100);
        for (int i = 0; i < 256; ++i)
            input.push_back (lane (chunk, i, 0));
        block = chunk;
        scene.process (block);
        for (int i = 0; i < 256; ++i)
        {
            // The input frame that should be heard now. It is negative until the latency has
            // passed, so the test for more than 8192 also keeps the index within the vector.
            const int t = k * 256 + i - latency;
            if (t > 8192)
                worst = std::max (worst, std::abs (lane (block, i, 0) - (0.5 + 0.5 * a) * input[(size_t) t]));
        }
    }
    EXPECT_LT (worst, 1e-9);
}

// A rate change that reaches the band off the message thread (an oversampler switched by automation)
// defers the engine's restart at its new order to the engine's own notification, which comes after the
// band's: the dry delay must follow the latency it ends at, or the dry and filtered paths comb.
TEST (EQSceneBand, aRateChangeOffTheMessageThreadKeepsTheDryDelayWithTheEngine)
{
    struct Case
    {
        const char* name;
        // An engine of order n has a window of 2^n frames and a latency of 3 * 2^(n-1) - 1: order
        // 12 gives 6143 and order 13 gives 12287.
        int newOrder;
        bool onAnotherThread;
    };
    const Case cases[] = {
        {"same order, message thread", 12, false},
        {"new order, message thread", 13, false},
        {"same order, another thread", 12, true},
        {"new order, another thread", 13, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EQSceneDouble scene (88200.0, 256);
        scene.engineOrder = 12;
        auto& band = scene.addBand (false);
        band.setBandType (7);
        band.setGain (0.4);
        band.getRatio().setValue (1.0);
        band.setExternalSideChain (true);
        band.getLinearPhase().setValue (1.0);
        settle (scene);
        ASSERT_EQ (band.getEngineLatency(), 3 * 2048 - 1);

        scene.engineOrder = c.newOrder;
        // The thread is joined at once, so the rate change itself is complete here. What it left
        // for the message thread is still waiting, as nothing has been pumped yet.
        if (c.onAnotherThread)
            std::thread ([&] { scene.prepare (96000.0); }).join();
        else
            scene.prepare (96000.0);

        const int latency = 3 * (1 << (c.newOrder - 1)) - 1;
        // Latency and activity are awaited together, since the latency alone does not show that
        // the engine has restarted.
        ASSERT_TRUE (pumpUntil ([&] { return band.getEngineLatency() == latency && band.getEngine().isActive(); }, 5000));
        pumpMessages (5); // whatever else the notifier still holds

        const auto side = constant (256, std::pow (10.0, 3.0 / 20.0));
        scene.second = &side;
        const double a = band.getAmplitudeFactor();
        std::vector<double> input;
        SSE2Buffer block (256);
        double worst = 0.0;
        for (int k = 0; k * 256 < latency + 3 * (1 << c.newOrder); ++k)
        {
            const auto chunk = noise (256, (unsigned) k + 300);
            for (int i = 0; i < 256; ++i)
                input.push_back (lane (chunk, i, 0));
            block = chunk;
            scene.process (block);
            for (int i = 0; i < 256; ++i)
            {
                const int t = k * 256 + i - latency;
                if (t > (1 << c.newOrder))
                    worst = std::max (worst, std::abs (lane (block, i, 0) - (0.5 + 0.5 * a) * input[(size_t) t]));
            }
        }
        EXPECT_LT (worst, 1e-9);
    }
}

// Every part of the band runs per frame (smoothing, detector, side chain, engine, delays), so the
// output cannot depend on how the stream is cut: odd sizes, sizes around the prepared block and
// blocks larger than prepared (its buffers grow as a fallback) give the prepared-size output.
TEST (EQSceneBand, anyPatternOfBlockSizesGivesThePreparedSizeOutput)
{
    struct Config
    {
        const char* name;
        bool linearPhase;
        int type;
    };
    const Config configs[] = {
        {"minimum phase dynamic peak with detector", false, 0},
        {"linear phase dynamic peak with detector", true, 0},
        {"minimum phase dynamic 18 dB high pass", false, 8},
    };
    // Each row is repeated in turn until the input is used up. The sizes include single frames,
    // pairs around 256 and 512, and blocks of 3000 and 4097 frames that are far beyond the
    // prepared 256.
    const int patterns[][4] = {{1, 1, 1, 1}, {255, 257, 1, 3}, {513, 511, 256, 7}, {3000, 1, 4097, 2}};

    // Shared by all renders through the lambda's reference capture, so they have to be reset for
    // each configuration.
    float fadeMin = 1.0f, fadeMax = 0.0f;
    // Builds a new scene for every call and uses the same noise seed, so two renders differ only
    // in how the input is cut. The last block is shortened to what remains.
    auto render = [&] (const Config& c, const int* sizes, int total) {
        EQSceneDouble scene (48000.0, 256);
        auto& band = scene.addBand (true);
        band.setBandType (c.type);
        band.setGain (0.5);
        band.setFrequency (0.45);
        band.getRatio().setValue (0.7);
        band.getDetector().getThreshold().setValue (-24.0); // the noise keeps the fade partly open
        band.getLinearPhase().setValue (c.linearPhase ? 1.0 : 0.0);
        settle (scene);

        const auto input = noise (total, 41);
        SSE2Buffer out (total);
        for (int done = 0, k = 0; done < total; ++k)
        {
            const int n = std::min (sizes[k % 4], total - done);
            SSE2Buffer block (n);
            std::copy (input.getData() + done, input.getData() + done + n, block.getData());
            scene.process (block);
            std::copy (block.getData(), block.getData() + n, out.getData() + done);
            done += n;
            fadeMin = std::min (fadeMin, band.getFirstMixValue());
            fadeMax = std::max (fadeMax, band.getFirstMixValue());
        }
        return out;
    };

    // 29576 frames. The linear phase engine delays by 12287 at the order the other tests see by
    // default, so well over half of the output still carries signal.
    const int total = 3 * 4096 * 2 + 5000;
    const int prepared[4] = {256, 256, 256, 256};
    for (const auto& c : configs)
    {
        SCOPED_TRACE (c.name);
        fadeMin = 1.0f;
        fadeMax = 0.0f;
        const auto wanted = render (c, prepared, total);
        double energy = 0.0;
        for (int i = 0; i < 2 * total; ++i)
            energy += wanted.getDoubles()[i] * wanted.getDoubles()[i];
        // These three checks concern the reference only and come before the patterns are rendered.
        // A silent output or a fade stuck at one end would make all block sizes agree without
        // proving anything.
        ASSERT_GT (energy, 1.0) << "the reference is silent";
        ASSERT_GT (fadeMax, 0.05f) << "the dynamics never opened";
        ASSERT_LT (fadeMin, 0.95f) << "the dynamics stayed fully open";

        for (const auto& sizes : patterns)
        {
            SCOPED_TRACE (sizes[0]);
            const auto got = render (c, sizes, total);
            for (int i = 0; i < 2 * total; ++i)
                ASSERT_NEAR (got.getDoubles()[i], wanted.getDoubles()[i], 1e-12) << i / 2;
        }
    }
}

TEST (EQSceneBand, runsFollowAudibilityAndDynamics)
{
    const int N = 8192;
    // At a bin centre, so the spectrum holds the bands' magnitudes there.
    auto spectrumOf = [N] (EQSceneBand& b, double f) {
        SSE2Buffer lr (N), ms (N);
        for (int i = 0; i < N; ++i)
            lr[i] = ms[i] = _mm_set1_pd (1.0);
        b.fillSpectrum (lr, ms);
        const int bin = juce::roundToInt (f * N / b.getProcessingRateValue());
        EXPECT_EQ (lane (lr, bin, 1), lane (lr, N / 2 + bin, 1));
        return lane (lr, bin, 1);
    };

    EQSceneDouble scene;
    auto& a = scene.addBand();
    auto& b = scene.addBand();
    for (auto* x : {&a, &b})
    {
        x->setGain (0.6);
        x->setFrequency (0.5);
        x->getLinearPhase().setValue (1.0);
    }
    const double f = std::round (a.getFrequency().getFrequency() * N / 44100.0) * 44100.0 / N;
    const double one = a.getMagnitudeForFrequency (f);

    // Neighbouring linear phase bands share one engine: the first heads the run and the second has
    // none of its own. Both have equal settings, so the head's spectrum holds the square of one
    // band's magnitude; a magnitude of 2 would read 4.
    EXPECT_TRUE (a.isRunHead());
    EXPECT_FALSE (b.isRunHead());
    EXPECT_FALSE (b.getEngine().isActive());
    EXPECT_NEAR (spectrumOf (a, f), one * one, 1e-6);

    // A muted band leaves its run's spectrum.
    b.setMuted (true);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (spectrumOf (a, f) - one) < 1e-6; }, 5000));
    b.setMuted (false);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (spectrumOf (a, f) - one * one) < 1e-6; }, 5000));

    // A muted head hands its run on.
    a.setMuted (true);
    ASSERT_TRUE (pumpUntil ([&] { return b.isRunHead() && ! a.isRunHead(); }, 5000));
    EXPECT_TRUE (b.getEngine().isActive());
    EXPECT_NEAR (spectrumOf (b, f), one, 1e-6);
    a.setMuted (false);
    ASSERT_TRUE (pumpUntil ([&] { return a.isRunHead() && ! b.isRunHead(); }, 5000));

    // A non-head band turning dynamic runs its own engine and leaves the head's run.
    b.getRatio().setValue (-1.0);
    // This change is made on the message thread and is checked without pumping, so the regrouping
    // has to be done when setValue returns. The mute changes above, in contrast, are waited for.
    EXPECT_TRUE (b.isDynamic());
    EXPECT_TRUE (b.getEngine().isActive());
    EXPECT_GT (b.getEngineLatency(), 0);
    EXPECT_NEAR (spectrumOf (a, f), one, 1e-6);
    EXPECT_NEAR (spectrumOf (b, f), one, 1e-6);
}

TEST (EQSceneBand, aMutedHeadsRunAndANonHeadTurningDynamicStillFilterTheBlock)
{
    enum class Change
    {
        muteHead,
        secondTurnsDynamic
    };
    for (auto change : {Change::muteHead, Change::secondTurnsDynamic})
    {
        SCOPED_TRACE ((int) change);
        EQSceneDouble scene;
        auto& a = scene.addBand();
        auto& b = scene.addBand();
        for (auto* x : {&a, &b})
        {
            x->setGain (0.6);
            x->setFrequency (0.5);
            x->getLinearPhase().setValue (1.0);
        }

        if (change == Change::muteHead)
        {
            a.setMuted (true);
            ASSERT_TRUE (pumpUntil ([&] { return b.isRunHead(); }, 5000));
        }
        else
        {
            // Full EQ below the threshold: the quiet sine gets the band's whole filter.
            b.getRatio().setValue (-1.0);
            // The sine of 0.25 lies at -12 dB and leaves the first band, at 0.6 * 15 = 9 dB, no
            // louder than about -3 dB. It therefore stays below the threshold, where ratio -1
            // means full EQ.
            b.setBandPassDetector (false);
        }

        const int N = 8192;
        const double f = std::round (b.getFrequency().getFrequency() * N / 44100.0) * 44100.0 / N;
        const double w = 2.0 * pi * f / 44100.0;
        const double m = b.getMagnitudeForFrequency (f);
        // With the head muted only one filter is left. In the other case both bands filter in
        // turn, each with its own engine, so the gains multiply and the latencies add up to 2 *
        // 12287 = 24574 frames.
        const double expected = change == Change::muteHead ? m : m * m;
        const int latency = a.getEngineLatency() + b.getEngineLatency();
        EXPECT_EQ (latency, (change == Change::muteHead ? 1 : 2) * (3 * 4096 - 1));

        SSE2Buffer block (512);
        double peak = 0.0;
        for (int k = 0; k * 512 < latency + 3 * N; ++k)
        {
            for (int i = 0; i < 512; ++i)
                block[i] = _mm_set1_pd (0.25 * std::sin (w * (k * 512 + i)));
            scene.process (block);
            if (k * 512 > latency + N)
                for (int i = 0; i < 512; ++i)
                    peak = std::max (peak, std::abs (lane (block, i, 0)));
        }
        EXPECT_NEAR (BiquadPeakEQCoeffs::gainToDecibels (peak / 0.25), BiquadPeakEQCoeffs::gainToDecibels (expected),
                     0.1);
    }
}

//==============================================================================
TEST (EQSceneBand, aSideChainSourceBlockIsUsedOnlyWhenNewAtTheBandsRateAndNotGone)
{
    enum class When
    {
        afterSwap,
        beforeSwap,
        otherRate,
        gone,
        noSource
    };
    struct Case
    {
        const char* what;
        When when;
        bool used;
    };
    const Case cases[] = {
        {"new block at the rate", When::afterSwap, true},
        {"block not new since the band took the source", When::beforeSwap, false},
        {"block at another rate", When::otherRate, false},
        {"source gone", When::gone, false},
        {"name without instance", When::noSource, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EQSceneDouble scene (88200.0, 128);
        auto source = juce::ReferenceCountedObjectPtr<SideChainSource> (new SideChainSource (128));
        // When the source is not registered, the name set below leads to nothing, and the band has
        // to fall back on its own input.
        if (c.when != When::noSource)
            scene.sources["loud"] = source;

        auto& band = scene.addBand (false);
        band.setBandType (7);
        band.setGain (0.4);
        band.getRatio().setValue (1.0);
        settle (scene);

        // 4.0 is about +12 dB, twice the band's 6 dB of gain, so hearing this block opens the fade
        // fully. The band's own noise opens nothing, and the output factor, the amplitude factor
        // or 1, tells which of the two was heard.
        const auto loud = constant (128, 4.0);
        // A block written before the band takes the source counts as old, although the band has
        // never read it. The order of this write and the next call is the whole difference from
        // the first case.
        if (c.when == When::beforeSwap)
            source->write (loud, 128, 88200.0);
        band.setSideChainSource ("loud");
        if (c.when == When::afterSwap || c.when == When::gone)
            source->write (loud, 128, 88200.0);
        if (c.when == When::otherRate)
            source->write (loud, 128, 44100.0);
        if (c.when == When::gone)
            source->markGone();

        // The own input stays below the threshold.
        const auto input = noise (128);
        auto block = input;
        scene.process (block);
        const double a = band.getAmplitudeFactor();
        for (int i = 0; i < 128; ++i)
            ASSERT_NEAR (lane (block, i, 0), (c.used ? a : 1.0) * lane (input, i, 0), 1e-9) << i;
    }
}

TEST (EQSceneBand, theSideChainSourceCopiesAtMostTheBlockAndSwapsWithoutTheAudioThreadsCount)
{
    SideChainSource source (64);
    // The reader's own mark, carried from call to call. The second read returns 0 because nothing
    // was written since the first, and not because the source is empty.
    std::uint64_t seen = 0;
    SSE2Buffer out (16), in = constant (100, 0.5);

    source.write (in, 100, 48000.0);
    EXPECT_EQ (source.readNewBlock (out, 16, 48000.0, seen), 16);
    EXPECT_EQ (source.readNewBlock (out, 16, 48000.0, seen), 0);

    // Ten frames are fewer than the room for 16, so the count returned is that of the written
    // block.
    source.write (in, 10, 48000.0);
    EXPECT_EQ (source.readNewBlock (out, 16, 48000.0, seen), 10);

    // A band's block longer than the source's: the rest of the side chain is the band's own.
    EQSceneDouble scene (88200.0, 64);
    auto shortSource = juce::ReferenceCountedObjectPtr<SideChainSource> (new SideChainSource (8));
    scene.sources["s"] = shortSource;
    auto& band = scene.addBand (false);
    band.setBandType (7);
    band.setGain (0.4);
    band.getRatio().setValue (1.0);
    settle (scene);
    band.setSideChainSource ("s");
    // The three references are the local pointer, the scene's map and the band.
    EXPECT_EQ (shortSource->getReferenceCount(), 3);

    shortSource->write (constant (64, 4.0), 64, 88200.0);
    const auto input = noise (64);
    auto block = input;
    scene.process (block);
    // The envelope falls slowly: frames past the copy still carry it, so only the copy is checked.
    EXPECT_NEAR (lane (block, 0, 0), band.getAmplitudeFactor() * lane (input, 0, 0), 1e-9);

    // An empty name drops the source, and the band's reference goes with it at once, on this
    // thread.
    band.setSideChainSource ({});
    EXPECT_EQ (shortSource->getReferenceCount(), 2);
    EXPECT_EQ (band.getSideChainSource(), nullptr);
}

TEST (EQSceneBand, aBandDependsOnTheNodeOfItsSideChainSource)
{
    // Declared before the scene and so destroyed after it, which keeps the node alive as long as
    // the source that was given its address.
    struct Node : DependecyNode
    {
    } node, other;

    EQSceneDouble scene;
    scene.sources["n"] = new SideChainSource (16, &node);
    auto& band = scene.addBand (false);
    EXPECT_FALSE (band.dependsOn (node));
    band.setSideChainSource ("n");
    EXPECT_TRUE (band.dependsOn (node));
    EXPECT_FALSE (band.dependsOn (other));
    // The band still has the source set here; marking the source gone is enough to end the
    // dependency.
    scene.sources["n"]->markGone();
    EXPECT_FALSE (band.dependsOn (node));
}

//==============================================================================
TEST (EQSceneBand, hostAutomationOnAnotherThreadUpdatesCoefficientsAtOnceAndDefersTheRest)
{
    EQSceneDouble scene;
    auto& band = scene.addBand();
    settle (scene);
    const int regroupsBefore = scene.regroups;

    // The starting values are ones the checks below reject, so a host thread that never got that
    // far could not pass.
    int allocations = -1;
    double b0 = 0.0;
    bool runningAfterSet = true;
    std::thread host ([&] {
        AllocationCounter counter;
        band.setGain (0.8);
        // Read before the type changes. A gain of 0.8 is +12 dB, and a b0 above 1 shows that the
        // coefficients had already followed on this thread.
        b0 = band.getCoefficients().b0;
        band.setBandType (8);
        band.getRatio().setValue (0.5);
        // The count is taken before linear phase is switched on, so only the gain, type and ratio
        // changes are held to zero allocations.
        allocations = counter.getCount();

        band.getLinearPhase().setValue (1.0);
        runningAfterSet = band.getEngine().getNumRunningWorkers() > 0;
    });
    // The join orders the host thread's writes before the reads below, which is why plain
    // variables are enough.
    host.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (b0, 1.0);
    // The design for the new type, the enabled flags and the icons wait for the message thread too.
    const double cutoff = band.getFrequency().getFrequency();
    EXPECT_FALSE (band.getRatio().isEnabled());
    // No thread was started on the host's thread, and the structural steps wait for the message thread.
    EXPECT_FALSE (runningAfterSet);
    EXPECT_EQ (scene.regroups, regroupsBefore);
    // Pumping lets the deferred steps run. Only then are the workers started, the bands regrouped,
    // the ratio enabled and the new type's design in place.
    ASSERT_TRUE (pumpUntil ([&] { return band.getEngine().getNumRunningWorkers() == 2; }, 5000));
    EXPECT_GT (scene.regroups, regroupsBefore);
    EXPECT_TRUE (band.getRatio().isEnabled());
    EXPECT_NEAR (BiquadPeakEQCoeffs::gainToDecibels (band.getMagnitudeForFrequency (cutoff)), -3.0103, 1e-3);
}

TEST (EQSceneBand, anEngineOrderAboveTheLimitRunsAt16AndIsReported)
{
    struct Case
    {
        // The order that runs is the scene's order plus the stages, held at 16. 13 + 3 just
        // reaches 16 and is not reported as limited, while 16 + 4 = 20 is. At order 16 the latency
        // is 3 * 32768 - 1 = 98303 frames.
        int sceneOrder, stages, runs;
        bool limited;
    };
    for (auto c : {Case{13, 0, 13, false}, Case{13, 3, 16, false}, Case{16, 4, 16, true}, Case{16, 6, 16, true}})
    {
        SCOPED_TRACE (juce::String (c.sceneOrder) + " + " + juce::String (c.stages));
        EQSceneDouble scene;
        scene.engineOrder = c.sceneOrder;
        scene.stages = c.stages;
        auto& band = scene.addBand();
        band.getLinearPhase().setValue (1.0);
        EXPECT_EQ (band.isOrderLimited(), c.limited);
        EXPECT_EQ (band.getEngineLatency(), 3 * (1 << (c.runs - 1)) - 1);
    }
}

TEST (EQSceneBand, theBandPassDetectorHearsOnlyTheSideChainNearTheBand)
{
    struct Case
    {
        double hz;
        bool heard;
    };
    // Both sines are equally loud, about +6 dB and so enough to open the fade of a 6 dB band. Only
    // the detector, tuned to the band at 1000 Hz, can tell them apart.
    for (auto c : {Case{1000.0, true}, Case{30.0, false}})
    {
        SCOPED_TRACE (c.hz);
        EQSceneDouble scene (88200.0, 512);
        auto& band = scene.addBand (true);
        band.setFrequency (band.getFrequency().fromFrequency (1000.0));
        band.setGain (0.4);
        band.getRatio().setValue (1.0);
        band.setExternalSideChain (true);
        settle (scene);
        EXPECT_NEAR (band.getBandPassDetector()->getFrequency().getFrequency(), 1000.0, 1e-6);

        SSE2Buffer side (512), block (512);
        scene.second = &side;
        // The sine's phase runs on across blocks through k * 512 + i. The 8192 frames are about 93
        // ms, which gives the detector and the envelope time to settle before the last block's mix
        // value is read.
        for (int k = 0; k < 16; ++k)
        {
            for (int i = 0; i < 512; ++i)
                side[i] = _mm_set1_pd (2.0 * std::sin (2.0 * pi * c.hz * (k * 512 + i) / 88200.0));
            block = noise (512, (unsigned) k);
            scene.process (block);
        }
        if (c.heard)
            EXPECT_GT (band.getFirstMixValue(), 0.8f);
        else
            EXPECT_LT (band.getFirstMixValue(), 0.1f);
    }
}

TEST (EQSceneBand, restoredValuesOutsideTheirRangesStayFinite)
{
    struct Case
    {
        const char* name;
        double value;
    };
    // Supplies the real parameter names, so the table can use short keys without repeating how the
    // band spells them.
    EQSceneBand probe (false);
    const juce::String typeName = probe.getType().getName();
    const juce::String widthName = probe.getWidthParameter().getName();
    const juce::String gainName = probe.getGain().getName();
    const juce::String channelName = probe.getChannelParameter().getName();

    const Case cases[] = {
        {"chan", 7.0},         {"type", 15.0},       {"range", 1e6},     {"Q", 400.0},
        {"gainQ", 1e9},        {"boostRatio", -1e4}, {"ratio", 1e6},     {"threshold", -1e6},
        {"gain", 1e6},         {"frequency", 20000.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Half of this rate is 16 kHz, so the restored 20000 lies above what the filter can
        // represent.
        EQSceneDouble scene (32000.0, 256);
        auto& band = scene.addBand();
        band.getRatio().setValue (0.5);
        band.getFrequency().setValue (0.9);

        juce::XmlElement element ("band");
        band.writeXml (&element, XmlFlags::fullState);
        const juce::String n = c.name;
        const juce::String name = n == "type" ? typeName : n == "Q" ? widthName : n == "gain" ? gainName
                                : n == "chan" ? channelName : n == "gainQ" ? juce::String ("gainQinteraction")
                                : n == "frequency" ? band.getFrequency().getName() : n;
        juce::XmlElement* p = nullptr;
        // The channel parameter is picked by its type attribute among the direct children, not by
        // name; if several carry one, the last is used.
        if (n == "chan")
        {
            for (auto* child : element.getChildWithTagNameIterator ("parameter"))
                if (child->hasAttribute ("type"))
                    p = child;
        }
        else
        {
            p = findParameter (element, name);
        }
        ASSERT_NE (p, nullptr) << name;
        p->setAttribute ("value", c.value);
        if (n == "frequency")
            p->setAttribute ("absolute", 1);

        band.readXml (&element, XmlFlags::fullState, nullptr);
        settle (scene);

        EXPECT_GE (band.getChannelIndex(), 0);
        EXPECT_LE (band.getChannelIndex(), 4);
        EXPECT_GE (band.getLimitedBandType(), 0);
        EXPECT_LE (band.getLimitedBandType(), 10);

        // Twenty blocks and not one, because an unstable filter may need some time to grow past
        // the bound.
        for (int k = 0; k < 20; ++k)
        {
            auto block = noise (256, (unsigned) k);
            scene.process (block);
            ASSERT_TRUE (allFinite (block)) << k;
        }
        EXPECT_TRUE (std::isfinite (band.getResponseY (0.5, true)));
    }
}

TEST (EQSceneBand, aBandAbove20kHzAt32kHzStaysStableWhileItSmooths)
{
    EQSceneDouble scene (32000.0, 256);
    auto& band = scene.addBand();
    // There is no settle call here on purpose of the test: the values glide while the blocks run,
    // so the coefficients in between are exercised too. Full gain is +15 dB, about 5.6 times, so
    // noise of 0.5 stays far below the bound of 100 in a stable filter.
    band.setGain (1.0);
    band.setFrequency (1.0); // 20 kHz
    for (int k = 0; k < 40; ++k)
    {
        auto block = noise (256, (unsigned) k);
        scene.process (block);
        ASSERT_TRUE (allFinite (block, 100.0)) << k;
    }
}

//==============================================================================
TEST (EQSceneBand, afterPrepareABlockAllocatesNothing)
{
    struct Case
    {
        const char* what;
        bool dynamic, linearPhase;
        int factor;
    };
    for (auto c : {Case{"static", false, false, 1}, Case{"static, factor 4", false, false, 4},
                   Case{"dynamic with detector", true, false, 2}, Case{"linear phase", false, true, 1},
                   Case{"linear phase dynamic", true, true, 1}})
    {
        SCOPED_TRACE (c.what);
        EQSceneDouble scene (44100.0, 256);
        // The factor multiplies the frames of a block: 256 * 4 = 1024 have to fit without any
        // buffer growing.
        scene.factor = c.factor;
        auto& band = scene.addBand();
        band.setGain (0.5);
        if (c.dynamic)
            band.getRatio().setValue (0.7);
        if (c.linearPhase)
            band.getLinearPhase().setValue (1.0);
        ASSERT_EQ (band.hasBandPassDetector(), true);

        const int frames = 256 * c.factor;
        // All blocks are made before the counter starts, so their own memory is not counted and
        // only the processing is measured.
        std::vector<SSE2Buffer> blocks;
        for (int k = 0; k < 24; ++k)
            blocks.push_back (noise (frames, (unsigned) k));

        AllocationCounter counter;
        for (auto& b : blocks)
            scene.process (b);
        EXPECT_EQ (counter.getCount(), 0) << counter.getLargest();
    }
}

TEST (EQSceneBand, withoutASceneOrAtScaleZeroNothingIsProcessed)
{
    EQSceneBand alone;
    EXPECT_FALSE (alone.isProcessed());
    EXPECT_EQ (alone.getGainRange(), 15.0);
    // Without a scene there is no scale to convert decibels with, and the text leaves the gain at
    // 0. In the scene below, "6 dB" becomes 6 / 15 = 0.4, and a text without a number returns the
    // current value, 1.0.
    EXPECT_EQ (alone.textToValue (alone.getGain(), "6"), 0.0);

    EQSceneDouble scene;
    auto& band = scene.addBand();
    band.setGain (1.0);
    EXPECT_NEAR (band.textToValue (band.getGain(), "6 dB"), 0.4, 1e-12);
    EXPECT_EQ (band.textToValue (band.getGain(), "loud"), 1.0);
    // At scale 0 even a band at full gain has no effect, so it is not processed and the block must
    // come back bit for bit.
    scene.scale = 0.0;
    EXPECT_FALSE (band.isProcessed());
    const auto input = noise (64);
    auto block = input;
    scene.process (block);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (lane (block, i, 0), lane (input, i, 0));
}

TEST (EQSceneBand, deletingADetectorOrABandDuringUseIsSafe)
{
    EQSceneDouble scene;
    auto& band = scene.addBand();
    band.getRatio().setValue (1.0);
    band.setBandPassDetector (false);
    band.setBandPassDetector (true);
    auto block = noise (512);
    scene.process (block);
    EXPECT_TRUE (allFinite (block));

    band.getLinearPhase().setValue (1.0);
    // The band leaves the visible list at once but stays in the processing array, in transition,
    // since its linear phase engine is still part of the audio path.
    band.removeToTrash (nullptr);
    EXPECT_FALSE (scene.isInBandList (band));
    EXPECT_TRUE (scene.isInProcessingArray (band));
    EXPECT_TRUE (band.isInTransition());
}
