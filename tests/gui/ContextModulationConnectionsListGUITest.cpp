/*
 * Checks a list component that shows one row per modulation connection of an editing context and
 * sets its own height from those rows. The test context stores an array of connections and
 * announces it synchronously, so the list has already updated when show returns. Further tests
 * cover row reuse, reused addresses and a context that dies before the list.
 */
#include "SliderTestPanel.h"
#include "modulation/ModulationTestTypes.h"

#include "Orbolib/gui/ContextModulationConnectionsListGUI.h"
#include "Orbolib/gui/ModulationConnectionGUI.h"
#include "Orbolib/gui/WidgetKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// An editing context whose connections the test sets, then announces.
class TestContext : public ModulationConnectionSource
{
public:
    juce::Array<ModulationConnection*> getConnections() override { return shown; }

    // The array is replaced before the message goes out, because listeners ask for the connections
    // during the call. No pumping is needed afterwards.
    void show (std::initializer_list<ModulationConnection*> connections)
    {
        shown = connections;
        sendSynchronousChangeMessage();
    }

    juce::Array<ModulationConnection*> shown;
};

// A connection whose row is a plain component of a chosen height.
class ShortRowConnection : public ModulationConnection
{
public:
    ShortRowConnection (ModulationSource* s, ModulationTarget* t, int h)
        : ModulationConnection (s, t, 0)
        , rowHeight (h)
    {
    }

    juce::Component* createGUI() override
    {
        auto* row = new juce::Component();
        // The width of 10 does not last: the list stretches its rows to its own width. The height
        // is what the test is about.
        row->setSize (10, rowHeight);
        return row;
    }

    int rowHeight;
};

// A parent that follows the list's height, as a tile does.
struct FollowingParent : juce::Component
{
    // Resizes just the parent, so the child's bounds do not change again and the callback does not
    // repeat.
    void childBoundsChanged (juce::Component* child) override { setSize (getWidth(), child->getHeight()); }
};

struct ConnectionListFixture : ::testing::Test
{
    ConnectionListFixture() { WidgetKit::install(); }

    // Takes an index from 0 to 4, one per target. The returned pointer stays valid as the vector
    // grows, because the connections live on the heap.
    ModulationConnection* connect (int i)
    {
        connections.push_back (std::make_unique<ModulationConnection> (&source, targets[(size_t)i].get(), 0));
        return connections.back().get();
    }

    ModulationConnectionGUI* rowOf (ContextModulationConnectionsListGUI& list, int i)
    {
        return dynamic_cast<ModulationConnectionGUI*> (list.getRow (i));
    }

    TestSource source;
    // Source and targets are declared before the connections, so the connections are destroyed
    // while both ends still exist.
    std::vector<std::unique_ptr<SimpleParameter>> targets = []
    {
        std::vector<std::unique_ptr<SimpleParameter>> t;
        for (int i = 0; i < 5; ++i)
            t.push_back (std::make_unique<SimpleParameter> ("p" + juce::String (i), 0.0, 1.0, 0.0));
        return t;
    }();
    std::vector<std::unique_ptr<ModulationConnection>> connections;
    TestContext context;
};
} // namespace

TEST_F (ConnectionListFixture, sizesItselfToItsRowsAndTheParentFollows)
{
    FollowingParent parent;
    parent.setSize (300, 50);
    ContextModulationConnectionsListGUI list (&context);
    parent.addAndMakeVisible (list);
    // Sets the width and passes the current height back, as the height is the list's own business.
    list.setSize (300, list.getHeight());
    EXPECT_EQ (list.getHeight(), 0);
    EXPECT_EQ (list.getNumRows(), 0);

    auto* a = connect (0);
    auto* b = connect (1);
    auto* c = connect (2);
    context.show ({a, b, c});
    // Three rows of 24 give 72; the fourth below makes it 96.
    EXPECT_EQ (list.getHeight(), 72);
    EXPECT_EQ (parent.getHeight(), 72);

    auto* d = connect (3);
    context.show ({a, b, c, d});
    EXPECT_EQ (list.getHeight(), 96);
    EXPECT_EQ (parent.getHeight(), 96);

    // Top to bottom in the context's order, each the list's width and directly below the last.
    for (int i = 0; i < 4; ++i)
    {
        auto* row = rowOf (list, i);
        ASSERT_NE (row, nullptr) << i;
        EXPECT_EQ (row->getConnection(), context.shown[i]) << i;
        // Row 2, for example, must start at y = 48 and span the full 300.
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 24 * i, 300, 24)) << i;
    }
    EXPECT_TRUE (childrenOutsideParent (list).isEmpty());
    EXPECT_TRUE (overlappingChildren (list).isEmpty());
}

TEST_F (ConnectionListFixture, theSameConnectionsKeepTheirRowsAnotherOrderRebuilds)
{
    auto* a = connect (0);
    auto* b = connect (1);
    auto* c = connect (2);
    context.show ({a, b, c});
    ContextModulationConnectionsListGUI list (&context);
    list.setSize (300, list.getHeight());

    // The rows' addresses are kept to prove that an unchanged set of connections leaves the same
    // components in place.
    std::vector<juce::Component*> before{list.getRow (0), list.getRow (1), list.getRow (2)};
    context.show ({a, b, c});
    EXPECT_EQ ((std::vector<juce::Component*>{list.getRow (0), list.getRow (1), list.getRow (2)}), before);

    context.show ({c, a, b});
    ASSERT_EQ (list.getNumRows(), 3);
    EXPECT_EQ (rowOf (list, 0)->getConnection(), c);
    EXPECT_EQ (rowOf (list, 0)->getY(), 0);
    EXPECT_EQ (rowOf (list, 1)->getConnection(), a);
    EXPECT_EQ (list.getHeight(), 72);
}

// A connection made where a deleted one lived must get a row of its own.
TEST_F (ConnectionListFixture, aConnectionAtADeletedOnesAddressIsANewRow)
{
    // Placement in fixed storage forces both connections to the same address, something the heap
    // would do only by chance. A list that compared pointers alone would take the new connection
    // for the old one.
    alignas (ModulationConnection) unsigned char storage[sizeof (ModulationConnection)];
    auto* old = new (storage) ModulationConnection (&source, targets[0].get(), 0);
    context.show ({old});
    ContextModulationConnectionsListGUI list (&context);
    list.setSize (300, list.getHeight());
    auto* oldRow = rowOf (list, 0);
    ASSERT_EQ (oldRow->getConnection(), old);

    // An explicit destructor call, because the storage is not heap memory. The context still holds
    // the old pointer until the next show.
    old->~ModulationConnection();
    auto* fresh = new (storage) ModulationConnection (&source, targets[1].get(), 0);
    ASSERT_EQ ((void*)fresh, (void*)old);
    context.show ({fresh});

    ASSERT_EQ (list.getNumRows(), 1);
    EXPECT_EQ (rowOf (list, 0)->getConnection(), fresh);
    // Paints the new row, which would touch the dead connection if the row still referred to it.
    snapshot (list);

    // Empties the context first, so that neither it nor the list refers to the connection when it
    // is destroyed.
    context.show ({});
    fresh->~ModulationConnection();
}

TEST_F (ConnectionListFixture, aShortRowCountsTwelveButKeepsItsOwnHeight)
{
    ShortRowConnection shortOne (&source, targets[0].get(), 8);
    auto* b = connect (1);
    context.show ({&shortOne, b});
    ContextModulationConnectionsListGUI list (&context);
    list.setSize (200, list.getHeight());

    // The row of 8 is counted as 12, so the list is 36 high. The next row still starts at y = 8
    // and ends at 32, which leaves 4 pixels free at the bottom.
    EXPECT_EQ (list.getHeight(), 12 + 24);
    EXPECT_EQ (list.getRow (0)->getBounds(), juce::Rectangle<int> (0, 0, 200, 8));
    EXPECT_EQ (list.getRow (1)->getY(), 8);
}

TEST_F (ConnectionListFixture, deadContextAndConnectionsLeaveAListThatPaintsAndIgnoresClicks)
{
    // Held by pointer so that it can be deleted while the list is alive; the fixture's own context
    // would outlast the list.
    auto context2 = std::make_unique<TestContext>();
    auto* a = connect (0);
    context2->show ({a});
    ContextModulationConnectionsListGUI list (context2.get());
    list.setSize (300, list.getHeight());

    paintAndClickAfter (list,
                        [&]
                        {
                            context2.reset();
                            connections.clear();
                        });
    // The row component still exists, but is hidden once its connection is gone.
    EXPECT_EQ (list.getRow (0)->isVisible(), false);
    // Called by hand, as a deleted context can no longer announce anything. The list then finds no
    // connections and shrinks to 0.
    list.changeListenerCallback (nullptr);
    EXPECT_EQ (list.getHeight(), 0);
}
