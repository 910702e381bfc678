/*
 * Drives the modulation row editors with simulated mouse gestures and checks what reaches the
 * model, the undo history, the panel's lock and the painted pixels. A rig holds sources,
 * parameters and the connection list, while an editor panel hosts the rows and carries the history
 * and lock they work with. A typical case builds the model, puts rows on the panel, sends a
 * gesture, pumps the message queue where the view follows later, and then reads both sides. Menus
 * are answered through a hook, so no popup waits for a user. Several cases delete the model first
 * and show that the orphaned row stays harmless.
 */
#include "DragTestWindow.h"
#include "SliderTestPanel.h"
#include "modulation/ModulationTestTypes.h"

#include "Orbolib/core/ContextEditorManager.h"
#include "Orbolib/core/ContextEditorManagerScene.h"
#include "Orbolib/gui/ModulationConnectionGUI.h"
#include "Orbolib/gui/ModulationSourceGUI.h"
#include "Orbolib/gui/ModulationSourceListGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <gtest/gtest.h>

namespace
{
// A source whose poly and voice abilities a case sets.
class CapableLfo : public TestLfo
{
public:
    CapableLfo (bool polyphonicSource, bool capable)
    {
        setPolyphonicFlag (polyphonicSource);
        voiceCapable = capable;
    }
};

// Counts the modulation list's change notices and those the panel's lock did not cover, the
// lock being probed from another thread.
struct ModulationLockWitness : public ModulationList::Listener
{
    // Registers here and unregisters in the destructor, holding both arguments by reference, so
    // the panel and the list must outlive the witness.
    ModulationLockWitness (EditorPanel& p, ModulationList& l)
        : panel (p)
        , list (l)
    {
        list.addListener (this);
    }
    ~ModulationLockWitness() override { list.removeListener (this); }

    // The lock is probed inside the notice itself, so the count tells whether it was held at the
    // moment of the change. Probing after the gesture would come too late, as the lock has been
    // released by then.
    void modulationsChanged (ModulationList*) override
    {
        ++changes;
        if (!panel.isLockHeldElsewhere())
            ++unlockedChanges;
    }

    EditorPanel& panel;
    ModulationList& list;
    int changes = 0;
    // Zero here means something only if notices arrived at all, so a test also needs proof that
    // there were some.
    int unlockedChanges = 0;
};

// A built-in source the user may not remove.
class FixedLfo : public TestLfo
{
public:
    FixedLfo() { fixed = true; }
};

// Takes ownership of the raw component that createGUI() returns. The check is an EXPECT because
// gtest's fatal assertions cannot be used in a function that returns a value; a null is therefore
// reported and still handed to the caller.
std::unique_ptr<ModulationSourceGUI> rowOf (ModulationSource& s)
{
    look(); // the look installs the kit, as it does before any editor shows
    auto row = std::unique_ptr<ModulationSourceGUI> (dynamic_cast<ModulationSourceGUI*> (s.createGUI()));
    EXPECT_NE (row, nullptr) << "the kit installs the source row";
    return row;
}

std::unique_ptr<ModulationConnectionGUI> rowOf (ModulationConnection& c)
{
    look();
    auto row =
        std::unique_ptr<ModulationConnectionGUI> (dynamic_cast<ModulationConnectionGUI*> (c.createGUI()));
    EXPECT_NE (row, nullptr) << "the kit installs the connection row";
    return row;
}

// The result is in the coordinates of the child's parent, so it can be passed as a point in a row
// only for direct children of that row.
juce::Point<int> centreOf (const juce::Component& child)
{
    return child.getBounds().getCentre();
}
} // namespace

// Shows one connection's row on the panel. The row, source and connection pointers are null until
// connect() has run, so a test calls it first.
class ConnectionRow : public ::testing::Test
{
protected:
    // Each call adds another source and another connection to the same target, and nothing from
    // earlier calls is cleared. The new source passes to the rig's list, which deletes it when
    // cleared. An ASSERT failing in here leaves just this function, not the test that called it.
    void connect (bool sourcePoly = false, bool sourceCapable = true, bool targetPoly = false)
    {
        target->setPolyphonic (targetPoly);
        source = new CapableLfo (sourcePoly, sourceCapable);
        source->moveToList (&rig.lfos, -1, nullptr);
        connection = target->createConnection (source, 0, nullptr);
        ASSERT_NE (connection, nullptr);
        row = rowOf (*connection);
        ASSERT_NE (row, nullptr);
        panel.addAndMakeVisible (*row);
        row->setBounds (10, 10, 360, 24);
    }

    // Members are destroyed in reverse order: the row goes first, while its connection, the
    // target, the rig and the panel still stand.
    EditorPanel panel;
    ModulationRig rig;
    // The initialiser calls into the rig, so the rig has to be declared above it.
    std::unique_ptr<SimpleParameter> target = rig.makeParameter ("cutoff");
    // This pointer and the next do not own their objects, and they dangle once a test deletes the
    // model.
    CapableLfo* source = nullptr;
    ModulationConnection* connection = nullptr;
    std::unique_ptr<ModulationConnectionGUI> row;
};

TEST_F (ConnectionRow, layoutFollowsTheRowHeightAndSharesTheRestInThree)
{
    connect();
    const int b = look().rowHeight;
    // Six squares of the row height come off the width and the rest is split into three equal
    // parts. With a row height of 24 that is (360 - 144) / 3 = 72, so the source name spans x 48
    // to 120.
    const int a = (360 - 6 * b) / 3;

    EXPECT_EQ (row->getHeight(), b);
    EXPECT_EQ (row->targetIconButton.getBounds(), juce::Rectangle<int> (0, 0, b, b));
    EXPECT_EQ (row->sourceIconButton.getX(), b);
    EXPECT_EQ (row->sourceNameButton.getBounds(), juce::Rectangle<int> (2 * b, 0, a, b));
    EXPECT_EQ (row->depthSlider.getWidth(), a);
    EXPECT_EQ (row->lagSlider.getWidth(), a);
    EXPECT_EQ (row->voiceConstantButton.getRight(), 360 - b);
    EXPECT_EQ (row->deleteButton.getBounds(), juce::Rectangle<int> (360 - b, 0, b, b));
    // The target name takes no space in this layout, yet its text is still kept up to date, as the
    // last check shows.
    EXPECT_TRUE (row->targetNameButton.getBounds().isEmpty());
    EXPECT_EQ (row->sourceNameButton.getButtonText(), "lfo");
    EXPECT_EQ (row->targetNameButton.getButtonText(), "cutoff");
}

TEST_F (ConnectionRow, polyVoiceConstantAndLagAreEnabledByWhatSourceAndTargetCanDo)
{
    struct Case
    {
        const char* name;
        bool sourcePoly, sourceCapable, targetPoly;
        bool polyEnabled, voiceConstantEnabled, lagEnabled;
    };

    // In these rows the poly button needs a poly, capable source and a poly target; voice constant
    // needs a capable source and a poly target; lag needs a connection that is not poly. "mono to
    // poly" therefore allows voice constant and lag but not poly. "incapable to poly" disables all
    // three, although the connection itself counts as poly.
    for (const auto& c : {Case{"mono to mono", false, true, false, false, false, true},
                          Case{"poly to poly", true, true, true, true, true, false},
                          Case{"poly to mono", true, true, false, false, false, true},
                          Case{"mono to poly", false, true, true, false, true, true},
                          Case{"incapable to poly", true, false, true, false, false, false}})
    {
        SCOPED_TRACE (c.name);
        connect (c.sourcePoly, c.sourceCapable, c.targetPoly);

        EXPECT_EQ (connection->isPoly(), c.sourcePoly && c.targetPoly);
        EXPECT_EQ (row->polyButton.isEnabled(), c.polyEnabled);
        EXPECT_EQ (row->voiceConstantButton.isEnabled(), c.voiceConstantEnabled);
        EXPECT_EQ (row->lagSlider.isEnabled(), c.lagEnabled);
        // The toggle shows the connection's state even where the button is disabled: for
        // "incapable to poly" it is on and cannot be clicked.
        EXPECT_EQ (row->polyButton.getToggleState(), connection->isPoly());

        // A change of the lag's own parameter leaves the slider off while the connection is poly.
        connection->getLag().getSpeed().setValue (0.5);
        // Lets queued updates reach the row. Without this the check could pass before the row had
        // reacted to the new speed.
        pumpMessages();
        EXPECT_EQ (row->lagSlider.isEnabled(), c.lagEnabled);
        row.reset();
    }
}

TEST_F (ConnectionRow, polyAndVoiceConstantToggleUnderTheLock)
{
    // All three abilities are on, so the connection starts poly and both buttons are enabled; the
    // first click therefore switches poly off.
    connect (true, true, true);
    ModulationLockWitness witness (panel, rig.list);
    DesktopGesture gesture (panel);

    gesture.click (*row, centreOf (row->polyButton));
    // The model has changed by the time the click returns, while the button and slider are read
    // after the queue has been pumped.
    EXPECT_FALSE (connection->isPoly());
    pumpMessages();
    EXPECT_FALSE (row->polyButton.getToggleState());
    EXPECT_TRUE (row->lagSlider.isEnabled()) << "a connection no longer poly can lag";

    gesture.click (*row, centreOf (row->voiceConstantButton));
    EXPECT_TRUE (connection->isVoiceConstant());
    pumpMessages();
    EXPECT_TRUE (row->voiceConstantButton.getToggleState());

    // At least one notice per click is required. The exact number is left open, since a click may
    // cause more than one.
    EXPECT_GE (witness.changes, 2);
    EXPECT_EQ (witness.unlockedChanges, 0);
    // The lock must also be free again once the clicks are over.
    EXPECT_FALSE (panel.isLockHeldElsewhere());
}

TEST_F (ConnectionRow, deleteIsOneStepUnderTheLockAndNothingWithoutAHistory)
{
    // The order matters: the first pass undoes its deletion, so its connection is still on the
    // target when the second pass adds another and counts two.
    for (const bool withHistory : {true, false})
    {
        SCOPED_TRACE (withHistory ? "history" : "none");
        connect();
        // Without a history: a window of its own, with no history above the row.
        juce::Component bare;
        if (!withHistory)
        {
            bare.setBounds (500, 80, 400, 60);
            // A component has one parent at a time, so this takes the row off the panel and with
            // it out of reach of the panel's history. The row must be moved before the click.
            bare.addAndMakeVisible (*row);
            bare.addToDesktop (0);
            bare.setVisible (true);
        }
        // Created after connect(), so the notices from building the connection are not counted.
        ModulationLockWitness witness (panel, rig.list);
        {
            DesktopGesture gesture (withHistory ? (juce::Component&)panel : bare);
            gesture.click (*row, centreOf (row->deleteButton));
        }

        if (withHistory)
        {
            EXPECT_EQ (target->getNumConnections(), 0);
            EXPECT_EQ (panel.history.getUndoDescription(), "remove modulation");
            EXPECT_GE (witness.changes, 1);
            EXPECT_EQ (witness.unlockedChanges, 0);
            // A result of 1 means that the whole deletion was recorded as a single undo step.
            EXPECT_EQ (panel.undoAll(), 1);
            EXPECT_EQ (target->getNumConnections(), 1);
            // The old pointer is used on purpose: undo has to bring back the same connection
            // object, not a copy of it.
            EXPECT_TRUE (connection->isRegistered());
        }
        else
        {
            EXPECT_EQ (target->getNumConnections(), 2) << "the first case's connection and this one";
            EXPECT_EQ (witness.changes, 0);
        }
        row.reset();
    }
}

TEST_F (ConnectionRow, hoveringVeilsTheConnectionInEveryEditorShowingIt)
{
    connect();
    auto second = rowOf (*connection);
    panel.addAndMakeVisible (*second);
    second->setBounds (10, 50, 360, 24);
    // The slider edits the connection's target parameter, so it is a third place where the
    // connection shows.
    ToolbarSlider slider (1, target.get(), {}, false);
    panel.addAndMakeVisible (slider);
    slider.setBounds (10, 90, 200, 24);

    // This is the veil's expected colour, laid over what was there before. An opaque channel of
    // 100 under an accent channel of 200 should come out near 100 + 0.3 * 100 = 130.
    const auto accent = look().accentColour.withAlpha (0.3f);
    struct Spot
    {
        const char* name;
        juce::Component* view;
        juce::Point<int> at;
    };
    // The hovered button lights itself as well; elsewhere in its row only the veil shows.
    const Spot spots[] = {{"hovered row", row.get(), centreOf (row->targetIconButton)},
                          {"second row", second.get(), centreOf (second->sourceNameButton)},
                          {"target slider", &slider, {150, 12}}};

    // The reference colours are taken before the mouse moves, while nothing is lit. Points are
    // local to each view, not to the panel.
    std::vector<juce::Colour> plain;
    for (auto& s : spots)
        plain.push_back (colourAt (snapshot (*s.view), s.at));

    DesktopGesture gesture (panel);
    gesture.moveTo (*row, centreOf (row->sourceNameButton));
    ASSERT_TRUE (connection->isHighlighted()) << "the mouse over a child counts as over the row";

    for (size_t i = 0; i < std::size (spots); ++i)
    {
        SCOPED_TRACE (spots[i].name);
        const auto veiled = colourAt (snapshot (*spots[i].view), spots[i].at);
        EXPECT_TRUE (isNear (veiled, plain[i].overlaidWith (accent), 3))
            << veiled.toDisplayString (true) << " over " << plain[i].toDisplayString (true);
    }

    // The rows and the slider end at x 370 and y 114, so this point lies on the bare panel and the
    // row gets its mouse exit.
    gesture.moveTo (panel, {390, 290});
    EXPECT_FALSE (connection->isHighlighted());
    EXPECT_TRUE (isNear (colourAt (snapshot (*second), spots[1].at), plain[1], 1));

    // A row deleted under the mouse gets no exit: its veil goes with it.
    gesture.moveTo (*second, {100, 12});
    ASSERT_TRUE (connection->isHighlighted());
    second.reset();
    EXPECT_FALSE (connection->isHighlighted());
}

TEST_F (ConnectionRow, aRowWhoseModelIsDeletedDrawsNothingAndIgnoresClicks)
{
    struct Case
    {
        const char* name;
        int gone; // 0 connection, 1 source, 2 target
    };

    // The three passes remove the connection itself, then its source, then its target, while the
    // row stays on the panel.
    for (const auto& c : {Case{"connection", 0}, Case{"source", 1}, Case{"target", 2}})
    {
        SCOPED_TRACE (c.name);
        connect (true, true, true);
        auto* view = row.get();

        paintAndClickAfter (*view,
                            [&]
                            {
                                // These removals are given no history, so they record nothing and
                                // the later canUndo() check speaks for the clicks alone.
                                if (c.gone == 0)
                                    target->removeAllConnections (nullptr);
                                else if (c.gone == 1)
                                    rig.lfos.clear (nullptr);
                                else
                                    target.reset();
                            });

        // A row whose connection lives on with a dead end may still delete it; the others only click.
        DesktopGesture gesture (panel);
        for (juce::Component* b :
             {(juce::Component*)&view->polyButton, (juce::Component*)&view->voiceConstantButton,
              (juce::Component*)&view->sourceNameButton, (juce::Component*)&view->sourceIconButton})
            gesture.click (*view, centreOf (*b));
        // Delete is clicked only when the connection is gone. With just one end missing it could
        // still do real work, which would upset the history check below.
        if (c.gone == 0)
        {
            gesture.click (*view, centreOf (view->deleteButton));
            EXPECT_TRUE (paintedBounds (snapshot (*view)).isEmpty())
                << "a row without its connection draws nothing";
        }
        EXPECT_FALSE (panel.history.canUndo());

        row.reset();
        // A connection that lost just one end may still be listed, so the list is emptied before
        // the next pass. The row goes first because it shows that connection.
        rig.list.clear (nullptr);
        // The last case destroyed the parameter. Making a new one keeps connect() usable whatever
        // the order of the cases.
        if (target == nullptr)
            target = rig.makeParameter ("cutoff");
    }
}

TEST_F (ConnectionRow, theModulationListShowsEachConnectionAsItsRow)
{
    connect();
    auto* other = rig.lfos.addLfo();
    ASSERT_NE (target->createConnection (other, 0, nullptr), nullptr);

    // The modulation list serves directly as the box's model and creates the row components
    // itself.
    juce::ListBox box ({}, &rig.list);
    box.setBounds (0, 0, 360, 100);
    box.updateContent();

    ASSERT_EQ (box.getModel()->getNumRows(), 2);
    for (int i = 0; i < 2; ++i)
    {
        auto* shown = dynamic_cast<ModulationConnectionGUI*> (box.getComponentForRowNumber (i));
        ASSERT_NE (shown, nullptr);
        // Compares by index, so the order of the rows is checked as well as their content.
        EXPECT_EQ (shown->getConnection(), rig.list.getTypedItems()[i]);
    }
    box.setModel (nullptr);
}

// One source feeds two parameters, so removing it has to take connections away from more than one
// target.
class SourceRow : public ::testing::Test
{
protected:
    SourceRow()
    {
        lfo->moveToList (&rig.lfos, -1, nullptr);
        // EXPECT is used because gtest's fatal assertions cannot stand in a constructor.
        for (auto* t : {cutoff.get(), resonance.get()})
            EXPECT_NE (t->createConnection (lfo, 0, nullptr), nullptr);
    }

    void show (ModulationSource& s)
    {
        row = rowOf (s);
        ASSERT_NE (row, nullptr);
        panel.addAndMakeVisible (*row);
        row->setBounds (10, 10, 300, 24);
    }

    EditorPanel panel;
    ModulationRig rig;
    std::unique_ptr<SimpleParameter> cutoff = rig.makeParameter ("cutoff");
    std::unique_ptr<SimpleParameter> resonance = rig.makeParameter ("resonance");
    // Created as a raw pointer and handed to the rig's list in the constructor body. From then on
    // it is a plain reference and must not be deleted here.
    TestLfo* lfo = new TestLfo();
    std::unique_ptr<ModulationSourceGUI> row;
};

TEST_F (SourceRow, theIconStandsLeftOfTheItemRow)
{
    show (*lfo);
    // The same height that show() gives the row: the icon is a square of that side, and the mute
    // button starts right where it ends, at x 24.
    const int h = 24;
    EXPECT_EQ (row->getIconButton().getBounds(), juce::Rectangle<int> (0, 0, h, h));
    EXPECT_EQ (row->getMuteButton().getX(), h);
    EXPECT_EQ (row->getDeleteButton().getRight(), 300);
    EXPECT_GE (row->getNameLabel().getX(), row->getSoloButton().getRight());
    EXPECT_EQ (row->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
}

TEST_F (SourceRow, removeTrashesTheConnectionsThenTheSourceInOneStepUnderTheLock)
{
    show (*lfo);

    // Each change notice of the list records how many sources the LFO list still held.
    struct Order : ModulationLockWitness
    {
        using ModulationLockWitness::ModulationLockWitness;
        // Calls the base first so that the lock count is kept, then notes the length of the source
        // list at that moment.
        void modulationsChanged (ModulationList* l) override
        {
            ModulationLockWitness::modulationsChanged (l);
            sourcesWhenNotified.add (lfos->size());
        }
        TestSourceList* lfos = nullptr;
        juce::Array<int> sourcesWhenNotified;
    } order (panel, rig.list);
    // Must be set before the first notice arrives, as the handler dereferences it without a check.
    order.lfos = &rig.lfos;

    std::vector<MenuEntry> shown;
    // Starts as true so that the check below fails if the menu hook is never called.
    bool lockedDuringMenu = true;
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (ModulationSource::menuHook,
                                                                    [&] (juce::PopupMenu& menu)
                                                                    {
                                                                        shown = menuEntries (menu);
                                                                        lockedDuringMenu =
                                                                            panel.isLockHeldElsewhere();
                                                                        // The answer is the id of the chosen entry; 1 is
                                                                        // "remove".
                                                                        return 1;
                                                                    });
    {
        DesktopGesture gesture (panel);
        gesture.click (*row, centreOf (row->getNameLabel()), juce::ModifierKeys::rightButtonModifier);
    }

    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].text, "remove");
    EXPECT_TRUE (shown[0].enabled);
    // The lock may be taken only after the menu has been answered. Holding it while the menu is
    // open would block other threads for as long as the user thinks.
    EXPECT_FALSE (lockedDuringMenu);

    EXPECT_EQ (rig.lfos.size(), 0);
    EXPECT_EQ (cutoff->getNumConnections() + resonance->getNumConnections(), 0);
    EXPECT_EQ (panel.history.getUndoDescription(), "remove modulation source");
    EXPECT_EQ (order.unlockedChanges, 0);
    // Guards the two reads below. The first two notices belong to the two connections, and both
    // must still see one source listed; if the source went first, they would record 0.
    ASSERT_GE (order.sourcesWhenNotified.size(), 2);
    EXPECT_EQ (order.sourcesWhenNotified[0], 1) << "the connections go while the source is still listed";
    EXPECT_EQ (order.sourcesWhenNotified[1], 1);

    // One undo step has to restore the source together with both connections.
    EXPECT_EQ (panel.undoAll(), 1);
    EXPECT_EQ (rig.lfos.size(), 1);
    EXPECT_EQ (cutoff->getNumConnections() + resonance->getNumConnections(), 2);
}

TEST_F (SourceRow, removeIsOfferedOnlyForRemovableSourcesAndNeedsAHistory)
{
    struct Case
    {
        const char* name;
        int kind; // 0 fixed, 1 locked, 2 plain without a history
        bool enabled;
    };

    for (const auto& c : {Case{"fixed", 0, false}, Case{"locked", 1, false}, Case{"no history", 2, true}})
    {
        SCOPED_TRACE (c.name);
        ModulationSource* source = lfo;
        std::unique_ptr<TestSourceList> own;
        if (c.kind == 0)
        {
            source = new FixedLfo();
            source->moveToList (&rig.lfos, -1, nullptr);
        }
        else if (c.kind == 1)
        {
            lfo->getLockedParameter().setValue (1.0);
        }

        juce::Component bare;
        show (*source);
        if (c.kind == 2)
        {
            // Moves the row from the panel, where show() put it, into a window that has no
            // history.
            bare.setBounds (500, 80, 400, 60);
            bare.addAndMakeVisible (*row);
            bare.addToDesktop (0);
            bare.setVisible (true);
        }

        int menus = 0;
        ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (
            ModulationSource::menuHook,
            [&] (juce::PopupMenu& menu)
            {
                ++menus;
                EXPECT_EQ (menuEntryWithId (menu, 1).enabled, c.enabled);
                // The hook picks "remove" even when the entry is disabled. For the fixed and
                // locked sources this shows that the removal itself is refused, not merely greyed
                // out.
                return 1;
            });
        // Counted afresh in each pass, because the fixed source from the first pass stays in the
        // list.
        const int sources = rig.lfos.size();
        {
            DesktopGesture gesture (c.kind == 2 ? bare : (juce::Component&)panel);
            gesture.click (*row, centreOf (row->getNameLabel()), juce::ModifierKeys::rightButtonModifier);
        }

        EXPECT_EQ (menus, 1);
        EXPECT_EQ (rig.lfos.size(), sources);
        EXPECT_EQ (cutoff->getNumConnections(), 1);
        EXPECT_FALSE (panel.history.canUndo());
        row.reset();
        // Undoes the "locked" case. Without it the next pass would find the entry disabled.
        lfo->getLockedParameter().setValue (0.0);
    }
}

TEST_F (SourceRow, draggedOntoAToolbarSliderItConnectsInOneAddModulation)
{
    auto target = rig.makeParameter ("gain");
    DragTestWindow window;
    HistoryPanel historyPanel;
    window.addAndMakeVisible (historyPanel);
    historyPanel.setBounds (window.getLocalBounds());
    auto sourceRow = rowOf (*lfo);
    ToolbarSlider slider (1, target.get(), {}, false);
    historyPanel.addAndMakeVisible (*sourceRow);
    historyPanel.addAndMakeVisible (slider);
    sourceRow->setBounds (10, 10, 200, 24);
    slider.setBounds (10, 100, 200, 24);

    {
        DesktopGesture gesture (window);
        // The first move goes 30 pixels from the press point while still on the source row, so the
        // drag is under way before the pointer reaches the middle of the slider.
        gesture.press (*sourceRow, centreOf (sourceRow->getNameLabel()));
        gesture.dragTo (*sourceRow, centreOf (sourceRow->getNameLabel()) + juce::Point<int> (30, 0));
        gesture.dragTo (slider, {100, 12});
        gesture.release();
    }
    // Completes the drop before the model is read.
    window.finishDrags();

    EXPECT_NE (target->findConnection (lfo, 0), nullptr);
    EXPECT_EQ (historyPanel.history.getUndoDescription(), "add modulation");
    EXPECT_TRUE (historyPanel.history.undo());
    EXPECT_EQ (target->getNumConnections(), 0);
    // One undo emptied the history, so the drop was recorded as a single step.
    EXPECT_FALSE (historyPanel.history.canUndo());
}

TEST_F (SourceRow, hoveringVeilsTheSourceAndItsConnectionsWhereverShown)
{
    show (*lfo);
    auto connectionRow = rowOf (*cutoff->getConnections()[0]);
    panel.addAndMakeVisible (*connectionRow);
    connectionRow->setBounds (10, 50, 360, 24);
    // This slider belongs to resonance, while the connection row shows the one on cutoff. Hovering
    // the source must therefore light connections on both targets.
    ToolbarSlider slider (1, resonance.get(), {}, false);
    panel.addAndMakeVisible (slider);
    slider.setBounds (10, 90, 200, 24);

    const auto accent = look().accentColour.withAlpha (0.3f);
    struct Spot
    {
        const char* name;
        juce::Component* view;
        juce::Point<int> at;
    };
    const Spot spots[] = {{"source row", row.get(), centreOf (row->getIconButton())},
                          {"connection row", connectionRow.get(), centreOf (connectionRow->sourceNameButton)},
                          {"slider of the other target", &slider, {150, 12}}};

    std::vector<juce::Colour> plain;
    for (auto& s : spots)
        plain.push_back (colourAt (snapshot (*s.view), s.at));

    DesktopGesture gesture (panel);
    gesture.moveTo (*row, centreOf (row->getNameLabel()));
    ASSERT_TRUE (lfo->isAnyConnectionHighlighted());

    for (size_t i = 0; i < std::size (spots); ++i)
    {
        SCOPED_TRACE (spots[i].name);
        EXPECT_TRUE (
            isNear (colourAt (snapshot (*spots[i].view), spots[i].at), plain[i].overlaidWith (accent), 3));
    }

    gesture.moveTo (panel, {390, 290});
    EXPECT_FALSE (lfo->isAnyConnectionHighlighted());

    gesture.moveTo (*row, centreOf (row->getNameLabel()));
    row.reset();
    EXPECT_FALSE (lfo->isAnyConnectionHighlighted()) << "a row deleted under the mouse puts its veil out";
}

// "remove" or the delete button of a hovered row takes lit connections away; whether the mouse
// then leaves or the row goes, undo must not bring them back veiled.
TEST_F (SourceRow, connectionsRemovedWhileLitComeBackUnveiled)
{
    struct Case
    {
        const char* name;
        bool byDeleteButton;
        bool rowDeleted;
    };

    for (const auto& c : {Case{"menu, mouse leaves", false, false}, Case{"menu, row deleted", false, true},
                          Case{"delete button, row deleted", true, true}})
    {
        SCOPED_TRACE (c.name);
        show (*lfo);
        ToolbarSlider slider (1, cutoff.get(), {}, false);
        panel.addAndMakeVisible (slider);
        slider.setBounds (10, 90, 200, 24);
        // Taken while the connection exists but is unlit, which is the look that undo has to bring
        // back.
        const auto plain = colourAt (snapshot (slider), {150, 12});

        ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (ModulationSource::menuHook,
                                                                        [] (juce::PopupMenu&) { return 1; });
        {
            DesktopGesture gesture (panel);
            gesture.moveTo (*row, centreOf (row->getNameLabel()));
            // The case proves something only if the connections are lit at the moment they are
            // removed.
            ASSERT_TRUE (lfo->isAnyConnectionHighlighted());
            if (c.byDeleteButton)
                gesture.click (*row, centreOf (row->getDeleteButton()));
            else
                gesture.click (*row, centreOf (row->getNameLabel()), juce::ModifierKeys::rightButtonModifier);
            ASSERT_EQ (cutoff->getNumConnections(), 0);

            // Either way the hover is over before the undo, so a veil seen afterwards could only
            // have come back with the connections.
            if (c.rowDeleted)
                row.reset();
            else
                gesture.moveTo (panel, {390, 290});
        }

        EXPECT_EQ (panel.undoAll(), 1);
        ASSERT_EQ (cutoff->getNumConnections(), 1);
        EXPECT_FALSE (lfo->isAnyConnectionHighlighted());
        EXPECT_TRUE (isNear (colourAt (snapshot (slider), {150, 12}), plain, 1)) << "no veil is left on";
        row.reset();
    }
}

TEST_F (SourceRow, aRowWhoseSourceIsDeletedDrawsNothingAndIgnoresClicks)
{
    show (*lfo);
    int menus = 0;
    // Returning the incremented count also answers the menu, but the expected count is zero: a row
    // without a source must not open one.
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (
        ModulationSource::menuHook, [&] (juce::PopupMenu&) { return ++menus; });

    paintAndClickAfter (*row, [&] { rig.lfos.clear (nullptr); });
    // The source is already gone, so nothing is left to delete here; the empty step repeats the
    // check with the right button.
    paintAndClickAfter (
        *row, [] {}, juce::ModifierKeys::rightButtonModifier);
    DesktopGesture gesture (panel);
    gesture.click (*row, centreOf (row->getIconButton()));
    gesture.click (*row, centreOf (row->getNameLabel()), juce::ModifierKeys::rightButtonModifier);

    EXPECT_EQ (menus, 0);
    EXPECT_TRUE (paintedBounds (snapshot (*row)).isEmpty()) << "a row without its source draws nothing";
    EXPECT_FALSE (panel.history.canUndo());
}

// The list box of a provider's sources.
class SourceListBox : public ::testing::Test
{
protected:
    SourceListBox()
    {
        // Comes first because it installs the kit that the rows are created from.
        look();
        for (int i = 0; i < 3; ++i)
            rig.lfos.addLfo()->setName ("lfo " + juce::String (i));
        view = std::make_unique<ModulationSourceListGUI> (&rig.lfos);
        panel.addAndMakeVisible (*view);
        // Only the position and width are chosen here. The height is the one the view worked out
        // from its rows, three times the row height.
        view->setBounds (10, 10, 300, view->getHeight());
    }

    // Returns null if there is no component for that row or it is not a source row. The list box
    // keeps ownership, so the pointer holds only until the row is rebuilt.
    ModulationSourceGUI* rowAt (int i)
    {
        return dynamic_cast<ModulationSourceGUI*> (view->getComponentForRowNumber (i));
    }

    EditorPanel panel;
    ModulationRig rig;
    std::unique_ptr<ModulationSourceListGUI> view;
};

TEST_F (SourceListBox, rowsFollowTheSourcesAndRebuildOnlyWhenTheyChange)
{
    EXPECT_EQ (view->getNumRows(), 3);
    EXPECT_EQ (view->getHeight(), 3 * look().rowHeight);
    ASSERT_NE (rowAt (2), nullptr);
    EXPECT_EQ (rowAt (2)->getSource(), rig.lfos.getSource (2));
    // The address serves as an identity check: if it is unchanged later, the row was kept and not
    // rebuilt.
    auto* first = rowAt (0);

    // A rename changes no source: the rows stay.
    rig.lfos.getSource (0)->setName ("renamed");
    // List changes reach the view through the message queue, so it is pumped before the rows are
    // compared.
    pumpMessages();
    EXPECT_EQ (rowAt (0), first);

    // An added source adds a row and grows the box; the earlier rows stay.
    rig.lfos.addLfo();
    pumpMessages();
    EXPECT_EQ (view->getNumRows(), 4);
    EXPECT_EQ (view->getHeight(), 4 * look().rowHeight);
    EXPECT_EQ (rowAt (0), first);
    ASSERT_NE (rowAt (3), nullptr);
    EXPECT_EQ (rowAt (3)->getSource(), rig.lfos.getSource (3));

    view->setRowHeight (30);
    EXPECT_EQ (view->getHeight(), 4 * 30);

    // Two sources swapped: the rows show the new order.
    rig.lfos.getSource (3)->moveToList (&rig.lfos, 0, nullptr);
    pumpMessages();
    EXPECT_EQ (rowAt (0)->getSource(), rig.lfos.getSource (0));
    EXPECT_EQ (rowAt (1)->getSource(), rig.lfos.getSource (1));
}

TEST_F (SourceListBox, theOwnedListAsModelOffersRemoveOnAPopupClick)
{
    juce::ListBox box ({}, &rig.lfos);
    panel.addAndMakeVisible (box);
    box.setRowHeight (24);
    box.setBounds (10, 120, 300, 100);
    box.updateContent();
    ASSERT_NE (dynamic_cast<ModulationSourceGUI*> (box.getComponentForRowNumber (1)), nullptr);

    int answered = 0;
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (ModulationSource::menuHook,
                                                                    [&] (juce::PopupMenu&)
                                                                    {
                                                                        ++answered;
                                                                        return 1;
                                                                    });
    auto* second = rig.lfos.getSource (1);
    // The handler is called directly instead of through a gesture. The event is made on a row
    // component inside the panel, whose history is expected to receive the removal.
    rig.lfos.listBoxItemClicked (1, makeMouseEvent (*box.getComponentForRowNumber (1), {5.0f, 5.0f},
                                                    juce::ModifierKeys::rightButtonModifier));
    // A plain left click on a remaining row must not ask again, so the count stays at 1 and two of
    // the three sources are left.
    rig.lfos.listBoxItemClicked (0, makeMouseEvent (*box.getComponentForRowNumber (0), {5.0f, 5.0f},
                                                    juce::ModifierKeys::leftButtonModifier));

    EXPECT_EQ (answered, 1) << "only the popup click asks";
    EXPECT_EQ (rig.lfos.size(), 2);
    EXPECT_EQ (rig.lfos.indexOf (second), -1);
    EXPECT_EQ (panel.history.getUndoDescription(), "remove modulation source");
    box.setModel (nullptr);
}

TEST_F (SourceListBox, aDeletedProviderLeavesABoxThatPaintsAndClicks)
{
    // Uses a provider of its own so that it can be destroyed while the box is still on the panel.
    auto provider = std::make_unique<TestSourceList>();
    provider->addLfo();
    ModulationSourceListGUI box (provider.get());
    panel.addAndMakeVisible (box);
    box.setBounds (10, 150, 300, box.getHeight());
    ASSERT_EQ (box.getNumRows(), 1);

    paintAndClickAfter (box, [&] { provider.reset(); });
    paintAndClickAfter (
        box, [] {}, juce::ModifierKeys::rightButtonModifier);
    // After a refresh the box counts no rows and shrinks to a height of zero instead of asking the
    // deleted provider.
    box.refresh();
    EXPECT_EQ (box.getNumRows(), 0);
    EXPECT_EQ (box.getHeight(), 0);
}

TEST_F (SourceListBox, theOwnedListFillsOnlyASelectedRowThatHasASource)
{
    struct Case
    {
        int row;
        bool selected;
        bool filled;
    };

    // The list holds three sources, so row 1 exists and row 7 does not. Being selected is not
    // enough to be filled.
    for (const auto& c : {Case{1, true, true}, Case{1, false, false}, Case{7, true, false}})
    {
        SCOPED_TRACE (juce::String (c.row) + (c.selected ? " selected" : ""));
        const auto image = paintWith (
            40, 10, [&] (juce::Graphics& g) { rig.lfos.paintListBoxItem (c.row, g, 40, 10, c.selected); });
        EXPECT_EQ (isNear (colourAt (image, {20, 5}), look().accentColour, 1), c.filled);
        // A row that is not filled must leave the image completely untouched, not just show
        // another colour in the middle.
        EXPECT_EQ (paintedBounds (image).isEmpty(), !c.filled);
    }
}

namespace
{
// An editor that also leads to a context editor manager.
struct ManagedPanel : EditorPanel, ContextEditorManager::Source
{
    ManagedPanel() { manager.setCurrentScene (&scene); }
    // The scene is declared after the manager and so is destroyed before it. Detaching it here
    // keeps the manager from pointing at a dead scene.
    ~ManagedPanel() override { manager.setCurrentScene (nullptr); }
    ContextEditorManager* getContextEditorManager() override { return &manager; }

    ContextEditorManager manager;
    ContextEditorManagerScene scene{manager};
};
} // namespace

TEST (ModulationRowsContext, theSourceIconsAndNameShowTheSourceInTheContextEditor)
{
    look();
    ManagedPanel panel;
    ModulationRig rig;
    auto target = rig.makeParameter ("cutoff");
    auto* lfo = rig.lfos.addLfo();
    auto* other = rig.lfos.addLfo();
    auto* connection = target->createConnection (lfo, 0, nullptr);
    ASSERT_NE (connection, nullptr);

    auto sourceRow = rowOf (*lfo);
    auto connectionRow = rowOf (*connection);
    panel.addAndMakeVisible (*sourceRow);
    panel.addAndMakeVisible (*connectionRow);
    sourceRow->setBounds (10, 10, 300, 24);
    connectionRow->setBounds (10, 50, 360, 24);

    struct Case
    {
        const char* name;
        juce::Component* row;
        juce::Component* button;
    };
    for (const auto& c :
         {Case{"source row icon", sourceRow.get(), &sourceRow->getIconButton()},
          Case{"connection source name", connectionRow.get(), &connectionRow->sourceNameButton},
          Case{"connection source icon", connectionRow.get(), &connectionRow->sourceIconButton}})
    {
        SCOPED_TRACE (c.name);
        // Puts the other source on top before each click. Without this the later cases would find
        // the LFO already there and pass even if the click did nothing.
        panel.scene.push (other);
        ASSERT_TRUE (panel.scene.isTop (other));

        DesktopGesture gesture (panel);
        gesture.click (*c.row, c.button->getBounds().getCentre());
        EXPECT_TRUE (panel.scene.isTop (lfo));
    }
}
