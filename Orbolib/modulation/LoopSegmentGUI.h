#pragma once

#include "AutomationNode.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The curve from a node to the next one, with a small curve handle: a vertical drag bends the
    curve, a popup click offers the curve modes and "mirror y". Only the handle takes the mouse.
*/
class LoopSegmentGUI : public juce::Component, public juce::ChangeListener
{
public:
    explicit LoopSegmentGUI (AutomationNode* node);
    ~LoopSegmentGUI() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Spans the node to the next one plus a handle size each side; needs a loop editor parent. */
    void updateBounds();

    void buildCurvePath (juce::Path& path, float xOffset) const;

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    enum MenuIds
    {
        linearId = 1,
        exponentialId = 2,
        flexId = 3,
        sineId = 4,
        mirrorId = 5
    };

    /** The curve menu, the current mode ticked. */
    juce::PopupMenu createCurveMenu() const;

    /** Acts on a chosen id of the curve menu; 0 does nothing. */
    void applyCurveMenuResult (int result);

    /** Shows a menu and answers the chosen id; tests set it to choose without a modal loop. */
    static std::function<int (juce::PopupMenu&)> menuHook;

    juce::Rectangle<int> getHandleArea() const { return handleArea; }
    AutomationNode* getNode() const { return node.get(); }

private:
    int handleSize() const;

    juce::WeakReference<AutomationNode> node;
    int lastDragY = 0;
    bool selectOnMouseUp = false;
    bool active = false;
    juce::Rectangle<int> handleArea;

    JUCE_DECLARE_NON_COPYABLE (LoopSegmentGUI)
};
