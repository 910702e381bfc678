#include "AllocationCounter.h"
#include "ChainTestTypes.h"

#include "Orbolib/fx/StereoDelay.h"
#include "Orbolib/fx/Transient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double rate = 44100.0;

std::unique_ptr<Transient> makeTransient()
{
    auto* made = Transient::registerFactory()->create (nullptr);
    return std::unique_ptr<Transient> (dynamic_cast<Transient*> (made));
}

// numFrames frames of the level (first lane) and half of it (second lane) after `from` frames of
// `before`, through the element block by block; the first lane of the output.
std::vector<double> runSteps (Transient& t, double before, int from, double level, int numFrames)
{
    std::vector<double> out;
    for (int start = 0; start < numFrames; start += blockSize)
    {
        SSE2Buffer block (blockSize);
        for (int k = 0; k < blockSize; ++k)
        {
            const double x = start + k < from ? before : level;
            block[k] = _mm_set_pd (0.5 * x, x);
        }
        t.processDoubleBlock (block);
        for (int k = 0; k < blockSize; ++k)
        {
            // Both lanes always get the same gain.
            EXPECT_DOUBLE_EQ (lane (block, k, 1), 0.5 * lane (block, k, 0));
            out.push_back (lane (block, k, 0));
        }
    }
    return out;
}

double envelope (Transient& t, int index)
{
    return lane (t.getStateBlock(), index, 0);
}

// The time constant in seconds of a follower that rose from 0 toward the level in the given time.
double timeConstant (double value, double level, double seconds)
{
    return -seconds / std::log (1.0 - value / level);
}
} // namespace

TEST (Transient, theDefaultsGiveTheInputBackWhileTheFollowersRun)
{
    auto t = makeTransient();
    t->prepare (blockSize, rate);

    SSE2Buffer input (blockSize);
    for (int k = 0; k < blockSize; ++k)
        input[k] = _mm_set_pd (0.3 * std::cos (0.31 * k), (k % 64 == 0 ? 0.9 : 0.01) * std::sin (0.07 * k));
    auto block = input;
    t->processDoubleBlock (block);

    for (int k = 0; k < blockSize; ++k)
    {
        ASSERT_EQ (lane (block, k, 0), lane (input, k, 0)) << k;
        ASSERT_EQ (lane (block, k, 1), lane (input, k, 1)) << k;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_GT (envelope (*t, i), 1e-3) << i;
}

TEST (Transient, attackAndSustainShapeOnsetsAndTails)
{
    struct Case
    {
        const char* what;
        double attack, sustain;
        double before, level;
        double checkMs;
        bool above;
        double limit;
    };
    const Case cases[] = {
        {"attack 1 boosts the onset", 1.0, 0.0, 0.0, 0.5, 2.0, true, 2.0},
        {"attack -1 damps the onset", -1.0, 0.0, 0.0, 0.5, 2.0, false, 0.5},
        {"sustain 1 lifts the tail", 0.0, 1.0, 0.5, 0.05, 100.0, true, 2.0},
        {"sustain -1 shortens the tail", 0.0, -1.0, 0.5, 0.05, 100.0, false, 0.5},
    };

    // Two seconds of the first level settle every follower.
    const int step = 172 * blockSize;
    const int late = step + (int)(0.3 * rate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto t = makeTransient();
        t->prepare (blockSize, rate);
        t->getAttack().setValue (c.attack);
        t->getSustain().setValue (c.sustain);

        const auto out = runSteps (*t, c.before, step, c.level, late + blockSize);
        const double gain = out[step + (int)(c.checkMs * 0.001 * rate)] / c.level;
        const double lateGain = out[late] / c.level;

        if (c.above)
            EXPECT_GT (gain, c.limit);
        else
            EXPECT_LT (gain, c.limit);

        // 300 ms after an onset the ratios are back at 1; a tail is still decaying.
        if (c.sustain == 0.0)
            EXPECT_NEAR (lateGain, 1.0, 1e-3);
        else if (c.sustain > 0.0)
            EXPECT_GT (lateGain, 1.5);
        else
            EXPECT_LT (lateGain, 0.67);
    }

    // Silence from a reset state: the followers settle at the offset and no gain turns NaN.
    auto t = makeTransient();
    t->prepare (blockSize, rate);
    t->getAttack().setValue (1.0);
    t->getSustain().setValue (1.0);
    for (double x : runSteps (*t, 0.0, 0, 0.0, blockSize * 4))
        ASSERT_EQ (x, 0.0);
    EXPECT_NEAR (envelope (*t, 1), 1e-200, 1e-210);
    EXPECT_GT (envelope (*t, 0), 0.0);
}

TEST (Transient, theFactorChangesNoTimeConstantInsideAChain)
{
    // The followers after 2048 base frames of a constant level: at factor 4 the coefficients come
    // from the processing rate, so all three rise as far as at factor 1.
    const double level = 0.5;
    const double seconds = 2048 / rate;
    std::vector<std::vector<double>> constants;

    for (int ratio : {0, 2})
    {
        SCOPED_TRACE (ratio);
        MultiFXChain chain (0);
        chain.prepare (blockSize, rate);
        auto* t = makeTransient().release();
        t->getRealtimeOverSampler().getType().setValue (MultiOverSampler::linearPhaseMode);
        t->getRealtimeOverSampler().getRatio().setValue (ratio);
        t->moveToList (&chain, -1, nullptr);
        t->getAttack().setValue (0.5);
        t->getSustain().setValue (0.5);

        const double r = rate * (1 << ratio);
        EXPECT_EQ (_mm_cvtsd_f64 (t->getCoefficients()[0]), -std::exp (-30.0 / r));
        EXPECT_EQ (_mm_cvtsd_f64 (t->getCoefficients()[3]), 1.0 - std::exp (-1250.0 / r));
        EXPECT_EQ (_mm_cvtsd_f64 (t->getCoefficients()[5]), 1.0 - std::exp (-3.0 / r));

        int allocations = 0;
        for (int start = 0; start < 2048; start += blockSize)
        {
            auto block = makeBlock (blockSize, level, -level);
            AllocationCounter counter;
            chain.processDoubleBlock (block);
            allocations += start == 0 ? 0 : counter.getCount();
        }
        EXPECT_EQ (allocations, 0);

        constants.push_back ({timeConstant (envelope (*t, 0), level, seconds),
                              timeConstant (envelope (*t, 2), level, seconds)});
    }

    EXPECT_NEAR (constants[0][0], 1.0 / 30.0, 1e-9);
    EXPECT_NEAR (constants[0][1], 1.0 / 3.0, 1e-9);
    // The upsampler's own delay holds the level back by a few base frames: a few percent.
    EXPECT_NEAR (constants[1][0] / constants[0][0], 1.0, 0.03);
    EXPECT_NEAR (constants[1][1] / constants[0][1], 1.0, 0.03);
}

TEST (Transient, storedStateComesBackAndTheFactoryServesEveryChain)
{
    auto* factory = Transient::registerFactory();
    EXPECT_EQ (Transient::registerFactory(), factory);
    EXPECT_EQ (factory->getName(), "Transient");
    EXPECT_EQ (factory->getIconName(), "transient");
    EXPECT_TRUE (factory->isAvailableInVoiceChain());

    // Filed under "dynamic": with a second group registered the registry's menu has it in that
    // submenu (a registry of one group lists its factories flat).
    StereoDelay::registerFactory();
    EXPECT_TRUE (isFiledUnder ("dynamic", "Transient"));

    auto t = makeTransient();
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (t->getName(), "Transient");
    juce::StringArray names;
    for (auto* p : t->getParameters())
        names.add (p->getName() + ":" + p->getIconName());
    EXPECT_EQ (names.joinIntoString (","), "attack:attack,sustain:release");
    EXPECT_EQ (t->getModulatedParameters().size(), 0);
    EXPECT_EQ (t->getStateSize(), 3);

    t->getAttack().setValue (-0.625);
    t->getSustain().setValue (0.25);
    juce::XmlElement parent ("chain");
    t->addToXml (&parent, XmlFlags::fullState);
    auto* stored = parent.getChildElement (0);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("typename"), "Transient");

    auto restored = restoredThroughRegistry<Transient> (stored);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getAttack().getValue(), -0.625);
    EXPECT_EQ (restored->getSustain().getValue(), 0.25);
}

TEST (Transient, everyVoiceHasItsOwnFollowers)
{
    MultiFXChain voiceChain (1);
    voiceChain.prepare (blockSize, rate);
    auto* t = makeTransient().release();
    t->moveToList (&voiceChain, -1, nullptr);
    t->getAttack().setValue (1.0);
    ASSERT_FALSE (t->isMuted());

    VoiceChainState settled (16), fresh (16);
    for (auto* v : {&settled, &fresh})
    {
        v->reserve (voiceChain);
        ASSERT_TRUE (v->start (voiceChain));
    }

    // One voice has played a steady level for a second; a voice starting the same level now still
    // gets its onset boosted, and the first keeps its gain of 1.
    for (int i = 0; i < 86; ++i)
    {
        auto block = makeBlock (blockSize, 0.5, 0.5);
        settled.render (block);
    }

    auto steady = makeBlock (blockSize, 0.5, 0.5);
    auto onset = makeBlock (blockSize, 0.5, 0.5);
    settled.render (steady);
    fresh.render (onset);
    const int twoMs = (int)(0.002 * rate);
    EXPECT_NEAR (lane (steady, twoMs, 0), 0.5, 1e-6);
    EXPECT_GT (lane (onset, twoMs, 0), 1.0);
}
