#pragma once

#include <emmintrin.h>

#include <complex>

namespace Dsp
{

/**
    A smoothed Butterworth high or low pass of order 1 to 3 on one stereo pair (both lanes of a
    frame filtered alike), direct form I, designed by the bilinear transform with the cutoff
    prewarped. A parameter change moves the normalised cutoff linearly over the transition,
    recomputing the coefficients every frame and keeping the filter state; the first change
    applies at once.
*/
class ButterworthFilter
{
public:
    enum class Type
    {
        highPass,
        lowPass
    };

    static constexpr int maxOrder = 3;

    /** The highest cutoff as a fraction of the rate: above half the rate the poles leave the unit circle. */
    static constexpr double maxCutoffRatio = 0.4995;

    /** A filter that passes everything until its parameters are first set. */
    ButterworthFilter (Type type, int transitionSamples);

    /** Sets rate (Hz), order (1..3) and cutoff (Hz, limited to 0.4995 x rate); non-finite or
        non-positive rates and non-finite cutoffs are ignored. Allocates nothing. */
    void setParameters (double sampleRate, int order, double cutoffFrequency) noexcept;

    /** Filters the frames in place; audio thread, allocates nothing. */
    void process (__m128d* frames, int numFrames) noexcept;

    /** The response of the target design at a frequency given as a fraction of the rate. */
    std::complex<double> response (double normalisedFrequency) const noexcept;

    /** Zeroes the filter state; the parameters stay. */
    void reset() noexcept;

    Type getType() const noexcept { return type; }
    int getOrder() const noexcept { return order; }
    int getTransitionSamples() const noexcept { return transitionSamples; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The target cutoff in Hz after limiting; 0 before the first set. */
    double getCutoffFrequency() const noexcept { return targetCutoff * sampleRate; }

    /** Frames still to go in the current transition. */
    int getRemainingTransition() const noexcept { return remaining; }

    /** Whether parameters were set at least once. */
    bool isDesigned() const noexcept { return designed; }

private:
    struct Section
    {
        // Normalised by a0; a first-order section has b2 = a2 = 0.
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct SectionState
    {
        __m128d x1 = _mm_setzero_pd(), x2 = _mm_setzero_pd(), y1 = _mm_setzero_pd(), y2 = _mm_setzero_pd();
    };

    static constexpr int maxSections = 2;

    /** Designs the sections for a normalised cutoff (cycles per sample). */
    void design (double normalisedCutoff) noexcept;
    void designFromTangent (double normalisedCutoff, double tangent) noexcept;

    Type type;
    int transitionSamples;
    int order = 1;
    double sampleRate = 0.0;
    double currentCutoff = 0.0; // normalised, what the sections are designed for
    double startCutoff = 0.0;
    double targetCutoff = 0.0;
    double currentTangent = 0.0; // tan (pi x currentCutoff)
    double stepTangent = 0.0;    // tan (pi x one step of the transition)
    int remaining = 0;
    bool designed = false;
    int numSections = 0;
    Section sections[maxSections];
    SectionState states[maxSections];
};

} // namespace Dsp
