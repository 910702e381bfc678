#pragma once

#include "Orbolib/core/SSE2Buffer.h"

/**
    The buffer a block's signal is gathered in before a chain runs on it. Frames [0, write mark)
    of the current buffer (the borrowed one when set, else the own one) hold the signal so far;
    later frames are not valid yet. Audio thread only; no lock.
*/
class SSE2TransportBuffer
{
public:
    /** Block begin: the own buffer sized to n (storage grows only), write mark 0, nothing borrowed. */
    void beginBlock (int numFrames);

    /**
        A writer's frames [0, count) of source land at [start, start + count): the part past the
        write mark is zero-filled up to start and copied, the part before it is added; the write
        mark moves to the end of what was written. Frames past the block are dropped.
    */
    void write (const SSE2Buffer& source, int start, int count) noexcept;

    /** Zero-fills the current buffer from the write mark to n; the write mark ends at n. */
    void fillToEnd (int numFrames) noexcept;

    SSE2Buffer& getCurrentBuffer() noexcept { return borrowed != nullptr ? *borrowed : own; }

    int writeMark = 0;
    SSE2Buffer own;
    SSE2Buffer* borrowed = nullptr;
};

/** The latency-compensation delay a bus runs before its chain: a ring of frames and a position. */
struct SSE2DelayRing
{
    /** A new size zeroes the ring and returns to position 0; the same size changes nothing. */
    void setDelay (int frames);

    /** Delays the frames in place by the ring's size (nothing at size 0). Audio thread. */
    void process (SSE2Buffer& frames) noexcept;

    SSE2Buffer ring;
    int position = 0;
};
