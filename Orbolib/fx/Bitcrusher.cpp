#include "Bitcrusher.h"
#include "MultiFXChainElemtentManager.h"

#include <cmath>

BitParameter::BitParameter()
    : PercentageParameter ("bitdepth", 0.5, 0.0, 1.0)
{
    setValue (getDefault());
    setIconName ("bitcrush");
}

Bitcrusher::Factory* Bitcrusher::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<Factory> ("distortion");
}

Bitcrusher::Bitcrusher()
    : MultiFXChainElement (0)
{
    parameters.addParameter (&bits, {});
    curveParameters.add (&bits);
    factorMap = BitDepthFactorMap::getBitDepthFactorMap();
}

Bitcrusher::~Bitcrusher()
{
    // The parameter is a member: the list must not delete it.
    parameters.clear();
}

void Bitcrusher::prepare (int newBlockSize, double newSampleRate)
{
    MultiFXChainElement::prepare (newBlockSize, newSampleRate);
}

double Bitcrusher::getFactor (double v) const noexcept
{
    constexpr int n = BitDepthFactorMap::numEntries;
    const double p = (double)(n - 1) * v;
    const auto* e = factorMap->getEntries();

    if (p >= 0.0 && p < (double)(n - 1))
    {
        const int i = (int)p;
        const double t = p - i;
        return (1.0 - t) * e[i] + t * e[i + 1];
    }

    // Modulation can push the position below 0 or far above the table; the whole part is taken
    // in double and wrapped upward into the table before it becomes an index.
    if (!std::isfinite (p))
        return e[0];

    const double whole = std::floor (p);
    const double t = p - whole;
    double wrapped = std::fmod (whole, (double)n);
    if (wrapped < 0.0)
        wrapped += n;

    const int i = (int)wrapped;
    const int next = i + 1 == n ? 0 : i + 1;
    return (1.0 - t) * e[i] + t * e[next];
}

namespace
{
// Toward zero in double for every value: beyond 2^52 a double is already whole.
inline double truncate (double v) noexcept
{
    return std::abs (v) < 4503599627370496.0 ? (double)(long long)v : v;
}
} // namespace

void Bitcrusher::processStereoFrames (SSE2Buffer& frames, __m128d*)
{
    if (factorMap == nullptr)
        return;

    const int numFrames = frames.getSize();
    const auto& curve = bits.buffer;
    const bool hasCurve = curve.data != nullptr && curve.size >= numFrames;
    const double plainFactor = hasCurve ? 0.0 : getFactor ((double)bits.getAudioValue());

    auto* d = frames.getDoubles();
    for (int i = 0; i < numFrames; ++i)
    {
        const double f = hasCurve ? getFactor (curve.data[i]) : plainFactor;

        // Truncating in double gives every product a defined result, also beyond 32 bits.
        d[2 * i] = truncate (d[2 * i] * f) / f;
        d[2 * i + 1] = truncate (d[2 * i + 1] * f) / f;
    }
}
