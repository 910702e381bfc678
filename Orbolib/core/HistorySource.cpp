/*
 * Finds the undo history by searching up from a component, and routes actions and transactions to
 * it.
 */
#include "HistorySource.h"
#include "ComponentSearch.h"
#include "OrboHistory.h"

OrboHistory* findHistory (const juce::Component* component)
{
    if (auto* source = findAbove<HistorySource> (component))
        return source->getHistory();

    return nullptr;
}

bool performUndoable (std::unique_ptr<juce::UndoableAction> action, const juce::Component* component)
{
    if (action == nullptr)
        return false;

    if (auto* history = findHistory (component))
        return history->perform (action.release());

    // No history takes ownership here, so the unique_ptr deletes the action on return; false says
    // it cannot be undone, whatever perform() answered.
    action->perform();
    return false;
}

OrboHistory* beginTransaction (const juce::String& name, const juce::Component* component)
{
    auto* history = findHistory (component);

    if (history != nullptr)
        beginTransactionOn (*history, name);

    return history;
}

void beginTransactionOn (OrboHistory& history, const juce::String& name)
{
    history.beginNewTransaction (name);
}
