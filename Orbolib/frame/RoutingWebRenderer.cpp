/*
 * Sorts the nodes of a routing graph into a run order, renders that order on the calling thread,
 * and can split the nodes into stages of chains. buildOrder is static and works only on the array
 * it is given, while setBlockSize and renderBlock work on the member order. For each block,
 * setBlockSize rewinds the render position and prepares the nodes, then renderBlock moves the
 * position to the end. A second renderBlock without a setBlockSize between them therefore runs
 * nothing.
 */
#include "RoutingWebRenderer.h"

#include "RoutingNode.h"

RenderStage::RenderStage (RoutingWebRenderer& owner)
    : renderer (owner)
{
}

RenderStage::~RenderStage()
{
    for (int i = chains.size(); --i >= 0;)
        chains.remove (i);
}

RoutingWebRenderer::RoutingWebRenderer()
    : juce::WaitableEvent (false)
{
    juce::ignoreUnused (workerCount, finishedWorkers, reservedField);
}

RoutingWebRenderer::~RoutingWebRenderer()
{
    // The order only points at nodes, so clearing it deletes none of them; workers and stages are
    // owned, and removing them deletes them.
    order.clear();

    for (int i = workers.size(); --i >= 0;)
        workers.remove (i);

    for (int i = stages.size(); --i >= 0;)
        stages.remove (i);
}

void RoutingWebRenderer::clearOrder()
{
    const juce::ScopedLock sl (rendererLock);
    order.clear();
}

void RoutingWebRenderer::buildOrder (juce::Array<RoutingNode*>& order, RoutingNode* root,
                                     const juce::Array<RoutingNode*>& nodeList)
{
    order.clearQuick();

    if (root == nullptr)
        return;

    juce::Array<RoutingNode*> pending;
    RoutingNode::collectUpstream (root, root, pending);

    // Nodes of the pending set that no source listed still need their counters set, or none of
    // them would ever become ready.
    for (int i = nodeList.size(); --i >= 0;)
        nodeList.getUnchecked (i)->beginOrdering (true);

    // Nodes that are also in nodeList are skipped, so the loop above and this one do not both
    // begin the same node.
    for (int i = pending.size(); --i >= 0;)
        if (!nodeList.contains (pending.getUnchecked (i)))
            pending.getUnchecked (i)->beginOrdering (true);

    while (!pending.isEmpty())
    {
        int ready = -1;

        // The scan runs from the end, so when several nodes are ready, the one last in the pending
        // set is placed first.
        for (int i = pending.size(); --i >= 0;)
            if (pending.getUnchecked (i)->getOrderingCounter() == 0)
            {
                ready = i;
                break;
            }

        if (ready < 0)
        {
            order.addArray (pending);
            break;
        }

        auto* node = pending.removeAndReturn (ready);
        // Has to happen before the next scan, which reads the counters again to find a ready node.
        node->releaseOrdering();
        order.add (node);
    }
}

void RoutingWebRenderer::setBlockSize (int newBlockSize) noexcept
{
    blockSize = newBlockSize;
    renderPosition = 0;
    workerCount = 0;
    finishedWorkers = 0;

    for (int i = order.size(); --i >= 0;)
        order.getUnchecked (i)->prepareBlock (newBlockSize);
}

void RoutingWebRenderer::renderBlock() noexcept
{
    if (!enabled)
        return;

    // Rendering stays on the calling thread: no worker is ever made.
    while (renderPosition < order.size())
    {
        auto* node = order.getUnchecked (renderPosition);

        // A node whose inputs are not all done (neighbour lists that disagree with the order) still
        // runs once, in order; waiting here could only hang the audio thread.
        const juce::ScopedLock sl (node->getNodeLock());
        // Advanced before the call, so getRenderPosition already points past the node while it is
        // processing.
        ++renderPosition;
        node->process();
    }
}

void RoutingWebRenderer::buildStages (const juce::Array<RoutingNode*>& nodes,
                                      juce::OwnedArray<RenderStage>& stageList)
{
    juce::Array<RoutingNode*> waiting (nodes);
    auto* current = stageList.add (new RenderStage (*this));

    if (waiting.size() < 2)
        return;

    // done holds the nodes of closed stages, placed those of the stage still being filled. An
    // upstream node counts only once it is in done, so nodes of one stage do not wait on each
    // other's chains.
    juce::Array<RoutingNode*> done, placed;

    auto allUpstreamDone = [&done] (RoutingNode* node)
    {
        for (auto* up : node->getUpstreamList())
            if (!done.contains (up))
                return false;
        return true;
    };

    for (;;)
    {
        RoutingNode* picked = nullptr;

        for (int i = waiting.size(); --i >= 0;)
            if (allUpstreamDone (waiting.getUnchecked (i)))
            {
                picked = waiting.getUnchecked (i);
                break;
            }

        // Also ends the loop for nodes that wait on each other: nothing is picked then, and each
        // pass adds another stage.
        if (stageList.size() > maxStages)
            return;

        if (picked != nullptr)
        {
            auto* chain = current->chains.add (new juce::Array<RoutingNode*>());
            auto* node = picked;

            for (;;)
            {
                chain->addIfNotAlreadyThere (node);
                waiting.removeAllInstancesOf (node);
                placed.addIfNotAlreadyThere (node);

                auto* successor = node->isChainLink() ? node->getChainSuccessor() : nullptr;

                // The contains test stops a ring of chain links from being followed forever.
                if (successor == nullptr || !successor->isChainLink() || chain->contains (successor))
                    break;

                node = successor;
            }
        }
        else
        {
            // No waiting node can start in this stage, so it is closed: its nodes become done,
            // which may free others for the next one.
            done.addArray (placed);
            placed.clearQuick();
            current = stageList.add (new RenderStage (*this));
        }

        if (waiting.size() < 2)
            return;
    }
}
