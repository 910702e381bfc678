/*
 * Adds harmonics to stereo frames in place, with one of two per-sample recipes picked once per
 * block. The rate hook fits the coefficients to the processing rate; the block call then reads the
 * mode and mix, and the chosen recipe unpacks the filter states, runs over frames and lanes, and
 * packs the states back for the next block. Both recipes use the first one-pole state, for
 * different quantities, while the DC blockers serve the squaring recipe.
 */
#include "Saturation.h"
#include "MultiFXChainElemtentManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// Splits a two-lane register into plain doubles so that the scalar std::tanh, std::pow and
// std::abs can work on each channel. The unaligned load and store ask no alignment of x.
struct Lanes
{
    explicit Lanes (__m128d v) noexcept { _mm_storeu_pd (x, v); }
    __m128d get() const noexcept { return _mm_loadu_pd (x); }
    double x[2];
};
} // namespace

Saturation::Saturation()
    : MultiFXChainElement (0)
{
    type.addOption (new ParameterOption ("Off", juce::String(), (double)off));
    type.addOption (new ParameterOption ("Soft", juce::String(), (double)soft));
    type.addOption (new ParameterOption ("Agressive", juce::String(), (double)agressive));
    type.addOption (new ParameterOption ("Full", juce::String(), (double)full));
    type.setDisplayName ("saturation type");

    for (auto* p : std::initializer_list<Parameter*>{&threshold, &type, &mix})
        parameters.addParameter (p, {});
}

Saturation::~Saturation()
{
    // The parameters are members: the list must not delete them.
    parameters.clear();
}

void Saturation::processingRateChanged (double rate)
{
    // The negated comparison turns away NaN as well as zero and negative rates, which the
    // divisions below could not take.
    if (!(rate > 0.0))
        return;

    processingRate = rate;
    smoother.setSampleRate (rate);

    const double w = 441.0 / rate;
    stateWeight = _mm_set1_pd (w);
    inputWeight = _mm_set1_pd (1.0 - w);

    const double s = 2205.0 / rate;
    smoother.configure (s, 1.0 - s, 1.0, s);

    // Feedback just below 1 gives a very low corner: 0.999 at 44100 Hz, 0.9995 at 88200 Hz.
    const auto r = _mm_set1_pd (1.0 - 44.1 / rate);
    d1.coefficient = r;
    d2.coefficient = r;

    for (auto& f : filterStates)
        f = _mm_setzero_pd();
}

void Saturation::processStereoFrames (SSE2Buffer& frames, __m128d*)
{
    const int t = (int)Parameter::roundHalfToEven (type.getValue());
    const double m = mix.getValue();
    // A bypassed block leaves both the frames and the filter states untouched.
    if (t == off || m == 0.0)
        return;

    // At low processing rates the one-pole coefficients would pass 1 and stop converging.
    const double a = processingRate > 0.0 ? 44100.0 / processingRate : 1.0;

    // Soft smooths with weight 0.1 at 44100 Hz and 0.025 at 176400 Hz; a weight of 1 passes the
    // shaped square straight through.
    if (t == full)
        processFull (frames, m);
    else
        processSquare (frames, m, t == soft ? std::min (1.0, 0.1 * a) : 1.0);
}

void Saturation::processFull (SSE2Buffer& frames, double m) noexcept
{
    const double a = processingRate > 0.0 ? 44100.0 / processingRate : 1.0;
    const double l = std::min (1.0, 0.01 * a);
    const double c = std::min (1.0, 0.5 * a);
    const double h = std::min (1.0, 0.001 * a);
    const double m2 = m * m;

    Lanes s1 (filterStates[0]), s2 (filterStates[1]), s3 (filterStates[2]), s4 (filterStates[3]);
    auto* d = frames.getDoubles();
    const int n = frames.getSize();

    for (int i = 0; i < n; ++i)
    {
        for (int k = 0; k < 2; ++k)
        {
            const double x = d[2 * i + k];
            s1.x[k] = (1.0 - l) * s1.x[k] + l * x;
            const double w = std::tanh (x + 0.5 * s1.x[k]);
            // The magnitude is needed because pow gives NaN for a negative base with the exponent
            // 1.1.
            const double p = w == 0.0 ? 0.0 : std::pow (std::abs (w), 1.1);
            s2.x[k] = (1.0 - c) * s2.x[k] + c * p;
            s3.x[k] = (1.0 - h) * s3.x[k] + h * p;
            // Settles at 10 * s3 * s2: with p held at 0.5 both followers reach 0.5, s4 reaches 2.5
            // and its tanh is about 0.99.
            s4.x[k] = (1.0 - c) * s4.x[k] + 10.0 * c * s3.x[k] * s2.x[k];
            d[2 * i + k] = x + m2 * std::tanh (s4.x[k]);
        }
    }

    filterStates[0] = s1.get();
    filterStates[1] = s2.get();
    filterStates[2] = s3.get();
    filterStates[3] = s4.get();
}

void Saturation::processSquare (SSE2Buffer& frames, double m, double g) noexcept
{
    const double k5 = m * m * m * m * m;

    Lanes s1 (filterStates[0]);
    Lanes q1 (d1.previousInput), y1 (d1.output), r1 (d1.coefficient);
    Lanes v2 (d2.previousInput), y2 (d2.output), r2 (d2.coefficient);
    auto* d = frames.getDoubles();
    const int n = frames.getSize();

    for (int i = 0; i < n; ++i)
    {
        for (int k = 0; k < 2; ++k)
        {
            const double x = d[2 * i + k];
            const double q = x * x;
            // The square of a signal has an offset; feeding in only its change from frame to frame
            // lets that offset decay away.
            y1.x[k] = r1.x[k] * y1.x[k] + (q - q1.x[k]);
            q1.x[k] = q;

            const double kk = k5 * y1.x[k];
            // Keeps u between -1 and 1: kk = 1 gives 0.5, kk = 3 gives 0.75.
            const double u = kk / (std::abs (kk) + 1.0);
            s1.x[k] = (1.0 - g) * s1.x[k] + g * u;

            const double v = x + s1.x[k];
            y2.x[k] = r2.x[k] * y2.x[k] + (v - v2.x[k]);
            v2.x[k] = v;
            d[2 * i + k] = y2.x[k];
        }
    }

    filterStates[0] = s1.get();
    d1.previousInput = q1.get();
    d1.output = y1.get();
    d2.previousInput = v2.get();
    d2.output = y2.get();
}

SaturationFactory* SaturationFactory::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<SaturationFactory> ("distortion");
}
