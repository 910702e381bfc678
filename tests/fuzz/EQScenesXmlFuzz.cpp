// A dynamic EQ element read from outside XML (a host state, a preset, a copy) through the guarded
// reader, as a full state and as a preset: restored sizes, orders, gains and ranges act limited,
// the given element stays as it came, and every block it then processes stays finite.
#include "FuzzChecks.h"

#include "Orbolib/eq/EQInstanceList.h"
#include "Orbolib/eq/EQScenes.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
void requireFiniteBlocks (EQScenes& e)
{
    SSE2Buffer block (128);
    for (int k = 0; k < 3; ++k)
    {
        for (int i = 0; i < 128; ++i)
            block[i] = _mm_set_pd (std::sin (0.3 * i + k), 0.5 * std::cos (0.11 * i));
        e.processDoubleBlock (block);
        for (int i = 0; i < 2 * block.getSize(); ++i)
            require (std::isfinite (block.getDoubles()[i]),
                     "a restored element gives a value that is not finite");

        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        e.processRoutingBlock (buffer);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                require (std::isfinite (buffer.getSample (c, i)),
                         "the routing path gives a value that is not finite");
    }

    auto& scene = e.getScene();
    require (scene.getEngineOrder() >= 10 && scene.getEngineOrder() <= 16,
             "the engine order is used outside 10..16");
    require (scene.getGainRange() >= 0.0 && scene.getGainRange() <= 48.0, "the scale is used outside 0..48");
    require (std::isfinite (scene.getLinearGain()) && scene.getLinearGain() <= 1000.0,
             "the scene gain is not limited");
    require (e.getLatencySamples() >= 0, "a negative latency");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MessageManager::getInstance();

    const auto element = readGuardedXml (data, size);
    if (element == nullptr)
        return 0;

    {
        const int flags = size % 2 == 0 ? XmlFlags::fullState : XmlFlags::preset;
        const auto before = element->toString();

        // Kept for the whole run: the analyser groups its taps make live as long as some tap does.
        static auto* keeper = new EQScenes (true);
        auto& other = *keeper;
        other.prepare (128, 32000.0);
        EQScenes e (true);
        e.prepare (128, 32000.0);
        juce::XmlElement parent ("parent");
        parent.addChildElement (new juce::XmlElement (*element));
        e.loadFromXml (&parent, flags, nullptr);
        e.readXml (element.get(), flags, nullptr);
        require (element->toString() == before, "reading changed the given element");
        require (EQInstanceList::getInstance()->findById (e.getId()) == &e,
                 "the instance is not found by its id");
        require (e.getId() != other.getId(), "two instances share an id");

        // Parents and side chains named in the file may form cycles: the walks end.
        e.setParentScenes (&other);
        other.setParentScenes (&e);
        juce::ignoreUnused (e.getDependencies(), e.dependsOn (other));

        e.prepare (128, 32000.0);
        requireFiniteBlocks (e);

        // What was read is written and read again without harm.
        juce::XmlElement saved ("saved");
        e.addToXml (&saved, XmlFlags::fullState);
        e.loadFromXml (&saved, XmlFlags::fullState, nullptr);
        e.prepare (128, 32000.0);
        requireFiniteBlocks (e);
        other.setParentScenes (nullptr);
    }

    // Change messages posted meanwhile are delivered, so the queue does not grow from run to run.
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (!delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return 0;
}
