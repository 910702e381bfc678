/*
 * Checks the ring buffer of stereo SSE2 frames through numbered frames, so that a value read back
 * tells which write produced it. Frames go in through write, and the tests then look at the
 * position, at the slots and at what readLatest returns. A recording listener captures the ring's
 * state in the middle of a write, which could not be seen once write has returned.
 */
#include "Orbolib/fx/DelaySS2E.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Both lanes of a frame carry the same number, counting up from first, so reading one lane is
// enough to identify it.
SSE2Buffer numberedFrames (int count, int first)
{
    SSE2Buffer frames (count);
    for (int i = 0; i < count; ++i)
        frames[i] = _mm_set1_pd ((double) (first + i));
    return frames;
}

double firstLane (const __m128d& frame)
{
    return _mm_cvtsd_f64 (frame);
}

/** Records, at each call, the frames written so far and the value waiting at the position. */
struct RecordingListener : DelaySS2E::ConstantBlockListener
{
    explicit RecordingListener (int size) : blockSize (size) {}
    void handleConstantBlock (DelaySS2E& ring) override
    {
        positions.push_back (ring.getPosition());
        nextSlot.push_back (firstLane (ring[ring.getPosition()]));
    }
    int getConstantBlockSize() const override { return blockSize; }

    int blockSize;
    std::vector<int> positions;
    std::vector<double> nextSlot;
};
} // namespace

TEST (DelaySS2E, listenerIsToldAtEveryCompletedBlockBeforeTheNextFrameLands)
{
    DelaySS2E ring (16);
    RecordingListener listener (4);
    ring.setConstantBlockListener (&listener);

    int written = 0;
    // Pushes of 3 against blocks of 4 put the block ends inside a write: frame 4 opens the second
    // push and frame 8 is in the middle of the third.
    for (int push = 0; push < 3; ++push)
    {
        ring.write (numberedFrames (3, written + 1));
        written += 3;
    }

    // Frames 1..9 were written; blocks end at frames 4 and 8.
    EXPECT_EQ (listener.positions, (std::vector<int> {4, 8}));
    // The slot of frame 5 (and 9) was still empty when the block was told.
    EXPECT_EQ (listener.nextSlot, (std::vector<double> {0.0, 0.0}));
}

TEST (DelaySS2E, positionAdvancesAndWrapsAndLatestFramesEndAtTheNewest)
{
    struct Case
    {
        int ringSize, pushed, expectedPosition;
    };
    // In the second row one write is longer than the ring: 100 mod 8 = 4 is the position, and the
    // latest four frames are 97 to 100. In the third, exactly filling the ring brings the position
    // back to 0, not to 5.
    const Case cases[] = {{16384, 100, 100}, {8, 100, 4}, {5, 5, 0}};

    for (const auto& c : cases)
    {
        DelaySS2E ring (c.ringSize);
        ring.write (numberedFrames (c.pushed, 1));
        EXPECT_EQ (ring.getPosition(), c.expectedPosition) << c.ringSize;

        const int count = c.ringSize < 4 ? c.ringSize : 4;
        SSE2Buffer latest (count);
        ring.readLatest (latest.getData(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (firstLane (latest[i]), (double) (c.pushed - count + 1 + i)) << c.ringSize;
    }
}

TEST (DelaySS2E, clearingZeroesFramesAndKeepsThePosition)
{
    DelaySS2E ring (8);
    ring.write (numberedFrames (3, 1));
    ring.clearFrames();
    EXPECT_EQ (ring.getPosition(), 3);
    for (int i = 0; i < ring.getSize(); ++i)
        EXPECT_EQ (firstLane (ring[i]), 0.0);
}
