#pragma once

#include "Marker.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A narrow handle that drags one marker across its parent, whose width spans the marker's whole
    range. Every finished drag, a still click too, is one undo step "marker change".
*/
class MarkerGUI : public juce::ChangeListener, public juce::Component
{
public:
    static constexpr int handleWidth = 10;

    /** The offset is the x inside the handle where its line is drawn. */
    explicit MarkerGUI (Marker* markerToShow, int handleOffsetInPixels = 0);
    ~MarkerGUI() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    virtual void paintHandle (juce::Graphics& g);
    virtual void handleMouseDown (const juce::MouseEvent& e);
    virtual void handleMouseDrag (const juce::MouseEvent& e);
    virtual void handleMouseUp (const juce::MouseEvent& e);

    /** Places the handle over the marker's position in the parent. */
    virtual void updateBounds();

    void paint (juce::Graphics& g) override { paintHandle (g); }
    void mouseDown (const juce::MouseEvent& e) override { handleMouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { handleMouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) override { handleMouseUp (e); }
    void parentSizeChanged() override { updateBounds(); }

    Marker* getMarker() const { return marker.get(); }
    int getHandleOffset() const noexcept { return handleOffset; }

protected:
    /** Without a parent of some area a drag distance has no position. */
    bool parentHasArea() const;

    float positionAtMouseDown = 0.0f;
    const int handleOffset;
    juce::WeakReference<Marker> marker;

    JUCE_DECLARE_NON_COPYABLE (MarkerGUI)
};
