/*
 * Describes commands from one static table and routes them up the component tree. A derived
 * component lists its ids in commands and may fill their info with describeCommand; what it does
 * not handle goes to the next target, found among its parents. Info requests climb the same way
 * until a target answers or the chain ends.
 */
#include "OrboCommandTarget.h"

namespace
{
// One row of the table. The id must equal the matching value in CommandIds, as describeCommand
// finds rows by id alone; undo (9) and redo (10) have no row, so it leaves their info as it was.
struct CommandEntry
{
    juce::CommandID id;
    const char* shortName;
    const char* description;
    const char* category;
    int keyCode;
    int modifiers;
};

constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

// The texts stand as users have always seen them, misspelling included.
const CommandEntry commandTable[] = {
    {3, "remove", "removes the currently selected items", "edit", juce::KeyPress::deleteKey, 0},
    {4, "select all", "selects all items in current editor", "edit", 'a', ctrl},
    {5, "save", "saves content of selected editor", "file", 's', ctrl},
    {6, "save as", "saves content of selected editor, always prompting for file", "file", 's',
     ctrl | juce::ModifierKeys::shiftModifier},
    {7, "new", "blanks the currently selected editor", "file", 'n', ctrl},
    {8, "open", "loads content for selected editor from file", "file", 'o', ctrl},
    {11, "group", "group selected items", "edit", 'y', ctrl},
    {12, "quit", "quit", "file", 'q', ctrl},
    {13, "preferences", "edit preferences", "file", 'p', ctrl},
    {14, "toggle playback", "toggles play / pause", "transport", juce::KeyPress::spaceKey, 0},
    {15, "toggle fullscreen", "toggles fusslcreen", "view", juce::KeyPress::F11Key, 0},
};
} // namespace

OrboCommandTarget::OrboCommandTarget() = default;

OrboCommandTarget::~OrboCommandTarget() = default;

void OrboCommandTarget::describeCommand (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    for (const auto& entry : commandTable)
    {
        if (entry.id != id)
            continue;

        info.setInfo (entry.shortName, entry.description, entry.category, 0);
        info.addDefaultKeypress (entry.keyCode, juce::ModifierKeys (entry.modifiers));
        return;
    }
}

bool OrboCommandTarget::invokeOnTarget (juce::ApplicationCommandTarget* target,
                                        const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    if (target == nullptr)
        return false;

    // The search starts above the target, so the target itself is not asked again and a command it
    // declined cannot loop back to it.
    if (auto* next = target->getNextCommandTarget())
        return next->perform (info);

    return false;
}

juce::ApplicationCommandTarget* OrboCommandTarget::getNextCommandTarget()
{
    // Searches only when this object is also a component; otherwise, or with no target among the
    // parents, the result is null.
    return findFirstTargetParentComponent();
}

void OrboCommandTarget::getAllCommands (juce::Array<juce::CommandID>& result)
{
    // Appends to the result, so ids already collected from other targets stay.
    result.addArray (commands);
}

void OrboCommandTarget::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (auto* next = getNextCommandTarget())
        next->getCommandInfo (id, info);
    else
        info.setActive (false);
}
