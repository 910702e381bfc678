#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ViewPortScrollbar;

/**
    The kit's scrolling container: owns one content component and shows it shifted by a scroll
    position from 0 to 1 per axis, scrolling along one axis (0 vertical, 1 horizontal), with
    miniature-picture scroll bars. A vertical viewport can size its height to its content up to a
    maximum the user drags at its bottom edge. Positions and the maximum are kept in the UI state
    of the nearest holder under the viewport's component ID.
*/
class ViewPort : public juce::Component,
                 private juce::ComponentListener,
                 private juce::AsyncUpdater,
                 public juce::ComponentBoundsConstrainer
{
public:
    static constexpr int vertical = 0;
    static constexpr int horizontal = 1;
    static constexpr int maxRestoredHeight = 16384;

    /** Takes ownership of the content. */
    ViewPort (juce::Component* content, int orientation);
    ~ViewPort() override;

    juce::Component* getContent() const { return content.get(); }
    int getOrientation() const { return orientation; }

    /** The position along the scrolling axis. */
    double getScrollPosition() const { return orientation == horizontal ? scrollPositionX : scrollPositionY; }
    double getScrollPositionX() const { return scrollPositionX; }
    double getScrollPositionY() const { return scrollPositionY; }

    /** The width when horizontal, else the height. */
    int getVisibleExtent() const { return orientation == horizontal ? getWidth() : getHeight(); }

    /** Clamp to 0..1; a new value is saved and laid out, the same or a non-finite one does nothing. */
    void setScrollPosition (double position);
    void setScrollPositionX (double position);
    void setScrollPositionY (double position);

    /** The pixels scrolled away along each axis. */
    int getScrollOffsetX() const;
    int getScrollOffsetY() const;

    /** The self-sizing maximum (0 = none), clamped to 0..16384; above 0 the bottom edge shows and
        the viewport takes its fitted height. */
    void setMaxHeight (int newMaxHeight);
    int getMaxHeight() const { return maxHeight; }

    void updateLayout();
    void saveState();
    void restoreState();

    ViewPortScrollbar& getVerticalBar() { return *verticalBar; }
    ViewPortScrollbar& getHorizontalBar() { return *horizontalBar; }
    juce::ResizableEdgeComponent& getEdge() { return *edge; }

    void resized() override;
    void parentHierarchyChanged() override;

    void resizeStart() override;
    void resizeEnd() override;

private:
    int edgeHeight() const;
    int overflowX() const;
    int overflowY() const;
    void applySelfSizing();
    void followEdgeDrag();

    void handleAsyncUpdate() override { updateLayout(); }
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    double scrollPositionY = 0.0;
    double scrollPositionX = 0.0;
    int orientation;
    int maxHeight = 0;
    bool resizing = false;
    bool stateRestored = false;
    std::unique_ptr<juce::ResizableEdgeComponent> edge;
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<ViewPortScrollbar> verticalBar;
    std::unique_ptr<ViewPortScrollbar> horizontalBar;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ViewPort)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewPort)
};
