#pragma once

#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/OrboCommandTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class OrboHistory;

/**
    The history bar: undo and redo buttons that name the next step, and a "clear" button that
    asks first. Undo, redo and clear hold the processing lock found from the bar around the history
    call only, never while the question is open. The history is held weakly; a bar whose history
    is gone does nothing. Message thread only.
*/
class MiniHistoryGUI : public juce::Component,
                       public juce::ChangeListener,
                       public juce::Button::Listener,
                       public OrboCommandTarget
{
public:
    /** Asks whether to clear the history (true: clear); tests answer it instead of the box. */
    using ConfirmHook = std::function<bool()>;

    explicit MiniHistoryGUI (OrboHistory& history);
    ~MiniHistoryGUI() override;

    /** Where the "clear history" question goes instead of the OK/Cancel box while set. */
    static ConfirmHook confirmClearHook;

    static constexpr int undoCommand = 200;
    static constexpr int redoCommand = 201;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& result) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    OrboHistory* getHistory() const;

    IconButton undoButton{"leftComic"};
    IconButton redoButton{"rightComic"};
    juce::TextButton clearButton{"clear"};

private:
    /** Shows the OK/Cancel box, or asks the hook. */
    static bool confirmClear();

    juce::WeakReference<OrboHistory> history;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniHistoryGUI)
};
