#pragma once

#include "RectComp.h"

#include "Orbolib/core/ClassMessageBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Zoomer;

/**
    Attached to a drawing component (the content): zooms it with the wheel about the mouse,
    pans it with the middle button (or space) and sizes it inside its frame, the Zoomer that
    shows it. Zooms are at least 1 (the content fills the frame) and at most a maximum per axis;
    an axis whose maximum is below 1 is not managed. Offsets are fractions of the frame's size.
*/
class Zoomed : public juce::MouseListener,
               private juce::ComponentListener,
               public juce::ChangeBroadcaster,
               public ClassMessageBroadcaster,
               public juce::ComponentBoundsConstrainer
{
public:
    /** With listenToMouse, takes the mouse events of the content and its children. */
    Zoomed (juce::Component* content, bool listenToMouse);
    ~Zoomed() override;

    juce::Component* getContent() const { return content.getComponent(); }
    Zoomer* getZoomer() const { return zoomer; }

    /** Store the maximum and send a change message when it differs. */
    void setMaxXZoom (float newMax);
    void setMaxYZoom (float newMax);

    virtual float getMaxYZoom() { return maxYZoom; }
    virtual float getMaxXZoom() { return maxXZoom; }
    /** The frame's size: the content's parent. */
    virtual int getBaseWidth();
    virtual int getBaseHeight();
    virtual bool keepsAspectRatio() { return false; }
    /** A new overview picture for a navigator of that size, or null. */
    virtual std::unique_ptr<juce::Image> createOverviewImage (int width, int height);

    /** Zooms by the factors about a point in content coordinates, keeping it in place. */
    void zoomAbout (float x, float y, bool notify, float xFactor, float yFactor);

    /** Sizes and places the content in its frame from the zoom state (only when shown). */
    void updateSize();

    /** Zooms 1, offsets 0. */
    void resetZoom();

    /** Owners call it when the drawing changes, so navigators picture it again. */
    void contentChanged();
    int getContentRevision() const { return contentRevision; }

    float getXZoom() const;
    float getYZoom() const;
    float getXOffset() const;
    float getYOffset() const;

    /** Stores a zoom state here and in the zoomer (no sizing). */
    void setZoomState (float newXZoom, float newYZoom, float newXOffset, float newYOffset);

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    RectComp& getBand() { return band; }

protected:
    virtual void zoomChanged() {}

private:
    friend class Zoomer;

    static bool isManaged (float maximum) { return maximum >= 1.0f; }
    bool isPanGesture (const juce::MouseEvent& e) const;
    void componentMovedOrResized (juce::Component&, bool, bool) override { sendChangeMessage(); }
    void componentBeingDeleted (juce::Component& component) override;

    float xOffset = 0.0f, yOffset = 0.0f;
    float xZoom = 1.0f, yZoom = 1.0f;
    juce::Point<int> bandStart;
    RectComp band;
    juce::ComponentBoundsConstrainer minimumSize;
    juce::ComponentDragger dragger;
    juce::Component::SafePointer<juce::Component> content;
    Zoomer* zoomer = nullptr;
    float maxXZoom = 0.0f, maxYZoom = 0.0f;
    bool listensToMouse;
    bool panning = false;
    int contentRevision = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Zoomed)
    JUCE_DECLARE_NON_COPYABLE (Zoomed)
};
