#pragma once

#include "Orbolib/core/SSE2Buffer.h"

#include <algorithm>

/**
    A ring of stereo frames with an int write position. A listener may be told each time the
    frames written since the last call complete a further block of its size: the call comes at
    the frame that completes the block, before the next frame is written.
*/
class DelaySS2E : public SSE2Buffer
{
public:
    /** Told at every completed block of the size it answers. */
    class ConstantBlockListener
    {
    public:
        virtual ~ConstantBlockListener() = default;

        /** Called on the writing thread; the ring's position is just past the block's last frame. */
        virtual void handleConstantBlock (DelaySS2E& ring) = 0;

        /** The block length in frames; 0 or less tells nothing. */
        virtual int getConstantBlockSize() const = 0;
    };

    explicit DelaySS2E (int frames = 0)
        : SSE2Buffer (frames)
    {
        clearFrames();
    }

    int getPosition() const noexcept { return position; }

    /** Places the write position, wrapped into the ring. */
    void setPosition (int newPosition) noexcept
    {
        const int n = getSize();
        position = n > 0 ? ((newPosition % n) + n) % n : 0;
    }

    /** Zeroes every frame; size and position stay. */
    void clearFrames() noexcept
    {
        for (int i = 0; i < getSize(); ++i)
            data[i] = _mm_setzero_pd();
    }

    /** The listener is not owned; null tells nobody. The block count starts again. */
    void setConstantBlockListener (ConstantBlockListener* listener) noexcept
    {
        blockListener = listener;
        framesInBlock = 0;
    }

    ConstantBlockListener* getConstantBlockListener() const noexcept { return blockListener; }

    /** Writes the frames at the position and advances it, wrapping; allocates nothing. */
    void write (const __m128d* frames, int count) noexcept
    {
        const int n = getSize();
        if (n <= 0 || frames == nullptr)
            return;

        const int blockSize = blockListener != nullptr ? blockListener->getConstantBlockSize() : 0;

        if (blockSize <= 0)
        {
            // Nobody to tell: the frames go in at most two runs.
            while (count > 0)
            {
                const int run = count < n - position ? count : n - position;
                std::copy (frames, frames + run, data + position);
                frames += run;
                count -= run;
                position = position + run == n ? 0 : position + run;
            }
            return;
        }

        for (int i = 0; i < count; ++i)
        {
            data[position] = frames[i];
            position = position + 1 == n ? 0 : position + 1;

            if (++framesInBlock >= blockSize)
            {
                framesInBlock = 0;
                blockListener->handleConstantBlock (*this);
            }
        }
    }

    void write (const SSE2Buffer& frames) noexcept { write (frames.getData(), frames.getSize()); }

    /** Copies the count frames that end just before the write position into target (count frames). */
    void readLatest (__m128d* target, int count) const noexcept
    {
        const int n = getSize();
        if (n <= 0 || target == nullptr)
            return;

        count = count < n ? count : n;
        int from = ((position - count) % n + n) % n;
        for (int i = 0; i < count; ++i)
        {
            target[i] = data[from];
            from = from + 1 == n ? 0 : from + 1;
        }
    }

private:
    int position = 0;
    int framesInBlock = 0;
    ConstantBlockListener* blockListener = nullptr;
};
