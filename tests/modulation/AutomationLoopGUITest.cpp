/*
 * Drives an automation loop's editor with simulated mouse gestures and checks the loop, the undo
 * history and the drawing afterwards. The fixture puts an editor for a three-node loop inside a
 * panel, and its gestures are aimed at points computed from the current handles. A typical test
 * presses, drags and releases, pumps the message queue so that the editor catches up with the
 * loop, then compares node positions, values or pixels and undoes the step. Several tests replace
 * or destroy the loop under a living editor, so the order of loop, editor and message pumping
 * matters.
 */
#include "Orbolib/modulation/AutomationLoopGUI.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/modulation/AutomationLoop.h"
#include "Orbolib/modulation/AutomationNodeGUI.h"
#include "Orbolib/modulation/LoopSegmentGUI.h"
#include "Orbolib/modulation/NodeDeleteMenu.h"
#include "TestHelpers.h"
#include "gui/DragTestWindow.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int W = 400;
constexpr int H = 200;

// Listeners that share one log put their name before each entry, so the log shows the order in
// which they were told. The log is held by reference and must outlive them.
struct RecordingListener : AutomationLoopListener
{
    RecordingListener (juce::StringArray& l, const juce::String& n)
        : log (l)
        , name (n)
    {
    }
    void nodeClicked (AutomationNode*, const juce::MouseEvent&) override { log.add (name + " clicked"); }
    void nodeMoved (AutomationNode*) override { log.add (name + " moved"); }
    juce::StringArray& log;
    juce::String name;
};

// A loop of three nodes at (0.25, 0.2), (0.5, 0.5), (0.75, 0.8) in an editor of 400 x 200 on the
// desktop, inside a panel with a history.
class LoopEditorTest : public ::testing::Test
{
protected:
    LoopEditorTest()
    {
        // Room beside the editor for clicks that keep the gestures' clicks apart.
        panel.setBounds (40, 40, W + 20, H + 20);
        panel.addToDesktop (0);
        panel.setVisible (true);
        // The gesture driver is made once the panel is on the desktop and visible, as it is handed
        // the panel its clicks will land on.
        desktop = std::make_unique<DesktopGesture> (panel);
        // Off by default here, so that a drag of the last node stops at position 1; the growth
        // test turns it on for itself.
        loop->growOnDrag = false;
        for (auto [p, v] : std::vector<std::pair<double, double>>{{0.25, 0.2}, {0.5, 0.5}, {0.75, 0.8}})
            addNode (p, v);
        makeEditor();
    }

    AutomationNode* addNode (double position, double value)
    {
        // Position and value are set before the node joins the loop, and the null arguments keep
        // the setup out of the history. Tests rely on that when they expect canUndo() to be false
        // after a single undo.
        auto* node = loop->createNode (nullptr);
        node->setPosition (false, position);
        node->setValue ((float)value);
        node->moveToList (loop.get(), -1, nullptr);
        return node;
    }

    void makeEditor()
    {
        // The new editor is built before the assignment destroys the old one. A test that swaps
        // the loop must call this afterwards, since the old editor still belongs to the former
        // loop.
        editor = std::make_unique<AutomationLoopGUI> (loop.get());
        panel.addAndMakeVisible (*editor);
        editor->setBounds (0, 0, W, H);
        pumpMessages();
    }

    AutomationNode* node (int i) const { return loop->getNode (i); }

    // Converts a loop position and value to editor pixels. Values grow downwards, so (0.25, 0.2)
    // becomes (100, 40) and (0.75, 0.8) becomes (300, 160).
    static juce::Point<int> at (double position, double value)
    {
        return {juce::roundToInt (W * position), juce::roundToInt (H * value)};
    }

    juce::Point<int> handleCentre (int i) const { return editor->getNodeHandle (i)->getBounds().getCentre(); }

    // The handle area is relative to its segment, so the segment's own position is added to get a
    // point in the editor, where the gestures are aimed.
    juce::Point<int> curveHandleCentre (int segmentIndex) const
    {
        auto* segment = dynamic_cast<LoopSegmentGUI*> (editor->getSegment (segmentIndex));
        return segment->getHandleArea().getCentre() + segment->getPosition();
    }

    std::vector<double> positions() const
    {
        std::vector<double> p;
        for (int i = 0; i < loop->size(); ++i)
            p.push_back (node (i)->getPosition());
        return p;
    }

    std::vector<double> values() const
    {
        std::vector<double> v;
        for (int i = 0; i < loop->size(); ++i)
            v.push_back (node (i)->getValue());
        return v;
    }

    void selectAll()
    {
        for (int i = 0; i < loop->size(); ++i)
            loop->getNodeSelection().addToSelection (node (i));
    }

    /** A click beside the editor, so that the next press never pairs with an earlier click. */
    void separate() { desktop->click (panel, {W + 10, H + 10}); }

    // Offsets are in pixels: 40 across is 0.1 of the position range, 20 down is 0.1 of the value
    // range. The separating click at (410, 210) falls on the panel but outside the 400 x 200
    // editor, so it leaves the selection alone. The final pump lets the handles settle before a
    // test reads them.
    void dragHandle (int i, int dx, int dy,
                     juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        auto& gesture = *desktop;
        separate();
        gesture.press (*editor, handleCentre (i), button);
        gesture.dragBy (dx, dy);
        gesture.release();
        pumpMessages();
    }

    // Members are destroyed in reverse order: the editor goes first, then the loop it shows, then
    // the gesture driver and last the panel that both the driver and the editor refer to.
    HistoryPanel panel;
    std::unique_ptr<DesktopGesture> desktop;
    std::unique_ptr<AutomationLoop> loop = std::make_unique<AutomationLoop>();
    std::unique_ptr<AutomationLoopGUI> editor;
};

// Also used for values. The tolerance absorbs the rounding of values stored as float, such as
// 0.8f, which is about 1e-8 away from 0.8. The size check returns from this helper before a
// missing element is read, but the calling test carries on.
void expectPositions (const std::vector<double>& actual, const std::vector<double>& expected,
                      const char* what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-6) << what << " #" << i;
}
} // namespace

TEST_F (LoopEditorTest, handlesAndSegmentsAreDrawnWhereTheirNodesAre)
{
    ASSERT_EQ (editor->getNumNodeHandles(), 3);
    // Three nodes give three segments and not two, because the last node has a segment of its own
    // that runs on to the right edge.
    ASSERT_EQ (editor->getNumSegments(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (handleCentre (i), at (node (i)->getPosition(), node (i)->getValue())) << i;

    // The last segment runs to the editor's right edge plus a handle, flat, its handle in the middle.
    auto* last = dynamic_cast<LoopSegmentGUI*> (editor->getSegment (2));
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->getRight(), W + 2 * loop->handleSize);
    EXPECT_EQ (last->getHandleArea().getCentreX(), last->getWidth() / 2);
    // The last segment is flat at its node's value, so its curve handle sits at y = 200 * 0.8 =
    // 160.
    EXPECT_EQ (curveHandleCentre (2).y, at (0, 0.8).y);

    // Selecting the middle node alone gives both colours to compare: a selected handle is drawn in
    // the accent colour, an unselected one in white.
    loop->getNodeSelection().selectOnly (node (1));
    pumpMessages();
    const auto image = snapshot (*editor);
    const auto& look = *BriskoLook::getInstance();
    EXPECT_TRUE (isNear (colourAt (image, handleCentre (0)), juce::Colours::white));
    EXPECT_TRUE (isNear (colourAt (image, handleCentre (1)), look.accentColour));
    EXPECT_TRUE (isNear (colourAt (image, {5, 5}), AutomationLoopGUI::backgroundColour()))
        << "above the curve the background shows";
    // Below a segment's curve its colour shows at alpha 0.3 over the background.
    const auto under = colourAt (image, {W - 5, H - 5});
    // The point (395, 195) lies below the last segment's line at y 160, so it must be brighter
    // than the bare background yet well short of the full colour.
    EXPECT_GT (under.getBrightness(), AutomationLoopGUI::backgroundColour().getBrightness());
    EXPECT_LT (under.getBrightness(), 0.9f);
}

TEST_F (LoopEditorTest, lassoSelectsWhollyCoveredHandlesByModifiers)
{
    const int s = loop->handleSize;
    const auto first = at (0.25, 0.2);
    const auto second = at (0.5, 0.5);

    // The index lists name nodes in loop order. The expected list must be ascending, because the
    // selection is collected that way before the comparison.
    struct Case
    {
        const char* what;
        std::vector<int> before;
        juce::Point<int> from, to;
        juce::ModifierKeys keys;
        std::vector<int> expected;
    };
    // The toggle case traced: nodes 0 and 2 start selected and the lasso covers 0 and 1, so 0
    // drops out, 1 comes in and 2 is untouched, which leaves {1, 2}. In the last case the lasso
    // ends at the handle's centre line, so its right half stays outside.
    const std::vector<Case> cases{
        {"plain lasso replaces",
         {2},
         first - juce::Point<int> (s, s),
         second + juce::Point<int> (s, s),
         {},
         {0, 1}},
        {"shift adds",
         {2},
         first - juce::Point<int> (s, s),
         first + juce::Point<int> (s, s),
         juce::ModifierKeys::shiftModifier,
         {0, 2}},
        {"ctrl toggles",
         {0, 2},
         first - juce::Point<int> (s, s),
         second + juce::Point<int> (s, s),
         juce::ModifierKeys::ctrlModifier,
         {1, 2}},
        {"half a handle is not taken",
         {},
         first - juce::Point<int> (s, s),
         first + juce::Point<int> (0, s),
         {},
         {}},
    };

    for (const auto& c : cases)
    {
        loop->getNodeSelection().deselectAll();
        for (int i : c.before)
            loop->getNodeSelection().addToSelection (node (i));

        auto& gesture = *desktop;
        separate();
        // The modifier flags are joined with the left button, since the keys of a case hold no
        // button and a press needs one.
        gesture.press (*editor, c.from,
                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | c.keys.getRawFlags()));
        gesture.dragTo (*editor, c.to);
        gesture.release();
        pumpMessages();

        std::vector<int> selected;
        for (int i = 0; i < 3; ++i)
            if (node (i)->isSelected())
                selected.push_back (i);
        EXPECT_EQ (selected, c.expected) << c.what;
    }

    // A still click on the background deselects everything.
    selectAll();
    auto& gesture = *desktop;
    // The point (380, 10) is far above the last segment's line at y 160 and away from the handles,
    // so the click reaches the background.
    gesture.click (*editor, {W - 20, 10});
    EXPECT_EQ (loop->getNodeSelection().getNumSelected(), 0);
}

TEST_F (LoopEditorTest, doubleClickOnBackgroundAddsNodeUntilMaxNodes)
{
    auto& gesture = *desktop;
    gesture.doubleClick (*editor, {W / 4, H / 2});
    pumpMessages();
    ASSERT_EQ (loop->size(), 4);
    // The click at (100, 100) gives exactly 100 / 400 and 100 / 200. Node 0 is already at position
    // 0.25, and the new node takes its place after it, at index 1.
    EXPECT_DOUBLE_EQ (node (1)->getPosition(), 0.25);
    EXPECT_DOUBLE_EQ (node (1)->getValue(), 0.5);
    EXPECT_EQ (panel.history.getUndoDescription(), "add node");
    EXPECT_EQ (editor->getNumNodeHandles(), 4) << "the editor rebuilds";

    loop->maxNodes = 4;
    gesture.doubleClick (*editor, {W / 8, H / 2});
    pumpMessages();
    EXPECT_EQ (loop->size(), 4) << "refused at maxNodes";
}

TEST_F (LoopEditorTest, draggingOneOfThreeSelectedMovesAllAndOneUndoRestoresThem)
{
    selectAll();
    const auto before = positions();
    const auto valuesBefore = values();
    dragHandle (1, 40, 20);

    // The drag of 40 by 20 pixels adds 0.1 to both position and value, and the two nodes that were
    // not under the mouse get the same shift.
    expectPositions (positions(), {0.35, 0.6, 0.85}, "positions");
    expectPositions (values(), {0.3, 0.6, 0.9}, "values");
    EXPECT_EQ (handleCentre (1), at (0.6, 0.6)) << "the handle follows";
    EXPECT_EQ (panel.history.getUndoDescription(), "nodes moved");

    ASSERT_TRUE (panel.history.undoLast());
    pumpMessages();
    expectPositions (positions(), before, "undone positions");
    expectPositions (values(), valuesBefore, "undone values");
    EXPECT_EQ (handleCentre (1), at (0.5, 0.5));
}

TEST_F (LoopEditorTest, dragLimitsAndRipple)
{
    struct Case
    {
        const char* what;
        bool fixedMiddle, followTime, grow;
        int handle, dx, dy;
        std::vector<double> expected;
    };
    // A drag of -150 pixels asks for 0.5 - 0.375 = 0.125. The free node is held at its
    // predecessor's 0.25, the fixed one at its own minimum of 0.4. A drag of 200 pixels asks for
    // 1.25 and is held at 1. With followTime, 20 pixels add 0.05 to the dragged node and to those
    // after it.
    const std::vector<Case> cases{
        {"a free node stops at its predecessor", false, false, false, 1, -150, 0, {0.25, 0.25, 0.75}},
        {"a fixed node keeps its own limits", true, false, false, 1, -150, 0, {0.25, 0.4, 0.75}},
        {"without growOnDrag the last node stops at 1", false, false, false, 2, 200, 0, {0.25, 0.5, 1.0}},
        {"followTime shifts the later unselected nodes", false, true, false, 0, 20, 0, {0.3, 0.55, 0.8}},
        {"a vertical drag moves no other node", false, true, false, 0, 0, 20, {0.25, 0.5, 0.75}},
    };

    for (const auto& c : cases)
    {
        // Each case gets a new loop, so limits and shifts from the case before can't leak in. The
        // old editor outlives its loop until makeEditor() replaces it.
        loop = std::make_unique<AutomationLoop>();
        loop->growOnDrag = c.grow;
        loop->followTime = c.followTime;
        addNode (0.25, 0.2);
        auto* middle = addNode (0.5, 0.5);
        addNode (0.75, 0.8);
        if (c.fixedMiddle)
        {
            middle->setFixed (true);
            middle->setMinimum (0.4);
            middle->setMaximum (0.6);
        }
        makeEditor();

        dragHandle (c.handle, c.dx, c.dy);
        expectPositions (positions(), c.expected, c.what);
    }
}

TEST_F (LoopEditorTest, growOnDragWidensTheLoopAtMouseUp)
{
    loop->growOnDrag = true;
    const double length = loop->getLength();

    auto& gesture = *desktop;
    separate();
    gesture.press (*editor, handleCentre (2));
    gesture.dragBy (200, 0);
    // 200 pixels add 0.5 to 0.75. The position is still measured against the old length, which
    // doesn't change until the button is released.
    EXPECT_NEAR (node (2)->getPosition(), 1.25, 1e-6) << "not clamped while dragging";
    EXPECT_DOUBLE_EQ (loop->getLength(), length);
    gesture.release();
    pumpMessages();

    EXPECT_GT (loop->getLength(), length);
    // Once the loop is longer, the same spot is a smaller fraction of it, so the node is back
    // within 0 to 1 and its handle is visible again.
    EXPECT_LE (node (2)->getPosition(), 1.0);
    EXPECT_TRUE (editor->getLocalBounds().contains (handleCentre (2)));
}

TEST_F (LoopEditorTest, stillClickTellsListenersLastFirstAndRecordsNothing)
{
    juce::StringArray log;
    RecordingListener a (log, "a"), b (log, "b");
    loop->addLoopListener (&a);
    loop->addLoopListener (&b);

    auto& gesture = *desktop;
    gesture.click (*editor, handleCentre (0));
    // Listener b was added last and is told first.
    EXPECT_EQ (log, juce::StringArray ({"b clicked", "a clicked"}));
    EXPECT_TRUE (node (0)->isSelected());
    EXPECT_FALSE (panel.history.canUndo());

    log.clear();
    dragHandle (0, 10, 0);
    // How many moves a drag reports is left open, so the check asks for complete pairs and for the
    // order of the final pair.
    EXPECT_EQ (log.size() % 2, 0);
    EXPECT_EQ (log[log.size() - 2], "b moved");
    EXPECT_EQ (log[log.size() - 1], "a moved");

    // Both listeners are locals that die before the fixture's loop, so they have to be removed
    // here.
    loop->removeLoopListener (&a);
    loop->removeLoopListener (&b);
}

TEST_F (LoopEditorTest, nodeDraggedPastItsNeighbourKeepsItsHandleToMouseUp)
{
    // Node and handle are remembered by pointer, because their index changes during the drag. The
    // handle must survive the re-sort: it is the component that receives the rest of the gesture.
    auto* dragged = node (0);
    auto* handle = editor->getNodeHandle (0);

    auto& gesture = *desktop;
    separate();
    gesture.press (*editor, handleCentre (0));
    gesture.dragBy (120, 0);
    pumpMessages(); // the re-sort's change message reaches the editor mid-drag
    // 120 pixels take the node from 0.25 to 0.55, past its neighbour at 0.5, so it now has index
    // 1.
    ASSERT_EQ (loop->indexOf (dragged), 1);
    EXPECT_EQ (editor->getNodeHandle (1), handle) << "the same handle, reordered";
    EXPECT_EQ (handle->getNode(), dragged);
    gesture.dragBy (20, 0);
    pumpMessages();
    gesture.release();
    pumpMessages();

    // The two drags add up: 140 pixels are 0.35, and 0.25 + 0.35 = 0.6.
    EXPECT_NEAR (dragged->getPosition(), 0.6, 1e-6);
    EXPECT_EQ (panel.history.getUndoDescription(), "nodes moved");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (editor->getNodeHandle (i)->getNode(), node (i)) << "handles in loop order";

    ASSERT_TRUE (panel.history.undoLast());
    pumpMessages();
    EXPECT_NEAR (dragged->getPosition(), 0.25, 1e-6);
    EXPECT_EQ (loop->indexOf (dragged), 0);
    EXPECT_FALSE (panel.history.canUndo()) << "one gesture, one transaction";
}

TEST_F (LoopEditorTest, curveHandleDragBendsBySlopeInOneUndoStep)
{
    struct Case
    {
        const char* what;
        double nextValue;
        int dy;
        double expected;
    };
    // Values grow downwards: a rising segment goes down the screen.
    const std::vector<Case> cases{
        {"rising, dragged down, bends more", 0.5, 20, 0.6},
        {"rising, dragged up, bends less", 0.5, -20, 0.4},
        {"falling, dragged down, bends less", 0.1, 20, 0.4},
    };

    for (const auto& c : cases)
    {
        // Amount and value are set anew for each case, and the pump lets the curve handle move to
        // its new place before the press is aimed at it.
        node (0)->setCurveAmount (0.5);
        node (1)->setValue ((float)c.nextValue);
        pumpMessages();

        auto& gesture = *desktop;
        separate();
        const int handleYBefore = curveHandleCentre (0).y;
        gesture.press (*editor, curveHandleCentre (0));
        gesture.dragBy (0, c.dy);
        gesture.release();
        pumpMessages();
        EXPECT_NEAR (node (0)->getCurveAmount(), c.expected, 1e-6) << c.what;
        EXPECT_EQ (curveHandleCentre (0).y > handleYBefore, c.dy > 0)
            << c.what << ": the handle follows the mouse";
        EXPECT_EQ (panel.history.getUndoDescription(), "change curve") << c.what;
        ASSERT_TRUE (panel.history.undoLast());
        EXPECT_NEAR (node (0)->getCurveAmount(), 0.5, 1e-6) << c.what;
    }
}

TEST_F (LoopEditorTest, curveMenuTicksTheModeAndMirrorsInOneStep)
{
    std::vector<MenuEntry> shown;
    // The hook reads this variable by reference each time a menu opens, so changing it picks the
    // next answer. 0 is what a JUCE menu returns when it is dismissed without a choice.
    int answer = 0;
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> hook (LoopSegmentGUI::menuHook,
                                                                  [&] (juce::PopupMenu& menu)
                                                                  {
                                                                      shown = menuEntries (menu);
                                                                      return answer;
                                                                  });
    auto tickedTexts = [&]
    {
        juce::StringArray t;
        for (auto& e : shown)
            if (e.ticked)
                t.add (e.text);
        return t;
    };

    auto& gesture = *desktop;
    gesture.click (*editor, curveHandleCentre (0), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (shown.size(), 6u);
    EXPECT_EQ (tickedTexts(), juce::StringArray ("flex"));
    EXPECT_EQ (shown[5].text, "mirror y");

    node (0)->setMode (AutomationNode::hold);
    pumpMessages();
    answer = LoopSegmentGUI::sineId;
    gesture.click (*editor, curveHandleCentre (0), juce::ModifierKeys::rightButtonModifier);
    // The entries were captured as the menu opened, while the mode was still hold. The chosen sine
    // mode took effect after that, so no tick is expected.
    EXPECT_TRUE (tickedTexts().isEmpty()) << "hold is never offered";
    EXPECT_EQ (node (0)->getMode(), AutomationNode::sine);
    EXPECT_FALSE (panel.history.canUndo()) << "a mode switch is not undoable";

    answer = LoopSegmentGUI::mirrorId;
    pumpMessages();
    gesture.click (*editor, curveHandleCentre (0), juce::ModifierKeys::rightButtonModifier);
    // Each value v becomes 1 - v, so 0.2 and 0.8 trade places and 0.5 stays. The whole loop is
    // mirrored, although the menu was opened on the first segment.
    expectPositions (values(), {0.8, 0.5, 0.2}, "mirrored");
    EXPECT_EQ (panel.history.getUndoDescription(), "mirror y");
    ASSERT_TRUE (panel.history.undoLast());
    expectPositions (values(), {0.2, 0.5, 0.8}, "one undo");
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (LoopEditorTest, doubleClickRemovesFreeNodesOnlyAndSoDoesTheNodeMenu)
{
    node (1)->setFixed (true);

    auto& gesture = *desktop;
    gesture.doubleClick (*editor, handleCentre (1));
    pumpMessages();
    EXPECT_EQ (loop->size(), 3) << "a fixed node stays";

    // The pointer is kept so that the removal can be checked by identity; after it, index 0
    // belongs to the fixed node.
    auto* free = node (0);
    gesture.doubleClick (*editor, handleCentre (0));
    pumpMessages();
    ASSERT_EQ (loop->size(), 2);
    EXPECT_EQ (loop->indexOf (free), -1);
    EXPECT_EQ (panel.history.getUndoDescription(), "remove node");
    EXPECT_EQ (editor->getNumNodeHandles(), 2);

    // The node menu removes the free nodes of the selection and keeps the fixed ones.
    selectAll();
    NodeDeleteMenu::apply (*loop, NodeDeleteMenu::deleteId, &panel.history);
    pumpMessages();
    // Two nodes were selected, the fixed one and the free one at 0.75, and the fixed one is left.
    ASSERT_EQ (loop->size(), 1);
    EXPECT_TRUE (node (0)->isFixed());
}

TEST_F (LoopEditorTest, afterAPresetLoadEveryHandleHasALiveNode)
{
    juce::XmlElement stored ("state");
    loop->addToXml (&stored, XmlFlags::preset);

    // Each load brings back the same number of nodes, so the count can't reveal a stale handle;
    // the handles and segments are compared with the loop's nodes one by one.
    for (int round = 0; round < 3; ++round)
    {
        loop->loadFromXml (&stored, XmlFlags::preset, nullptr);
        pumpMessages();
        ASSERT_EQ (editor->getNumNodeHandles(), loop->size());
        for (int i = 0; i < loop->size(); ++i)
        {
            EXPECT_EQ (editor->getNodeHandle (i)->getNode(), node (i)) << round << " #" << i;
            EXPECT_EQ (dynamic_cast<LoopSegmentGUI*> (editor->getSegment (i))->getNode(), node (i));
        }
    }

    // A cached node that has died is a change even when the list looks the same length.
    auto* doomed = node (1);
    // Taken out of the loop, the node is the test's to delete. Its replacement is created while it
    // still exists and so can't get the same address, which would hide the change. It has the same
    // position and value, and the editor hears of the swap only at the pump below.
    doomed->moveToList (nullptr, -1, nullptr);
    addNode (0.5, 0.5);
    delete doomed;
    pumpMessages();
    for (int i = 0; i < loop->size(); ++i)
        EXPECT_EQ (editor->getNodeHandle (i)->getNode(), node (i));
    snapshot (*editor);
}

TEST_F (LoopEditorTest, restoredPositionsOutsideTheLoopDrawInside)
{
    for (double far : {5.0, 1e30, -1e30})
    {
        loop = std::make_unique<AutomationLoop>();
        addNode (0.25, 0.2);
        auto* outside = loop->createNode (nullptr);
        // The limits are widened to include the far position before it is set: 0 to 5 for 5.0, and
        // -1e30 to 1 for -1e30.
        outside->setMinimum (juce::jmin (0.0, far));
        outside->setMaximum (juce::jmax (1.0, far));
        outside->setPosition (true, far);
        outside->setValue (0.5f);
        outside->moveToList (loop.get(), -1, nullptr);
        makeEditor();

        for (int i = 0; i < editor->getNumNodeHandles(); ++i)
        {
            const auto centre = handleCentre (i);
            // A JUCE rectangle doesn't contain its right and bottom edges, so one pixel is added
            // to admit a centre at exactly x = 400 or y = 200.
            EXPECT_TRUE (juce::Rectangle<int> (0, 0, W + 1, H + 1).contains (centre)) << far << " #" << i;
        }
        for (int i = 0; i < editor->getNumSegments(); ++i)
        {
            auto* segment = dynamic_cast<LoopSegmentGUI*> (editor->getSegment (i));
            // A position of 1e30 times the width would not fit in an int, so the coordinates have
            // to be limited before they become bounds.
            EXPECT_LE (std::abs (segment->getX()), W + 2 * loop->handleSize) << far;
            EXPECT_LE (segment->getWidth(), W + 2 * loop->handleSize) << far;
        }
        const auto image = snapshot (*editor);
        EXPECT_FALSE (paintedBounds (image).isEmpty());
    }
}

TEST_F (LoopEditorTest, anEditorWithoutAreaIgnoresGestures)
{
    // With no width or height, turning pixels into positions and values would divide by zero. The
    // mouse can't hit an empty component on the desktop either, so the gestures below are given to
    // the components themselves.
    editor->setBounds (0, 0, 0, 0);
    const auto before = positions();

    HandlerGesture background (*editor);
    background.doubleClick ({0.0f, 0.0f});
    EXPECT_EQ (loop->size(), 3);

    HandlerGesture handle (*editor->getNodeHandle (1));
    handle.press ({0.0f, 0.0f});
    handle.dragBy (30.0f, 30.0f);
    handle.release();
    expectPositions (positions(), before, "no area, no move");
    for (int i = 0; i < loop->size(); ++i)
        EXPECT_TRUE (std::isfinite (node (i)->getValue()));

    HandlerGesture curve (*editor->getSegment (0));
    curve.press ({0.0f, 0.0f});
    curve.dragBy (0.0f, 30.0f);
    curve.release();
    // Checked last, so that it covers the double click, the node drag and the curve drag together.
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (LoopEditorTest, deadLoopAndNodesDrawNothingAndIgnoreClicks)
{
    // Both pointers are taken while the loop is alive. The components belong to the editor and
    // remain after the loop is gone, so they are painted and clicked in that state before anything
    // makes the editor rebuild.
    auto* handle = editor->getNodeHandle (1);
    auto* segment = editor->getSegment (1);
    paintAndClickAfter (*editor, [this] { loop.reset(); });
    paintAndClickAfter (*handle, [] {});
    paintAndClickAfter (*segment, [] {});

    // The same holds for real mouse input on the editor: neither adding a node nor starting a
    // lasso may touch the missing loop.
    auto& gesture = *desktop;
    gesture.doubleClick (*editor, {W / 2, H / 2});
    gesture.press (*editor, {10, 10});
    gesture.dragBy (100, 100);
    gesture.release();
    pumpMessages();
    editor->rebuild();
    EXPECT_EQ (editor->getNumNodeHandles(), 0);
    EXPECT_TRUE (
        isNear (colourAt (snapshot (*editor), {W / 2, H / 2}), AutomationLoopGUI::backgroundColour()));
}

TEST_F (LoopEditorTest, aRightDragSnapsToTheLoopsGrid)
{
    // Four beats in quarter beats: the grid is 1/16 of the editor.
    loop->setLength (4.0);
    ASSERT_TRUE (loop->isSnapping());

    struct Case
    {
        const char* what;
        juce::ModifierKeys button;
        double expected;
    };
    // 20 pixels lead to 0.55, which is 8.8 grid steps of 1/16. The right button rounds that to 9
    // steps, 0.5625, while the left button ignores the grid even though snapping is on.
    for (const auto& c :
         std::vector<Case>{{"left: where the mouse is", juce::ModifierKeys::leftButtonModifier, 0.55},
                           {"right: on the grid", juce::ModifierKeys::rightButtonModifier, 0.5625}})
    {
        // Puts the node back at 0.5, as the case before has left it elsewhere.
        node (1)->setPosition (false, 0.5);
        pumpMessages();
        dragHandle (1, 20, 0, c.button);
        EXPECT_NEAR (node (1)->getPosition(), c.expected, 1e-6) << c.what;
        EXPECT_EQ (panel.history.getUndoDescription(), "nodes moved") << c.what;
    }
}
