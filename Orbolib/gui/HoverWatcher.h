#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Tells a component when the mouse comes over it or any of its children and when it leaves
    them all. A separate listener, not the component itself: a component listening to its own
    children would also receive their wheel events and hand them to its parent a second time.
    It says "off" once more when it goes while on, so a view deleted under the mouse puts out
    what it lit. Message thread only.
*/
class HoverWatcher : private juce::MouseListener
{
public:
    HoverWatcher (juce::Component& watched, std::function<void (bool)> onChange);
    ~HoverWatcher() override;

    bool isHovered() const { return hovered; }

private:
    void mouseEnter (const juce::MouseEvent&) override { set (true); }
    // Moving onto a child sends the exit of the old component before the enter of the new one.
    void mouseExit (const juce::MouseEvent&) override { set (false); }

    void set (bool on);

    juce::Component& component;
    std::function<void (bool)> changed;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE (HoverWatcher)
};
