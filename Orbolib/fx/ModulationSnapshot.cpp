/*
 * Freezes the modulation of a chain and its nested chains into one constant value and depth per
 * connection, then applies these to curves of parameter values. The take call gathers the entries
 * under the chains' locks and sorts them by target; apply relies on that order to find a target's
 * run by binary search, and takes no lock itself. Entries stay as they were until the next take,
 * whatever the connections do meanwhile.
 */
#include "ModulationSnapshot.h"
#include "MultiFXChain.h"

#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationSource.h"

#include <algorithm>

void ModulationSnapshot::take (MultiFXChain& chain)
{
    entries.clear();

    // Held until take returns, so the outer chain stays locked while the nested ones are locked in
    // turn.
    const juce::ScopedLock outer (chain.getLock());
    addChain (chain);

    // Each nested chain locks itself while it lists the chains below it.
    const auto nested = chain.getNestedChains();
    for (auto* c : nested)
    {
        if (c == nullptr)
            continue;

        const juce::ScopedLock inner (c->getLock());
        addChain (*c);
    }

    // Stable, so a target's constants keep the order its connections are applied in.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const Entry& a, const Entry& b)
                      { return std::less<const ModulationTarget*>() (a.target, b.target); });
}

void ModulationSnapshot::addChain (MultiFXChain& chain)
{
    for (auto* e : chain.getTypedItems())
    {
        auto& list = e->getParameterList();
        for (int i = 0; i < list.getCount(); ++i)
        {
            auto* p = list.getParameter (i);
            if (p == nullptr)
                continue;

            // Last to first, as the connection rule applies them.
            const auto& connections = p->getSampleConnections();
            for (int c = connections.size(); --c >= 0;)
            {
                auto* connection = connections.getUnchecked (c);
                auto* source = connection->getSource();
                // A muted source leaves no entry at all; an entry with value 0 would still scale a
                // multiplicative target.
                if (source == nullptr || source->isMuted())
                    continue;

                const auto* out = connection->getOutput();
                // The newest sample stands for the whole block: with a size of 64, data[63].
                // Without output data the connection's own value serves.
                const double v = out != nullptr && out->data != nullptr && out->size > 0
                                     ? out->data[out->size - 1]
                                     : (double)connection->value;

                entries.push_back ({p, v, connection->getDepthValue()});
            }
        }
    }
}

void ModulationSnapshot::apply (const ModulationTarget& target, double* curve, int numFrames) const noexcept
{
    if (curve == nullptr || numFrames <= 0)
        return;

    // std::less orders unrelated pointers reliably, which a plain < does not promise. A target
    // without entries ends the loop below at once, leaving the curve unchanged.
    auto it = std::lower_bound (entries.begin(), entries.end(), &target,
                                [] (const Entry& e, const ModulationTarget* t)
                                { return std::less<const ModulationTarget*>() (e.target, t); });

    const bool additive = target.areConnectionsAdditive();
    const float range = target.getDepthMax();

    for (; it != entries.end() && it->target == &target; ++it)
    {
        const double s = it->value;
        const float d = it->depth;

        if (additive)
        {
            for (int k = 0; k < numFrames; ++k)
                curve[k] += s * d;
        }
        else
        {
            // With depth 0.5 and range 1 the offset is 0.5, so a source at 1 keeps the curve and
            // one at 0 halves it. A range of 0 would divide by zero, so the offset is then 1.
            const float off = range != 0.0f ? 1.0f - d / range : 1.0f;
            for (int k = 0; k < numFrames; ++k)
                curve[k] = (s * d + off) * curve[k];
        }
    }
}
