/*
 * Tests a saturation effect with an off setting and three modes, blended in by a mix value. It
 * keeps its one-pole states and DC blockers in the object, and its frame processing is given
 * nullptr as outside state. The tests read these internals as well as the output, since a bounded
 * output does not prove bounded states. The weights depend on the sample rate times the
 * oversampling factor, so prepare comes before processing and a ratio change renews them.
 */
#include "AllocationCounter.h"
#include "CrushTestTypes.h"

#include "Orbolib/fx/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
SSE2Buffer sine (int n, double amplitude, double step, int from = 0)
{
    // Lane 0 is a sine and lane 1 a cosine, so the channels differ. from is a frame offset that
    // lets the next block go on without a jump in phase.
    SSE2Buffer b (n);
    for (int k = 0; k < n; ++k)
        b[k] =
            _mm_set_pd (amplitude * std::cos (step * (k + from)), amplitude * std::sin (step * (k + from)));
    return b;
}

double first (__m128d v)
{
    return _mm_cvtsd_f64 (v);
}

// Whether every frame is finite and below the bound in both lanes.
bool finiteAndBelow (const SSE2Buffer& b, double bound)
{
    // The negated < also rejects NaN, which a test for >= bound would let through. getSize counts
    // frames, hence two doubles for each.
    for (int i = 0; i < 2 * b.getSize(); ++i)
        if (!(std::abs (b.getDoubles()[i]) < bound))
            return false;
    return true;
}
} // namespace

TEST (Saturation, offAndZeroMixLeaveEveryBitAndEveryState)
{
    struct Case
    {
        const char* what;
        double type, mix;
    };
    const Case cases[] = {
        {"default (Full, mix 0)", 3.0, 0.0}, {"Off at full mix", 0.0, 1.0}, {"Soft at mix 0", 1.0, 0.0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Saturation s;
        s.prepare (64, 44100.0);
        s.getType().setValue (c.type);
        s.getMix().setValue (c.mix);

        const auto input = sine (64, 0.8, 0.07);
        auto frames = input;
        s.processStereoFrames (frames, nullptr);
        // These settings must skip the processing, not just scale its result away: states that had
        // followed the input would no longer be zero.
        EXPECT_TRUE (crush::sameBits (frames, input));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (first (s.getFilterState (i)), 0.0);
        EXPECT_EQ (first (s.getDCBlocker (0).previousInput), 0.0);
        EXPECT_EQ (first (s.getDCBlocker (1).output), 0.0);
    }

    // Unprepared and untouched: the defaults pass through the whole element too.
    Saturation s;
    s.prepare (64, 44100.0);
    const auto input = sine (64, 0.8, 0.07);
    auto block = input;
    s.processDoubleBlock (block);
    EXPECT_TRUE (crush::sameBits (block, input));
}

TEST (Saturation, theRateSetsTheWeightsAndARateChangeClearsOnlyTheOnePoles)
{
    Saturation s;
    EXPECT_EQ (s.getSaturationRate(), 0.0);
    EXPECT_EQ (first (s.getStateWeight()), 0.5);
    s.prepare (64, 44100.0);
    EXPECT_EQ (s.getSaturationRate(), 44100.0);
    // The blocker's distance from one is 0.001 at 44100 Hz and shrinks as the rate grows, so
    // doubling the rate below gives 1 - 0.0005 = 0.9995. The state and input weights add up to
    // one, here 0.01 and 0.99.
    EXPECT_DOUBLE_EQ (first (s.getDCBlocker (0).coefficient), 0.999);
    EXPECT_DOUBLE_EQ (first (s.getDCBlocker (1).coefficient), 0.999);
    EXPECT_DOUBLE_EQ (first (s.getStateWeight()), 0.01);
    EXPECT_DOUBLE_EQ (first (s.getInputWeight()), 0.99);
    EXPECT_DOUBLE_EQ (first (s.getSmoother().getStateWeight()), 0.05);
    EXPECT_DOUBLE_EQ (s.getSmoother().getFallWeight(), 0.05);
    EXPECT_EQ (s.getSmoother().getRiseWeight(), 1.0);

    s.getType().setValue (1.0);
    s.getMix().setValue (0.7);
    auto frames = sine (64, 0.5, 0.1);
    s.processStereoFrames (frames, nullptr);
    // Kept for the comparison after the rate change. It has to be nonzero, or a cleared blocker
    // and a kept one would look the same.
    const double history = first (s.getDCBlocker (0).previousInput);
    EXPECT_NE (history, 0.0);
    EXPECT_NE (first (s.getFilterState (0)), 0.0);

    s.getRealtimeOverSampler().getRatio().setValue (1.0);
    EXPECT_EQ (s.getSaturationRate(), 88200.0);
    EXPECT_DOUBLE_EQ (first (s.getDCBlocker (0).coefficient), 0.9995);
    EXPECT_EQ (first (s.getFilterState (0)), 0.0);
    EXPECT_EQ (first (s.getDCBlocker (0).previousInput), history);
}

TEST (Saturation, theSquareModesBlockAConstantInput)
{
    for (double type : {1.0, 2.0})
    {
        SCOPED_TRACE (type);
        Saturation s;
        s.prepare (512, 44100.0);
        s.getType().setValue (type);
        s.getMix().setValue (1.0);

        SSE2Buffer frames (512);
        // 40 blocks of 512 frames are 20480 steps, and 0.999 to that power is about 1.3e-9, so the
        // blockers' transient has faded far enough for the tolerance of 1e-6.
        for (int b = 0; b < 40; ++b)
        {
            frames = makeBlock (512, 0.6, -0.3);
            s.processStereoFrames (frames, nullptr);
        }
        EXPECT_NEAR (lane (frames, 511, 0), 0.0, 1e-6);
        EXPECT_NEAR (lane (frames, 511, 1), 0.0, 1e-6);
    }

    // Full mode on silence stays silent.
    Saturation s;
    s.prepare (64, 44100.0);
    // Setting the mix is enough here, because Full is the default type.
    s.getMix().setValue (1.0);
    auto silence = makeBlock (64, 0.0, 0.0);
    s.processStereoFrames (silence, nullptr);
    EXPECT_EQ (lane (silence, 63, 0), 0.0);
    EXPECT_EQ (first (s.getFilterState (3)), 0.0);
}

TEST (Saturation, atLowRatesEveryModeAndStateStaysFiniteAndBounded)
{
    // Unlimited, Full's c would be 5.5 at 4 kHz and Soft's g 4.41 at 1 kHz: the smoothing would
    // diverge (Full's output hides it behind tanh, its states do not).
    for (double rate : {4000.0, 1000.0})
        for (double type : {1.0, 2.0, 3.0})
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, type " + juce::String (type));
            Saturation s;
            s.prepare (256, rate);
            s.getType().setValue (type);
            s.getMix().setValue (1.0);

            bool bounded = true;
            for (int b = 0; b < 200; ++b)
            {
                // The offset b * 256 keeps the sine continuous over the 51200 frames of the 200
                // blocks.
                auto frames = sine (256, 1.0, 0.9, b * 256);
                s.processStereoFrames (frames, nullptr);
                bounded = bounded && finiteAndBelow (frames, 100.0);
            }
            EXPECT_TRUE (bounded);

            // The states are packed into a buffer so that the same check for finite and bounded
            // values covers them.
            SSE2Buffer states (4);
            for (int i = 0; i < 4; ++i)
                states[i] = s.getFilterState (i);
            EXPECT_TRUE (finiteAndBelow (states, 100.0));
        }
}

TEST (Saturation, itsFactoryMakesItAndItsValuesRoundTrip)
{
    auto* factory = SaturationFactory::registerFactory();
    ASSERT_EQ (SaturationFactory::registerFactory(), factory);
    EXPECT_EQ (factory->getName(), "Saturation");
    EXPECT_TRUE (factory->isAvailableInVoiceChain());

    std::unique_ptr<MultiFXChainElement> made (
        dynamic_cast<MultiFXChainElement*> (factory->create (nullptr)));
    auto* s = dynamic_cast<Saturation*> (made.get());
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (parameterNames (s->getParameters()), "threshold,type,mix");
    EXPECT_EQ (s->getType().getValue(), 3.0);
    EXPECT_EQ (s->getType().getDisplayName(), "saturation type");
    ASSERT_EQ (s->getType().getNumOptions(), 4);
    EXPECT_EQ (s->getType().getOptions()[2]->getName(), "Agressive");
    EXPECT_EQ (s->getStateSize(), 0);

    // -12.5 and 0.375 are exact in binary, which suits the exact comparison, and type 2 differs
    // from the default 3, so a type left at its default would show.
    s->getThreshold().setValue (-12.5);
    s->getType().setValue (2.0);
    s->getMix().setValue (0.375);
    auto again = crush::roundTrip (*s);
    ASSERT_NE (dynamic_cast<Saturation*> (again.get()), nullptr);
    EXPECT_EQ (crush::parameterValues (*again).getDescription(),
               crush::parameterValues (*s).getDescription());
    EXPECT_EQ (dynamic_cast<Saturation*> (again.get())->getThreshold().getValue(), -12.5);
}

TEST (Saturation, inAChainFullAddsTheSameLevelAtFactorOneAndFourWithoutAllocating)
{
    SaturationFactory::registerFactory();

    // Full adds a slowly following, mostly constant component: its mean over whole periods of a
    // 44100 / 32 Hz sine is the quantity the processing rate must not change.
    const int n = 8192;
    crush::Frames input (2 * n);
    for (int i = 0; i < n; ++i)
        input[(size_t)(2 * i)] = input[(size_t)(2 * i + 1)] =
            0.5 * std::sin (juce::MathConstants<double>::twoPi * i / 32.0);

    double added[2] = {};
    for (int which = 0; which < 2; ++which)
    {
        auto* s = new Saturation();
        s->getMix().setValue (1.0);
        auto out = crush::runInChain (s, which == 0 ? 0 : 2, input);
        double sum = 0.0;
        // The last 4096 frames hold 128 whole periods of 32 frames. Over them the sine itself
        // averages to zero at any phase, so a delay from oversampling does not matter and the mean
        // is what the mode added. The first half is left out as settling time.
        for (int i = n - 4096; i < n; ++i)
            sum += out[(size_t)(2 * i)];
        added[which] = sum / 4096.0;
    }
    // Without this floor, two results that add nothing at all would pass the relative comparison
    // below.
    EXPECT_GT (added[0], 0.01);
    EXPECT_NEAR (added[1], added[0], 0.03 * added[0]);

    auto* s = new Saturation();
    s->getMix().setValue (1.0);
    EXPECT_EQ (allocationsOfASecondBlock (s, 2, sine (512, 0.5, 0.1)), 0);
}
