// A dynamic EQ band read from outside XML (a state, a preset, a copy) through the guarded reader:
// restored values act limited to their ranges, so every block it then processes stays finite.
#include "FuzzChecks.h"

#include "../eq/EQSceneDouble.h"

#include "Orbolib/core/XmlAble.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
void requireFiniteBlocks (EQSceneDouble& scene, EQSceneBand& band)
{
    SSE2Buffer block (128);
    for (int k = 0; k < 4; ++k)
    {
        for (int i = 0; i < 128; ++i)
            block[i] = _mm_set_pd (std::sin (0.3 * i + k), 0.5 * std::cos (0.11 * i));
        scene.process (block);
        for (int i = 0; i < 256; ++i)
            require (std::isfinite (block.getDoubles()[i]), "a restored band gives a value that is not finite");
    }

    require (band.getChannelIndex() >= 0 && band.getChannelIndex() <= 4, "chan is used outside 0..4");
    require (band.getLimitedBandType() >= 0 && band.getLimitedBandType() <= 10, "the type is used outside 0..10");
    require (std::isfinite (band.getResponseY (0.5, true)), "the drawn response is not finite");
    require (std::isfinite (band.getEffectiveQ()), "the Q is not finite");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MessageManager::getInstance();

    const auto element = readGuardedXml (data, size);
    if (element == nullptr)
        return 0;

    {
        EQSceneDouble scene (32000.0, 128);
        scene.engineOrder = 10;
        SSE2Buffer side (128);
        for (int i = 0; i < 128; ++i)
            side[i] = _mm_setzero_pd();
        scene.second = &side;
        auto& band = scene.addBand();
        band.readXml (element.get(), size % 2 == 0 ? XmlFlags::fullState : XmlFlags::preset, nullptr);
        scene.prepare (32000.0);
        requireFiniteBlocks (scene, band);

        // What was read is written and read again without harm.
        juce::XmlElement saved ("band");
        band.writeXml (&saved, XmlFlags::fullState);
        band.readXml (&saved, XmlFlags::fullState, nullptr);
        requireFiniteBlocks (scene, band);
    }

    // Change messages posted meanwhile are delivered, so the queue does not grow from run to run.
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (! delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return 0;
}
