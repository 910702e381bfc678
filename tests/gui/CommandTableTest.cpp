/*
 * Checks how command ids are described, handed up the component tree and triggered by keys. A
 * small target component offers a list of ids, describes those from the shared table, records the
 * ones it performs and passes the rest to the next target above. The tests take the table alone
 * first, then a child and a parent target with a plain component between them, and last the JUCE
 * command manager, whose key mappings turn a key press into a command.
 */
#include "GestureHelpers.h"
#include "TestHelpers.h"

#include "Orbolib/gui/OrboCommandTarget.h"

#include <gtest/gtest.h>

namespace
{
// A component offering some ids from the table, as the item list and the editor window do.
class OfferingTarget : public juce::Component, public OrboCommandTarget
{
public:
    // Fills the inherited list, which getAllCommands reports and both overrides below consult.
    explicit OfferingTarget (juce::Array<juce::CommandID> ids) { commands = ids; }

    // Ids outside the list go to the base class, which takes the description from the next target
    // up or, if there is none, marks the command as disabled.
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        if (commands.contains (id))
            describeCommand (id, info);
        else
            OrboCommandTarget::getCommandInfo (id, info);
    }

    bool perform (const InvocationInfo& info) override
    {
        // An id not offered here is passed upwards without being recorded. The result is then
        // false if no target above performs it.
        if (!commands.contains (info.commandID))
            return invokeOnTarget (this, info);
        performed.add (info.commandID);
        return true;
    }

    // Ids performed by this very target, in the order of the calls; those passed on do not appear.
    juce::Array<juce::CommandID> performed;
};

juce::ApplicationCommandInfo blankInfo (juce::CommandID id)
{
    juce::ApplicationCommandInfo info (id);
    // Marks all the texts and sets a flag, so that any field a later call writes to can be
    // recognised.
    info.setInfo ("untouched", "untouched", "untouched", juce::ApplicationCommandInfo::hiddenFromKeyEditor);
    return info;
}
} // namespace

TEST (CommandTable, describesEachIdExactlyAsTheTableGivesIt)
{
    struct Case
    {
        int id;
        const char* name;
        const char* description;
        const char* category;
        juce::KeyPress key;
    };
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    // Save as uses the modifier value 3, which is shift (1) plus ctrl (2), so its key differs from
    // that of save by shift alone.
    const Case cases[] = {
        {3, "remove", "removes the currently selected items", "edit",
         juce::KeyPress (juce::KeyPress::deleteKey)},
        {4, "select all", "selects all items in current editor", "edit", juce::KeyPress ('a', ctrl, 0)},
        {5, "save", "saves content of selected editor", "file", juce::KeyPress ('s', ctrl, 0)},
        {6, "save as", "saves content of selected editor, always prompting for file", "file",
         juce::KeyPress ('s', juce::ModifierKeys (3), 0)},
        {7, "new", "blanks the currently selected editor", "file", juce::KeyPress ('n', ctrl, 0)},
        {8, "open", "loads content for selected editor from file", "file", juce::KeyPress ('o', ctrl, 0)},
        {11, "group", "group selected items", "edit", juce::KeyPress ('y', ctrl, 0)},
        {12, "quit", "quit", "file", juce::KeyPress ('q', ctrl, 0)},
        {13, "preferences", "edit preferences", "file", juce::KeyPress ('p', ctrl, 0)},
        {14, "toggle playback", "toggles play / pause", "transport",
         juce::KeyPress (juce::KeyPress::spaceKey)},
        {15, "toggle fullscreen", "toggles fusslcreen", "view", juce::KeyPress (juce::KeyPress::F11Key)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        juce::ApplicationCommandInfo info (c.id);
        OrboCommandTarget::describeCommand (c.id, info);
        EXPECT_EQ (info.shortName, c.name);
        EXPECT_EQ (info.description, c.description);
        EXPECT_EQ (info.categoryName, c.category);
        // No flags means the command is enabled and visible in the key editor.
        EXPECT_EQ (info.flags, 0);
        // Ends the test when there is no key, since the next line reads the first entry.
        ASSERT_EQ (info.defaultKeypresses.size(), 1);
        EXPECT_EQ (info.defaultKeypresses[0], c.key) << info.defaultKeypresses[0].getTextDescription();
    }
}

TEST (CommandTable, idsOutsideTheTableLeaveTheInfoUntouched)
{
    // Ids 9 and 10 are a gap inside the table, 16 and 2 lie just beyond its two ends, and -1
    // covers negative values.
    for (int id : {9, 10, 16, 0, 1, 2, -1})
    {
        SCOPED_TRACE (id);
        auto info = blankInfo (id);
        OrboCommandTarget::describeCommand (id, info);
        EXPECT_EQ (info.shortName, "untouched");
        EXPECT_EQ (info.description, "untouched");
        EXPECT_EQ (info.categoryName, "untouched");
        EXPECT_EQ (info.flags, juce::ApplicationCommandInfo::hiddenFromKeyEditor);
        EXPECT_TRUE (info.defaultKeypresses.isEmpty());
    }
}

TEST (CommandTable, withoutACommandTargetParentCommandsAreInactive)
{
    OfferingTarget alone ({4, 3});
    EXPECT_EQ (alone.getNextCommandTarget(), nullptr);
    // Id 5 is in the table, 9 falls in its gap and 42 is far outside. All three end up disabled,
    // because what counts is whether a target offers the id.
    for (int id : {5, 9, 42})
    {
        auto info = blankInfo (id);
        alone.getCommandInfo (id, info);
        EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << id;
    }

    juce::ApplicationCommandTarget::InvocationInfo invocation (5);
    EXPECT_FALSE (alone.perform (invocation));
}

TEST (CommandTable, aChildPassesWhatItDoesNotOfferToTheNextTargetUp)
{
    OfferingTarget editor ({5, 6, 8, 7, 12, 13, 15});
    // A plain component that is no command target; the search for the next target has to climb
    // past it.
    juce::Component between;
    OfferingTarget list ({4, 3});
    editor.addChildComponent (between);
    between.addChildComponent (list);

    EXPECT_EQ (list.getNextCommandTarget(), &editor);

    juce::Array<juce::CommandID> ids;
    // A target lists only its own ids and leaves out those its parent offers.
    list.getAllCommands (ids);
    EXPECT_EQ (ids, juce::Array<juce::CommandID> ({4, 3}));

    juce::ApplicationCommandInfo info (5);
    list.getCommandInfo (5, info);
    EXPECT_EQ (info.shortName, "save") << "described by the parent";

    // True comes back from the parent, and only the parent records the id.
    EXPECT_TRUE (list.perform (juce::ApplicationCommandTarget::InvocationInfo (5)));
    EXPECT_EQ (editor.performed, juce::Array<juce::CommandID> ({5}));
    EXPECT_TRUE (list.performed.isEmpty());
    EXPECT_FALSE (list.perform (juce::ApplicationCommandTarget::InvocationInfo (14)))
        << "the editor passes it on and nothing is above it";
}

TEST (CommandTable, registeredWithJucesManagerTheDefaultKeysReachTheirCommands)
{
    OfferingTarget list ({4, 3});
    list.setBounds (100, 100, 200, 100);
    // Key presses go to a focused component that is showing, so the list must accept focus, be on
    // the desktop and be visible before the gesture sends any.
    list.setWantsKeyboardFocus (true);
    list.addToDesktop (0);
    list.setVisible (true);

    juce::ApplicationCommandManager manager;
    manager.registerAllCommandsForTarget (&list);
    manager.setFirstCommandTarget (&list);
    // The key mappings act as a key listener that looks up the command for a press and invokes it
    // through the manager.
    list.addKeyListener (manager.getKeyMappings());

    struct Case
    {
        const char* name;
        juce::KeyPress key;
        juce::CommandID expected;
    };
    // The pressed key carries the character 'a' where the table has 0; JUCE lets a 0 match any
    // character, so the two count as equal.
    const Case cases[] = {
        {"ctrl a", juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'), 4},
        {"delete", juce::KeyPress (juce::KeyPress::deleteKey), 3},
    };

    DesktopGesture gesture (list);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Emptied for each case, as the wait below would otherwise end at once on the previous
        // result.
        list.performed.clear();
        EXPECT_TRUE (gesture.key (list, c.key));
        ASSERT_TRUE (pumpUntil ([&] { return !list.performed.isEmpty(); }, 3000));
        EXPECT_EQ (list.performed, juce::Array<juce::CommandID> ({c.expected}));
    }

    // The list is declared before the manager and outlives it, so the listener that belongs to the
    // manager has to be removed first.
    manager.setFirstCommandTarget (nullptr);
    list.removeKeyListener (manager.getKeyMappings());
}
