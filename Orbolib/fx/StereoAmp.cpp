/*
 * Applies gain, balance and mid/side width to stereo frames along two separate paths.
 * processStereoFrames reads a value per frame from the four parameter buffers and does the full
 * calculation, while applyGainAndPan takes one gain and one pan for the whole block and ignores
 * mid and side. Both follow the same balance rule, so a given pan moves the lanes alike on either
 * path.
 */
#include "StereoAmp.h"
#include "MultiFXChainElemtentManager.h"

#include <algorithm>

StereoAmp::Factory* StereoAmp::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<Factory> ("util");
}

StereoAmp::StereoAmp()
    : MultiFXChainElement (0)
{
    mid = std::make_unique<PercentageParameter> ("mid", 1.0, 0.0, 1.0);
    side = std::make_unique<PercentageParameter> ("side", 1.0, 0.0, 1.0);

    // The gain never turns negative through modulation.
    volume.setDepthRange (0.0f, volume.getDepthMax(), volume.getDepthDefault());

    for (auto* p : std::initializer_list<Parameter*>{&volume, &pan, mid.get(), side.get()})
        modulatedParameters.add (p);

    for (auto* p : std::initializer_list<Parameter*>{&volume, &pan, mid.get(), side.get()})
        parameters.addParameter (p, {});

    mid->setIconName ("c_mid");
    side->setIconName ("c_side");

    firstLaneFactor.setFactor (1.0f);
    secondLaneFactor.setFactor (1.0f);
}

StereoAmp::~StereoAmp()
{
    // The parameters are members: the list must not delete them.
    parameters.clear();
}

void StereoAmp::prepare (int newBlockSize, double newSampleRate)
{
    MultiFXChainElement::prepare (newBlockSize, newSampleRate);
}

void StereoAmp::processStereoFrames (SSE2Buffer& frames, __m128d*)
{
    const auto& v = volume.buffer;
    const auto& p = pan.buffer;
    const auto& m = mid->buffer;
    const auto& s = side->buffer;
    const int n = frames.getSize();

    // A curve never filled (shorter than the block) leaves the frames alone.
    if (v.data == nullptr || p.data == nullptr || m.data == nullptr || s.data == nullptr ||
        std::min ({v.size, p.size, m.size, s.size}) < n)
        return;

    auto* d = frames.getDoubles();
    for (int i = 0; i < n; ++i)
    {
        // A pan of 0.5 gives factors of 1.5 and 0.5. The clamp keeps a pan pushed beyond -1 or 1
        // from inverting a lane.
        const double gp1 = std::clamp ((double)(float)(1.0 + p.data[i]), 0.0, 2.0);
        const double gp2 = std::clamp ((double)(float)(1.0 - p.data[i]), 0.0, 2.0);
        const double x1 = d[2 * i];
        const double x2 = d[2 * i + 1];
        // Sum and difference are unscaled, so the 0.5 below restores the level: with mid and side
        // at 1, mm + ss is 2 * x1. With side at 0, inputs of 0.8 and 0.2 both become 0.5 at unity
        // gain and centre pan.
        const double mm = (x1 + x2) * m.data[i];
        const double ss = (x1 - x2) * s.data[i];
        d[2 * i] = 0.5 * v.data[i] * gp1 * (mm + ss);
        d[2 * i + 1] = 0.5 * v.data[i] * gp2 * (mm - ss);
    }
}

void StereoAmp::applyGainAndPan (SSE2Buffer& frames) noexcept
{
    const double g = volume.getGain();
    const double p = pan.getValue();
    if (g == 1.0 && p == 0.0)
        return;

    // _mm_set_pd takes the high lane first, so the second argument, with 1 + p, lands in the first
    // lane as in processStereoFrames.
    const __m128d gains = _mm_set_pd (g * std::clamp (1.0 - p, 0.0, 2.0), g * std::clamp (1.0 + p, 0.0, 2.0));
    for (int i = 0; i < frames.getSize(); ++i)
        frames[i] = _mm_mul_pd (frames[i], gains);
}
