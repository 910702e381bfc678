#include "Noise.h"
#include "NoiseGenerator.h"

Noise::Noise()
    : MultiFXChainElement (1)
{
    gain = new DBParameter ("gain", -240.0, 0.0, -90.0);
    parameters.addParameter (gain, "gain");
    modulatedParameters.add (gain);
}

Noise::~Noise() = default;

void Noise::initState (__m128d* state)
{
    if (state != nullptr)
        NoiseGenerator::initState (*state);
}

void Noise::processStereoFrames (SSE2Buffer& frames, __m128d* state)
{
    if (state == nullptr)
        return;

    // The curve holds one gain per frame; a shorter one (never filled) leaves the frames alone.
    const auto& curve = gain->buffer;
    if (curve.data == nullptr || curve.size < frames.getSize())
        return;

    NoiseGenerator::process (frames, *state, curve.data);
}
