#pragma once

#include <juce_events/juce_events.h>

class RoutingNode;
class RoutingWebRenderer;

/** One group of node chains that may run side by side; each chain lists its nodes upstream first. */
class RenderStage
{
public:
    explicit RenderStage (RoutingWebRenderer& owner);
    ~RenderStage();

    juce::OwnedArray<juce::Array<RoutingNode*>> chains;
    int count = 0;
    RoutingWebRenderer& renderer;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (RenderStage)
};

/** Fills an array with every node of a graph. */
class RoutingNodeListSource
{
public:
    virtual ~RoutingNodeListSource() = default;
    virtual void fillNodeList (juce::Array<RoutingNode*>& nodes) = 0;
};

/**
    Holds the order in which the graph's nodes run, each after every node upstream of it, and
    renders one block over it on the calling thread.
*/
class RoutingWebRenderer : public juce::ChangeBroadcaster, public juce::WaitableEvent
{
public:
    /** The partition into stages stops once the list holds more than this many. */
    static constexpr int maxStages = 50000;

    RoutingWebRenderer();
    ~RoutingWebRenderer() override;

    virtual int reservedQuery() { return 0; }

    /** Partitions the nodes into stages of chains whose upstream nodes all ran in earlier stages. */
    virtual void buildStages (const juce::Array<RoutingNode*>& nodes, juce::OwnedArray<RenderStage>& stages);

    /** Empties the order, under the renderer lock. */
    virtual void clearOrder();

    /**
        Orders the root and every node upstream of it so that each comes after all of its upstream
        nodes. Nodes a scan cannot place (neighbour lists that disagree) are appended in the
        pending set's order, so the build always ends.
    */
    static void buildOrder (juce::Array<RoutingNode*>& order, RoutingNode* root,
                            const juce::Array<RoutingNode*>& nodeList);

    /** Prepares every node of the order for the next block (audio thread). */
    void setBlockSize (int blockSize) noexcept;

    /** Runs every node of the order once, in order, each under its lock (audio thread). */
    void renderBlock() noexcept;

    void setNodeListSource (RoutingNodeListSource* source) { nodeListSource = source; }
    RoutingNodeListSource* getNodeListSource() const noexcept { return nodeListSource; }

    const juce::Array<RoutingNode*>& getOrder() const noexcept { return order; }
    int getRenderPosition() const noexcept { return renderPosition; }
    int getBlockSize() const noexcept { return blockSize; }
    bool isEnabled() const noexcept { return enabled; }
    juce::CriticalSection& getRendererLock() noexcept { return rendererLock; }

protected:
    juce::OwnedArray<RenderStage> stages;
    juce::OwnedArray<juce::Thread> workers;
    int workerCount = 0;
    RoutingNodeListSource* nodeListSource = nullptr;
    juce::Array<RoutingNode*> order;
    int renderPosition = 0;
    int finishedWorkers = 0;
    int blockSize = 0;
    bool enabled = true;
    int reservedField = 0;
    juce::CriticalSection rendererLock;

    JUCE_DECLARE_NON_COPYABLE (RoutingWebRenderer)
};
