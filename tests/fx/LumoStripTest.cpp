/*
 * Tests a stereo compressor strip from its registration down to single samples. Each test makes a
 * fresh strip, sets parameters between blocks, sends constant or sine blocks through the double or
 * the routing path, and then reads the output, the meters or the strip's inner state. Gain, filter
 * history and envelopes carry over from one block to the next, which is why constants are run for
 * many blocks before a value is read. Side-chain content must not carry over in this way, and one
 * test is devoted to that. The helpers share one block size and rate, about 11.6 ms per block.
 */
#include "AllocationCounter.h"
#include "ChainTestTypes.h"
#include "FactoryChecks.h"
#include "HeldLock.h"

#include "Orbolib/gui/ParameterPropertyComp.h"
#include "Orbolib/fx/LumoStrip.h"
#include "Orbolib/fx/MultiFXChainElemtentManager.h"
#include "Orbolib/fx/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int blockSize = 512;
constexpr double rate = 44100.0;

std::unique_ptr<LumoStrip> makeLumo (bool prepared = true)
{
    // The unique_ptr takes over what the factory made. The result is null if that is not a
    // LumoStrip, and tests that pass false prepare the strip on their own or need no rate.
    auto* made = LumoStrip::registerFactory()->create (nullptr);
    std::unique_ptr<LumoStrip> l (dynamic_cast<LumoStrip*> (made));
    if (l != nullptr && prepared)
        l->prepare (blockSize, rate);
    return l;
}

// The settings under which a constant 10 settles at a gain of about 0.1708.
void setLimiting (LumoStrip& l)
{
    // With mix at 1, makeup at 0 and the flat revision, which runs no voicing filter, the output
    // is close to input times gain. That lets the tests read the gain off the signal.
    l.getRatio().setValue (1.0);
    l.getKnee().setValue (0.0);
    l.getThreshold().setValue (0.0);
    l.getHighpass().setValue (0.0);
    l.getRevision().setValue ((double)LumoStrip::flat);
    l.getMix().setValue (1.0);
    l.getMakeup().setValue (0.0);
}

// Blocks of a constant pair through the double path; the last block.
SSE2Buffer settle (LumoStrip& l, double first, double second, int blocks)
{
    // The :: selects the shared helper of the same name; this one just fills in the block size.
    return ::settle (l, blockSize, first, second, blocks);
}

// A full-scale 1 kHz sine in both lanes, starting at frame `offset`.
SSE2Buffer sine (int offset)
{
    SSE2Buffer b (blockSize);
    // The phase comes from offset + k. A block holds about 11.6 periods, so blocks that each began
    // at phase 0 would click at their borders.
    for (int k = 0; k < blockSize; ++k)
        b[k] = _mm_set1_pd (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (offset + k) / rate));
    return b;
}

// A full-scale stereo signal (1 kHz and 700 Hz) starting at frame `offset`.
SSE2Buffer sines (int offset)
{
    SSE2Buffer b (blockSize);
    for (int k = 0; k < blockSize; ++k)
    {
        const double t = (offset + k) / rate;
        // _mm_set_pd takes the upper lane first: 1 kHz goes to the first lane, 700 Hz to the
        // second.
        b[k] = _mm_set_pd (std::sin (2.0 * juce::MathConstants<double>::pi * 700.0 * t),
                           std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t));
    }
    return b;
}

} // namespace

TEST (LumoStrip, isRegisteredAsLumofexWithItsParametersAndRows)
{
    expectRegisteredOnce<LumoStrip> ({"dynamic", "Lumofex", "Lumofexicon", false});

    auto l = makeLumo (false);
    ASSERT_NE (l, nullptr);
    EXPECT_EQ (l->getName(), "Lumofex");
    // The order matters as well as the names: fourteen settings come first and four meter values
    // follow at indices 14 to 17, which are read by index below.
    EXPECT_EQ (parameterNames (l->getParameters()),
               "threshold,ratio,attack,release,makeup,mix,inputGain,ms,link,knee,"
               "highpass,externalSC,ecoMode,revision,input1,input2,reduction1,"
               "reduction2");
    EXPECT_EQ (parameterNames (l->getMainParameters()), "threshold,ratio,attack,release,makeup");
    EXPECT_EQ (parameterNames (l->getToolbarParameters()), "revision,ecoMode");

    struct Row
    {
        Parameter& p;
        const char* icon;
        double minimum, maximum, value;
    };
    // The rows also take in scListen, saturation and headroom, which are missing from the lists
    // above and so are reached through their getters.
    const Row rows[] = {
        {l->getThreshold(), "threshold", -50.0, 0.0, 0.0},
        {l->getRatio(), "ratio", 0.0, 1.0, 0.0},
        {l->getAttack(), "attack", 0.0, 1.0, 0.0},
        {l->getRelease(), "release", 0.0, 1.0, 0.0},
        {l->getMakeup(), "makeup", 0.0, 50.0, 0.0},
        {l->getMix(), "percentage", 0.0, 1.0, 1.0},
        {l->getMs(), "ms", 0.0, 1.0, 0.0},
        {l->getLink(), "link", 0.0, 1.0, 0.8},
        {l->getKnee(), "knee", 0.0, 1.0, 0.1},
        {l->getHighpass(), "hp", 0.0, 500.0, 0.0},
        {l->getExternalSC(), "sidechain", 0.0, 1.0, 0.0},
        {l->getEcoMode(), "saturationBypass", 0.0, 1.0, 0.0},
        {l->getRevision(), "rev", 0.0, 3.0, 0.0},
        {l->getInputGain(), "volume", -128.0, 128.0, 0.0},
        {l->getScListen(), nullptr, 0.0, 1.0, 0.0},
        {l->getSaturation(), nullptr, 0.0, 1.0, 1.0},
        {l->getHeadroom(), "volume", -100.0, 100.0, 100.0},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.p.getName());
        // A null icon marks a row whose icon is left unchecked.
        if (r.icon != nullptr)
            EXPECT_EQ (r.p.getIconName(), r.icon);
        EXPECT_EQ (r.p.getMinimum(), r.minimum);
        EXPECT_EQ (r.p.getMaximum(), r.maximum);
        EXPECT_DOUBLE_EQ (r.p.getValue(), r.value);
    }
    // Decibels to factor: 100 dB is 10^(100 / 20) = 100000. The noise gain of 0.0001 below is -80
    // dB in the same way.
    EXPECT_NEAR (l->getHeadroom().getGain(), 100000.0, 1e-6);
    EXPECT_NEAR (l->getNoise().getGain().getGain(), 0.0001, 1e-12);

    auto& revision = l->getRevision();
    // Stops the test here if the count is wrong, since the loop below indexes four options.
    ASSERT_EQ (revision.getNumOptions(), 4);
    const char* options[] = {"classic", "flat", "dark", "soft"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (revision.getOptions()[i]->getName(), options[i]);
        EXPECT_EQ (revision.getOptions()[i]->getValue(), (double)i);
    }

    auto all = l->getParameters();
    EXPECT_EQ (all[14]->getMinimum(), -50.0);
    EXPECT_EQ (all[15]->getMaximum(), 0.0);
    EXPECT_EQ (all[16]->getMinimum(), 0.0);
    EXPECT_EQ (all[17]->getMaximum(), 24.0);
    // Compares addresses: the list must hand out the meters' own parameters, not copies that would
    // never move.
    EXPECT_EQ (all[14], &l->getInputMeter().getGain1());
    EXPECT_EQ (all[17], &l->getReductionMeter().getGain2());

    auto props = l->getPropertyComponents();
    ASSERT_EQ (props.size(), 3);
    std::vector<Parameter*> shown;
    for (auto* row : props)
    {
        auto* p = dynamic_cast<ParameterPropertyComp*> (row);
        // A row of another kind is kept as null, so the positions checked below stay right.
        shown.push_back (p != nullptr ? p->getParameter() : nullptr);
    }
    EXPECT_EQ (shown[0], &l->getMono());
    EXPECT_EQ (shown[1], &l->getRevision());
    EXPECT_EQ (shown[2], &l->getEcoMode());
    // The components are handed over to the caller, so they are deleted here.
    for (auto* row : props)
        delete row;
}

TEST (LumoStrip, theVoicingBandsHoldTheirFixedSettings)
{
    // Prepared, because the angular frequency checked below depends on the sample rate.
    auto l = makeLumo();
    struct Case
    {
        int revision, type;
        double hz, q, gainValue;
    };
    // Flat has no row here, as it runs no voicing filter. 10^0.3333 is a Q of about 2.154.
    const Case cases[] = {
        {LumoStrip::classic, 4, 6000.0, std::pow (10.0, 0.3333), 0.0},
        {LumoStrip::dark, 2, 5000.0, std::pow (10.0, 0.3333), 1.0},
        {LumoStrip::soft, 0, 6000.0, 1.0, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.revision);
        auto& band = l->getVoicingBand (c.revision);
        EXPECT_EQ (band.getBandType(), c.type);
        EXPECT_NEAR (band.getFrequency().getFrequency(), c.hz, 1e-9);
        // For 6000 Hz at 44.1 kHz this is about 0.855 radians per frame.
        EXPECT_NEAR (band.getAngularFrequency(), 2.0 * juce::MathConstants<double>::pi * c.hz / rate, 1e-12);
        EXPECT_NEAR (band.getWidthParameter().getWidth(), c.q, 1e-12);
        // Asked for as 3.5; the clamped gain keeps 1, that is 15 dB.
        EXPECT_EQ (band.getGain().getValue(), c.gainValue);
    }
}

TEST (LumoStrip, channelConfigurationDecidesInputsAndTheSideChainSwitch)
{
    auto l = makeLumo (false);
    EXPECT_EQ (l->getNumInputs(), 4);
    EXPECT_FALSE (l->getExternalSC().isReadOnly());
    l->getMono().setValue (1.0);
    EXPECT_EQ (l->getNumInputs(), 2);
    // Mono goes back to 0 first, so the counts below follow from the channel configuration alone.
    l->getMono().setValue (0.0);

    // With no more inputs than outputs there is no pair left for a side chain, so the switch is
    // locked. Four inputs for two outputs free it again.
    l->setChannelConfiguration (2, 2);
    EXPECT_TRUE (l->getExternalSC().isReadOnly());
    EXPECT_EQ (l->getNumInputs(), 1);
    l->setChannelConfiguration (4, 2);
    EXPECT_FALSE (l->getExternalSC().isReadOnly());
}

TEST (LumoStrip, savesItsFourteenListedParametersUnderItsTypename)
{
    auto l = makeLumo();
    // None of these values is a default, so a restore that silently left the defaults in place
    // would fail below.
    l->getThreshold().setValue (-12.0);
    l->getRatio().setValue (0.5);
    l->getAttack().setValue (0.4);
    l->getRelease().setValue (0.7);
    l->getInputGain().setValue (3.0);
    l->getRevision().setValue (3.0);
    l->getEcoMode().setValue (1.0);
    l->getHighpass().setValue (120.0);

    juce::XmlElement parent ("chain");
    l->addToXml (&parent, XmlFlags::fullState);
    // The element still belongs to parent, which has to outlive each use of stored.
    auto* stored = parent.getChildElement (0);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getTagName(), "lumostrip");
    EXPECT_EQ (stored->getStringAttribute ("type"), "lumostrip");
    EXPECT_EQ (stored->getStringAttribute ("typename"), "Lumofex");

    auto* list = stored->getChildByName ("parameters");
    ASSERT_NE (list, nullptr);
    // These are the listed parameters without the four meter values, which are measurements and
    // not settings.
    EXPECT_EQ (list->getNumChildElements(), 14);
    juce::StringArray saved;
    for (auto* p : list->getChildIterator())
        saved.add (p->getStringAttribute ("name"));
    // Both lists are sorted because the order in the file is not part of the promise, just the set
    // of names.
    saved.sort (false);
    juce::StringArray expected ({"threshold", "ratio", "attack", "release", "makeup", "mix", "inputGain",
                                 "ms", "link", "knee", "highpass", "externalSC", "ecoMode", "revision"});
    expected.sort (false);
    EXPECT_EQ (saved, expected);

    // Neither the unlisted parameters nor the members' own are written.
    const auto text = stored->toString();
    // The escaped quotes make saturation and gain match as whole attribute values, so a longer
    // name that contains one of them does not count.
    for (const char* absent : {"scListen", "headroom", "\"saturation\"", "input1", "reduction1", "\"gain\""})
        EXPECT_FALSE (text.contains (absent)) << absent;

    auto restored = restoredThroughRegistry<LumoStrip> (stored, blockSize, rate);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getThreshold().getValue(), -12.0);
    EXPECT_EQ (restored->getRatio().getValue(), 0.5);
    EXPECT_EQ (restored->getInputGain().getValue(), 3.0);
    EXPECT_EQ (restored->getRevision().getValue(), 3.0);
    EXPECT_EQ (restored->getEcoMode().getValue(), 1.0);
    EXPECT_EQ (restored->getHighpass().getValue(), 120.0);

    // The restored times reach the smoother through the recalculator.
    const auto& s = restored->getGainSmoother();
    EXPECT_DOUBLE_EQ (_mm_cvtsd_f64 (s.attackCoefficient), LumoStrip::attackCoefficient (0.4, rate));
    EXPECT_DOUBLE_EQ (_mm_cvtsd_f64 (s.releaseCoefficient), LumoStrip::releaseCoefficient (0.7, rate));
}

TEST (LumoStrip, theAttackAndReleaseCoefficientsFollowTheirValuesAndTheRate)
{
    struct Case
    {
        const char* what;
        double attack, release, atRate, expectedAttack, expectedRelease;
    };
    // Each expectation is 1 - exp (-1 / (t x rate)) with t in seconds. Attack spans 0.033 to 0.533
    // and release 0.033 to 10.033. For 0.033 s at 44.1 kHz that is about 1455 frames and a
    // coefficient near 0.00069.
    const Case cases[] = {
        {"defaults", 0.0, 0.0, 44100.0, 1.0 - std::exp (-1.0 / (0.033 * 44100.0)),
         1.0 - std::exp (-1.0 / (0.033 * 44100.0))},
        {"both at 1", 1.0, 1.0, 44100.0, 1.0 - std::exp (-1.0 / (0.533 * 44100.0)),
         1.0 - std::exp (-1.0 / (10.033 * 44100.0))},
        {"both at 1, 96 kHz", 1.0, 1.0, 96000.0, 1.0 - std::exp (-1.0 / (0.533 * 96000.0)),
         1.0 - std::exp (-1.0 / (10.033 * 96000.0))},
        {"restored outside 0..1: limited", -2.0, 3.0, 44100.0, 1.0 - std::exp (-1.0 / (0.033 * 44100.0)),
         1.0 - std::exp (-1.0 / (10.033 * 44100.0))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto l = makeLumo (false);
        l->prepare (blockSize, c.atRate);

        // Restoring does not clamp, so the values arrive as written.
        juce::XmlElement parameters ("parameters");
        // Builds the same form that saving writes: one parameter element per value, with its name
        // and value as attributes.
        for (auto [name, v] : {std::pair<const char*, double>{"attack", c.attack}, {"release", c.release}})
        {
            auto* p = parameters.createNewChildElement ("parameter");
            p->setAttribute ("name", name);
            p->setAttribute ("value", v);
        }
        l->getAttack().restoreFromParentXml (parameters, XmlFlags::fullState, nullptr);
        l->getRelease().restoreFromParentXml (parameters, XmlFlags::fullState, nullptr);
        // The parameter itself keeps -2 or 3. The limiting to 0..1 therefore has to happen where
        // the coefficient is computed, which the checks below confirm.
        EXPECT_EQ (l->getAttack().getValue(), c.attack);
        EXPECT_EQ (l->getRelease().getValue(), c.release);

        const auto& s = l->getGainSmoother();
        EXPECT_DOUBLE_EQ (_mm_cvtsd_f64 (s.attackCoefficient), c.expectedAttack);
        EXPECT_DOUBLE_EQ (_mm_cvtsd_f64 (s.releaseCoefficient), c.expectedRelease);
        EXPECT_EQ (s.rate, c.atRate);
    }
}

TEST (LumoStrip, anAttackOrReleaseEditDuringABlockLandsAfterIt)
{
    // Getter, coefficient function and smoother field are held as pointers, so attack and release
    // run through the same steps.
    struct Case
    {
        const char* what;
        PercentageParameter& (LumoStrip::*parameter)();
        double (*coefficient) (double, double) noexcept;
        __m128d LumoStrip::StripGainSmoother::*stored;
    };
    const Case cases[] = {
        {"attack", &LumoStrip::getAttack, &LumoStrip::attackCoefficient,
         &LumoStrip::StripGainSmoother::attackCoefficient},
        {"release", &LumoStrip::getRelease, &LumoStrip::releaseCoefficient,
         &LumoStrip::StripGainSmoother::releaseCoefficient},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto l = makeLumo();
        // Taken before the edit, so the test can tell a new coefficient from one that was never
        // written.
        const auto before = _mm_cvtsd_f64 (l->getGainSmoother().*c.stored);

        // The block holds the realtime lock: the new coefficient waits until it has ended.
        EXPECT_FALSE (endsWhileLockIsHeld (
            l->getRealtimeOverSampler().getLock(), [&] { ((*l).*c.parameter)().setValue (0.7); }, 30));
        // endsWhileLockIsHeld joins the editing thread before it returns. The edit was still
        // waiting after 30 ms with the lock held, and by now it has gone through.
        EXPECT_NE (_mm_cvtsd_f64 (l->getGainSmoother().*c.stored), before);
        EXPECT_EQ (_mm_cvtsd_f64 (l->getGainSmoother().*c.stored), c.coefficient (0.7, rate));
    }
}

TEST (LumoStrip, aConstantTenSettlesAtTheFedBackGainNotAtTheThreshold)
{
    auto l = makeLumo();
    setLimiting (*l);

    // 200 blocks are about 2.3 s, many times the shortest attack of 0.033 s, so the gain has come
    // to rest.
    const auto out = settle (*l, 10.0, 10.0, 200);
    // e = 5 + 5 gain and gain = c(e) / e.
    EXPECT_NEAR (lane (out, blockSize - 1, 0), 1.708, 2e-3);
    // Worked through: with a gain of 0.1708 e is 5 + 5 x 0.1708 = 5.854, and gain times e is 1,
    // the threshold of 0 dB. The output itself is 10 x 0.1708 = 1.708 and stays above that
    // threshold.
    EXPECT_NEAR (lane (out, blockSize - 1, 1), 1.708, 2e-3);
    const double gain = _mm_cvtsd_f64 (l->getStateBlock()[1]);
    EXPECT_NEAR (gain, 0.1708, 2e-4);
    // The meter holds the reduction as a factor, here 1 / 0.1708, or about 5.85. A value of 1
    // means no reduction.
    EXPECT_GT (l->getReductionMeter().getPeak (0), 5.8);
}

TEST (LumoStrip, defaultsAreNearlyTransparentAndTheReductionMeterStaysAtZeroDecibels)
{
    auto l = makeLumo();
    __m128d seed;
    // Starts a second noise generator in the same state as the strip's own, so the added noise can
    // be predicted sample by sample.
    NoiseGenerator::initState (seed);

    double errorSquares = 0.0, signalSquares = 0.0;
    for (int b = 0; b < 20; ++b)
    {
        const auto in = sine (b * blockSize);
        // Processing overwrites the block, so the input is kept apart for the comparison.
        auto block = in;
        l->processDoubleBlock (block);
        for (int k = 0; k < blockSize; ++k)
        {
            // One step per frame for both lanes together. A step more or less would put this
            // generator out of line with the strip's for the rest of the run.
            const auto n = _mm_mul_pd (NoiseGenerator::next (seed), _mm_set1_pd (0.0001));
            for (int lane_ = 0; lane_ < 2; ++lane_)
            {
                const double noise = lane_ == 0 ? _mm_cvtsd_f64 (n) : _mm_cvtsd_f64 (_mm_unpackhi_pd (n, n));
                const double expected = lane (in, k, lane_) + noise;
                const double e = lane (block, k, lane_) - expected;
                errorSquares += e * e;
                signalSquares += lane (in, k, lane_) * lane (in, k, lane_);
            }
        }
    }
    // RMS error relative to RMS signal. The upper limit of 2e-5 is about -94 dB, and the lower one
    // shows that the strip does more than copy its input and add noise.
    const double relative = std::sqrt (errorSquares / signalSquares);
    EXPECT_GT (relative, 0.0);
    EXPECT_LT (relative, 2e-5);
    // Exactly 1, not nearly: at the default ratio of 0 no frame may be reduced at all.
    EXPECT_EQ (l->getReductionMeter().getPeak (0), 1.0);
    EXPECT_EQ (l->getReductionMeter().getPeak (1), 1.0);
    EXPECT_NEAR (l->getInputMeter().getPeak (0), 1.0, 1e-3);
}

TEST (LumoStrip, midSideCodingAndMixZeroLeaveTheSignalAsTheyShould)
{
    struct Run
    {
        bool ms;
        double ratio, mix;
    };
    // Each run gets a new strip, so noise and filter states begin alike and two runs can be
    // compared sample by sample.
    auto run = [] (Run r)
    {
        auto l = makeLumo();
        l->getMs().setValue (r.ms ? 1.0 : 0.0);
        l->getRatio().setValue (r.ratio);
        l->getKnee().setValue (0.0);
        l->getThreshold().setValue (-20.0);
        l->getMix().setValue (r.mix);
        std::vector<double> out;
        for (int b = 0; b < 10; ++b)
        {
            auto block = sines (b * blockSize);
            l->processDoubleBlock (block);
            // Goes through both lanes interleaved, hence twice the block size.
            for (int k = 0; k < 2 * blockSize; ++k)
                out.push_back (block.getDoubles()[k]);
        }
        return std::make_pair (out, l->getReductionMeter().getPeak (0));
    };

    {
        SCOPED_TRACE ("ms on and off at ratio 0 and mix 1: encoding and decoding are inverses");
        const auto off = run ({false, 0.0, 1.0});
        const auto on = run ({true, 0.0, 1.0});
        // Encoding and decoding round, so this asks for closeness; the mix 0 case below can ask
        // for equality.
        for (size_t k = 0; k < off.first.size(); ++k)
            ASSERT_NEAR (on.first[k], off.first[k], 1e-12) << k;
    }
    {
        SCOPED_TRACE ("mix 0: the dry path alone, while the detector and meters still run");
        const auto plain = run ({false, 0.0, 0.0});
        const auto limiting = run ({false, 1.0, 0.0});
        // The two runs differ in ratio alone. Exact equality shows that nothing of the compressed
        // path reaches the output at mix 0.
        for (size_t k = 0; k < plain.first.size(); ++k)
            ASSERT_EQ (limiting.first[k], plain.first[k]) << k;
        EXPECT_EQ (plain.second, 1.0);
        // The reduction passes a factor of 2, about 6 dB, although the output does not show it.
        EXPECT_GT (limiting.second, 2.0);
    }
}

TEST (LumoStrip, aRateChangeDuringCompressionKeepsTheGain)
{
    auto l = makeLumo();
    setLimiting (*l);
    const auto before = settle (*l, 10.0, 10.0, 100);
    const double C = _mm_cvtsd_f64 (l->getGainSmoother().overshoot);
    // Makes sure that compression is well under way. If the value were near 0, keeping it and
    // resetting it would look the same.
    EXPECT_GT (C, 10.0);

    // Changes the rate without another prepare, as the gain should live through it. The overshoot
    // stays, while the crest envelope and the previous overshoot start again from 0.
    l->getRealtimeOverSampler().setSampleRate (48000.0);
    EXPECT_EQ (l->getLumoRate(), 48000.0);
    const auto& s = l->getGainSmoother();
    EXPECT_EQ (_mm_cvtsd_f64 (s.overshoot), C);
    EXPECT_EQ (_mm_cvtsd_f64 (s.crestEnvelope), 0.0);
    EXPECT_EQ (_mm_cvtsd_f64 (s.previousOvershoot), 0.0);

    auto block = makeBlock (blockSize, 10.0, 10.0);
    l->processDoubleBlock (block);
    // Checked from the very first frame: a gain that had been reset would let the output leap from
    // about 1.7 toward 10.
    for (int k = 0; k < blockSize; ++k)
        ASSERT_NEAR (lane (block, k, 0), lane (before, blockSize - 1, 0), 0.02) << k;
}

TEST (LumoStrip, flatRunsNoVoicingFilterAndFreezesItsHistory)
{
    auto l = makeLumo();
    l->getRatio().setValue (0.5);
    // A reference to the live state, so later reads through v see each block's changes. Values to
    // compare against have to be copied out.
    auto& v = l->getVoicingState();
    EXPECT_EQ (v.amplitudeFactor, 0.0);
    EXPECT_EQ (v.angularFrequency, 0.0);
    EXPECT_EQ (v.widthValue, 0.0);

    // The revision is still at its default of 0, classic, so its filter runs here and fills the
    // history.
    for (int b = 0; b < 4; ++b)
    {
        auto block = sines (b * blockSize);
        l->processDoubleBlock (block);
    }
    EXPECT_GT (v.angularFrequency, 0.0);

    l->getRevision().setValue ((double)LumoStrip::flat);
    // A copy of the whole buffer, taken before the flat blocks; a reference would compare the
    // history with itself.
    const SSE2Buffer history = v.pairs;
    const double w = v.angularFrequency, a = v.amplitudeFactor, q = v.widthValue;
    // The signal goes on where it stopped and is not silent, so a filter that still ran would
    // change the history.
    for (int b = 4; b < 8; ++b)
    {
        auto block = sines (b * blockSize);
        l->processDoubleBlock (block);
    }
    EXPECT_EQ (v.angularFrequency, w);
    EXPECT_EQ (v.amplitudeFactor, a);
    EXPECT_EQ (v.widthValue, q);
    for (int i = 0; i < history.getSize(); ++i)
    {
        EXPECT_EQ (v.pairs.getDoubles()[2 * i], history.getDoubles()[2 * i]) << i;
        EXPECT_EQ (v.pairs.getDoubles()[2 * i + 1], history.getDoubles()[2 * i + 1]) << i;
    }

    // Another revision continues from the frozen history and glides toward its band.
    l->getRevision().setValue ((double)LumoStrip::dark);
    auto block = sines (8 * blockSize);
    l->processDoubleBlock (block);
    // The band targets differ: 5000 Hz for dark against 6000 Hz for classic, and a gain value of 1
    // against 0. The frequency therefore has to move and the amplitude factor has to rise.
    EXPECT_NE (v.angularFrequency, w);
    EXPECT_GT (v.amplitudeFactor, a);
}

TEST (LumoStrip, aSilentDetectorWithCrestZeroNeverGivesNaN)
{
    // A restored noise gain of -10000 dB is 0: silent input leaves every crest follower at 0.
    for (int revision = 0; revision < 4; ++revision)
    {
        SCOPED_TRACE (revision);
        auto l = makeLumo();
        setLimiting (*l);
        l->getRevision().setValue ((double)revision);
        // Goes through restoring because that does not clamp. The factor 10^(-10000 / 20) is too
        // small for a double and becomes exactly 0, so the strip adds no noise.
        juce::XmlElement parameters ("parameters");
        auto* p = parameters.createNewChildElement ("parameter");
        p->setAttribute ("name", "gain");
        p->setAttribute ("value", -10000.0);
        l->getNoise().getGain().restoreFromParentXml (parameters, XmlFlags::fullState, nullptr);
        ASSERT_EQ (l->getNoise().getGain().getGain(), 0.0);

        for (int b = 0; b < 4; ++b)
        {
            auto block = makeBlock (blockSize, 0.0, 0.0);
            l->processDoubleBlock (block);
            for (int k = 0; k < blockSize; ++k)
            {
                // NaN compares unequal to everything, so this check catches it as well as any
                // leftover signal.
                ASSERT_EQ (lane (block, k, 0), 0.0) << b << " " << k;
                ASSERT_EQ (lane (block, k, 1), 0.0) << b << " " << k;
            }
        }
        // Confirms that the case under test really occurred: the follower had nothing to divide by
        // during the silence.
        EXPECT_EQ (_mm_cvtsd_f64 (l->getCrestFollower().getSlowState()), 0.0);

        // A burst after the silence stays finite too.
        auto loud = settle (*l, 3.0, -2.0, 4);
        // Looking at the last of the four blocks is enough, since a NaN caught in a feedback state
        // would persist into it.
        for (int k = 0; k < blockSize; ++k)
            ASSERT_TRUE (std::isfinite (lane (loud, k, 0)) && std::isfinite (lane (loud, k, 1))) << k;
    }
}

// Main pair quiet (0.1), side chain loud (4): only a side chain of this very block compresses.
TEST (LumoStrip, theExternalSideChainIsReadOnlyWhenThisBlockFilledIt)
{
    // 0.1 is well under the threshold of 0 dB and 4 is above it, so compression tells which of the
    // two signals the detector heard.
    const float quiet = 0.1f;
    auto makeCompressing = []
    {
        auto l = makeLumo();
        setLimiting (*l);
        l->getExternalSC().setValue (1.0);
        return l;
    };

    {
        SCOPED_TRACE ("4-channel routing blocks: the second pair is detected");
        auto l = makeCompressing();
        const auto b = settleRouting (*l, 4, blockSize, quiet, 4.0f, 100);
        EXPECT_EQ (l->getNumFilledPairBuffers(), 2);
        // Less than 0.05 means a reduction by more than a factor of 2, which the quiet main signal
        // could not cause.
        EXPECT_LT (b.getSample (0, blockSize - 1), 0.5 * quiet);
        EXPECT_LT (b.getSample (1, blockSize - 1), 0.5 * quiet);
    }
    {
        SCOPED_TRACE ("the same blocks with externalSC off: the main signal is detected");
        auto l = makeCompressing();
        l->getExternalSC().setValue (0.0);
        const auto b = settleRouting (*l, 4, blockSize, quiet, 4.0f, 100);
        // The tolerance of 2e-4 leaves room for the strip's own noise, which is scaled by 0.0001.
        EXPECT_NEAR (b.getSample (0, blockSize - 1), quiet, 2e-4);
    }
    {
        SCOPED_TRACE ("double blocks after a routing block: the main signal is detected");
        auto l = makeCompressing();
        auto b = routingBlock (4, blockSize, quiet, 4.0f);
        // Fills the side-chain pair with 4 once. The double blocks that follow bring no second
        // pair, so the number of filled pairs falls to 1 and the old content must not be used.
        l->processRoutingBlock (b);
        const auto out = settle (*l, quiet, quiet, 100);
        EXPECT_EQ (l->getNumFilledPairBuffers(), 1);
        EXPECT_NEAR (lane (out, blockSize - 1, 0), quiet, 2e-4);
        EXPECT_NEAR (lane (out, blockSize - 1, 1), quiet, 2e-4);
    }
    {
        SCOPED_TRACE ("2-channel routing blocks after a longer 4-channel one: nothing stale");
        auto l = makeCompressing();
        // Twice as long as the blocks that follow, so loud side-chain frames remain in storage
        // both within and beyond the later length.
        auto b = routingBlock (4, 2 * blockSize, quiet, 4.0f);
        l->processRoutingBlock (b);
        b = settleRouting (*l, 2, blockSize, quiet, 0.0f, 100);
        EXPECT_EQ (l->getNumFilledPairBuffers(), 1);
        EXPECT_NEAR (b.getSample (0, blockSize - 1), quiet, 2e-4);
        EXPECT_NEAR (b.getSample (1, blockSize - 1), quiet, 2e-4);
    }
    {
        SCOPED_TRACE ("as many inputs as outputs: the main signal is detected");
        auto l = makeCompressing();
        // The switch stays at 1, yet with four outputs the second pair counts as main signal. The
        // strip is prepared again after the new configuration.
        l->setChannelConfiguration (4, 4);
        l->prepare (blockSize, rate);
        const auto b = settleRouting (*l, 4, blockSize, quiet, 4.0f, 100);
        EXPECT_NEAR (b.getSample (0, blockSize - 1), quiet, 2e-4);
    }
}

TEST (LumoStrip, allocatesNothingPerBlockFromTheFirstBlockOn)
{
    for (int ratio : {0, 1})
    {
        SCOPED_TRACE (ratio);
        auto l = makeLumo();
        // This is the oversampling ratio, a power of two, so the values 0 and 1 mean factors 1 and
        // 2. It is unrelated to the compression ratio set below.
        l->getRealtimeOverSampler().getRatio().setValue ((double)ratio);
        l->getExternalSC().setValue (1.0);
        l->getMs().setValue (1.0);
        l->getRatio().setValue (0.7);
        l->getHighpass().setValue (120.0);

        AllocationCounter counter;
        for (int i = 0; i < 8; ++i)
        {
            // Steps through the four revisions twice. The change comes before the count is read,
            // so whatever it costs is not charged to the block.
            l->getRevision().setValue ((double)(i % 4), nullptr);
            auto routing = routingBlock (4, blockSize, 0.5f, 2.0f);
            auto block = sines (i * blockSize);
            // The counter runs on through the loop and also sees the two test blocks being made,
            // so the difference around the calls is what counts.
            const int before = counter.getCount();
            l->processRoutingBlock (routing);
            l->processDoubleBlock (block);
            // i = 0 is included, so the first block after prepare gets no allowance for setting
            // things up late.
            EXPECT_EQ (counter.getCount(), before) << i;
        }
    }
}
