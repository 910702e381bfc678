#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ViewPort;

/** A miniature picture of the viewport's whole content with the visible part marked; a press
    jumps there, a drag or a wheel turn scrolls (also over the content, except over sliders). */
class ViewPortNavigator : public juce::Component, private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    /** The largest side of the picture; a larger content is pictured smaller. */
    static constexpr int maxSnapshotSide = 4096;

    explicit ViewPortNavigator (ViewPort& viewport);
    ~ViewPortNavigator() override;

    /** The visible part in the navigator's coordinates; empty without content or viewport area. */
    juce::Rectangle<int> getVisibleRect() const;

    const juce::Image& getSnapshot() const { return snapshot; }

    /** How many pictures of the content were taken. */
    int getNumSnapshots() const { return snapshots; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    void takeSnapshot();
    static bool isOverSlider (const juce::MouseEvent& e);
    bool isInShownBar() const;

    void handleAsyncUpdate() override { takeSnapshot(); }
    // Scrolling only moves the content: its picture stays.
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            triggerAsyncUpdate();
    }
    void componentChildrenChanged (juce::Component&) override { triggerAsyncUpdate(); }

    juce::WeakReference<ViewPort> viewport;
    juce::Component::SafePointer<juce::Component> content;
    juce::Image snapshot;
    double dragStartY = 0.0;
    double dragStartX = 0.0;
    int snapshots = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewPortNavigator)
};
