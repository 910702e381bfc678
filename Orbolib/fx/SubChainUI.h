#pragma once

#include "MultiFXChainElemtGUI.h"

#include <memory>

class MultiFxChainUI;
class MultiFXSubChain;

/**
    The tile of a sub-chain: the element tile with the nested chain's row in a raised bevel under
    its connection list. Every mouse event inside the row is left to the row; the tile's height
    follows it; no drop highlight of its own. Holds the sub-chain weakly. Message thread only.
*/
class SubChainUI : public MultiFXChainElemtGUI
{
public:
    explicit SubChainUI (MultiFXSubChain& subChain);
    ~SubChainUI() override;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Fits the tile's height to the connection list, the nested row and the header. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    MultiFXSubChain* getSubChain() const;
    MultiFxChainUI& getNestedRow() { return *nestedRow; }

protected:
    int getWantedHeight() override;

private:
    juce::WeakReference<MultiFXSubChain> subChain;
    std::unique_ptr<MultiFxChainUI> nestedRow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubChainUI)
};
