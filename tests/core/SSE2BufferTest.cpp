/*
 * Pins down when the frame buffer reallocates and what copying and moving carry over. Size and
 * capacity are tracked apart: setSize and reserve may raise the capacity, while a smaller size
 * leaves the storage where it is. The tests compare data pointers to tell reuse from reallocation.
 */
#include "Orbolib/core/SSE2Buffer.h"

#include <gtest/gtest.h>

TEST (SSE2Buffer, growsOnlyWhenTheCapacityIsExceeded)
{
    SSE2Buffer buffer (0);
    EXPECT_EQ (buffer.getData(), nullptr);
    EXPECT_EQ (buffer.getCapacity(), 0);

    buffer.setSize (64);
    auto* storage = buffer.getData();
    ASSERT_NE (storage, nullptr);
    // Aligned SSE2 loads and stores need an address divisible by 16.
    EXPECT_EQ (reinterpret_cast<uintptr_t> (storage) % 16, 0u);
    EXPECT_EQ (buffer.getCapacity(), 64);

    buffer.setSize (32);
    EXPECT_EQ (buffer.getSize(), 32);
    EXPECT_EQ (buffer.getCapacity(), 64);
    EXPECT_EQ (buffer.getData(), storage);

    buffer.setSize (64);
    EXPECT_EQ (buffer.getData(), storage);
    EXPECT_EQ (buffer.getCapacity(), 64);

    buffer.setSize (65);
    EXPECT_EQ (buffer.getCapacity(), 65) << "growth never over-allocates";
}

TEST (SSE2Buffer, reservingGrowsTheStorageAndKeepsTheSize)
{
    SSE2Buffer buffer (8);
    buffer.setSize (5);
    auto* storage = buffer.getData();

    buffer.reserve (8);
    EXPECT_EQ (buffer.getData(), storage) << "enough room already";
    EXPECT_EQ (buffer.getSize(), 5);

    buffer.reserve (512);
    EXPECT_EQ (buffer.getCapacity(), 512);
    EXPECT_EQ (buffer.getSize(), 5);

    // The pointer is taken again because reserving 512 exceeded the capacity of 8 and may have
    // moved the storage.
    storage = buffer.getData();
    buffer.setSize (512);
    EXPECT_EQ (buffer.getData(), storage) << "processing up to the reserve allocates nothing";
}

TEST (SSE2Buffer, copyHasTheSourcesSizeAndFrames)
{
    SSE2Buffer source (32);
    source.setSize (24);
    for (int f = 0; f < 24; ++f)
        source[f] = _mm_set_pd (-f, f + 0.5); // second lane left, first lane right

    SSE2Buffer copy (source);
    EXPECT_EQ (copy.getSize(), 24);
    // The copy allocates for the source's size, not its capacity: 24 frames, although the source
    // has room for 32.
    EXPECT_EQ (copy.getCapacity(), 24);
    for (int f = 0; f < 24; ++f)
    {
        EXPECT_EQ (copy.getDoubles()[2 * f], f + 0.5);
        EXPECT_EQ (copy.getDoubles()[2 * f + 1], -f);
    }

    SSE2Buffer assigned (4);
    assigned = source;
    EXPECT_EQ (assigned.getSize(), 24);
    // A frame is two doubles, right lane first, so index 47 is 2 * 23 + 1, the left lane of frame
    // 23.
    EXPECT_EQ (assigned.getDoubles()[47], -23.0);

    SSE2Buffer moved (std::move (assigned));
    EXPECT_EQ (moved.getSize(), 24);
    EXPECT_EQ (assigned.getSize(), 0);
    EXPECT_EQ (assigned.getCapacity(), 0);
    EXPECT_EQ (assigned.getData(), nullptr);

    SSE2Buffer empty;
    SSE2Buffer emptyCopy (empty);
    EXPECT_EQ (emptyCopy.getData(), nullptr);
}
