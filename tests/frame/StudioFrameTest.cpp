/*
 * Passes host buffers through an OrboStudioFrame and checks what the node sees during the block
 * and what the host gets back. The product wires its TestNode into the frame, a test hangs its
 * block work on onProcess, and processBlock then runs that hook with the ports set up for the
 * block. Most of the checks concern memory: which port channels lie on the host's buffer, which
 * use the port's own storage, and whether a block allocates. The frame must be prepared before a
 * block reaches the node.
 */
#include "AllocationCounter.h"
#include "TestDataFolders.h"
#include "TestStudioProduct.h"

#include <Orbolib/frame/RoutingConnection.h>

#include <gtest/gtest.h>

#include <xmmintrin.h>

namespace
{
constexpr double rate = 48000.0;

// The frame owns the product, so the product is held as a raw pointer and the node as a reference
// into it. The members depend on their order: the product needs the frame, the reference needs the
// product. A test that replaces the frame destroys the first product, and from then on must use
// product->node or a node of its own, because the reference cannot be rebound.
class StudioFrameTest : public ::testing::Test
{
protected:
    // Has to be called again after the frame is replaced, since rate and block size are kept per
    // frame.
    void prepare (int blockSize)
    {
        // The early return reads the processor's rate, which prepareToPlay does not set.
        frame->setRateAndBufferSizeDetails (rate, blockSize);
        frame->prepareToPlay (rate, blockSize);
    }

    // Gives channel c the constant c + 1, so channel 0 holds 1.0 and channel 7 holds 8.0. No
    // channel is silent, and a level tells which channel it came from.
    static void fillChannels (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), (float)(c + 1),
                                               buffer.getNumSamples());
    }

    TestDataFolders folders;
    std::unique_ptr<OrboStudioFrame> frame = std::make_unique<OrboStudioFrame>();
    TestStudioProduct* product = new TestStudioProduct (*frame);
    TestNode& node = product->node;
};

TEST_F (StudioFrameTest, withoutPowerOrRateInputsAndMidiStayAndHigherOutputsAreCleared)
{
    for (bool powerOff : {true, false})
    {
        // A new frame for each pass, so that the second one really has never been prepared or
        // bypassed.
        frame = std::make_unique<OrboStudioFrame>();
        product = new TestStudioProduct (*frame);
        if (powerOff)
        {
            prepare (64);
            frame->setBypassed (true);
        }
        // else: never prepared, so the rate is 0

        juce::AudioBuffer<float> buffer (8, 64);
        fillChannels (buffer);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 5);

        frame->processBlock (buffer, midi);

        // With 2 inputs and 8 channels, channels 0 and 1 keep 1.0 and 2.0 while channels 2 to 7
        // become 0.
        const int inputs = frame->getTotalNumInputChannels();
        ASSERT_EQ (inputs, 2);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            EXPECT_EQ (buffer.getMagnitude (c, 0, 64), c < inputs ? (float)(c + 1) : 0.0f) << c << powerOff;
        EXPECT_EQ (midi.getNumEvents(), 1);
        EXPECT_EQ (product->node.blocks, 0);
    }
}

TEST_F (StudioFrameTest, hostMidiIsEmptyAfterEveryBlockAndTheNodeSeesIt)
{
    prepare (32);
    int seen = -1;
    // The count is taken inside the block, because the host's buffer is already empty when
    // processBlock returns.
    node.onProcess = [&] (TestNode& n) { seen = n.midiIn()->getMidiBuffer().getNumEvents(); };

    // Block n carries n events: 0, 1, then 2. Events left over from an earlier block would raise
    // the count, and the start value of -1 shows in block 0 that the hook ran.
    for (int block = 0; block < 3; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 32);
        juce::MidiBuffer midi;
        for (int e = 0; e < block; ++e)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + e, 0.5f), e);

        frame->processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty()) << block;
        EXPECT_EQ (seen, block);
    }
}

TEST_F (StudioFrameTest, denormalsAreFlushedOnlyDuringTheBlock)
{
    prepare (32);
    unsigned int during = 0;
    node.onProcess = [&] (TestNode&) { during = _mm_getcsr(); };

    const unsigned int before = _mm_getcsr();
    // If both bits were already set on this thread, the check during the block would prove
    // nothing.
    ASSERT_NE (before & 0x8040u, 0x8040u);
    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    frame->processBlock (buffer, midi);

    EXPECT_EQ (during & 0x8040u, 0x8040u);
    // The whole control register has to come back, not only the two bits of the mask.
    EXPECT_EQ (_mm_getcsr(), before);
}

TEST_F (StudioFrameTest, channelsAboveTheHostsNeverLandOnHostChannels)
{
    prepare (64);
    // The instrument writes without marking; its channels are the host's where the host has them.
    node.onProcess = [] (TestNode& n)
    {
        auto& out = n.audioOut()->getBuffer();
        // Channels 0 and 1 lie on the host's two channels. Channels 2 and 3 have no host channel,
        // and if they were mapped onto one, their 12 or 13 would replace the 10 or 11 expected
        // below.
        for (int c = 0; c < 4; ++c)
            juce::FloatVectorOperations::fill (out.getChannelData (c), 10.0f + (float)c,
                                               out.getChannelLength (c));
    };

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    frame->processBlock (buffer, midi);

    EXPECT_EQ (node.audioOut()->getNumChannels(), 32);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 10.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 11.0f);
}

TEST_F (StudioFrameTest, aHostWithoutChannelsStillRendersIntoOwnStorage)
{
    prepare (64);
    int length = -1;
    node.onProcess = [&] (TestNode& n)
    {
        auto& out = n.audioOut()->getBuffer();
        length = out.getChannelLength (0);
        // With no host channels even the last of the 32 port channels needs storage of its own,
        // long enough for the full block.
        juce::FloatVectorOperations::fill (out.getChannelData (31), 1.0f, length);
    };

    juce::AudioBuffer<float> buffer (0, 64);
    juce::MidiBuffer midi;
    frame->processBlock (buffer, midi);
    EXPECT_EQ (length, 64);
}

TEST_F (StudioFrameTest, afterTheBlockNoPortChannelPointsAtHostMemory)
{
    prepare (64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    frame->processBlock (buffer, midi);

    // The host may free or reuse its buffer once the call returns, so each port channel has to
    // point back to its own storage.
    auto& portBuffer = node.audioOut()->getBuffer();
    for (int c = 0; c < portBuffer.getNumChannels(); ++c)
    {
        EXPECT_NE (portBuffer.getChannelData (c), buffer.getReadPointer (0)) << c;
        EXPECT_NE (portBuffer.getChannelData (c), buffer.getReadPointer (1)) << c;
        EXPECT_EQ (portBuffer.getChannelData (c), portBuffer.getDescriptor (c).ownStorage) << c;
    }
}

TEST_F (StudioFrameTest, unwrittenPortChannelsGiveSilentHostChannels)
{
    // Separate input and output ports, or no input port: nobody marks the output channels.
    for (bool withInput : {true, false})
    {
        frame = std::make_unique<OrboStudioFrame>();
        product = new TestStudioProduct (*frame);
        TestNode::Ports ports;
        ports.audioIns = 1;
        TestNode separate ("separate", ports);
        // Replaces the product's wiring, in which one port serves as both input and output.
        frame->setChannelCount (2);
        frame->setAudioOutputPort (separate.audioOut());
        frame->setAudioInputPort (withInput ? separate.audioIn() : nullptr);
        prepare (32);

        separate.onProcess = [] (TestNode& n)
        {
            auto& out = n.audioOut()->getBuffer();
            juce::FloatVectorOperations::fill (out.getChannelData (0), 0.5f, out.getChannelLength (0));
            // Only channel 0 is marked. The host's channel 1 came in as 2.0, and that input must
            // not leak through as output.
            out.markWritten (0);
        };

        juce::AudioBuffer<float> buffer (2, 32);
        fillChannels (buffer);
        juce::MidiBuffer midi;
        frame->processBlock (buffer, midi);

        EXPECT_EQ (separate.blocks, 1);
        EXPECT_EQ (buffer.getMagnitude (0, 0, 32), 0.5f) << withInput;
        EXPECT_EQ (buffer.getMagnitude (1, 0, 32), 0.0f) << withInput;
        // The node is destroyed at the end of this pass while the frame lives on, so the frame has
        // to let go of its ports first.
        frame->setAudioOutputPort (nullptr);
        frame->setAudioInputPort (nullptr);
    }
}

TEST_F (StudioFrameTest, blocksUpToThePreparedSizeAllocateNothingFromTheFirstOn)
{
    prepare (512);
    node.onProcess = [] (TestNode& n)
    {
        auto& out = n.audioOut()->getBuffer();
        for (int c = 0; c < out.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (out.getChannelData (c), 0.1f, out.getChannelLength (c));
    };

    // The host covers some, all or none of the 32 port channels, at the prepared size and below
    // it.
    for (int channels : {2, 32, 0})
        for (int size : {512, 64, 1})
        {
            juce::AudioBuffer<float> buffer (channels, size);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);

            // Counting starts once the buffers exist and the event is in, so what is counted comes
            // from processBlock. The very first block gets no allowance.
            AllocationCounter counter;
            frame->processBlock (buffer, midi);
            EXPECT_EQ (counter.getCount(), 0) << channels << " channels, " << size << " samples";
        }

    // Three channel counts times three sizes.
    EXPECT_EQ (node.blocks, 9);
}

TEST_F (StudioFrameTest, theMidiInputKeepsItsOwnRoomWhateverBufferTheHostPasses)
{
    prepare (64);
    // Events joining the block inside the node, as the editor's queued notes do.
    node.onProcess = [] (TestNode& n)
    {
        // With the host's one event this makes 65 in the port's buffer. If the port took over the
        // host's small buffer, say by a swap, adding these would allocate, possibly only in a
        // later block, hence several blocks.
        auto& m = n.midiIn()->getMidiBuffer();
        for (int e = 0; e < 64; ++e)
            m.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), e);
    };

    // One buffer across blocks, as a plug-in wrapper keeps it, with room for one event only.
    juce::MidiBuffer hostMidi;
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        hostMidi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);

        AllocationCounter counter;
        frame->processBlock (buffer, hostMidi);
        EXPECT_EQ (counter.getCount(), 0) << "block " << block;
        EXPECT_TRUE (hostMidi.isEmpty());
    }
}

TEST_F (StudioFrameTest, prepareToPlayReturnsWithAConnectedGraphAndNoSource)
{
    // A pure source: no inputs and one audio output.
    TestNode::Ports ports;
    ports.midiIns = 0;
    TestNode upstream ("upstream", ports);
    TestNode::Ports rootPorts;
    rootPorts.audioIns = 1;
    TestNode root ("root", rootPorts);
    ASSERT_NE (RoutingConnection::connect (upstream.audioOut(), root.audioIn()), nullptr);
    frame->setAudioOutputPort (root.audioOut());

    prepare (64);
    // The node that feeds the root comes first, because the root reads its output within the same
    // block. The product's own node is not in the order, as the output port now belongs to root.
    EXPECT_EQ (frame->getRoutingWeb().getOrder(), juce::Array<RoutingNode*> ({&upstream, &root}));
    EXPECT_EQ (frame->getRoutingWeb().getSampleRate(), rate);
    EXPECT_EQ (product->preparedRate, rate);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    frame->processBlock (buffer, midi);
    EXPECT_EQ (upstream.blocks, 1);
    EXPECT_EQ (root.blocks, 1);
    EXPECT_EQ (root.getReadyCounter(), -1);
    // Both nodes are locals and go before the fixture's frame, which must not keep a port of
    // theirs.
    frame->setAudioOutputPort (nullptr);
}
} // namespace
