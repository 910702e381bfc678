#include "Meter.h"

#include "Orbolib/gui/BriskoLook.h"

Meter::Meter()
{
    setColour (BriskoLook::getInstance()->accentColour);
}

Meter::~Meter() = default;

void Meter::setSampleRate (double rate)
{
    if (rate > 0.0)
        decay.store (1.0 / rate, std::memory_order_relaxed);
}

void Meter::process (const SSE2Buffer& frames) noexcept
{
    if (numViews.load (std::memory_order_relaxed) == 0)
        return;

    // A reset that came while the last block ran would be overwritten by its store; it takes here.
    if (resetRequested.exchange (false, std::memory_order_relaxed))
    {
        level.clear();
        hold.clear();
    }

    const __m128d fall = _mm_set1_pd (decay.load (std::memory_order_relaxed));
    const __m128d signMask = _mm_set1_pd (-0.0);
    __m128d l = level.load();
    __m128d h = hold.load();
    const __m128d* x = frames.getData();

    // The magnitude comes first, so a NaN frame leaves the running values as they were.
    for (int i = 0, n = frames.getSize(); i < n; ++i)
    {
        const __m128d magnitude = _mm_andnot_pd (signMask, x[i]);
        l = _mm_max_pd (magnitude, _mm_sub_pd (l, fall));
        h = _mm_max_pd (magnitude, h);
    }

    level.store (l);
    hold.store (h);
}

void Meter::reset() noexcept
{
    level.clear();
    hold.clear();
    resetRequested.store (true, std::memory_order_relaxed);
}

void Meter::addView (MeterGUI* view)
{
    if (view == nullptr || views.contains (view))
        return;

    views.add (view);
    numViews.store (views.size(), std::memory_order_relaxed);
}

void Meter::removeView (MeterGUI* view)
{
    views.removeAllInstancesOf (view);
    numViews.store (views.size(), std::memory_order_relaxed);
}
