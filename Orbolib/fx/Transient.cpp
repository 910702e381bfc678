#include "Transient.h"
#include "MultiFXChainElemtentManager.h"

#include <algorithm>
#include <cmath>

Transient::Factory* Transient::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<Factory> ("dynamic");
}

Transient::Transient()
    : MultiFXChainElement (3)
{
    attack.setIconName ("attack");
    sustain.setIconName ("release");

    for (auto* p : {&attack, &sustain})
        parameters.addParameter (p, {});

    // Empty, so that the factory names a new instance after itself.
    setName ({});

    processingRateChanged (0.0);
}

Transient::~Transient()
{
    // The parameters are members: the list must not delete them.
    parameters.clear();
}

void Transient::prepare (int newBlockSize, double newSampleRate)
{
    // The base tells processingRateChanged the rate, which fills the table.
    MultiFXChainElement::prepare (newBlockSize, newSampleRate);
}

void Transient::processingRateChanged (double rate)
{
    const bool usable = std::isfinite (rate) && rate > 0.0;
    const double rates[] = {mediumRate, fastRate, slowRate};

    for (int i = 0; i < 3; ++i)
    {
        // Without a rate the followers take each frame as it comes.
        const double k = usable ? std::exp (-rates[i] / rate) : 0.0;
        coefficients[2 * i] = _mm_set1_pd (-k);
        coefficients[2 * i + 1] = _mm_set1_pd (1.0 - k);
    }
}

void Transient::processStereoFrames (SSE2Buffer& frames, __m128d* state)
{
    if (state == nullptr)
        return;

    const double A = attack.getValue();
    const double twoS = 2.0 * sustain.getValue();
    const bool shapes = A != 0.0 || twoS != 0.0;

    const double kA = -_mm_cvtsd_f64 (coefficients[0]), gainA = _mm_cvtsd_f64 (coefficients[1]);
    const double kB = -_mm_cvtsd_f64 (coefficients[2]), gainB = _mm_cvtsd_f64 (coefficients[3]);
    const double kC = -_mm_cvtsd_f64 (coefficients[4]), gainC = _mm_cvtsd_f64 (coefficients[5]);

    double a = _mm_cvtsd_f64 (state[0]);
    double b = _mm_cvtsd_f64 (state[1]);
    double c = _mm_cvtsd_f64 (state[2]);

    const int n = frames.getSize();
    auto* d = frames.getDoubles();

    for (int i = 0; i < n; ++i)
    {
        const double x1 = d[2 * i];
        const double x2 = d[2 * i + 1];

        // The offset keeps every follower above 0 from the first frame on.
        const double v = std::max (std::abs (x1), std::abs (x2)) + 1e-200;
        a = gainA * v + kA * a;
        b = gainB * v + kB * b;
        c = gainC * v + kC * c;

        // At a power of 0 the gain is exactly 1 whatever the ratio: the frame stays as it is.
        if (!shapes)
            continue;

        const double sa = std::sqrt (a);
        double gA = 1.0, gS = 1.0;

        // A ratio of at most 1 gives exactly 1 (the power of 1): no logarithm needed.
        const double rA = std::sqrt (b) / sa;
        if (A != 0.0 && rA > 1.0)
            gA = std::exp (A * std::log (rA));

        const double rS = std::sqrt (c) / sa;
        if (twoS != 0.0 && rS > 1.0)
            gS = std::exp (twoS * std::log (rS));

        d[2 * i] = x1 * gA * gS;
        d[2 * i + 1] = x2 * gA * gS;
    }

    state[0] = _mm_set1_pd (a);
    state[1] = _mm_set1_pd (b);
    state[2] = _mm_set1_pd (c);
}
