#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ContextEditor;
class MultiFXBar;
class MultiFXSubChain;

/**
    The full editor of a sub-chain: a context editor beside the sub-chain's bar, with a divider
    between them whose position the sub-chain keeps as "barwidth". The context editor is made
    once the editor sits under a context-editor manager. Holds the sub-chain weakly. Message
    thread only.
*/
class MultiFXSubChainEditor : public juce::Component,
                              public juce::ComponentBoundsConstrainer,
                              public juce::ComponentListener
{
public:
    /** The limits of either side, as a fraction of the width. */
    static constexpr double minimumFraction = 0.1;
    static constexpr double maximumFraction = 0.9;

    explicit MultiFXSubChainEditor (MultiFXSubChain& subChain);
    ~MultiFXSubChainEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    /** Stores the bar's share of the width in the sub-chain when the bar was resized. */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    /** A stored bar width limited to what the layout allows (0.25 when not finite). */
    static double limitBarWidth (double barWidth);

    MultiFXSubChain* getSubChain() const;
    MultiFXBar& getBar() { return *bar; }
    ContextEditor* getContextEditor() const { return contextEditor.get(); }
    juce::StretchableLayoutResizerBar& getDivider() { return *divider; }
    juce::StretchableLayoutManager& getLayout() { return layout; }

private:
    std::unique_ptr<juce::ResizableBorderComponent> resizer;
    juce::WeakReference<MultiFXSubChain> subChain;
    std::unique_ptr<MultiFXBar> bar;
    std::unique_ptr<ContextEditor> contextEditor;
    std::unique_ptr<juce::StretchableLayoutResizerBar> divider;
    juce::StretchableLayoutManager layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXSubChainEditor)
};
