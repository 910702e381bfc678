#pragma once

class NodePort;
class RoutingNode;

/**
    A connection joins one output port to one input port and is listed in both. Connections are
    made and removed only through connect and disconnect, which keep both nodes' neighbour lists
    current; a port that is destroyed disconnects its connections first, so no connection outlives
    an end.
*/
class RoutingConnection
{
public:
    virtual ~RoutingConnection() = default;

    NodePort* getOutputEnd() const noexcept { return outputEnd; }
    NodePort* getInputEnd() const noexcept { return inputEnd; }

    /** The node that owns the output end. */
    RoutingNode* getUpstreamNode() const;
    /** The node that owns the input end. */
    RoutingNode* getDownstreamNode() const;

    /** Hands the output end's block to the input end (audio thread). */
    virtual void push() noexcept = 0;

    /** Called whenever a node refreshes its ports. */
    virtual void update() {}

    /**
        Joins two ports of one type, in either order, when the output end's canConnectTo agrees and
        the two are not an output and an output, an input and an input, or already connected.
        Returns the new connection, or null when refused. Message thread, while no block renders.
    */
    static RoutingConnection* connect (NodePort* a, NodePort* b);

    /** Removes the connection from both ends, rebuilds both nodes' neighbours and deletes it. */
    static void disconnect (RoutingConnection* connection);

protected:
    RoutingConnection (NodePort& output, NodePort& input) noexcept
        : outputEnd (&output)
        , inputEnd (&input)
    {
    }

private:
    NodePort* outputEnd;
    NodePort* inputEnd;

    RoutingConnection (const RoutingConnection&) = delete;
    RoutingConnection& operator= (const RoutingConnection&) = delete;
};
