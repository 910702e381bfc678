#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OrboHistory;

/** A component that leads to an undo history (the editor frame, popups that edit the model). */
class HistorySource
{
public:
    /** The history, or null; null also stops the search of the components below. */
    virtual OrboHistory* getHistory() = 0;
    virtual ~HistorySource() = default;
};

/** The history of the first history source above the component (not the component itself), or null. */
OrboHistory* findHistory (const juce::Component* component);

/**
    Performs the action in the history found from the component, which then owns it; without a
    history the action is applied at once and deleted, and the answer is false.
*/
bool performUndoable (std::unique_ptr<juce::UndoableAction> action, const juce::Component* component);

/** Begins a named transaction in the history found from the component; answers that history or null. */
OrboHistory* beginTransaction (const juce::String& name, const juce::Component* component);

/** Begins a named transaction in the given history. */
void beginTransactionOn (OrboHistory& history, const juce::String& name);
