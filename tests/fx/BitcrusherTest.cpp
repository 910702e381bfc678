/*
 * Checks the bit reduction from its lookup table up to its use in effect and voice chains. A value
 * from 0 to 1 picks a factor from a shared table, and a sample is multiplied by it, truncated and
 * divided again. The early tests call getFactor or write the per-frame curve directly, while the
 * later ones go through the factory, the stored form and the chains. Expected results are mostly
 * exact, since the end factors are powers of two and dividing by them loses nothing.
 */
#include "AllocationCounter.h"
#include "CrushTestTypes.h"
#include "FactoryChecks.h"

#include "Orbolib/fx/Bitcrusher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Runs the frame processing with one bit value per frame written into the curve.
SSE2Buffer crushFrames (Bitcrusher& b, const std::vector<double>& values,
                        const std::vector<double>& firstLane)
{
    // Writes straight into the parameter's curve, so a test can give each frame its own depth.
    // Both vectors need the same length, as the count of values also indexes firstLane.
    auto& curve = b.getBits().buffer;
    curve.ensure ((int)values.size());
    std::copy (values.begin(), values.end(), curve.data);

    SSE2Buffer frames ((int)values.size());
    // The second lane is the negated first, so one call covers both signs.
    for (int i = 0; i < (int)values.size(); ++i)
        frames[i] = _mm_set_pd (-firstLane[(size_t)i], firstLane[(size_t)i]);
    b.processStereoFrames (frames, nullptr);
    return frames;
}
} // namespace

// The scale is the last index, 5119, so 0.5 lands at 2559.5 and yields the mean of entries 2559
// and 2560. The entries rise exponentially from 2^1 to 2^24, which puts the middle at 2^12.5,
// about 5792.6.
TEST (Bitcrusher, theFactorTableRunsFromOneBitToExactly24AndIsShared)
{
    Bitcrusher a, b;
    auto* map = BitDepthFactorMap::getBitDepthFactorMap();
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (BitDepthFactorMap::getBitDepthFactorMap(), map);
    EXPECT_EQ (map->getCount(), 5120);
    EXPECT_EQ (map->getScale(), 5119.0f);
    EXPECT_EQ ((*map)[0], 2.0);
    EXPECT_EQ ((*map)[5119], 16777216.0);

    EXPECT_EQ (a.getFactor (1.0), 16777216.0);
    EXPECT_EQ (a.getFactor (0.0), 2.0);
    EXPECT_DOUBLE_EQ (b.getFactor (0.5), 0.5 * ((*map)[2559] + (*map)[2560]));
    EXPECT_NEAR (b.getFactor (0.5), 5792.63, 0.01);
}

TEST (Bitcrusher, samplesAreTruncatedTowardZeroOnTheGrid)
{
    struct Case
    {
        const char* what;
        double v, x, y;
    };
    const double f24 = 16777216.0;
    const Case cases[] = {
        {"one bit, positive", 0.0, 0.7, 0.5},
        {"one bit, negative side", 0.0, -0.7, -0.5},
        {"one bit, below a step", 0.0, 0.49, 0.0},
        {"24 bits", 1.0, 0.3, std::trunc (0.3 * f24) / f24},
        {"zero at the default", 0.5, 0.0, 0.0},
        {"zero at 24 bits", 1.0, 0.0, 0.0},
        {"beyond 32-bit products at 24 bits", 1.0, 200.3, std::trunc (200.3 * f24) / f24},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Bitcrusher b;
        auto out = crushFrames (b, {c.v, c.v}, {c.x, c.x});
        EXPECT_EQ (lane (out, 1, 0), c.y);
        EXPECT_EQ (lane (out, 1, 1), -c.y);
    }
}

TEST (Bitcrusher, modulatedPositionsWrapInsideTheTable)
{
    Bitcrusher b;
    const auto* map = BitDepthFactorMap::getBitDepthFactorMap();

    // 1.2 lies at 6142.8: the whole part wraps upward to 1022.
    EXPECT_NEAR (b.getFactor (1.2), 0.2 * (*map)[1022] + 0.8 * (*map)[1023], 1e-9);
    // The wrapped position 1022.8 is 1022.8 / 5119 of the 23-bit span above one bit: 1 + 4.6 = 5.6
    // bits.
    EXPECT_NEAR (std::log2 (b.getFactor (1.2)), 5.6, 0.01);

    // Negative and huge positions come back into the table, a non-finite one reads entry 0.
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {-0.3, -1.0 / 5119.0, -1e12, 1e300, inf, -inf, std::nan ("")})
    {
        SCOPED_TRACE (v);
        const double f = b.getFactor (v);
        EXPECT_GE (f, 2.0);
        EXPECT_LE (f, 16777216.0);
    }
    EXPECT_EQ (b.getFactor (inf), 2.0);

    // -1/5119 is position -1, entry 5119.
    EXPECT_NEAR (b.getFactor (-1.0 / 5119.0), 16777216.0, 1.0);

    // Each frame has its own depth, so wrapped positions and large samples meet in one block. The
    // last frame uses plain 24 bits, which is why its result can be checked exactly.
    auto out = crushFrames (b, {-0.3, -5.0, 1e12, 1.0}, {0.61, 128.7, -3000.2, 1e6 + 0.1});
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (std::isfinite (lane (out, i, 0)));
        EXPECT_TRUE (std::isfinite (lane (out, i, 1)));
    }
    EXPECT_EQ (lane (out, 3, 0), std::trunc ((1e6 + 0.1) * 16777216.0) / 16777216.0);
}

TEST (Bitcrusher, itsFactoryMakesItAndItsValueRoundTrips)
{
    expectRegisteredOnce<Bitcrusher> ({"distortion", "Bitcrusher", "bitcrush", true});
    auto* factory = Bitcrusher::registerFactory();

    Bitcrusher b;
    ASSERT_EQ (b.getParameters().size(), 1);
    EXPECT_EQ (b.getParameters()[0], &b.getBits());
    EXPECT_EQ (b.getBits().getName(), "bitdepth");
    EXPECT_EQ (b.getBits().getValue(), 0.5);
    EXPECT_EQ (b.getBits().getIconName(), "bitcrush");
    EXPECT_TRUE (b.getModulatedParameters().isEmpty());

    // This instance was made directly and not by the factory, so it is given its factory before
    // being stored.
    b.setFactory (factory);
    // 0.8125 is 13/16, exact in binary, so the value read back can be compared without a
    // tolerance.
    b.getBits().setValue (0.8125);
    auto again = crush::roundTrip (b);
    ASSERT_NE (dynamic_cast<Bitcrusher*> (again.get()), nullptr);
    EXPECT_EQ (crush::parameterValues (*again).getDescription(), crush::parameterValues (b).getDescription());
    EXPECT_EQ (dynamic_cast<Bitcrusher*> (again.get())->getBits().getValue(), 0.8125);
}

TEST (Bitcrusher, inAChainItCrushesAlikeAtFactorOneAndFourWithoutAllocating)
{
    Bitcrusher::registerFactory();

    // A level of 0.7 truncated to one-bit steps is 0.5 at either factor once the filters settle.
    crush::Frames input (2 * 4096, 0.7);
    for (int ratio : {0, 2})
    {
        SCOPED_TRACE (ratio);
        auto* b = new Bitcrusher();
        b->getBits().setValue (0.0);
        auto out = crush::runInChain (b, ratio, input);
        // The output holds two interleaved values per frame. The first 2048 of 4096 frames are
        // skipped while the filters settle, and the rest are sampled every 97 frames.
        for (int i = 2048; i < 4096; i += 97)
        {
            EXPECT_NEAR (out[(size_t)(2 * i)], 0.5, 1e-6);
            EXPECT_NEAR (out[(size_t)(2 * i + 1)], 0.5, 1e-6);
        }
    }

    EXPECT_EQ (allocationsOfASecondBlock (new Bitcrusher(), 2, makeBlock (512, 0.3, -0.2)), 0);
}

TEST (Bitcrusher, inAVoiceChainItReadsItsPlainDepth)
{
    auto* factory = Bitcrusher::registerFactory();
    MultiFXChain voiceChain (1);
    voiceChain.prepare (32, 44100.0);
    auto* b = dynamic_cast<Bitcrusher*> (factory->create (nullptr));
    ASSERT_NE (b, nullptr);
    b->moveToList (&voiceChain, -1, nullptr);
    b->getBits().setValue (0.0);

    // Space is reserved for the chain before the voice starts, and rendering begins only after
    // start has succeeded.
    VoiceChainState voice (4);
    voice.reserve (voiceChain);
    ASSERT_TRUE (voice.start (voiceChain));
    auto frames = makeBlock (16, 0.7, -0.7);
    voice.render (frames);
    EXPECT_EQ (lane (frames, 15, 0), 0.5);
    EXPECT_EQ (lane (frames, 15, 1), -0.5);
    voice.end();
}
