#pragma once

#include "AutomationLoop.h"
#include "AutomationNode.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AutomationNodeGUI;

/**
    The curve editor of an automation loop: positions run left to right, values top to bottom.
    Owns one node handle and one segment component per node; lasso, double click adds a node.
    The loop is held weakly: once it is gone the editor draws its background only and does nothing.
*/
class AutomationLoopGUI : public juce::AsyncUpdater,
                          public juce::Component,
                          public juce::ChangeListener,
                          public juce::LassoSource<AutomationNode*>
{
public:
    explicit AutomationLoopGUI (AutomationLoop* loop);
    ~AutomationLoopGUI() override;

    /** Re-reads the loop's nodes; new handles only when membership changes, a reorder keeps them. */
    void rebuild();

    /** The loop's own segment editor for the node. */
    juce::Component* createSegmentComponent (AutomationNode* node);

    /** The layout pass: segments, then handles, then a repaint; nothing without area. */
    void handleAsyncUpdate() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    juce::SelectedItemSet<AutomationNode*>& getLassoSelection() override;
    void findLassoItemsInArea (juce::Array<AutomationNode*>& results,
                               const juce::Rectangle<int>& area) override;

    AutomationLoop* getLoop() const { return loop.get(); }
    int getNumNodeHandles() const { return nodeHandles.size(); }
    AutomationNodeGUI* getNodeHandle (int index) const { return nodeHandles[index]; }
    int getNumSegments() const { return segments.size(); }
    juce::Component* getSegment (int index) const { return segments[index]; }
    int indexOfSegment (const juce::Component* segment) const;

    /** The background: the look's base colour at half brightness. */
    static juce::Colour backgroundColour();

private:
    bool hasArea() const { return getWidth() > 0 && getHeight() > 0; }

    juce::WeakReference<AutomationLoop> loop;
    juce::LassoComponent<AutomationNode*> lasso;
    juce::OwnedArray<AutomationNodeGUI> nodeHandles;
    juce::OwnedArray<juce::Component> segments;
    juce::Array<juce::WeakReference<AutomationNode>> cachedNodes;
    bool lassoActive = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutomationLoopGUI)
    JUCE_DECLARE_NON_COPYABLE (AutomationLoopGUI)
};
