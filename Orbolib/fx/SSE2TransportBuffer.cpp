/*
 * Gathers a block from several writers without clearing it first, and delays frames through a
 * ring. beginBlock has to precede a block's writes, and fillToEnd follows them so that the frames
 * past the last write are silent. The write mark decides per frame whether a write adds or copies.
 */
#include "SSE2TransportBuffer.h"

#include <algorithm>
#include <utility>

void SSE2TransportBuffer::beginBlock (int numFrames)
{
    own.setSize (std::max (0, numFrames));
    writeMark = 0;
    borrowed = nullptr;
}

void SSE2TransportBuffer::write (const SSE2Buffer& source, int start, int count) noexcept
{
    auto& target = getCurrentBuffer();
    start = std::max (0, start);
    const int end = std::min ({start + std::max (0, count), target.getSize(), start + source.getSize()});
    if (end <= start)
        return;

    // With the mark at 64, a write of 64 frames at 32 adds frames 32 to 63 and copies 64 to 95.
    const int addEnd = std::min (end, std::max (writeMark, start));
    for (int k = start; k < addEnd; ++k)
        target[k] = _mm_add_pd (target[k], source[k - start]);

    if (end > writeMark)
    {
        for (int k = writeMark; k < start; ++k)
            target[k] = _mm_setzero_pd();

        for (int k = std::max (writeMark, start); k < end; ++k)
            target[k] = source[k - start];

        writeMark = end;
    }
}

void SSE2TransportBuffer::fillToEnd (int numFrames) noexcept
{
    auto& target = getCurrentBuffer();
    const int end = std::min (numFrames, target.getSize());

    for (int k = writeMark; k < end; ++k)
        target[k] = _mm_setzero_pd();

    writeMark = std::max (writeMark, end);
}

void SSE2DelayRing::setDelay (int frames)
{
    frames = std::max (0, frames);
    if (frames == ring.getSize())
        return;

    ring.setSize (frames);
    for (int k = 0; k < frames; ++k)
        ring[k] = _mm_setzero_pd();

    position = 0;
}

void SSE2DelayRing::process (SSE2Buffer& frames) noexcept
{
    const int size = ring.getSize();
    if (size == 0)
        return;

    for (int k = 0; k < frames.getSize(); ++k)
    {
        // The swap emits the frame stored one ring length ago and leaves the new one in its slot.
        std::swap (frames[k], ring[position]);
        position = (position + 1) % size;
    }
}
