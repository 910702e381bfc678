#pragma once

#include <emmintrin.h>

#include <atomic>

/**
    A stereo pair of readings that the audio thread writes and the message thread reads, decays
    or resets without a lock. Each lane is one atomic double: a lane may lose an update when both
    threads write at once, but is never torn. Lane 0 is the pair's first value (channel 1).
*/
class AtomicPair
{
public:
    double get (int lane) const noexcept { return lanes[lane & 1].load (std::memory_order_relaxed); }
    void set (int lane, double v) noexcept { lanes[lane & 1].store (v, std::memory_order_relaxed); }

    __m128d load() const noexcept { return _mm_set_pd (get (1), get (0)); }

    void store (__m128d pair) noexcept
    {
        alignas (16) double v[2];
        _mm_store_pd (v, pair);
        set (0, v[0]);
        set (1, v[1]);
    }

    /** Keeps the larger value per lane. */
    void raise (__m128d pair) noexcept { store (_mm_max_pd (pair, load())); }

    void clear() noexcept { store (_mm_setzero_pd()); }

private:
    std::atomic<double> lanes[2]{};
    static_assert (std::atomic<double>::is_always_lock_free);
};
