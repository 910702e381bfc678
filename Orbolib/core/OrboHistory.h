#pragma once

#include "TrashList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/**
    The undo history of one processor instance, with a trash: removed items wait in it, whole,
    until the history is cleared, so that undo can bring them back.

    Undo, redo and clear run under the history's lock (the frame's callback lock when the frame
    gave it), because they change lists the audio thread walks. Lock order: this lock first, then
    a list's own lock; never take this lock while holding a list's lock.
*/
class OrboHistory : public juce::UndoManager
{
public:
    static constexpr int maxUnitsToKeep = 30000;
    static constexpr int minTransactionsToKeep = 30;

    /** Uses the given lock, or a lock of its own when it is null. */
    explicit OrboHistory (juce::CriticalSection* lock = nullptr);

    /** Deletes the trash and every item still in it. */
    ~OrboHistory() override;

    /** Forgets every transaction and deletes everything in the trash. */
    void clearHistory();

    bool undoLast();
    bool redoLast();

    TrashList& getTrashList() { return *trash; }

    /** The lock undo, redo and clear hold. */
    juce::CriticalSection& getLock() { return *lock; }

private:
    juce::CriticalSection ownLock;
    juce::CriticalSection* lock;
    std::unique_ptr<TrashList> trash;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OrboHistory)
    JUCE_DECLARE_NON_COPYABLE (OrboHistory)
};
