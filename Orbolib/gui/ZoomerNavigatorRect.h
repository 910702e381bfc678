#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Zoomer;
class ZoomerNavigator;

/** The visible part of the zoomed content on the navigator strip: drag it to pan, resize it at
    its edges to zoom, right-drag to zoom about a point, double-click to reset. */
class ZoomerNavigatorRect : public juce::ComponentBoundsConstrainer, public juce::Component
{
public:
    static constexpr int borderThickness = 5;

    ZoomerNavigatorRect (ZoomerNavigator& navigator, Zoomer& zoomer);
    ~ZoomerNavigatorRect() override;

    /** Places the rectangle from the zoomed content's position; hidden without a content of some size. */
    void updateRect();

    /** Takes the rectangle's place and size as the zoom state. */
    void applyRectToZoom();

    /** Resizable edges only on the axes that zoom. */
    void updateBorder();

    juce::ResizableBorderComponent& getBorder() { return border; }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
    void resizeStart() override { resizingByBorder = true; }
    void resizeEnd() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    int lastMouseY = 0, lastMouseX = 0;
    ZoomerNavigator& navigator;
    Zoomer& zoomer;
    juce::ResizableBorderComponent border;
    juce::ComponentDragger dragger;
    bool resizingByBorder = false;
    bool placing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomerNavigatorRect)
};
