#pragma once

#include <emmintrin.h>

/**
    A growable array of stereo frames of two doubles (16 bytes), the block format of the DSP.
    The first (lower) lane of a frame carries channel 1 (right), the second lane channel 0 (left).
    Growing replaces the storage without keeping the frames; shrinking keeps the storage.
*/
class SSE2Buffer
{
public:
    explicit SSE2Buffer (int size = 0);
    SSE2Buffer (const SSE2Buffer& other);
    SSE2Buffer& operator= (const SSE2Buffer& other);
    SSE2Buffer (SSE2Buffer&& other) noexcept;
    SSE2Buffer& operator= (SSE2Buffer&& other) noexcept;
    ~SSE2Buffer();

    /** Sets the number of frames in use; allocates exactly n frames only when n exceeds the capacity. */
    void setSize (int n);

    /** Grows the storage to at least n frames without keeping the frames; the size in use stays.
        Owners call it when preparing, so that processing never allocates. */
    void reserve (int n);

    int getSize() const noexcept { return size; }
    int getCapacity() const noexcept { return capacity; }

    __m128d* getData() noexcept { return data; }
    const __m128d* getData() const noexcept { return data; }
    __m128d& operator[] (int frame) noexcept { return data[frame]; }
    const __m128d& operator[] (int frame) const noexcept { return data[frame]; }

    /** The frames as doubles: index 2 f is frame f's first lane (channel 1), 2 f + 1 its second. */
    double* getDoubles() noexcept { return reinterpret_cast<double*> (data); }
    const double* getDoubles() const noexcept { return reinterpret_cast<const double*> (data); }

    int size = 0;
    int capacity = 0;
    __m128d* data = nullptr;

private:
    void allocate (int frames);
    void release() noexcept;
};
