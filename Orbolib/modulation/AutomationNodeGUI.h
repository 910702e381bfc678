#pragma once

#include "AutomationNode.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AutomationLoopGUI;

/**
    The round handle of one node: selects, drags the selected nodes (with the loop's ripple
    options) and removes a free node on double click. Holds the node weakly.
*/
class AutomationNodeGUI : public juce::Component, public juce::ChangeListener
{
public:
    AutomationNodeGUI (AutomationNode* node, AutomationLoopGUI& editor);
    ~AutomationNodeGUI() override;

    /** Centres the handle on the node's position and value, each drawn limited to 0..1. */
    void updateBounds();

    /** Moves the node from its drag start; tells whether the value changed and returns whether the
        position changed. */
    bool moveNode (double valueDelta, double positionDelta, bool snap, bool* valueChanged = nullptr);

    /** Records the node's value and position as the start of a drag. */
    void rememberStart();

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    AutomationNode* getNode() const { return node.get(); }

private:
    juce::WeakReference<AutomationNode> node;
    AutomationLoopGUI& editor;
    double startValue = 0.0;
    double startPosition = 0.0;
    bool selectOnMouseUp = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (AutomationNodeGUI)
};
