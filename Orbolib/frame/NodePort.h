#pragma once

#include "Orbolib/core/AudioItem.h"

#include <juce_graphics/juce_graphics.h>

class PortList;
class RoutingConnection;
class RoutingNode;

/** One end point of a node for audio or MIDI; it joins its port list when made and leaves it when destroyed.
 */
class NodePort : public AudioItem
{
public:
    enum Direction
    {
        input = 0,
        output = 1
    };

    NodePort (PortList& list, int direction);
    ~NodePort() override;

    virtual bool canConnectTo (NodePort* other) = 0;
    virtual int getNumConnections() const = 0;
    /** The connection at the index; the caller keeps the index below getNumConnections. */
    virtual RoutingConnection* getConnection (int index) const = 0;
    virtual int getReservedValue() const { return -1; }
    /** True when one of the connections leads to the other port. */
    virtual bool isConnectedTo (const NodePort* other) const;
    virtual void sortConnections() {}

    /** The end of the connection at the index that is not this port. */
    NodePort* getOtherEnd (int index) const;

    /** An input when the list it is in is its owner's input list; without an owner the direction decides. */
    bool isInputPort() const;

    int getDirection() const noexcept { return direction; }
    juce::Colour getColour() const noexcept { return colour; }
    PortList* getPortList() const;
    RoutingNode* getOwnerNode() const;

    void prepare (int, double) override {}
    void releaseResources() override {}
    juce::String getIconName() const override { return "jack"; }
    juce::String getBaseTypeName() const override { return "routingnodeport"; }

protected:
    friend class RoutingConnection;

    /** Lists a connection of this port's type; connect has checked the type. */
    virtual void addConnection (RoutingConnection* connection) = 0;
    virtual void removeConnection (RoutingConnection* connection) = 0;

    /** Disconnects every connection; each typed port calls it from its own destructor. */
    void disconnectAll();

    int direction;
    juce::Colour colour{juce::Colours::transparentBlack};

private:
    juce::WeakReference<PortList> portList;
    juce::WeakReference<RoutingNode> owner;

    JUCE_DECLARE_NON_COPYABLE (NodePort)
};

/** A port whose connections are of one type. */
template <typename ConnectionType> class TypedNodePort : public NodePort
{
public:
    using NodePort::NodePort;

    ~TypedNodePort() override { disconnectAll(); }

    int getNumConnections() const override { return connections.size(); }
    RoutingConnection* getConnection (int index) const override { return connections.getUnchecked (index); }
    ConnectionType* getTypedConnection (int index) const { return connections.getUnchecked (index); }

protected:
    void addConnection (RoutingConnection* connection) override
    {
        connections.addIfNotAlreadyThere (static_cast<ConnectionType*> (connection));
    }

    void removeConnection (RoutingConnection* connection) override
    {
        connections.removeAllInstancesOf (static_cast<ConnectionType*> (connection));
    }

    juce::Array<ConnectionType*> connections;
};
