#pragma once

#include "Loop.h"
#include "MarkerGUI.h"
#include "RegionGUI.h"

#include "Orbolib/core/ClassMessageBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The handles of a loop's markers and the views of its regions over the full width of a time
    line. It takes no clicks itself: it listens to its children's events, turns a right-button
    drag into a range selection and a double click into a picked position, both told to the
    loop's listeners.
*/
class LoopGUI : public juce::Component, public juce::ChangeListener, public ClassMessageListener
{
public:
    explicit LoopGUI (Loop* loopToShow);
    ~LoopGUI() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override { rebuild(); }
    void handleClassMessage (ClassMessageBroadcaster*, int) override {}

    /** Tells the loop's listeners of a span, both ends normalised. */
    virtual void rangeSelected (double start, double end);

    /** Makes the handles and region views anew from the loop's markers and regions. */
    virtual void rebuild();

    void resized() override;
    void childBoundsChanged (juce::Component*) override { repaint(); }
    void paintOverChildren (juce::Graphics& g) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    Loop* getLoop() const { return loop.get(); }
    const juce::OwnedArray<MarkerGUI>& getMarkerHandles() const noexcept { return markerHandles; }
    const juce::OwnedArray<RegionGUI>& getRegionViews() const noexcept { return regionViews; }

private:
    bool hasArea() const { return getWidth() > 0 && getHeight() > 0; }
    void clearViews();

    bool dragging = false;
    int dragStartX = 0;
    int dragDistance = 0;
    juce::WeakReference<Loop> loop;
    juce::OwnedArray<RegionGUI> regionViews;
    juce::OwnedArray<MarkerGUI> markerHandles;

    JUCE_DECLARE_NON_COPYABLE (LoopGUI)
};
