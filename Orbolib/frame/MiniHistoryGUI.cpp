/*
 * Shows undo and redo buttons that follow an OrboHistory and run its actions under the lock found
 * for this component. Each change message from the history refreshes the enabled states and texts.
 * Application commands take the same path as the mouse, since perform only triggers the buttons
 * and buttonClicked does the work. The history is held weakly, so the bar may outlive it and then
 * shows both buttons disabled.
 */
#include "MiniHistoryGUI.h"

#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"

MiniHistoryGUI::ConfirmHook MiniHistoryGUI::confirmClearHook;

MiniHistoryGUI::MiniHistoryGUI (OrboHistory& h)
    : history (&h)
{
    commands.add (undoCommand);
    commands.add (redoCommand);

    undoButton.setComponentID ("UndoButton");
    redoButton.setComponentID ("RedoButton");
    undoButton.setTooltip ("undo the last action");

    for (juce::Button* b : {static_cast<juce::Button*> (&clearButton), static_cast<juce::Button*> (&undoButton),
                            static_cast<juce::Button*> (&redoButton)})
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    h.addChangeListener (this);
    // Called directly so that the buttons are right before the first change message.
    changeListenerCallback (&h);
}

MiniHistoryGUI::~MiniHistoryGUI()
{
    if (auto* h = history.get())
        h->removeChangeListener (this);
}

OrboHistory* MiniHistoryGUI::getHistory() const
{
    return history.get();
}

void MiniHistoryGUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // Side by side when wider than high, otherwise stacked with redo on top; a square bar is
    // stacked. Halves round down, so a width of 57 gives two buttons of 28.
    if (h < w)
    {
        undoButton.setBounds (0, 0, w / 2, h);
        redoButton.setBounds (undoButton.getWidth(), 0, w / 2, h);
    }
    else
    {
        redoButton.setBounds (0, 0, w, h / 2);
        undoButton.setBounds (0, redoButton.getHeight(), w, h / 2);
    }
}

void MiniHistoryGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* h = history.get();

    undoButton.setEnabled (h != nullptr && h->canUndo());
    redoButton.setEnabled (h != nullptr && h->canRedo());

    const auto undoText = "undo: " + (h != nullptr ? h->getUndoDescription() : juce::String());
    const auto redoText = "redo: " + (h != nullptr ? h->getRedoDescription() : juce::String());
    undoButton.setButtonText (undoText);
    undoButton.setTooltip (undoText);
    redoButton.setButtonText (redoText);
    redoButton.setTooltip (redoText);
}

bool MiniHistoryGUI::confirmClear()
{
    // The hook is static and so replaces the question for every bar; it has to return the answer
    // at once.
    if (confirmClearHook)
        return confirmClearHook();

    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::InfoIcon, "clear history",
                                               "after this you can not undo or redo anything! procceed?");
}

void MiniHistoryGUI::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
    {
        // Asked before the lock: audio keeps running while the question is open. The box's
        // modal loop may close the editor and this bar with it.
        juce::Component::SafePointer<MiniHistoryGUI> self (this);

        if (history == nullptr || !confirmClear() || self == nullptr)
            return;

        // Fetched again, because the history may also have gone while the question was open.
        if (auto* h = history.get())
        {
            const juce::ScopedLock sl (findLock (this));
            h->clearHistory();
        }

        return;
    }

    auto* h = history.get();
    if (h == nullptr)
        return;

    // Checked again at the click, as the enabled state dates from the last change message.
    if (button == &undoButton && h->canUndo())
    {
        const juce::ScopedLock sl (findLock (this));
        h->undoLast();
    }
    else if (button == &redoButton && h->canRedo())
    {
        const juce::ScopedLock sl (findLock (this));
        h->redoLast();
    }
}

//==============================================================================
void MiniHistoryGUI::getAllCommands (juce::Array<juce::CommandID>& result)
{
    result.addArray (commands);
}

void MiniHistoryGUI::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id != undoCommand && id != redoCommand)
        return;

    const bool undo = id == undoCommand;
    info.setInfo (undo ? "undo" : "redo", undo ? "undo last action" : "redo last action", "edit", 0);
    // getKeyCode drops the modifier of the description, so Ctrl is passed separately.
    info.addDefaultKeypress (juce::KeyPress::createFromDescription (undo ? "CTRL + Z" : "CTRL + Y").getKeyCode(),
                             juce::ModifierKeys (2));
    info.setActive (true);
}

bool MiniHistoryGUI::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    // triggerClick is asynchronous: true means the command was accepted, not that the undo has
    // already run. A disabled button ignores the click.
    if (info.commandID == undoCommand)
        undoButton.triggerClick();
    else if (info.commandID == redoCommand)
        redoButton.triggerClick();
    else
        return false;

    return true;
}
