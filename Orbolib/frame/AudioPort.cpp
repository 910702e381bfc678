/*
 * Decides which ports may be joined and passes finished blocks down the connections. A connection
 * is accepted only between an input and an output whose nodes stay free of cycles, and the order
 * set by sortConnections is the one pushToConnections walks backwards.
 */
#include "AudioPort.h"

#include "AudioConnection.h"
#include "AudioNode.h"

#include <algorithm>

AudioPort::AudioPort (PortList& ownerList, int portDirection)
    : TypedNodePort<AudioConnection> (ownerList, portDirection)
    , audioNode (dynamic_cast<AudioNode*> (getOwnerNode()))
{
    colour = juce::Colour (0xff000000);
    buffer.setSize (2, 0);
}

AudioPort::~AudioPort()
{
    masterReference.clear();
}

bool AudioPort::canConnectTo (NodePort* other)
{
    auto* otherPort = dynamic_cast<AudioPort*> (other);

    if (otherPort == nullptr || otherPort->isConnectedTo (this))
        return false;

    const bool thisIsInput = isInputPort();
    const bool otherIsInput = otherPort->isInputPort();

    if (thisIsInput == otherIsInput)
        return false;

    auto* thisNode = getOwnerNode();
    auto* otherNode = otherPort->getOwnerNode();

    if (thisNode == nullptr || otherNode == nullptr)
        return false;

    // Audio would flow from the other node into this one, so the other must not already depend on
    // this node; below, the roles are swapped.
    if (thisIsInput)
        return !otherNode->dependsOn (thisNode);

    return !thisNode->dependsOn (otherNode);
}

void AudioPort::sortConnections()
{
    if (direction != output)
        return;

    std::sort (connections.begin(), connections.end(),
               [] (AudioConnection* a, AudioConnection* b)
               { return a->getInputEnd()->getNumConnections() > b->getInputEnd()->getNumConnections(); });
}

void AudioPort::pushToConnections() noexcept
{
    // After sortConnections this backward walk starts with the connection whose input end has the
    // fewest connections: counts 3, 2, 1 are pushed as 1, 2, 3.
    for (int i = connections.size(); --i >= 0;)
        connections.getUnchecked (i)->push();
}
