#pragma once

#include "Orbolib/core/SSE2Buffer.h"

#include <juce_core/juce_core.h>

#include <vector>

class MultiFXChain;
class MultiFXChainElement;
class ModulationTarget;

/**
    One voice's run of a per-voice chain: the state slices of the chain's elements, the base value
    of every modulated parameter fixed at the note start, and the elements taken then.

    The elements are used without a lock, so start counts the voice on every element it takes
    (DeferredDeletable) and lets go at the next start or at end: a deletion defers an element a
    voice still holds. Storage is made only by reserve, on the message thread; start and render
    never allocate, and a start whose reservation is behind plays the note without the chain.
*/
class VoiceChainState
{
public:
    explicit VoiceChainState (int elementCapacity);
    ~VoiceChainState();

    /**
        Sizes the state, the records and the element list for the chain as it is now. Message
        thread, under the processing lock, holding no list lock.
    */
    void reserve (MultiFXChain& chain);

    /**
        At a note start: the state slices, the voice's base values, the elements and each slice's
        initState. Returns false, and plays without the chain, when the reservation is behind.
        Audio thread.
    */
    bool start (MultiFXChain& chain) noexcept;

    /** The voice ended: lets go of its elements. Audio thread. */
    void end() noexcept;

    /** Every element on the voice's frames, in place. Audio thread. */
    void render (SSE2Buffer& frames) noexcept;

    int getNumElements() const noexcept { return numElements; }
    MultiFXChainElement* getElement (int index) const noexcept;
    SSE2Buffer& getStateBlock() noexcept { return state; }
    MultiFXChain* getChain() const noexcept { return chain; }
    int getElementCapacity() const noexcept { return (int)elements.size(); }
    int getRecordCapacity() const noexcept { return (int)records.size(); }

private:
    struct VoiceRecord
    {
        float base = 0.0f;
        float neutral = 0.0f;
        ModulationTarget* target = nullptr;
    };

    void releaseElements() noexcept;

    SSE2Buffer state;
    std::vector<VoiceRecord> records;
    std::vector<MultiFXChainElement*> elements;
    int numElements = 0;
    MultiFXChain* chain = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceChainState)
};
