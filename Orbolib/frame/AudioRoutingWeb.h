#pragma once

#include "RoutingWebRenderer.h"

class RoutingNode;

/** The renderer of a graph with a root node: the order is built from the root at every prepare. */
class AudioRoutingWeb : public RoutingWebRenderer
{
public:
    explicit AudioRoutingWeb (RoutingNode* root = nullptr);
    ~AudioRoutingWeb() override;

    /** Rebuilds the order from the root over the source's nodes (the root alone without a source);
        without a root the order stays as it is. */
    virtual void rebuildOrder();

    /** Gives every audio node of the order storage for blocks of up to n samples (message thread). */
    void reserveNodes (int blockSize);

    void setRootNode (RoutingNode* newRoot) noexcept { rootNode = newRoot; }
    RoutingNode* getRootNode() const noexcept { return rootNode; }

    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    double getSampleRate() const noexcept { return sampleRate; }
    void setPreparedBlockSize (int size) noexcept { preparedBlockSize = size; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

private:
    RoutingNode* rootNode;
    juce::int64 reservedField = 0;
    double sampleRate = 0.0;
    int preparedBlockSize = 0;
    juce::Array<RoutingNode*> unusedFirst;
    juce::Array<RoutingNode*> unusedSecond;

    JUCE_DECLARE_NON_COPYABLE (AudioRoutingWeb)
};
