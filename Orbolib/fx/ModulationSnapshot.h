#pragma once

#include <vector>

class MultiFXChain;
class ModulationTarget;

/**
    Constant stand-ins for the per-sample connections of a chain and every chain nested in it,
    taken by a thread that renders the chain outside the audio callback. The audio thread writes
    and resizes connection buffers and the message thread edits connection arrays, both under the
    processing lock; the renderer reads them only in take, under that lock, and runs its chunk on
    the constants.
*/
class ModulationSnapshot
{
public:
    ModulationSnapshot() = default;

    /**
        Replaces the constants: one per per-sample connection of every parameter of the chain's
        elements and of its nested chains' elements (the connection's last buffer value, or its
        value when the buffer is empty). The caller holds the processing lock and no chain's lock;
        each chain is read under its own lock, outer before nested.
    */
    void take (MultiFXChain& chain);

    /**
        The connection rule on the curve with the constants taken for the target, in the order the
        connections had; a target that was not taken gets no modulation. Touches no connection.
    */
    void apply (const ModulationTarget& target, double* curve, int numFrames) const noexcept;

    int getNumConstants() const noexcept { return (int)entries.size(); }

    /** While alive, curves filled on this thread use the snapshot (MultiFXChainElement::applyConnections). */
    class ScopedUse
    {
    public:
        explicit ScopedUse (const ModulationSnapshot& snapshot) noexcept;
        ~ScopedUse();

        ScopedUse (const ScopedUse&) = delete;
        ScopedUse& operator= (const ScopedUse&) = delete;

    private:
        const ModulationSnapshot* previous;
    };

private:
    struct Entry
    {
        const ModulationTarget* target;
        double value;
        float depth;
    };

    void addChain (MultiFXChain& chain);

    std::vector<Entry> entries;
};
