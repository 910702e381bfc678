#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The program-wide command numbering and the base of the components that take commands: each
    offers a subset of the ids, describes them from the shared table and passes what it does not
    handle to the next command target up its parents.
*/
class OrboCommandTarget : public juce::ApplicationCommandTarget
{
public:
    enum CommandIds
    {
        removeCommand = 3,
        selectAllCommand = 4,
        saveCommand = 5,
        saveAsCommand = 6,
        newCommand = 7,
        openCommand = 8,
        undoCommand = 9,
        redoCommand = 10,
        groupCommand = 11,
        quitCommand = 12,
        preferencesCommand = 13,
        togglePlaybackCommand = 14,
        toggleFullscreenCommand = 15
    };

    OrboCommandTarget();
    ~OrboCommandTarget() override;

    /** Fills the info from the shared table; an id the table lacks leaves it untouched. */
    static void describeCommand (juce::CommandID id, juce::ApplicationCommandInfo& info);

    /** Passes a command to the target's next command target; false when there is none. */
    static bool invokeOnTarget (juce::ApplicationCommandTarget* target,
                                const juce::ApplicationCommandTarget::InvocationInfo& info);

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& result) override;

    /** Asks the next command target; without one the command is inactive. */
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;

protected:
    juce::Array<juce::CommandID> commands;

private:
    JUCE_DECLARE_NON_COPYABLE (OrboCommandTarget)
};
