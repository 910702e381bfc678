/*
 * Runs stereo frames through one or two recursive sections in series, whose coefficients follow a
 * cutoff that glides to its target. setParameters only limits the values and sets up the glide;
 * process advances it, one step per frame, and redesigns the sections on the way. Both meet in
 * designFromTangent, which keeps the current cutoff, its tangent and the coefficients in step. The
 * section states live apart from the coefficients, so a redesign does not disturb them.
 */
#include "ButterworthFilter.h"

#include <cmath>

namespace Dsp
{

namespace
{
constexpr double pi = 3.14159265358979323846;
}

ButterworthFilter::ButterworthFilter (Type t, int transition)
    : type (t), transitionSamples (transition > 0 ? transition : 0)
{
}

void ButterworthFilter::setParameters (double rate, int newOrder, double cutoff) noexcept
{
    // A NaN must be stopped here: it fails both comparisons of the limiting below and would pass
    // into the coefficients.
    if (! std::isfinite (rate) || rate <= 0.0 || ! std::isfinite (cutoff))
        return;

    newOrder = newOrder < 1 ? 1 : (newOrder > maxOrder ? maxOrder : newOrder);

    // Above half the rate the prewarped cutoff runs off tan's pole; a zero cutoff would divide by zero.
    double normalised = cutoff / rate;
    // For example, 30000 Hz at a rate of 48000 gives 0.625, which is limited to 0.4995, or 23976
    // Hz. Negative cutoffs end at the lower limit.
    normalised = normalised > maxCutoffRatio ? maxCutoffRatio : normalised;
    normalised = normalised < 1.0e-7 ? 1.0e-7 : normalised;

    // Compared before the old order is overwritten.
    const bool orderChanged = newOrder != order;
    order = newOrder;
    sampleRate = rate;

    if (! designed || transitionSamples == 0)
    {
        designed = true;
        remaining = 0;
        startCutoff = targetCutoff = normalised;
        design (normalised);
        return;
    }

    // Only the ratio counts: 1000 Hz at 48000 and 2000 Hz at 96000 are the same design, so such a
    // change starts no transition. The new rate is already stored, which keeps the cutoff in Hz
    // right.
    if (normalised == targetCutoff && ! orderChanged)
        return;

    // A change during a transition starts from where the filter is now.
    startCutoff = currentCutoff;
    targetCutoff = normalised;
    remaining = transitionSamples;
    stepTangent = std::tan (pi * (targetCutoff - startCutoff) / (double)transitionSamples);

    // The order switches at once; only the cutoff glides.
    if (orderChanged)
        design (currentCutoff);
}

void ButterworthFilter::design (double normalisedCutoff) noexcept
{
    designFromTangent (normalisedCutoff, std::tan (pi * normalisedCutoff));
}

// The caller passes k = tan (pi x normalisedCutoff) along with the cutoff; the two must belong
// together, since the next step of a transition is computed from the stored tangent.
void ButterworthFilter::designFromTangent (double normalisedCutoff, double k) noexcept
{
    currentCutoff = normalisedCutoff;
    currentTangent = k;
    const bool high = type == Type::highPass;

    int s = 0;
    if (order >= 2)
    {
        // The pole pair of the prototype: Q = 1 for order 3, 1 / sqrt 2 for order 2.
        const double q = order == 3 ? 1.0 : 1.0 / std::sqrt (2.0);
        const double kk = k * k;
        const double a0 = 1.0 + k / q + kk;
        auto& sec = sections[s++];
        sec.a1 = 2.0 * (kk - 1.0) / a0;
        sec.a2 = (1.0 - k / q + kk) / a0;
        // The numerators give a gain of exactly 1 at half the rate for the high pass and at zero
        // frequency for the low pass, whatever k and q are.
        if (high)
        {
            sec.b0 = 1.0 / a0;
            sec.b1 = -2.0 / a0;
            sec.b2 = 1.0 / a0;
        }
        else
        {
            sec.b0 = kk / a0;
            sec.b1 = 2.0 * kk / a0;
            sec.b2 = kk / a0;
        }
    }

    // Order 1 has this section alone, order 3 has it after the pole pair. With k = 1 (a quarter of
    // the rate) the low pass gets a1 = 0 and b0 = b1 = 0.5, the mean of two neighbouring frames.
    if (order != 2)
    {
        auto& sec = sections[s++];
        const double a0 = 1.0 + k;
        sec.a1 = (k - 1.0) / a0;
        sec.a2 = 0.0;
        sec.b2 = 0.0;
        sec.b0 = (high ? 1.0 : k) / a0;
        sec.b1 = (high ? -1.0 : k) / a0;
    }

    numSections = s;
}

void ButterworthFilter::process (__m128d* frames, int numFrames) noexcept
{
    if (! designed || frames == nullptr)
        return;

    int done = 0;
    while (done < numFrames)
    {
        // With 10 steps remaining, a block of 64 frames is done as ten runs of one frame and one
        // run of 54 with fixed coefficients.
        int run = numFrames - done;
        if (remaining > 0)
        {
            // Linear steps of the normalised cutoff, the last landing on the target exactly. The
            // prewarped tangent follows by tan (a + d) = (tan a + tan d) / (1 - tan a tan d), which
            // spares a tan per frame.
            --remaining;
            if (remaining == 0)
            {
                // The tangent is computed afresh here, so rounding gathered over the steps does
                // not outlast the transition.
                design (targetCutoff);
            }
            else
            {
                const double t = (double)(transitionSamples - remaining) / (double)transitionSamples;
                designFromTangent (startCutoff + (targetCutoff - startCutoff) * t,
                                   (currentTangent + stepTangent) / (1.0 - currentTangent * stepTangent));
            }
            run = 1;
        }

        __m128d* f = frames + done;
        // Each section filters the whole run in place, so the second reads the first one's output.
        for (int s = 0; s < numSections; ++s)
        {
            const auto& c = sections[s];
            auto& st = states[s];
            const __m128d b0 = _mm_set1_pd (c.b0), b1 = _mm_set1_pd (c.b1), b2 = _mm_set1_pd (c.b2);
            const __m128d a1 = _mm_set1_pd (c.a1), a2 = _mm_set1_pd (c.a2);
            __m128d x1 = st.x1, x2 = st.x2, y1 = st.y1, y2 = st.y2;
            for (int i = 0; i < run; ++i)
            {
                const __m128d x = f[i];
                const __m128d y = _mm_sub_pd (
                    _mm_add_pd (_mm_add_pd (_mm_mul_pd (b0, x), _mm_mul_pd (b1, x1)), _mm_mul_pd (b2, x2)),
                    _mm_add_pd (_mm_mul_pd (a1, y1), _mm_mul_pd (a2, y2)));
                // The older value is moved first; the other order would lose it.
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
                f[i] = y;
            }
            st.x1 = x1;
            st.x2 = x2;
            st.y1 = y1;
            st.y2 = y2;
        }
        done += run;
    }
}

std::complex<double> ButterworthFilter::response (double normalisedFrequency) const noexcept
{
    // Matches process, which leaves the frames unchanged until the first design.
    if (! designed)
        return 1.0;

    // The target design, so the drawn curve is where the filter is going.
    ButterworthFilter target (type, 0);
    target.order = order;
    target.design (targetCutoff);

    const double w = 2.0 * pi * normalisedFrequency;
    // z1 is a delay of one frame at this frequency. The sections are in series, so their responses
    // multiply; at the cutoff the product has magnitude 1 / sqrt 2 for every order.
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    std::complex<double> h = 1.0;
    for (int s = 0; s < target.numSections; ++s)
    {
        const auto& c = target.sections[s];
        h *= (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    }
    return h;
}

void ButterworthFilter::reset() noexcept
{
    // Clears unused sections too, so none brings old values back when the order rises. A running
    // transition goes on.
    for (auto& st : states)
        st = SectionState();
}

} // namespace Dsp
