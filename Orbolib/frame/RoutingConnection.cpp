/*
 * Makes and deletes the links between ports and keeps both ends in step. connect sorts its two
 * ports into output and input, picks the audio or MIDI kind from the output's type, and lists the
 * new object in both ports; disconnect takes it out of both and deletes it. Either way both nodes
 * rebuild their neighbours afterwards.
 */
#include "RoutingConnection.h"

#include "AudioConnection.h"
#include "AudioPort.h"
#include "MidiConnection.h"
#include "MidiPort.h"
#include "RoutingNode.h"

#include <memory>

RoutingNode* RoutingConnection::getUpstreamNode() const
{
    return outputEnd->getOwnerNode();
}

RoutingNode* RoutingConnection::getDownstreamNode() const
{
    return inputEnd->getOwnerNode();
}

RoutingConnection* RoutingConnection::connect (NodePort* a, NodePort* b)
{
    if (a == nullptr || b == nullptr || a == b)
        return nullptr;

    if (a->isInputPort() == b->isInputPort() || a->isConnectedTo (b) || b->isConnectedTo (a))
        return nullptr;

    auto* output = a->isInputPort() ? b : a;
    auto* input = a->isInputPort() ? a : b;

    // Asked of the output end: the MIDI test looks for a cycle only in that direction.
    if (!output->canConnectTo (input))
        return nullptr;

    RoutingConnection* connection = nullptr;

    if (auto* audioOut = dynamic_cast<AudioPort*> (output))
    {
        auto* audioIn = dynamic_cast<AudioPort*> (input);
        if (audioIn == nullptr)
            return nullptr;
        connection = new AudioConnection (*audioOut, *audioIn);
    }
    else if (auto* midiOut = dynamic_cast<MidiPort*> (output))
    {
        auto* midiIn = dynamic_cast<MidiPort*> (input);
        if (midiIn == nullptr)
            return nullptr;
        connection = new MidiConnection (*midiOut, *midiIn);
    }
    else
    {
        return nullptr;
    }

    // Both ports must list the connection before the rebuild below, since a node derives its
    // neighbours from its ports' connections.
    output->addConnection (connection);
    input->addConnection (connection);

    for (auto* node : {output->getOwnerNode(), input->getOwnerNode()})
        if (node != nullptr)
            node->rebuildNeighbours();

    return connection;
}

void RoutingConnection::disconnect (RoutingConnection* connection)
{
    if (connection == nullptr)
        return;

    // Deletes the connection when the function returns, after both ports have dropped it and the
    // nodes have rebuilt, so no list is walked with a deleted entry in it.
    std::unique_ptr<RoutingConnection> owned (connection);
    auto* output = connection->outputEnd;
    auto* input = connection->inputEnd;

    output->removeConnection (connection);
    input->removeConnection (connection);

    for (auto* node : {output->getOwnerNode(), input->getOwnerNode()})
        if (node != nullptr)
            node->rebuildNeighbours();
}
