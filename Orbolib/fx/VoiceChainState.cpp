/*
 * Runs one voice through a chain in three stages. reserve makes the storage, start takes the
 * active elements, fixes a base value per modulated parameter and initialises the state slices,
 * and render replays those records and slices block by block. start and render share no index, so
 * both must walk elements and parameters in the same order.
 */
#include "VoiceChainState.h"
#include "MultiFXChain.h"

#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationSource.h"

#include <algorithm>

VoiceChainState::VoiceChainState (int elementCapacity)
    : elements ((size_t)std::max (0, elementCapacity), nullptr)
{
}

VoiceChainState::~VoiceChainState()
{
    releaseElements();
}

void VoiceChainState::reserve (MultiFXChain& newChain)
{
    const int stateFrames = newChain.getTotalStateSize();
    state.reserve (stateFrames);

    const int neededRecords = std::max (newChain.getNumParameters(), newChain.getNumModulatedParameters());
    if ((int)records.size() < neededRecords)
        records.resize ((size_t)neededRecords);

    // The vector only grows, and resize keeps its present entries, so elements a sounding voice
    // holds can still be released afterwards.
    const int neededElements = newChain.getTypedItems().size();
    if ((int)elements.size() < neededElements)
        elements.resize ((size_t)neededElements, nullptr);
}

MultiFXChainElement* VoiceChainState::getElement (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numElements) ? elements[(size_t)index] : nullptr;
}

void VoiceChainState::releaseElements() noexcept
{
    for (int i = 0; i < numElements; ++i)
        elements[(size_t)i]->releaseFromAudio();

    // With the count at 0 a second call does nothing, so end followed by start or the destructor
    // releases no element twice.
    numElements = 0;
}

void VoiceChainState::end() noexcept
{
    releaseElements();
}

bool VoiceChainState::start (MultiFXChain& newChain) noexcept
{
    // Comes before the capacity check, so a start that returns false leaves no elements and render
    // returns at once.
    releaseElements();
    chain = &newChain;

    const auto& active = newChain.getActiveItems();
    const int totalState = newChain.getTotalStateSize();

    int neededRecords = 0;
    int neededState = 0;
    // Counts what the loops below will really use, so that neither the records nor the slices can
    // run past their storage.
    for (auto* e : active)
    {
        neededRecords += e->getModulatedParameters().size();
        neededState += e->getStateSize();
    }

    // Behind its reservation the voice plays without the chain rather than allocate here.
    if (active.size() > (int)elements.size() || neededRecords > (int)records.size() ||
        std::max (totalState, neededState) > state.getCapacity())
        return false;

    state.setSize (std::max (totalState, neededState));

    for (auto* e : active)
    {
        e->retainForAudio();
        elements[(size_t)numElements++] = e;
    }

    // j runs on across elements: if the first has two modulated parameters, the second element's
    // records begin at 2.
    int j = 0;
    __m128d* slice = state.getData();

    for (int i = 0; i < numElements; ++i)
    {
        auto* e = elements[(size_t)i];
        const auto& modulated = e->getModulatedParameters();

        for (int p = modulated.size(); --p >= 0;)
        {
            auto* parameter = modulated.getUnchecked (p);
            auto& record = records[(size_t)j++];
            const bool additive = parameter->isBaseAdditive();
            const float v = parameter->getAudioValue();

            record.target = parameter;
            record.neutral = additive ? 0.0f : 1.0f;
            // Either way b starts out as v, since the neutral value is 0 for a sum and 1 for a
            // product.
            float b = additive ? record.neutral + v : record.neutral * v;

            const bool connectionsAdditive = parameter->areConnectionsAdditive();
            const float range = parameter->getDepthMax();
            const auto& constants = parameter->getVoiceConstantConnections();

            for (int c = constants.size(); --c >= 0;)
            {
                auto* connection = constants.getUnchecked (c);
                auto* source = connection->getSource();
                if (source == nullptr || source->isMuted())
                    continue;

                const float depth = connection->getDepthValue();
                const float value = connection->value;

                if (connectionsAdditive)
                    b = b + value * depth;
                else
                    b = b * (depth * value + (range != 0.0f ? 1.0f - depth / range : 1.0f));
            }

            record.base = b;
        }

        // Slices lie back to back in pairs: after an element with a state size of 3, the next one
        // starts at pair 3.
        e->initState (slice);
        if (slice != nullptr)
            slice += e->getStateSize();
    }

    return true;
}

void VoiceChainState::render (SSE2Buffer& frames) noexcept
{
    if (chain == nullptr || chain->isMuted() || !chain->isEnabled() || numElements == 0)
        return;

    const int n = frames.getSize();
    int j = 0;
    __m128d* slice = state.getData();

    for (int i = 0; i < numElements; ++i)
    {
        auto* e = elements[(size_t)i];
        const auto& modulated = e->getModulatedParameters();

        // Counts down as start does, so that j meets the record written for this parameter.
        for (int p = modulated.size(); --p >= 0;)
        {
            const auto& record = records[(size_t)j++];
            if (record.target != nullptr)
                MultiFXChainElement::fillCurve (*record.target, record.base, n);
        }

        // Units read curves of parameters they do not modulate too; those follow the realtime rule.
        e->fillUnmodulatedCurves (n);

        // Runs after the curves are filled, because the element reads them while it processes the
        // frames.
        e->processStereoFrames (frames, slice);
        if (slice != nullptr)
            slice += e->getStateSize();
    }
}
