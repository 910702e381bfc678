/*
 * Runs one node of the routing graph block by block and works out the delays on audio connections.
 * prepareBlock resets the written counts, upstream connections then fill the inputs and mark them,
 * and process clears what stayed unwritten, calls processAudio, pushes the outputs and releases
 * what lies downstream. Those counts are shared with AudioConnection, so the reset has to come
 * before any upstream node pushes.
 */
#include "AudioNode.h"

#include "AudioConnection.h"
#include "AudioPort.h"
#include "MidiConnection.h"
#include "MidiPort.h"

AudioNode::AudioNode (const juce::Uuid& identity)
    : RoutingNode (identity)
{
    juce::ignoreUnused (unusedFlag);
}

AudioNode::~AudioNode() = default;

bool AudioNode::isChainLink()
{
    juce::Array<RoutingNode*> up, down;
    getUpstreamNodes (up);
    getDownstreamNodes (down);
    return up.size() == 1 && down.size() == 1;
}

// Takes the first downstream node and ignores further ones, so the answer is unambiguous only
// where the path does not branch.
RoutingNode* AudioNode::getChainSuccessor()
{
    return getDownstreamList().isEmpty() ? nullptr : getDownstreamList().getFirst();
}

void AudioNode::prepareBlock (int blockSize)
{
    if (sizesOutputs)
        for (int i = audioOutputs.size(); --i >= 0;)
        {
            auto& buffer = audioOutputs.getUnchecked (i)->getBuffer();
            buffer.setSize (buffer.getNumChannels(), blockSize);
        }

    // A count left over from the last block would make the first push add to old samples instead
    // of replacing them.
    for (int i = audioInputs.size(); --i >= 0;)
        audioInputs.getUnchecked (i)->getBuffer().resetCounts();

    for (int i = midiInputs.size(); --i >= 0;)
        midiInputs.getUnchecked (i)->resetCounts();

    for (int i = audioOutputs.size(); --i >= 0;)
        audioOutputs.getUnchecked (i)->getBuffer().resetCounts();

    for (int i = midiOutputs.size(); --i >= 0;)
        midiOutputs.getUnchecked (i)->resetCounts();

    RoutingNode::prepareBlock (blockSize);
}

void AudioNode::process()
{
    for (int i = audioInputs.size(); --i >= 0;)
        audioInputs.getUnchecked (i)->getBuffer().clearUnwritten();

    for (int i = midiInputs.size(); --i >= 0;)
        if (midiInputs.getUnchecked (i)->getWrittenCount() == 0)
            midiInputs.getUnchecked (i)->getMidiBuffer().clear();

    processAudio();

    for (int i = audioOutputs.size(); --i >= 0;)
        audioOutputs.getUnchecked (i)->pushToConnections();

    for (int i = midiOutputs.size(); --i >= 0;)
    {
        auto* port = midiOutputs.getUnchecked (i);

        for (int c = port->getNumConnections(); --c >= 0;)
            port->getTypedConnection (c)->push();
    }

    // Comes last, so the pushes above are complete before downstream nodes are released.
    releaseDownstream();
}

// Reserving for the largest expected block spares AudioConnection::push from growing an input's
// storage while audio runs.
void AudioNode::reserveBlock (int blockSize)
{
    for (auto* port : audioOutputs)
    {
        auto& buffer = port->getBuffer();
        buffer.prepare (buffer.getNumChannels(), blockSize);
    }

    // Connections fill inputs from their own storage, so that must hold a block too.
    for (auto* port : audioInputs)
    {
        auto& buffer = port->getBuffer();
        buffer.prepare (buffer.getNumChannels(), blockSize);
    }

    for (auto* port : midiInputs)
        port->getMidiBuffer().ensureSize (reservedMidiBytes);

    for (auto* port : midiOutputs)
        port->getMidiBuffer().ensureSize (reservedMidiBytes);
}

// Adds this node's latency to the slowest path above it: upstream totals of 100 and 300 with an
// own latency of 64 give 364. The recursion ends at nodes without upstream connections, so the
// graph must be free of cycles.
int AudioNode::getTotalLatency()
{
    int latency = 0;
    auto& inputList = getInputs();

    for (int p = inputList.size(); --p >= 0;)
    {
        auto* port = inputList[p];

        for (int c = port->getNumConnections(); --c >= 0;)
            if (auto* node = dynamic_cast<AudioNode*> (port->getConnection (c)->getUpstreamNode()))
                latency = juce::jmax (latency, node->getTotalLatency());
    }

    return latency + getLatency();
}

void AudioNode::setCompensationDelays()
{
    for (int p = audioInputs.size(); --p >= 0;)
    {
        auto* port = audioInputs.getUnchecked (p);

        for (int c = port->getNumConnections(); --c >= 0;)
            alignOutputDelays (dynamic_cast<AudioNode*> (port->getConnection (c)->getUpstreamNode()));
    }
}

// Finds the largest latency among the nodes directly fed by this one's audio outputs, then delays
// each connection by the difference. Targets with latencies 64 and 0 get delays 0 and 64. The
// first pass must cover every output before any delay is set.
void AudioNode::alignOutputDelays (AudioNode* node)
{
    if (node == nullptr)
        return;

    auto latencyOf = [] (AudioConnection* connection)
    {
        auto* downstreamNode = dynamic_cast<AudioNode*> (connection->getDownstreamNode());
        return downstreamNode != nullptr ? downstreamNode->getLatency() : 0;
    };

    int largest = 0;

    for (int p = node->audioOutputs.size(); --p >= 0;)
    {
        auto* port = node->audioOutputs.getUnchecked (p);

        for (int c = port->getNumConnections(); --c >= 0;)
            largest = juce::jmax (largest, latencyOf (port->getTypedConnection (c)));
    }

    for (int p = node->audioOutputs.size(); --p >= 0;)
    {
        auto* port = node->audioOutputs.getUnchecked (p);

        for (int c = port->getNumConnections(); --c >= 0;)
        {
            auto* connection = port->getTypedConnection (c);
            connection->setDelay (largest - latencyOf (connection));
        }
    }
}

// Other kinds of port fail the cast and are skipped; audio connections refit their matrices to the
// current channel counts.
void AudioNode::updatePortConnections()
{
    for (auto* ports : {&getInputs(), &getOutputs()})
        for (int p = ports->size(); --p >= 0;)
            if (auto* port = dynamic_cast<AudioPort*> ((*ports)[p]))
                for (int c = port->getNumConnections(); --c >= 0;)
                    port->getConnection (c)->update();
}
