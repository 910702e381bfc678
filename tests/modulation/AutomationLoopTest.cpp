/*
 * Exercises an AutomationLoop and its nodes without an editor: the shape between two nodes, their
 * order in the list, rendering, the node limit, growing, XML and listener calls. Many nodes come
 * from addAt, which creates, fills and then inserts them; other tests use addNode or XML, where
 * limits and undo come into play. Values count downwards: a node value of 1 renders as 0, so
 * expected cells are one minus the value.
 */
#include "ModulationTestTypes.h"

#include "Orbolib/modulation/AutomationLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Sets position, value and mode before moveToList, because index -1 leaves the place in the list
// to the position the node already has. Null stands for no undo manager, so nothing here can be
// undone.
AutomationNode* addAt (AutomationLoop& loop, double position, double value, int mode = AutomationNode::flex)
{
    auto* node = loop.createNode (nullptr);
    node->setPosition (false, position);
    node->setValue ((float)value);
    node->setMode (mode);
    node->moveToList (&loop, -1, nullptr);
    return node;
}
} // namespace

TEST (AutomationNode, CurveShapes)
{
    AutomationLoop loop;
    auto* node = addAt (loop, 0.0, 0.0);

    for (double x : {0.0, 0.1, 0.33, 0.5, 0.9, 1.0})
        EXPECT_NEAR (node->getCurveShape (true, x), x, 1e-12) << x;

    // The amount is the height of the flex curve half way along: 0.2 at x = 0.5, where the
    // untouched node gave 0.5.
    node->setCurveAmount (0.2);
    EXPECT_NEAR (node->getCurveShape (true, 0.5), 0.2, 1e-12);

    node->setMode (AutomationNode::exponential);
    // With true the shape is 2 - 2^(1 - x), about 0.586 at the middle; with false it is about
    // 0.414 there, and the two add up to 1.
    EXPECT_NEAR (node->getCurveShape (true, 0.5), 2.0 - std::sqrt (2.0), 1e-12);
    EXPECT_NEAR (node->getCurveShape (false, 0.5), std::sqrt (2.0) - 1.0, 1e-12);
    EXPECT_NEAR (node->getCurveShape (true, 0.586), 2.0 - std::pow (2.0, 1.0 - 0.586), 1e-12);

    struct Case
    {
        int mode;
        double x, expected;
    };
    // The raw mode 7 gives 0 just as hold does, and an x outside 0 to 1 counts as the nearer end:
    // -3 gives 0 and 4 gives 1.
    for (auto c : std::vector<Case>{{AutomationNode::sine, 0.5, 0.5},
                                    {AutomationNode::sine, 1.0, 1.0},
                                    {AutomationNode::hold, 0.7, 0.0},
                                    {7, 0.7, 0.0},
                                    {AutomationNode::linear, -3.0, 0.0},
                                    {AutomationNode::linear, 4.0, 1.0}})
    {
        node->setMode (c.mode);
        EXPECT_NEAR (node->getCurveShape (true, c.x), c.expected, 1e-12) << c.mode << " " << c.x;
    }
}

TEST (AutomationLoop, SortedInsertionPutsEqualPositionsAfter)
{
    AutomationLoop loop;
    auto* a = addAt (loop, 0.5, 0.0);
    auto* b = addAt (loop, 0.1, 0.0);
    auto* c = addAt (loop, 0.5, 0.3);
    auto* d = addAt (loop, 0.9, 0.0);

    ASSERT_EQ (loop.size(), 4);
    EXPECT_EQ (loop.getNode (0), b);
    EXPECT_EQ (loop.getNode (1), a);
    EXPECT_EQ (loop.getNode (2), c);
    EXPECT_EQ (loop.getNode (3), d);
    EXPECT_EQ (d->getNextPosition(), 1.0);
    EXPECT_EQ (a->getNextNode(), c);
}

TEST (AutomationLoop, RenderToTable)
{
    AutomationLoop loop;
    std::vector<double> table (128, -7.0);

    addAt (loop, 0.0, 1.0);
    loop.renderToTable (table.data(), 128);
    EXPECT_EQ (table[0], -7.0) << "one node writes nothing";

    addAt (loop, 1.0, 0.0);
    loop.renderToTable (table.data(), 128);
    // The values fall from 1 to 0, so the table rises: at k = 32 the value is 0.75 and the cell
    // 0.25. The end node would be index 128, one past the table, so the last cell stays at
    // 127/128.
    for (int k = 0; k < 128; ++k)
        EXPECT_NEAR (table[(size_t)k], k / 128.0, 1e-12) << k;

    // A hold node keeps its level until the next node's index.
    AutomationLoop held;
    addAt (held, 0.0, 0.25, AutomationNode::hold);
    addAt (held, 0.5, 1.0);
    addAt (held, 1.0, 1.0);
    std::vector<double> t2 (8, -1.0);
    // Position 0.5 of 8 cells is index 4: cells 0 to 3 hold 1 - 0.25 = 0.75, and cell 4 already
    // belongs to the next node.
    held.renderToTable (t2.data(), 8);
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ (t2[(size_t)k], 0.75);
    EXPECT_DOUBLE_EQ (t2[4], 0.0);
}

TEST (AutomationLoop, RenderToTableStaysInsideTheTable)
{
    // Positions from a file are clamped only to their own limits; neighbours may be unsorted.
    AutomationLoop loop;
    const auto xml = juce::parseXML (R"(<automationloop length="1">
        <automationnode minpos="0" maxpos="0" pos="0" value="1"/>
        <automationnode minpos="5" maxpos="5" pos="5" value="0"/>
        <automationnode minpos="-3" maxpos="-3" pos="-3" value="0.5"/>
      </automationloop>)");
    loop.readXml (xml.get(), 0, nullptr);
    ASSERT_EQ (loop.size(), 3);

    // One guard cell on either side: the render is given the 16 cells between them, so a write at
    // index -1 or 16 would show.
    std::vector<double> table (18, -1.0);
    loop.renderToTable (table.data() + 1, 16);
    EXPECT_EQ (table.front(), -1.0);
    EXPECT_EQ (table.back(), -1.0);

    // Unsorted by a drag: the pair out of order writes nothing.
    AutomationLoop dragged;
    auto* a = addAt (dragged, 0.2, 0.0);
    addAt (dragged, 0.6, 1.0);
    // Setting the position does not sort the list, so the node at 0.9 still stands before the one
    // at 0.6.
    a->setPosition (false, 0.9);
    std::vector<double> t2 (10, -1.0);
    dragged.renderToTable (t2.data(), 10);
    for (auto v : t2)
        EXPECT_EQ (v, -1.0);
}

TEST (AutomationLoop, AddNodeRespectsMaximumWithoutTransaction)
{
    ModulationRig rig;
    AutomationLoop loop;
    loop.maxNodes = 66;
    for (int i = 0; i < 66; ++i)
        loop.addNode (false, nullptr, 0.5f, (float)i / 66.0f);
    ASSERT_EQ (loop.size(), 66);

    // Emptied first, so the checks below see just the refused call: it must leave no empty
    // transaction behind.
    rig.history.clearHistory();
    loop.addNode (false, &rig.history, 0.5f, 0.5f);
    EXPECT_EQ (loop.size(), 66);
    EXPECT_FALSE (rig.history.canUndo());
    EXPECT_EQ (rig.history.getNumActionsInCurrentTransaction(), 0);

    AutomationLoop open;
    open.addNode (false, &rig.history, 0.25f, 0.5f);
    ASSERT_EQ (open.size(), 1);
    EXPECT_EQ (rig.history.getUndoDescription(), "add node");
    rig.history.undo();
    EXPECT_EQ (open.size(), 0);
}

TEST (AutomationLoop, GrowToFit)
{
    AutomationLoop loop;
    loop.setLength (2.0);
    addAt (loop, 0.1, 0.0);
    addAt (loop, 0.9, 0.0);
    loop.growToFit();
    EXPECT_EQ (loop.getLength(), 2.0);

    AutomationLoop full;
    // The last node sits on the end, so the length grows by 1.2 to 2.4 and positions shrink by the
    // same factor: 1.0 becomes 0.833, which is still 2.0 along the loop.
    full.setLength (2.0);
    addAt (full, 0.0, 0.0);
    addAt (full, 1.0, 0.0);
    full.growToFit();
    EXPECT_NEAR (full.getLength(), 2.4, 1e-6);
    EXPECT_NEAR (full.getNode (1)->getPosition(), 1.0 / 1.2, 1e-6);
}

TEST (AutomationLoop, XmlRoundTripAndDefaults)
{
    AutomationLoop loop;
    loop.setLength (3.0);
    auto* a = addAt (loop, 0.0, 0.25, AutomationNode::sine);
    a->setFixed (true);
    auto* b = addAt (loop, 0.75, 0.5, AutomationNode::exponential);
    b->setMaximum (1.0);
    b->setCurveAmount (0.3);

    juce::XmlElement parent ("p");
    loop.addToXml (&parent, 0);
    auto* e = parent.getFirstChildElement();
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getTagName(), "automationloop");
    EXPECT_EQ (e->getFirstChildElement()->getTagName(), "automationnode");

    AutomationLoop copy;
    copy.loadFromXml (&parent, 0, nullptr);
    ASSERT_EQ (copy.size(), 2);
    EXPECT_EQ (copy.getLength(), 3.0);
    EXPECT_TRUE (copy.getNode (0)->isFixed());
    EXPECT_EQ (copy.getNode (0)->getMode(), AutomationNode::sine);
    EXPECT_DOUBLE_EQ (copy.getNode (1)->getPosition(), 0.75);
    EXPECT_DOUBLE_EQ (copy.getNode (1)->getCurveAmount(), 0.3);
    EXPECT_EQ (copy.getNode (1)->getMode(), AutomationNode::exponential);

    // Without "minpos"/"maxpos" a node is pinned at 0.
    const auto bare =
        juce::parseXML (R"(<automationloop><automationnode pos="0.6" value="3"/></automationloop>)");
    AutomationLoop pinned;
    pinned.readXml (bare.get(), 0, nullptr);
    ASSERT_EQ (pinned.size(), 1);
    EXPECT_EQ (pinned.getNode (0)->getPosition(), 0.0);
    EXPECT_EQ (pinned.getNode (0)->getValue(), 1.0);
}

TEST (AutomationLoop, ReadingWithHistoryTrashesOldNodes)
{
    ModulationRig rig;
    AutomationLoop loop;
    addAt (loop, 0.0, 0.0);
    addAt (loop, 1.0, 0.0);
    const auto xml =
        juce::parseXML (R"(<automationloop><automationnode maxpos="1" pos="0.5"/></automationloop>)");

    // The caller opens the transaction, so the removal of two nodes and the arrival of one are
    // undone in one step. The removed nodes wait in the trash list, from where undo can bring them
    // back.
    rig.history.beginNewTransaction ("load");
    loop.readXml (xml.get(), 0, &rig.history);
    EXPECT_EQ (loop.size(), 1);
    EXPECT_EQ (rig.history.getTrashList().size(), 2);
    rig.history.undo();
    EXPECT_EQ (loop.size(), 2);
}

TEST (AutomationLoop, ListenersHearChanges)
{
    struct Counter : AutomationLoopListener
    {
        void loopChanged() override { ++calls; }
        int calls = 0;
    } counter;

    AutomationLoop loop;
    loop.addLoopListener (&counter);
    auto* node = addAt (loop, 0.0, 0.0);
    pumpMessages();
    EXPECT_GT (counter.calls, 0);

    counter.calls = 0;
    node->setValue (0.7f);
    pumpMessages();
    EXPECT_GT (counter.calls, 0);
    loop.removeLoopListener (&counter);
}
