#include "AllocationCounter.h"
#include "ChainTestTypes.h"

#include "Orbolib/fx/StereoDelay.h"
#include "Orbolib/fx/Transient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 512;

// Both lanes of a run of frames through the element's block path, block by block: the first lane
// carries n + 1, the second -(n + 1), so a zero output frame is one never written.
std::vector<std::pair<double, double>> runRamp (MultiFXChainElement& e, int numFrames)
{
    std::vector<std::pair<double, double>> out;
    for (int start = 0; start < numFrames; start += blockSize)
    {
        SSE2Buffer block (blockSize);
        for (int k = 0; k < blockSize; ++k)
            block[k] = _mm_set_pd (-(start + k + 1.0), start + k + 1.0);
        e.processDoubleBlock (block);
        for (int k = 0; k < blockSize; ++k)
            out.emplace_back (lane (block, k, 0), lane (block, k, 1));
    }
    return out;
}

// The delay of one lane: the frame count before the ramp arrives, after checking that every
// later frame is the input of exactly that many frames earlier. -1 when the lane is not a delay.
int measuredDelay (const std::vector<std::pair<double, double>>& out, bool first)
{
    const double sign = first ? 1.0 : -1.0;
    int d = 0;
    while (d < (int)out.size() && (first ? out[d].first : out[d].second) == 0.0)
        ++d;

    for (int n = d; n < (int)out.size(); ++n)
        if ((first ? out[n].first : out[n].second) != sign * (n - d + 1.0))
            return -1;
    return d;
}

std::unique_ptr<StereoDelay> makeDelay()
{
    auto* made = StereoDelay::registerFactory()->create (nullptr);
    return std::unique_ptr<StereoDelay> (dynamic_cast<StereoDelay*> (made));
}

std::unique_ptr<juce::XmlElement> storedWith (const juce::String& name, const juce::String& value)
{
    auto delay = makeDelay();
    juce::XmlElement parent ("chain");
    delay->addToXml (&parent, XmlFlags::fullState);
    auto stored = std::make_unique<juce::XmlElement> (*parent.getChildElement (0));

    // Restored values are not clamped, so a damaged document may hold anything.
    for (auto* p : stored->getChildByName ("parameters")->getChildIterator())
        if (p->getStringAttribute ("name") == name)
            p->setAttribute ("value", value);
    return stored;
}
} // namespace

TEST (StereoDelay, eachLaneComesOutItsSquaredTimeLate)
{
    struct Case
    {
        const char* what;
        double left, right;
        int firstDelay, secondDelay;
    };
    const Case cases[] = {
        {"defaults leave the block alone", 0.0, 0.0, 0, 0},
        {"left 0.5 is a quarter second on the first lane", 0.5, 0.0, 11025, 0},
        {"right 0.5 acts on the second lane", 0.0, 0.5, 0, 11025},
        {"left 1 is one second", 1.0, 0.3, 44100, 3969},
        {"under one frame passes through", 0.004, 0.0, 0, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto delay = makeDelay();
        delay->prepare (blockSize, 44100.0);
        delay->getLeft().setValue (c.left);
        delay->getRight().setValue (c.right);

        const auto out = runRamp (*delay, 44100 + 2 * blockSize);
        EXPECT_EQ (measuredDelay (out, true), c.firstDelay);
        EXPECT_EQ (measuredDelay (out, false), c.secondDelay);
    }
}

TEST (StereoDelay, restoredDelaysAreClampedToTheLine)
{
    // A value above 1 acts as 1; the stored value stays as it was read.
    auto stored = storedWith ("left", "5");
    auto delay = makeDelay();
    delay->readXml (stored.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (delay->getLeft().getValue(), 5.0);

    // Before prepare the line is empty: the block passes through.
    auto block = makeBlock (blockSize, 0.25, -0.5);
    delay->processDoubleBlock (block);
    EXPECT_EQ (lane (block, 100, 0), 0.25);
    EXPECT_EQ (lane (block, 100, 1), -0.5);

    delay->prepare (blockSize, 44100.0);
    EXPECT_EQ (delay->getLineLength(), 44100);
    EXPECT_EQ (measuredDelay (runRamp (*delay, 44100 + 2 * blockSize), true), 44100);

    // Values whose frame count overflows an integer, or has none, stay inside the line.
    const double huge[] = {1e300, -7.0, std::numeric_limits<double>::infinity()};
    for (double v : huge)
        EXPECT_EQ (delay->getDelayFrames (v), 44100) << v;
    EXPECT_EQ (delay->getDelayFrames (std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST (StereoDelay, storedStateComesBackAndTheFactoryKeepsOutOfVoiceChains)
{
    auto* factory = StereoDelay::registerFactory();
    EXPECT_EQ (StereoDelay::registerFactory(), factory);
    EXPECT_EQ (factory->getName(), "StereoDelay");
    EXPECT_FALSE (factory->isAvailableInVoiceChain());

    // Filed under "util": the registry's menu has it in that submenu (a factory of a second group
    // makes sure the menu has submenus).
    Transient::registerFactory();
    EXPECT_TRUE (isFiledUnder ("util", "StereoDelay"));

    auto delay = makeDelay();
    ASSERT_NE (delay, nullptr);
    EXPECT_EQ (delay->getName(), "StereoDelay");
    EXPECT_EQ (parameterNames (delay->getParameters()), "left,right");
    EXPECT_EQ (delay->getModulatedParameters().size(), 2);

    delay->getLeft().setValue (0.375);
    delay->getRight().setValue (0.8125);
    juce::XmlElement parent ("chain");
    delay->addToXml (&parent, XmlFlags::fullState);
    auto* stored = parent.getChildElement (0);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("typename"), "StereoDelay");

    auto restored = restoredThroughRegistry<StereoDelay> (stored);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getLeft().getValue(), 0.375);
    EXPECT_EQ (restored->getRight().getValue(), 0.8125);

    // Prepared in a per-voice chain, it mutes itself.
    MultiFXChain voiceChain (1);
    auto* inVoice = makeDelay().release();
    inVoice->moveToList (&voiceChain, -1, nullptr);
    inVoice->prepare (blockSize, 44100.0);
    EXPECT_TRUE (inVoice->isMuted());
}

TEST (StereoDelay, theFactorChangesNoDelayTimeInsideAChain)
{
    // A quarter second comes out a quarter second late at factor 1 and at factor 4, the latter
    // after the oversampler's round trip.
    std::vector<int> peaks;
    for (int ratio : {0, 2})
    {
        SCOPED_TRACE (ratio);
        MultiFXChain chain (0);
        chain.prepare (blockSize, 44100.0);
        auto* delay = makeDelay().release();
        delay->getRealtimeOverSampler().getType().setValue (MultiOverSampler::linearPhaseMode);
        delay->getRealtimeOverSampler().getRatio().setValue (ratio);
        delay->moveToList (&chain, -1, nullptr);
        delay->getLeft().setValue (0.5);
        ASSERT_EQ (delay->getRealtimeOverSampler().getFactor(), 1 << ratio);
        EXPECT_EQ (delay->getLineLength(), 44100 << ratio);

        int peak = -1;
        double biggest = 0.0;
        int allocations = 0;
        for (int start = 0; start < 12288; start += blockSize)
        {
            // A new buffer's frames are not zeroed: every frame is set.
            auto block = makeBlock (blockSize, 0.0, 0.0);
            block[0] = _mm_set_pd (0.0, start == 0 ? 1.0 : 0.0);
            {
                AllocationCounter counter;
                chain.processDoubleBlock (block);
                allocations += start == 0 ? 0 : counter.getCount();
            }
            for (int k = 0; k < blockSize; ++k)
                if (std::abs (lane (block, k, 0)) > biggest)
                {
                    biggest = std::abs (lane (block, k, 0));
                    peak = start + k;
                }
        }

        EXPECT_EQ (allocations, 0);
        EXPECT_GT (biggest, 0.5);
        peaks.push_back (peak - chain.getLatencySamples());
    }

    EXPECT_EQ (peaks[0], 11025);
    EXPECT_NEAR (peaks[1], 11025, 1);
}
