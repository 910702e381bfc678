#pragma once

#include "MultiFXChainElemtGUI.h"

#include <memory>

class MultiFxChainUI;
class SplitChain;
class ToolbarSlider;

/**
    The tile of a split chain: the element tile with the rows of branches A and B stacked under
    its connection list, solo switches for the branches and the "type" slider. Every mouse event
    inside a row is left to that row; the tile's height follows the rows. Holds the split weakly.
    Message thread only.
*/
class SplitChainUI : public MultiFXChainElemtGUI
{
public:
    explicit SplitChainUI (SplitChain& split);
    ~SplitChainUI() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Fits the tile's height to the connection list, both rows and the header. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    SplitChain* getSplit() const;
    MultiFxChainUI& getRowA() { return *rowA; }
    MultiFxChainUI& getRowB() { return *rowB; }
    ToolbarSlider& getModeSlider() { return *modeSlider; }
    SoloButton& getSoloA() { return *soloA; }
    SoloButton& getSoloB() { return *soloB; }

protected:
    int getWantedHeight() override;

private:
    juce::WeakReference<SplitChain> split;
    std::unique_ptr<MultiFxChainUI> rowA;
    std::unique_ptr<MultiFxChainUI> rowB;
    std::unique_ptr<ToolbarSlider> modeSlider;
    std::unique_ptr<SoloButton> soloA;
    std::unique_ptr<SoloButton> soloB;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitChainUI)
};
