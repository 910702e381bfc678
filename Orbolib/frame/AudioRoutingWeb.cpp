/*
 * Builds the render order from the root node and reserves block storage along it. Both jobs hold
 * rendererLock while they use the order, and reserveNodes reaches only the nodes of the last
 * rebuild, so rebuildOrder has to run first.
 */
#include "AudioRoutingWeb.h"

#include "AudioNode.h"

AudioRoutingWeb::AudioRoutingWeb (RoutingNode* root)
    : rootNode (root)
{
    juce::ignoreUnused (reservedField);
}

AudioRoutingWeb::~AudioRoutingWeb()
{
    unusedSecond.clear();
    unusedFirst.clear();
}

void AudioRoutingWeb::rebuildOrder()
{
    if (rootNode == nullptr)
        return;

    const juce::ScopedLock sl (rendererLock);
    juce::Array<RoutingNode*> nodes;

    if (nodeListSource != nullptr)
        nodeListSource->fillNodeList (nodes);
    else
        nodes.add (rootNode);

    buildOrder (order, rootNode, nodes);
}

void AudioRoutingWeb::reserveNodes (int newBlockSize)
{
    const juce::ScopedLock sl (rendererLock);

    for (auto* node : order)
        if (auto* audioNode = dynamic_cast<AudioNode*> (node))
            audioNode->reserveBlock (newBlockSize);
}
