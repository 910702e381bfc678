#include "OrboHistory.h"

OrboHistory::OrboHistory (juce::CriticalSection* l)
    : juce::UndoManager (maxUnitsToKeep, minTransactionsToKeep)
    , lock (l != nullptr ? l : &ownLock)
    , trash (std::make_unique<TrashList>())
{
}

// The given lock may already be gone when the history is deleted, so none is taken here.
OrboHistory::~OrboHistory() = default;

void OrboHistory::clearHistory()
{
    const juce::ScopedLock sl (*lock);
    clearUndoHistory();
    trash->deleteAllItems();
}

bool OrboHistory::undoLast()
{
    const juce::ScopedLock sl (*lock);
    return undo();
}

bool OrboHistory::redoLast()
{
    const juce::ScopedLock sl (*lock);
    return redo();
}
