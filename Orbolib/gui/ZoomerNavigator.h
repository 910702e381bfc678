#pragma once

#include "ZoomerNavigatorRect.h"

#include <memory>

class Zoomer;
class Zoomed;

/** The overview strip of a zoomer: the content's picture, dimmed outside the visible part. The
    picture is made again only when the content or the strip's size changes. */
class ZoomerNavigator : public juce::Component, private juce::ChangeListener, public juce::ChangeBroadcaster
{
public:
    explicit ZoomerNavigator (Zoomer& zoomer);
    ~ZoomerNavigator() override;

    ZoomerNavigatorRect& getRect() { return rect; }
    const juce::Image* getOverview() const { return overview.get(); }

    /** Places the rectangle, sets its edges and pictures the content again when it changed. */
    void refresh();

    /** How many pictures were made. */
    int getNumOverviewRenders() const { return renders; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refresh(); }
    void updateOverview();

    std::unique_ptr<juce::Image> overview;
    Zoomer& zoomer;
    ZoomerNavigatorRect rect;
    // Weak: a new zoomed made where a deleted one lived must not pass for it.
    juce::WeakReference<Zoomed> picturedZoomed;
    int picturedRevision = -1;
    juce::Point<int> picturedSize;
    int renders = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomerNavigator)
};
