/*
 * Tests the small undo/redo bar: button states and texts, the locks held while the history
 * changes, its commands, its layout and its behaviour once the history or the bar itself is gone.
 * In the fixture a click runs an action that counts a shared value up or down and logs whether the
 * processing lock was held. The history then reports the change by message, and only after that do
 * the buttons show the new state, so tests wait with barShows before they read it. The question
 * before clearing is answered through a static hook.
 */
#include "EditorHost.h"

#include "../gui/GestureHelpers.h"
#include "../gui/PaintHelpers.h"
#include "TestHelpers.h"

#include <Orbolib/frame/MiniHistoryGUI.h>

#include <gtest/gtest.h>

namespace
{
/** The editor stand-in on the desktop with one "add item" step in the frame's history, made by
    an action that notes the host's processing lock. */
struct MiniHistoryGUITest : ::testing::Test
{
    // Members are initialised in the order of their declaration, which must stay as it is: the
    // toolbar needs the host, the bar needs the toolbar, and the log needs the host's lock. The
    // gesture is made last, once the host is on the desktop.
    MiniHistoryGUITest()
        : host (*f.frame, 900, 400)
        , toolbar (host.adopt (f.product->createToolbar()))
        , bar (toolbar.getHistoryBar())
        , history (f.frame->getHistory())
        , log (std::make_shared<LockLog> (host.processingLock))
    {
        host.showOnDesktop();
        gesture = std::make_unique<DesktopGesture> (host);
    }

    // Actions still in the history are deleted with f, which is declared first and so destroyed
    // last, after the host and its processingLock. Disarming the log keeps those deletions from
    // probing a lock that no longer exists.
    ~MiniHistoryGUITest() override { log->armed = false; }

    void addItem()
    {
        history.beginNewTransaction ("add item");
        history.perform (new ProbedAction (value, log));
        // The first perform is called by the test itself and not through the bar, so its entry is
        // dropped; the logs then hold only what the buttons cause.
        log->heldDuring.clear();
        log->freeDuring.clear();
    }

    /** Lets the history's change message reach the bar. */
    bool barShows (const juce::String& undoTip, const juce::String& redoTip)
    {
        return pumpUntil ([&] { return bar.undoButton.getTooltip() == undoTip && bar.redoButton.getTooltip() == redoTip; },
                          2000);
    }

    void click (juce::Button& button) { gesture->click (button, button.getLocalBounds().getCentre()); }

    FrameWithProduct f;
    EditorHost host;
    FrameToolbar& toolbar;
    MiniHistoryGUI& bar;
    OrboHistory& history;
    // Shared with the actions, which live in the history and outlast this member.
    std::shared_ptr<int> value = std::make_shared<int> (0);
    std::shared_ptr<LockLog> log;
    std::unique_ptr<DesktopGesture> gesture;
};
} // namespace

TEST_F (MiniHistoryGUITest, buttonsNameTheNextStepAndUndoRedoOneTransaction)
{
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_FALSE (bar.redoButton.isEnabled());
    EXPECT_EQ (bar.undoButton.getComponentID(), "UndoButton");
    EXPECT_EQ (bar.redoButton.getComponentID(), "RedoButton");
    EXPECT_EQ (bar.undoButton.getIcon(), "leftComic");
    EXPECT_EQ (bar.redoButton.getIcon(), "rightComic");

    addItem();
    ASSERT_TRUE (barShows ("undo: add item", "redo: "));
    EXPECT_TRUE (bar.undoButton.isEnabled());
    EXPECT_FALSE (bar.redoButton.isEnabled());
    EXPECT_EQ (bar.undoButton.getButtonText(), "undo: add item");
    EXPECT_EQ (*value, 1);

    // A click on the disabled redo button changes nothing.
    click (bar.redoButton);
    EXPECT_EQ (*value, 1);

    click (bar.undoButton);
    EXPECT_EQ (*value, 0);
    ASSERT_TRUE (barShows ("undo: ", "redo: add item"));
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_TRUE (bar.redoButton.isEnabled());
    EXPECT_EQ (bar.redoButton.getButtonText(), "redo: add item");

    click (bar.redoButton);
    EXPECT_EQ (*value, 1);
    EXPECT_TRUE (barShows ("undo: add item", "redo: "));

    // Enablement shows: a disabled button is darkened by the look's shadow.
    const auto enabled = snapshot (bar.undoButton);
    // The only step is undone, which disables the same button that was just captured enabled, so
    // the two images differ by its state.
    click (bar.undoButton);
    ASSERT_TRUE (barShows ("undo: ", "redo: add item"));
    const auto disabled = snapshot (bar.undoButton);
    const auto centre = bar.undoButton.getLocalBounds().getCentre().translated (0, bar.undoButton.getHeight() / 3);
    EXPECT_LT (colourAt (disabled, centre).getBrightness(), colourAt (enabled, centre).getBrightness());
}

TEST_F (MiniHistoryGUITest, undoRedoAndClearHoldTheProcessingLockButTheQuestionDoesNot)
{
    addItem();
    ASSERT_TRUE (barShows ("undo: add item", "redo: "));

    click (bar.undoButton);
    ASSERT_TRUE (barShows ("undo: ", "redo: add item"));
    click (bar.redoButton);
    // Redo runs the action's perform again, hence the second entry.
    EXPECT_EQ (log->heldDuring, (std::vector<std::string>{"undo", "perform"}));
    EXPECT_TRUE (log->freeDuring.empty());

    bool lockFreeWhileAsked = false;
    int asked = 0;
    {
        ScopedHookAnswer<MiniHistoryGUI::ConfirmHook> answer (MiniHistoryGUI::confirmClearHook, [&] {
            ++asked;
            // The lock is re-entrant, so a try from this thread would succeed even if the bar held
            // it; only another thread can tell. Holding it here would stall audio for as long as
            // the user thinks.
            lockFreeWhileAsked = isFreeForAnotherThread (host.processingLock) &&
                                 isFreeForAnotherThread (f.frame->getCallbackLock());
            return true;
        });
        // Called directly because the clear button is never given bounds and so cannot be hit with
        // the mouse.
        bar.buttonClicked (&bar.clearButton);
    }

    EXPECT_EQ (asked, 1);
    EXPECT_TRUE (lockFreeWhileAsked);
    // Clearing destroys the stored action, and that too has to happen under the lock, as a third
    // entry after undo and redo.
    EXPECT_EQ (log->heldDuring, (std::vector<std::string>{"undo", "perform", "delete"}));
    EXPECT_FALSE (history.canUndo());
    EXPECT_TRUE (isFreeForAnotherThread (host.processingLock));
}

TEST_F (MiniHistoryGUITest, cancelKeepsTheHistory)
{
    addItem();
    ScopedHookAnswer<MiniHistoryGUI::ConfirmHook> answer (MiniHistoryGUI::confirmClearHook, [] { return false; });
    bar.buttonClicked (&bar.clearButton);
    EXPECT_TRUE (history.canUndo());
    EXPECT_TRUE (log->heldDuring.empty());
    EXPECT_EQ (history.getUndoDescription(), "add item");
}

TEST_F (MiniHistoryGUITest, commandsClickTheButtons)
{
    juce::Array<juce::CommandID> ids;
    bar.getAllCommands (ids);
    EXPECT_EQ (ids, (juce::Array<juce::CommandID>{200, 201}));
    EXPECT_EQ (bar.getNextCommandTarget(), nullptr);

    struct Row
    {
        int id;
        const char* name;
        const char* description;
        int keyCode;
    };

    for (auto row : {Row{200, "undo", "undo last action", 'Z'}, Row{201, "redo", "redo last action", 'Y'}})
    {
        SCOPED_TRACE (row.name);
        juce::ApplicationCommandInfo info (row.id);
        bar.getCommandInfo (row.id, info);
        EXPECT_EQ (info.shortName, row.name);
        EXPECT_EQ (info.description, row.description);
        EXPECT_EQ (info.categoryName, "edit");
        // The history is still empty here, yet the flags stay 0: the command is not reported as
        // disabled when there is nothing to undo.
        EXPECT_EQ (info.flags, 0);
        ASSERT_EQ (info.defaultKeypresses.size(), 1);
        EXPECT_EQ (info.defaultKeypresses[0].getKeyCode(), juce::KeyPress::createFromDescription (juce::String ("CTRL + ") + (char)row.keyCode).getKeyCode());
        // 2 is JUCE's ctrlModifier, so the shortcut uses Ctrl on macOS as well, not Command.
        EXPECT_EQ (info.defaultKeypresses[0].getModifiers(), juce::ModifierKeys (2));
    }

    addItem();
    ASSERT_TRUE (barShows ("undo: add item", "redo: "));
    EXPECT_TRUE (bar.perform (juce::ApplicationCommandTarget::InvocationInfo (200)));
    // The command's effect comes through the message loop, so the value is waited for; redo is
    // sent only once undo has brought it back to 0.
    EXPECT_TRUE (pumpUntil ([&] { return *value == 0; }, 2000));
    EXPECT_TRUE (bar.perform (juce::ApplicationCommandTarget::InvocationInfo (201)));
    EXPECT_TRUE (pumpUntil ([&] { return *value == 1; }, 2000));
    EXPECT_FALSE (bar.perform (juce::ApplicationCommandTarget::InvocationInfo (9)));
    EXPECT_EQ (log->heldDuring, (std::vector<std::string>{"undo", "perform"}));
}

TEST (MiniHistoryGUILayoutTest, aBarTallerThanWidePutsRedoOnTop)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> undo, redo;
    };

    OrboHistory history;
    MiniHistoryGUI bar (history);

    // Only a bar wider than high puts the buttons side by side. The square 40 x 40 already stacks
    // them, each 40 x 20 with redo on top, and an empty bar gives empty bounds.
    for (auto c : {Case{60, 30, {0, 0, 30, 30}, {30, 0, 30, 30}}, Case{30, 60, {0, 30, 30, 30}, {0, 0, 30, 30}},
                   Case{40, 40, {0, 20, 40, 20}, {0, 0, 40, 20}}, Case{0, 0, {}, {}}})
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        bar.setSize (c.w, c.h);
        EXPECT_EQ (bar.undoButton.getBounds(), c.undo);
        EXPECT_EQ (bar.redoButton.getBounds(), c.redo);
        EXPECT_TRUE (bar.clearButton.getBounds().isEmpty()) << "never placed";
    }
}

TEST (MiniHistoryGUILayoutTest, aBarWhoseHistoryIsGoneDrawsAndIgnoresClicks)
{
    auto history = std::make_unique<OrboHistory>();
    history->beginNewTransaction ("add item");
    auto value = std::make_shared<int> (0);
    history->perform (new ProbedAction (value, nullptr));
    MiniHistoryGUI bar (*history);
    bar.setSize (60, 30);
    // Lets the message about the added step arrive while the history still exists, so that undo is
    // enabled before the history goes.
    pumpMessages (20);

    int asked = 0;
    ScopedHookAnswer<MiniHistoryGUI::ConfirmHook> answer (MiniHistoryGUI::confirmClearHook, [&] {
        ++asked;
        return true;
    });
    paintAndClickAfter (bar, [&] { history.reset(); });

    // Calling buttonClicked directly gets past the disabled state, so the handler itself has to
    // notice that the history is gone, and clear must not even ask.
    for (juce::Button* b : {static_cast<juce::Button*> (&bar.undoButton), static_cast<juce::Button*> (&bar.redoButton),
                            static_cast<juce::Button*> (&bar.clearButton)})
        bar.buttonClicked (b);

    bar.changeListenerCallback (nullptr);
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_EQ (asked, 0);
    EXPECT_EQ (bar.getHistory(), nullptr);
    snapshot (bar);
}

TEST_F (MiniHistoryGUITest, anEditorClosedWhileClearIsAskedClearsNothing)
{
    // The OK/Cancel box runs a modal loop, in which the host may close the editor; without the
    // editor there is no processing lock to clear under.
    addItem();
    ScopedHookAnswer<MiniHistoryGUI::ConfirmHook> answer (MiniHistoryGUI::confirmClearHook, [&] {
        // This deletes the bar while its own buttonClicked is still waiting for the answer. Once
        // the hook returns, the handler may not touch its members, and the test may no longer use
        // bar or toolbar, only the host, the history and the log.
        host.toolbar.reset();
        return true;
    });
    bar.buttonClicked (&bar.clearButton);
    EXPECT_EQ (host.toolbar, nullptr);
    EXPECT_TRUE (history.canUndo());
    EXPECT_TRUE (log->heldDuring.empty() && log->freeDuring.empty());
}
