/*
 * Builds small graphs of TestNodes and checks three things: that a node's position, minimized
 * state and port ids survive XML, that RoutingConnection::connect accepts only links that keep the
 * graph valid, and that neighbour lists follow each change of connection. The nodes live on the
 * stack and own their ports, so leaving a scope is also how a node is taken out of a graph.
 * Refused connections come back as null and must leave the port lists as they were.
 */
#include "TestHelpers.h"
#include "TestNode.h"

#include <Orbolib/frame/AudioConnection.h>
#include <Orbolib/frame/MidiConnection.h>

#include <gtest/gtest.h>

namespace
{
// One port of each kind, so that a node can stand anywhere in an audio or MIDI chain. The default
// ports have no audio input and no MIDI output, which would leave such chains without a middle.
TestNode::Ports throughPorts()
{
    TestNode::Ports p;
    p.audioIns = 1;
    p.audioOuts = 1;
    p.midiIns = 1;
    p.midiOuts = 1;
    return p;
}

TEST (RoutingNodeXml, writesPositionMinimizedAndPortIdsAndRestoresThem)
{
    TestNode node ("pads"); // one MIDI input, one audio output, as the instrument
    node.getPosition().setBounds (10, 20, 300, 40);
    node.setMinimized (true);

    juce::XmlElement saved ("node");
    node.writeXml (&saved, 0);

    EXPECT_EQ (saved.getStringAttribute ("position"), "10 20 300 40");
    EXPECT_EQ (saved.getStringAttribute ("minimized"), "1");
    // The first digit of the key is the side, 1 for outputs and 0 for inputs, so the first port of
    // each side does not overwrite the other's id.
    EXPECT_EQ (saved.getStringAttribute ("portid_1_0"), node.audioOut()->getId().toString());
    EXPECT_EQ (saved.getStringAttribute ("portid_0_0"), node.midiIn()->getId().toString());
    // A Uuid as a string is 32 hex digits without dashes.
    EXPECT_EQ (saved.getStringAttribute ("portid_1_0").length(), 32);

    TestNode restored;
    // Attached before the read, so it counts what readXml causes: four coordinates arrive as a
    // single change.
    ChangeCounter positionChanges (restored.getPosition());
    restored.readXml (&saved, 0, nullptr);

    EXPECT_EQ (restored.getPosition(), juce::Rectangle<int> (10, 20, 300, 40));
    EXPECT_EQ (positionChanges.take(), 1);
    EXPECT_TRUE (restored.isMinimized());
    EXPECT_EQ (restored.audioOut()->getId(), node.audioOut()->getId());
    EXPECT_EQ (restored.midiIn()->getId(), node.midiIn()->getId());
    EXPECT_EQ (restored.findPort (node.audioOut()->getId().toString()), restored.audioOut());
}

TEST (RoutingNodeXml, missingAttributesGiveNullIdsAndEmptyRectangle)
{
    TestNode node;
    // Position and minimized state start away from their defaults, so the checks below fail if a
    // missing attribute merely leaves the old value in place.
    node.getPosition().setBounds (1, 2, 3, 4);
    node.setMinimized (true);

    juce::XmlElement bare ("node");
    node.readXml (&bare, 0, nullptr);

    EXPECT_TRUE (node.audioOut()->getId().isNull());
    EXPECT_TRUE (node.midiIn()->getId().isNull());
    EXPECT_EQ (node.getPosition(), juce::Rectangle<int>());
    EXPECT_FALSE (node.isMinimized());
}

TEST (PositionBroadcaster, readsTokensAtAnySeparatorAndMissingOnesAsZero)
{
    struct Case
    {
        const char* text;
        juce::Rectangle<int> expected;
    };

    for (auto c : {Case{"  5,6;7 8", {5, 6, 7, 8}}, Case{"1\t2\n3", {1, 2, 3, 0}}, Case{"", {}}})
    {
        PositionBroadcaster position;
        // No case expects this rectangle, so each read is a real change and must be announced
        // once. The counter is attached afterwards and the setup is not part of what the test is
        // after.
        position.setBounds (9, 9, 9, 9);
        ChangeCounter changes (position);
        position.setFromString (c.text);
        EXPECT_EQ (position, c.expected) << c.text;
        EXPECT_EQ (changes.take(), 1) << c.text;
    }
}

TEST (RoutingNode, findPortPrefersOutputsAndTheLastOfEqualIds)
{
    TestNode::Ports ports;
    ports.audioOuts = 2;
    TestNode node ("n", ports);
    // After these two calls three ports share one id: the MIDI input and both audio outputs. The
    // lookup has to pass over the input and the first output and return output 1.
    node.midiIn()->setId (node.audioOut (0)->getId());
    node.audioOut (1)->setId (node.audioOut (0)->getId());

    EXPECT_EQ (node.findPort (node.midiIn()->getId().toString()), node.audioOut (1));
    EXPECT_EQ (node.findPort (juce::Uuid().toString()), nullptr);
}

TEST (RoutingConnections, refusesWhatWouldBreakTheGraph)
{
    TestNode a ("a", throughPorts()), b ("b", throughPorts()), c ("c", throughPorts());
    // The accepted links are a to b by audio, and b to c by both MIDI and audio. Node a reaches c
    // only through b, so the cycle cases below need a check that looks further than direct
    // neighbours.
    ASSERT_NE (RoutingConnection::connect (a.audioOut(), b.audioIn()), nullptr);
    ASSERT_NE (RoutingConnection::connect (b.midiOut(), c.midiIn()), nullptr);
    ASSERT_NE (RoutingConnection::connect (b.audioOut(), c.audioIn()), nullptr);

    struct Case
    {
        const char* what;
        NodePort* from;
        NodePort* to;
    };

    // Each pair is refused for its own reason. The MIDI cycle fits in type and direction and is no
    // duplicate, but it would close the ring a, b, c, a. The step from a to b is audio, so
    // dependency has to be followed across nodes whatever the type of the link.
    const Case refused[] = {
        {"output to output", a.audioOut(), c.audioOut()},
        {"input to input", a.audioIn(), c.audioIn()},
        {"own input", c.audioOut(), c.audioIn()},
        {"own MIDI input", c.midiOut(), c.midiIn()},
        {"second audio connection", a.audioOut(), b.audioIn()},
        {"second audio connection, other order", b.audioIn(), a.audioOut()},
        {"second MIDI connection", b.midiOut(), c.midiIn()},
        {"audio cycle", c.audioOut(), a.audioIn()},
        {"MIDI cycle", c.midiOut(), a.midiIn()},
        {"null port", a.audioOut(), nullptr},
        {"audio to MIDI", a.audioOut(), c.midiIn()},
        {"MIDI to audio", a.midiOut(), c.audioIn()},
    };

    for (auto& r : refused)
        EXPECT_EQ (RoutingConnection::connect (r.from, r.to), nullptr) << r.what;

    EXPECT_FALSE (a.audioOut()->canConnectTo (nullptr));
    EXPECT_FALSE (a.audioOut()->canConnectTo (c.midiIn()));
    EXPECT_FALSE (a.midiOut()->canConnectTo (c.audioIn()));

    // Nothing refused reached a port list.
    EXPECT_EQ (a.audioOut()->getNumConnections(), 1);
    EXPECT_EQ (c.midiIn()->getNumConnections(), 1);
    EXPECT_EQ (a.audioIn()->getNumConnections(), 0);
    EXPECT_EQ (a.midiIn()->getNumConnections(), 0);
}

TEST (RoutingConnections, keepNeighboursAndDependencyCurrent)
{
    TestNode a ("a", throughPorts()), b ("b", throughPorts());
    // A node counts as depending on itself, even with no connection at all.
    EXPECT_TRUE (a.dependsOn (&a));
    EXPECT_FALSE (a.dependsOn (&b));

    // The input is passed first on purpose: the ends are sorted by port direction, so a's port is
    // the output end whatever the order of the arguments.
    auto* connection = RoutingConnection::connect (b.audioIn(), a.audioOut());
    ASSERT_NE (connection, nullptr);
    EXPECT_EQ (connection->getOutputEnd(), a.audioOut());
    EXPECT_EQ (connection->getInputEnd(), b.audioIn());
    EXPECT_EQ (a.audioOut()->getOtherEnd (0), b.audioIn());
    EXPECT_EQ (b.audioIn()->getOtherEnd (0), a.audioOut());
    EXPECT_EQ (b.getUpstreamList(), juce::Array<RoutingNode*> ({&a}));
    EXPECT_EQ (a.getDownstreamList(), juce::Array<RoutingNode*> ({&b}));
    EXPECT_TRUE (b.dependsOn (&a));
    EXPECT_FALSE (a.dependsOn (&b));

    RoutingConnection::disconnect (connection);
    EXPECT_TRUE (b.getUpstreamList().isEmpty());
    EXPECT_TRUE (a.getDownstreamList().isEmpty());
    EXPECT_EQ (a.audioOut()->getNumConnections(), 0);
}

TEST (RoutingConnections, aDestroyedNodeLeavesNoConnectionBehind)
{
    TestNode a ("a", throughPorts()), c ("c", throughPorts());
    {
        // Node b sits between a and c and is destroyed at the end of the inner scope while they
        // live on. Its ports go with it, and a connection that stayed in a list of a or c would
        // lead to a destroyed port.
        TestNode b ("b", throughPorts());
        ASSERT_NE (RoutingConnection::connect (a.audioOut(), b.audioIn()), nullptr);
        ASSERT_NE (RoutingConnection::connect (b.midiOut(), c.midiIn()), nullptr);
    }

    EXPECT_EQ (a.audioOut()->getNumConnections(), 0);
    EXPECT_EQ (c.midiIn()->getNumConnections(), 0);
    EXPECT_TRUE (a.getDownstreamList().isEmpty());
    EXPECT_TRUE (c.getUpstreamList().isEmpty());
}

TEST (RoutingNode, chainLinksAndConnectionsAreReadFromThePorts)
{
    TestNode a ("a", throughPorts()), b ("b", throughPorts()), c ("c", throughPorts());
    auto* ab = RoutingConnection::connect (a.audioOut(), b.audioIn());
    auto* bc = RoutingConnection::connect (b.midiOut(), c.midiIn());

    // Node b has one neighbour on each side, and it counts as a link although one connection is
    // audio and the other MIDI. Node a has nothing upstream.
    EXPECT_TRUE (b.isChainLink());
    EXPECT_FALSE (a.isChainLink());
    EXPECT_EQ (b.getChainSuccessor(), &c);

    juce::Array<RoutingConnection*> connections;
    b.getConnections (connections);
    EXPECT_EQ (connections, juce::Array<RoutingConnection*> ({bc, ab})); // output ports first
}
} // namespace
