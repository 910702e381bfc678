#include "StereoDelay.h"
#include "MultiFXChainElemtentManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

StereoDelay::Factory* StereoDelay::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<Factory> ("util");
}

StereoDelay::StereoDelay()
    : MultiFXChainElement (0)
{
    for (auto* p : {&left, &right})
    {
        parameters.addParameter (p, {});
        modulatedParameters.add (p);
    }
}

StereoDelay::~StereoDelay()
{
    // The parameters are members: the list must not delete them.
    parameters.clear();
}

void StereoDelay::prepare (int newBlockSize, double newSampleRate)
{
    // The base tells processingRateChanged the rate, which sizes and clears the lines.
    MultiFXChainElement::prepare (newBlockSize, newSampleRate);
}

void StereoDelay::processingRateChanged (double rate)
{
    processingRate = std::isfinite (rate) && rate > 0.0 ? rate : 0.0;

    const double entries = std::min (processingRate, (double)std::numeric_limits<int>::max());
    firstLine.setSize ((int)entries);
    secondLine.setSize ((int)entries);
    firstPosition = 0;
    secondPosition = 0;
}

int StereoDelay::getDelayFrames (double value) const noexcept
{
    // Restored values are not clamped: limit in double, before the integer conversion, so a value
    // above 1 acts as 1 and no value reads outside the line (which is empty before prepare).
    const double frames = value * value * processingRate;
    if (!(frames >= 1.0))
        return 0;

    return (int)std::min (frames, (double)firstLine.getCount());
}

void StereoDelay::delayLane (double* lane, int numFrames, FloatBuffer<double, double>& line,
                             int32_t& position, int delay) noexcept
{
    auto* entries = line.getEntries();
    int32_t w = position;
    int32_t k = w % delay;

    for (int i = 0; i < numFrames; ++i)
    {
        const double out = entries[k];
        entries[k] = lane[2 * i];
        lane[2 * i] = out;
        w = k + 1;
        k = w == delay ? 0 : w;
    }

    position = w;
}

void StereoDelay::processStereoFrames (SSE2Buffer& frames, __m128d*)
{
    const int dFirst = getDelayFrames (left.getValue());
    const int dSecond = getDelayFrames (right.getValue());
    const int n = frames.getSize();
    auto* d = frames.getDoubles();

    if (dFirst > 0)
        delayLane (d, n, firstLine, firstPosition, dFirst);

    if (dSecond > 0)
        delayLane (d + 1, n, secondLine, secondPosition, dSecond);
}
