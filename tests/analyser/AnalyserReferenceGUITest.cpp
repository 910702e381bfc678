/*
 * Tests the list of reference rows through its real components: layout, the "add" menu, Alt
 * copying, deletion, and rows that outlive their data. A fixture keeps four instances in one
 * group, and the tests look at the references of "a". Changes to the references reach the rows
 * through messages, so a test pumps the message queue before it checks rebuilt rows. Clicks go
 * through an editor window whose history receives the undo steps.
 */
#include "AnalyserViewTestHelpers.h"

#include "Orbolib/analyser/AnalyserReferenceGUI.h"
#include "Orbolib/analyser/AnalyzerReferencesGUI.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace analyserViews;

namespace
{
using Row = StereoAnalyzerReference::UI;

/** Four instances a, b, c, d in group order, so the "add" menu's ids are 1 to 4. */
struct ReferenceRows : ::testing::Test
{
    ReferenceRows() { makeMembers(); }

    /** A fresh group of a, b, c and d, none referencing another. */
    void makeMembers()
    {
        // The old members have to leave the group before new ones join. Assigning over them one by
        // one would add the new "a" behind the four old instances and shift every menu id.
        members.clear();
        for (auto name : {"a", "b", "c", "d"})
            members[name] = std::make_unique<Member<>> (settings, group, name);
        // Delivers the messages of the joins now, so that none arrives in the middle of a test.
        pumpMessages();
    }

    ~ReferenceRows() override
    {
        // The hook is shared by all rows and captures locals of the test that set it. A test that
        // ends early would otherwise leave a hook with dangling references to the next one.
        Row::menuHook = nullptr;
        members.clear();
    }

    // An unknown name throws instead of adding an empty entry to the map, so a test that erased an
    // instance checks that it is there before asking for it.
    Member<>& member (const juce::String& name) { return *members.at (name); }
    AnalyserReferences& refsOfA() { return *members.at ("a")->references; }

    void reference (const juce::String& name)
    {
        // This is a toggle: a second call for the same name takes the entry away again. The null
        // history means that the test has no step to undo.
        refsOfA().toggleReference (&member (name).analyser, nullptr);
    }

    Row* rowAt (AnalyzerReferencesGUI& gui, int index) { return dynamic_cast<Row*> (gui.getRows()[index]); }

    AnalyserSettings settings;
    AnalyzerList group;
    // Declared last, so the members go before the group and the settings they use.
    std::map<juce::String, std::unique_ptr<Member<>>> members;
};
} // namespace

TEST_F (ReferenceRows, theOwnRowComesFirstOneRowHighTheOthersTwo)
{
    reference ("b");
    reference ("c");
    // The own entry moved to the end of the list still gets the first row.
    member ("a").own()->moveToList (&refsOfA(), -1, nullptr);

    AnalyzerReferencesGUI gui (&refsOfA());
    // Only the width is set here; the height is the one the list has worked out for itself.
    gui.setSize (96, gui.getHeight());
    const auto rows = gui.getRows();
    ASSERT_EQ (rows.size(), 3);
    EXPECT_TRUE (rowAt (gui, 0)->isOwnRow());
    EXPECT_EQ (rows[0]->getBounds(), juce::Rectangle<int> (0, 0, 96, 24));
    EXPECT_EQ (rows[1]->getBounds(), juce::Rectangle<int> (0, 24, 96, 48));
    EXPECT_EQ (rows[2]->getBounds(), juce::Rectangle<int> (0, 72, 96, 48));
    // One own row of 24 and two others of 48 each: 24 + 48 + 48 = 120.
    EXPECT_EQ (gui.getHeight(), 120) << "the list takes its rows' height";

    OrboHistory history;
    // "b" is already referenced, so the toggle removes it. What remains is the own row and "c", 24
    // + 48 = 72 high.
    refsOfA().toggleReference (&member ("b").analyser, &history);
    pumpMessages();
    EXPECT_EQ (gui.getRows().size(), 2) << "rebuilt on the references' message";
    EXPECT_EQ (gui.getHeight(), 72);
}

TEST_F (ReferenceRows, rowsShowTheirControlsAndAnUnmatchedEntryIsGreyedAndFixed)
{
    reference ("b");
    reference ("d");
    members.erase ("d"); // its entry keeps the stored id but has no analyser now
    pumpMessages();

    AnalyzerReferencesGUI gui (&refsOfA());
    gui.setSize (96, gui.getHeight());
    ASSERT_EQ (gui.getRows().size(), 3);

    auto* own = rowAt (gui, 0);
    // In a row 96 wide the button takes the last 24 pixels and the switches the 72 before it. The
    // own row has no name label, which is why one line of 24 is enough.
    EXPECT_EQ (own->getAddButton().getBounds(), juce::Rectangle<int> (72, 0, 24, 24));
    EXPECT_EQ (own->getSwitcher()->getBounds(), juce::Rectangle<int> (0, 0, 72, 24));
    EXPECT_TRUE (own->getAddButton().isVisible());
    EXPECT_FALSE (own->getDeleteButton().isVisible());

    struct Case
    {
        int row;
        bool matched;
    };
    // Row 1 is "b", which is still in the group; row 2 is "d", whose instance has just gone. Both
    // have the same layout and differ only in how their label behaves.
    for (auto c : {Case{1, true}, Case{2, false}})
    {
        auto* row = rowAt (gui, c.row);
        auto& label = row->getNameLabel();
        // The label fills the upper line, and the switches (72) and the delete button (24) share
        // the lower one.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, 96, 24));
        EXPECT_EQ (row->getDeleteButton().getBounds(), juce::Rectangle<int> (72, 24, 24, 24));
        EXPECT_EQ (row->getSwitcher()->getBounds(), juce::Rectangle<int> (0, 24, 72, 24));
        EXPECT_FALSE (row->getAddButton().isVisible());
        EXPECT_TRUE (overlappingChildren (*row).isEmpty());

        EXPECT_EQ (label.isEnabled(), c.matched) << c.row;
        EXPECT_EQ (label.isEditableOnSingleClick(), c.matched) << c.row;
        EXPECT_NEAR (label.getAlpha(), c.matched ? 1.0f : 0.5f, 0.01f) << c.row;
    }
    EXPECT_EQ (rowAt (gui, 1)->getNameLabel().getText(), "b");

    // The new name reaches the label by message. Updating the text must not reset the label's
    // editing mode.
    member ("b").name.setName ("bee");
    pumpMessages();
    EXPECT_TRUE (rowAt (gui, 1)->getNameLabel().isEditableOnSingleClick())
        << "a rename keeps single-click editing";
}

TEST_F (ReferenceRows, theAddMenuListsTheOtherAnalysersAndTogglesTheirEntries)
{
    reference ("b");
    AnalyzerReferencesGUI gui (&refsOfA());
    auto* own = rowAt (gui, 0);
    OrboHistory history;

    const auto built = own->buildAddMenu();
    const auto entries = menuEntries (built.menu);
    // "a" holds id 1 as the first of the group but is not offered, because it cannot be added to
    // its own list. The ids therefore run from 2 to 4 without being renumbered.
    ASSERT_EQ (entries.size(), 3u);
    const juce::String names[] = {"b", "c", "d"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (entries[(size_t)i].id, i + 2) << "position in the group + 1";
        EXPECT_EQ (entries[(size_t)i].text, names[i]);
        EXPECT_EQ (entries[(size_t)i].ticked, i == 0);
    }

    // Id 3 is the third of the group, "c". The menu is built anew for every choice, so its ticks
    // and analysers match the current references.
    Row::applyAddMenu (own->buildAddMenu(), 3, &history);
    ASSERT_NE (member ("a").entryFor (member ("c").analyser), nullptr);
    EXPECT_EQ (history.getUndoDescription(), "add reference");
    EXPECT_TRUE (menuEntryWithId (own->buildAddMenu().menu, 3).ticked);

    // The same id now finds "c" referenced and removes it, which also changes the undo text.
    Row::applyAddMenu (own->buildAddMenu(), 3, &history);
    EXPECT_EQ (member ("a").entryFor (member ("c").analyser), nullptr);
    EXPECT_EQ (history.getUndoDescription(), "remove reference");

    history.undo();
    EXPECT_NE (member ("a").entryFor (member ("c").analyser), nullptr) << "one undo brings the entry back";

    // 0 is what a JUCE menu returns when it is dismissed, 1 is the own analyser's place, and -1
    // and 9 lie outside the group.
    for (int ignored : {0, -1, 1, 9})
    {
        const int before = refsOfA().size();
        Row::applyAddMenu (own->buildAddMenu(), ignored, &history);
        EXPECT_EQ (refsOfA().size(), before) << ignored;
    }
}

TEST_F (ReferenceRows, theMenuActsOnTheAnalyserItListedWhateverHappensWhileItIsOpen)
{
    struct Case
    {
        juce::String closedMeanwhile;
        bool cReferenced;
    };
    // In both cases "d" moves up into third place: the group becomes a, b, d or a, c, d. Looking
    // up id 3 after the menu closes would therefore pick "d"; the analyser remembered when the
    // menu was built gives nothing in the first case and "c" in the second.
    for (auto c : {Case{"c", false}, Case{"b", true}})
    {
        // The previous case closed an instance, so each case starts with a full group.
        makeMembers();

        EditorPanel window ({80, 80, 96, 200});
        AnalyzerReferencesGUI gui (&refsOfA());
        window.addAndMakeVisible (gui);
        gui.setTopLeftPosition (0, 0);
        gui.setSize (96, gui.getHeight());
        auto& add = rowAt (gui, 0)->getAddButton();

        // The instance closes while the menu is open; its group shifts and the rows are rebuilt.
        Row::menuHook = [&] (juce::PopupMenu&)
        {
            members.erase (c.closedMeanwhile);
            pumpMessages();
            return 3; // c, as the menu listed it
        };
        {
            DesktopGesture gesture (window);
            gesture.click (add, add.getLocalBounds().getCentre());
        }
        pumpMessages();

        // The count comes first because asking for the erased "c" would throw.
        const bool cReferenced =
            members.count ("c") > 0 && member ("a").entryFor (member ("c").analyser) != nullptr;
        EXPECT_EQ (cReferenced, c.cReferenced) << c.closedMeanwhile;
        EXPECT_EQ (member ("a").entryFor (member ("d").analyser), nullptr)
            << "never what shifted to the position";
        // The own reference is always counted, so 2 means own plus "c" and 1 means that nothing
        // was added.
        EXPECT_EQ (refsOfA().size(), c.cReferenced ? 2 : 1) << c.closedMeanwhile;
        if (c.cReferenced)
            EXPECT_EQ (window.history.getUndoDescription(), "add reference");
        // The hook refers to this round's case, so it is cleared before the round ends.
        Row::menuHook = nullptr;
    }
}

TEST_F (ReferenceRows, altOnTheOwnRowCopiesItsSwitchesToEveryRow)
{
    struct Case
    {
        bool alt;
        juce::String others;
    };
    for (auto c : {Case{false, "0000"}, Case{true, "0001"}})
    {
        // New instances start with all switches off, so the second case does not see what the
        // first one left on.
        makeMembers();
        reference ("b");
        reference ("c");
        pumpMessages();

        EditorPanel window ({80, 80, 96, 200});
        AnalyzerReferencesGUI gui (&refsOfA());
        window.addAndMakeVisible (gui);
        gui.setBounds (0, 0, 96, gui.getHeight());
        auto* side = rowAt (gui, 0)->getSwitcher()->getButton (ChannelSwitches::sideChannel);
        {
            DesktopGesture gesture (window);
            // The left button is part of the modifiers in both cases; only Alt differs.
            const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                                  (c.alt ? juce::ModifierKeys::altModifier : 0));
            gesture.click (*side, side->getLocalBounds().getCentre(), mods);
            pumpMessages(); // the copy runs on the switches' message, Alt still held
        }

        // The clicked row changes with or without Alt; the modifier decides only about the others.
        EXPECT_EQ (switchStates (member ("a").own()->getSwitches()), "0001");
        for (auto name : {"b", "c"})
            EXPECT_EQ (switchStates (member ("a").entryFor (member (name).analyser)->getSwitches()), c.others)
                << name << " alt " << c.alt;
    }
}

TEST_F (ReferenceRows, deleteMovesTheEntryToTheTrashInOneUndoableStep)
{
    reference ("b");
    EditorPanel window ({80, 80, 96, 200});
    AnalyzerReferencesGUI gui (&refsOfA());
    window.addAndMakeVisible (gui);
    gui.setBounds (0, 0, 96, gui.getHeight());
    auto& del = rowAt (gui, 1)->getDeleteButton();
    {
        DesktopGesture gesture (window);
        gesture.click (del, del.getLocalBounds().getCentre());
    }
    // The entry is gone as soon as the click has been handled. The rows follow later, on the
    // message, so they are counted after pumping.
    EXPECT_EQ (member ("a").entryFor (member ("b").analyser), nullptr);
    EXPECT_EQ (window.history.getUndoDescription(), "remove reference");
    pumpMessages();
    EXPECT_EQ (gui.getRows().size(), 1);

    window.history.undo();
    pumpMessages();
    EXPECT_NE (member ("a").entryFor (member ("b").analyser), nullptr);
    EXPECT_EQ (gui.getRows().size(), 2);
}

TEST_F (ReferenceRows, rowsAndListOutlivingTheirReferencesPaintAndIgnoreClicks)
{
    reference ("b");
    AnalyzerReferencesGUI gui (&refsOfA());
    gui.setSize (96, gui.getHeight());
    auto* own = rowAt (gui, 0);
    auto* other = rowAt (gui, 1);

    // From here on the references of "a" are null, so refsOfA() must not be called again. The row
    // pointers stay usable because the list keeps its rows.
    paintAndClickAfter (gui, [this] { member ("a").references.reset(); });
    for (auto* row : {own, other})
    {
        // Nothing is left to destroy, so the action is empty; each row is painted and clicked by
        // itself.
        paintAndClickAfter (*row, [] {});
        row->deleteEntry();
        EXPECT_EQ (menuEntries (row->buildAddMenu().menu).size(), 0u);
    }
    // Called directly because the references that would have sent the message no longer exist.
    gui.changeListenerCallback (nullptr);
    EXPECT_EQ (gui.getRows().size(), 2) << "a gone list leaves the rows as they were";
}
