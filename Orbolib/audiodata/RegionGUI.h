#pragma once

#include "Region.h"
#include "RegionEndMarkerGUI.h"
#include "RegionStartMarkerGUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A region as a band over its parent view with a title bar that moves the region as a whole;
    its two handles live in the parent view beside it. Every finished move is one undo step
    "region change".
*/
class RegionGUI : public juce::Component, public juce::ChangeListener, public juce::Timer
{
public:
    static constexpr int titleBarHeight = 10;

    RegionGUI (Region* regionToShow, juce::Component* parentView);
    ~RegionGUI() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    /** Spans the region over the parent view and places the handles. */
    void layout();

    /** The first region view carries its title bar at the top, the others at the bottom. */
    void setFirstRow (bool isFirst);
    bool isFirstRow() const noexcept { return firstRow; }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void parentSizeChanged() override { layout(); }
    void enablementChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    Region* getRegion() const { return region.get(); }
    RegionStartMarkerGUI& getStartHandle() noexcept { return startHandle; }
    RegionEndMarkerGUI& getEndHandle() noexcept { return endHandle; }
    float getFillBrightness() const noexcept { return fillBrightness; }

private:
    int getTitleBarY() const { return firstRow ? 0 : getHeight() - titleBarHeight; }
    bool parentHasArea() const;
    void showHandles();

    bool firstRow = false;
    juce::WeakReference<Region> region;
    juce::Component::SafePointer<juce::Component> parent;
    RegionStartMarkerGUI startHandle;
    RegionEndMarkerGUI endHandle;
    float startAtMouseDown = 0.0f;
    float fillBrightness = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (RegionGUI)
};
