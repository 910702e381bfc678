/*
 * Exercises block rendering on small graphs of TestNode objects. Ports are joined with
 * RoutingConnection::connect, the web turns the graph into an order that puts upstream nodes
 * first, setBlockSize readies the nodes for a block and renderBlock runs them. Checks inside a
 * node's onProcess hook see its inputs as processing sees them, after clearing and after upstream
 * data has arrived. The buffers, stages, latency alignment and delay matrix underneath are also
 * tested on their own.
 */
#include "TestNode.h"

#include <Orbolib/frame/AudioConnection.h>
#include <Orbolib/frame/AudioRoutingWeb.h>
#include <Orbolib/frame/DelayMatrix.h>
#include <Orbolib/frame/MidiConnection.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Adds an audio input and a MIDI output to the defaults, which already provide the audio output
// and MIDI input that tests use on plain nodes. Nodes made this way can be chained in both kinds.
TestNode::Ports throughPorts()
{
    TestNode::Ports p;
    p.audioIns = 1;
    p.midiOuts = 1;
    return p;
}

struct ListSource : RoutingNodeListSource
{
    // Appends in list order and leaves whatever the array already holds.
    void fillNodeList (juce::Array<RoutingNode*>& nodes) override { nodes.addArray (all); }
    juce::Array<RoutingNode*> all;
};

// Writes through the descriptor and does not mark the channel as written. The caller has to call
// markWritten, or the receiving end treats the channel as silent.
void fill (AudioPort& port, int channel, float value)
{
    auto& d = port.getBuffer().getDescriptor (channel);
    juce::FloatVectorOperations::fill (d.data, value, d.length);
}

TEST (MultiClientAudioSampleBuffer, newPortHasTwoEmptyChannels)
{
    TestNode node;
    auto& buffer = node.audioOut()->getBuffer();
    EXPECT_EQ (node.audioOut()->getNumChannels(), 2);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (buffer.getDescriptor (i).length, 0);
        EXPECT_EQ (buffer.getDescriptor (i).data, nullptr);
        // lastIndex is length - 1 kept as a float, so an empty channel has -1 and 256 samples give
        // 255.
        EXPECT_EQ (buffer.getDescriptor (i).lastIndex, -1.0f);
    }
}

TEST (MultiClientAudioSampleBuffer, shrinkingKeepsTheStorageAndGrowingReplacesIt)
{
    MultiClientAudioSampleBuffer<float> buffer;
    buffer.setSize (2, 512);
    auto* storage = buffer.getChannelData (1);
    // Half the length fits into the 512 samples already there, so capacity and address stay the
    // same while length and lastIndex follow the new size.
    buffer.setSize (2, 256);

    EXPECT_EQ (buffer.getDescriptor (1).capacity, 512);
    EXPECT_EQ (buffer.getChannelData (1), storage);
    EXPECT_EQ (buffer.getChannelLength (1), 256);
    EXPECT_EQ (buffer.getDescriptor (1).lastIndex, 255.0f);

    buffer.setSize (3, 1024);
    EXPECT_EQ (buffer.getDescriptor (1).capacity, 1024);
    EXPECT_EQ (buffer.getNumDescriptors(), 3);

    // The list never shrinks; only the leading channels are in use.
    buffer.setSize (1, 16);
    EXPECT_EQ (buffer.getNumDescriptors(), 3);
    EXPECT_EQ (buffer.getNumChannels(), 1);
}

TEST (MultiClientAudioSampleBuffer, channelPointersFollowPointedChannels)
{
    MultiClientAudioSampleBuffer<float> buffer;
    buffer.setSize (2, 8);
    float outside[8] = {};
    buffer.pointChannel (0, outside, 8);

    // The pointer list has to reflect the redirect: channel 0 now leads to outside memory, while
    // channel 1 still leads to its own storage.
    auto** pointers = buffer.getChannelPointers();
    EXPECT_EQ (pointers[0], outside);
    EXPECT_EQ (pointers[1], buffer.getDescriptor (1).ownStorage);

    buffer.pointChannelToOwnStorage (0, 8);
    EXPECT_EQ (buffer.getChannelData (0), buffer.getDescriptor (0).ownStorage);
}

TEST (AudioNodeProcess, clearsOnlyUnwrittenInputsWithSamples)
{
    TestNode::Ports ports;
    ports.audioIns = 1;
    TestNode node ("n", ports);
    auto& in = node.audioIn()->getBuffer();
    in.setSize (3, 128);
    for (int c = 0; c < 3; ++c)
        juce::FloatVectorOperations::fill (in.getChannelData (c), 0.5f, 128);
    // The data pointer stays valid but the length is 0, so clearing has no samples to touch and
    // the 0.5 written above must survive.
    in.pointChannel (2, in.getChannelData (2), 0); // a channel of length 0

    node.prepareBlock (128);
    // Marked after prepareBlock, because the mark belongs to the block being prepared.
    in.markWritten (1);

    std::vector<float> seen;
    node.onProcess = [&] (TestNode&) {
        // Read inside the hook, since the inputs must already be cleared when the node's own code
        // runs. Channel 0 was not marked and reads 0, channel 1 was marked and keeps 0.5, and
        // channel 2 has nothing to clear.
        seen = {in.getChannelData (0)[127], in.getChannelData (1)[127], in.getChannelData (2)[0]};
    };
    node.process();

    EXPECT_EQ (seen, (std::vector<float>{0.0f, 0.5f, 0.5f}));
    // -1 is the counter's value once a node has run, distinct from 0 or more upstream nodes still
    // awaited.
    EXPECT_EQ (node.getReadyCounter(), -1);
}

TEST (AudioNodeProcess, midiInputArrivesEmptyUnlessWrittenThisBlock)
{
    for (bool written : {false, true})
    {
        TestNode node;
        node.prepareBlock (64);
        // Without the mark this event counts as a leftover from an earlier block and must be gone
        // before the node sees it.
        node.midiIn()->getMidiBuffer().addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
        if (written)
            node.midiIn()->markWritten();

        // Starts at -1 so that a hook that never ran can't be mistaken for an empty MIDI buffer.
        int events = -1;
        node.onProcess = [&] (TestNode& n) { events = n.midiIn()->getMidiBuffer().getNumEvents(); };
        node.process();
        EXPECT_EQ (events, written ? 1 : 0) << written;
    }
}

TEST (Connections, pushHandWrittenChannelsToTheInputEnd)
{
    TestNode a ("a", throughPorts()), b ("b", throughPorts());
    ASSERT_NE (RoutingConnection::connect (a.audioOut(), b.audioIn()), nullptr);
    ASSERT_NE (RoutingConnection::connect (a.midiOut(), b.midiIn()), nullptr);

    a.onProcess = [] (TestNode& n)
    {
        fill (*n.audioOut(), 0, 0.25f);
        n.audioOut()->getBuffer().markWritten (0); // channel 1 stays unwritten
        n.midiOut()->getMidiBuffer().addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 3);
    };

    std::vector<float> seen;
    int events = 0;
    b.onProcess = [&] (TestNode& n)
    {
        auto& in = n.audioIn()->getBuffer();
        seen = {in.getChannelData (0)[31], in.getChannelData (1)[31]};
        events = n.midiIn()->getMidiBuffer().getNumEvents();
    };

    // The web is given b alone and finds a by following the connections upstream.
    AudioRoutingWeb web (&b);
    web.rebuildOrder();
    web.reserveNodes (32);
    b.audioIn()->getBuffer().setSize (2, 32);
    // Stale samples in b's channel 1. As a leaves its own channel 1 unwritten, nothing arrives to
    // replace the 9.0, so the expected 0 shows that the input was cleared.
    juce::FloatVectorOperations::fill (b.audioIn()->getBuffer().getChannelData (1), 9.0f, 32);

    web.setBlockSize (32);
    web.renderBlock();

    EXPECT_EQ (seen, (std::vector<float>{0.25f, 0.0f}));
    EXPECT_EQ (events, 1);
}

TEST (RoutingWebOrder, chainRendersUpstreamFirstWithOrWithoutASource)
{
    for (bool withSource : {true, false})
    {
        TestNode a ("a", throughPorts()), b ("b", throughPorts()), root ("root", throughPorts());
        RoutingConnection::connect (a.audioOut(), b.audioIn());
        RoutingConnection::connect (b.audioOut(), root.audioIn());

        ListSource source;
        // Listed from the root backwards, so a web that merely copied the source's order would
        // fail.
        source.all = {&root, &b, &a};
        AudioRoutingWeb web (&root);
        if (withSource)
            web.setNodeListSource (&source);

        web.rebuildOrder(); // must end without a source too
        EXPECT_EQ (web.getOrder(), juce::Array<RoutingNode*> ({&a, &b, &root})) << withSource;

        std::vector<TestNode*> log;
        a.log = b.log = root.log = &log;
        web.setBlockSize (16);
        web.renderBlock();
        EXPECT_EQ (log, (std::vector<TestNode*>{&a, &b, &root})) << withSource;
        EXPECT_EQ (root.getReadyCounter(), -1);
        // The render position counts the nodes that were run, three here.
        EXPECT_EQ (web.getRenderPosition(), 3);
    }
}

TEST (RoutingWebOrder, theReadyNodeNearestTheEndOfThePendingSetGoesFirst)
{
    TestNode::Ports twoIns = throughPorts();
    twoIns.audioIns = 2;
    TestNode a ("a", throughPorts()), b ("b", throughPorts()), root ("root", twoIns);
    RoutingConnection::connect (a.audioOut(), root.audioIn (1));
    // b goes to input 0 although it is connected second. The upstream walk visits the inputs in
    // order, which is why b comes before a in the pending list.
    RoutingConnection::connect (b.audioOut(), root.audioIn (0));

    juce::Array<RoutingNode*> pending;
    RoutingNode::collectUpstream (&root, &root, pending);
    ASSERT_EQ (pending, juce::Array<RoutingNode*> ({&b, &a, &root}));

    juce::Array<RoutingNode*> order;
    // Both a and b are ready at once. In the pending list b, a, root the later of the two is a, so
    // the result is a, b, root.
    RoutingWebRenderer::buildOrder (order, &root, {&root, &a, &b});
    EXPECT_EQ (order, juce::Array<RoutingNode*> ({&a, &b, &root}));
}

TEST (RoutingWebOrder, withoutRootTheOrderStaysAndAnEmptyOrderRendersNothing)
{
    TestNode node;
    AudioRoutingWeb web;
    web.setBlockSize (256);
    web.renderBlock();
    EXPECT_EQ (web.getRenderPosition(), 0);

    web.setRootNode (&node);
    web.rebuildOrder();
    web.setRootNode (nullptr);
    // Without a root there is nothing to order from, so the order built for node is kept rather
    // than emptied.
    web.rebuildOrder();
    EXPECT_EQ (web.getOrder(), juce::Array<RoutingNode*> ({&node}));
}

TEST (RoutingWebOrder, aNodeThatIsNotReadyStillRunsOnceInOrder)
{
    TestNode a ("a", throughPorts()), root ("root", throughPorts());
    AudioRoutingWeb web (&root);
    web.rebuildOrder(); // the root alone

    // A connection made after the order was built: the root now waits for a node that never runs.
    RoutingConnection::connect (a.audioOut(), root.audioIn());
    web.setBlockSize (8);
    // setBlockSize counts the upstream nodes from the present connections, so the root awaits one
    // node that its order does not contain.
    EXPECT_EQ (root.getReadyCounter(), 1);
    web.renderBlock();

    EXPECT_EQ (root.blocks, 1);
    EXPECT_EQ (a.blocks, 0);
    EXPECT_EQ (web.getRenderPosition(), 1);
}

// A node that forgets whom it feeds, so the nodes it feeds never become ready while ordering.
struct ForgetfulNode : TestNode
{
    ForgetfulNode()
        : TestNode ("forgetful", throughPorts())
    {
    }
    void getDownstreamNodes (juce::Array<RoutingNode*>&) override {}
};

TEST (RoutingWebOrder, aBuildThatFindsNoReadyNodeAppendsTheRestAndEnds)
{
    ForgetfulNode a;
    TestNode b ("b", throughPorts()), root ("root", throughPorts());
    RoutingConnection::connect (a.audioOut(), root.audioIn());
    RoutingConnection::connect (b.audioOut(), root.audioIn());

    AudioRoutingWeb web (&root);
    web.rebuildOrder();
    // a and b have no inputs connected and are taken from the end, b first. The root hears from b
    // but not from a, so it stays one short and is appended once no ready node is left.
    EXPECT_EQ (web.getOrder(), juce::Array<RoutingNode*> ({&b, &a, &root}));

    web.setBlockSize (8);
    web.renderBlock();
    EXPECT_EQ (root.blocks, 1);
}

TEST (RoutingWebStages, blockedNodesStopAtTheStageCap)
{
    TestNode up1 ("u1", throughPorts()), up2 ("u2", throughPorts());
    TestNode x ("x", throughPorts()), y ("y", throughPorts());
    RoutingConnection::connect (up1.audioOut(), x.audioIn());
    RoutingConnection::connect (up2.audioOut(), y.audioIn());

    RoutingWebRenderer renderer;
    juce::OwnedArray<RenderStage> stages;
    // up1 and up2 are left out of the list, so x and y wait for nodes that no stage will run. The
    // cap is what ends the loop; the stages made until then hold no chains.
    renderer.buildStages ({&x, &y}, stages);

    EXPECT_EQ (stages.size(), RoutingWebRenderer::maxStages + 1);
    for (auto* stage : stages)
        EXPECT_TRUE (stage->chains.isEmpty());
}

TEST (RoutingWebStages, independentChainsShareAStage)
{
    TestNode a ("a", throughPorts()), b ("b", throughPorts()), c ("c", throughPorts());
    RoutingConnection::connect (a.audioOut(), b.audioIn());

    RoutingWebRenderer renderer;
    juce::OwnedArray<RenderStage> stages;
    renderer.buildStages ({&a, &b, &c}, stages);

    ASSERT_GE (stages.size(), 1);
    EXPECT_EQ (stages[0]->chains.size(), 2); // c, then a (b waits for a)
    // Ready nodes are taken from the end of the list, so c opens the first chain. Chains within
    // one stage must not depend on each other, which keeps b out of a's stage.
    EXPECT_EQ (*stages[0]->chains[0], juce::Array<RoutingNode*> ({&c}));
}

TEST (Latency, connectionsOutOfANodeAreAlignedToTheSlowestPath)
{
    TestNode u ("u", throughPorts()), x ("x", throughPorts()), y ("y", throughPorts());
    x.latency = 64;
    auto* toX = static_cast<AudioConnection*> (RoutingConnection::connect (u.audioOut(), x.audioIn()));
    auto* toY = static_cast<AudioConnection*> (RoutingConnection::connect (u.audioOut(), y.audioIn()));

    EXPECT_EQ (u.getTotalLatency(), 0);
    EXPECT_EQ (x.getTotalLatency(), 64);

    // Called on y, yet it sets the delays of both connections leaving u. The slowest path takes 64
    // samples through x, so toX gets 64 - 64 = 0 and toY gets 64 - 0 = 64.
    y.setCompensationDelays();
    EXPECT_EQ (toX->getDelay(), 0);
    EXPECT_EQ (toY->getDelay(), 64);
    EXPECT_EQ (toY->getDelayMatrix().getCell (0, 0)->getDelayLine().getNumSamples(), 64);
    // Cell (0, 1) would carry one channel into the other. It is silent by default, so it gets no
    // delay line storage.
    EXPECT_EQ (toY->getDelayMatrix().getCell (0, 1)->getDelayLine().getNumSamples(), 0);
}

TEST (DelayMatrix, silentCellsStayActiveOnlyInModeTwo)
{
    for (int mode : {0, DelayMatrix::keepsSilentCells})
    {
        DelayMatrix matrix;
        matrix.setSize (2, 2);
        matrix.setMode (mode);
        auto* silent = matrix.getCell (0, 1);
        // The delay is set after the mode, because the mode decides which cells receive a line. A
        // 2 x 2 matrix has two active cells on its diagonal, or four when silent cells are kept.
        matrix.setDelay (32);

        const bool active = mode == DelayMatrix::keepsSilentCells;
        EXPECT_EQ (matrix.getActiveCells().contains (silent), active) << mode;
        EXPECT_EQ (silent->getDelayLine().getNumSamples(), active ? 32 : 0) << mode;
        if (active)
            EXPECT_EQ (silent->getDelayLine().getMagnitude (0, 0, 32), 0.0f);
        EXPECT_EQ (matrix.getActiveCells().size(), active ? 4 : 2) << mode;
    }
}
} // namespace
