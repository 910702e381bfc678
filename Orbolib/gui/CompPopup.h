#pragma once

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The one floating window in which popups appear under the control that opened them. The window
    owns its content: a new content deletes the one it replaces. Its lock and history are those
    of the anchor, and it hides at once when the anchor is deleted, so its edits never fall back
    to the default lock.
*/
class CompPopup : public juce::DeletedAtShutdown,
                  public juce::Component,
                  private juce::Timer,
                  private juce::ChangeListener,
                  private juce::ComponentListener,
                  public LockSource,
                  public HistorySource
{
public:
    ~CompPopup() override;

    JUCE_DECLARE_SINGLETON (CompPopup, false)

    /** Shows the window for the anchor. A non-null content becomes the window's own content and
        the previous one is deleted; with null the current content stays. A null anchor keeps the
        current one, as does the window itself or a component inside it. */
    void showFor (std::unique_ptr<juce::Component> content, juce::Component* anchor);

    /** Places the window under its anchor and fades it in. */
    void show();

    /** Fades the window out; it takes no clicks from now on. */
    void hide();

    /** When the window exists, hides it after that many milliseconds, or at once for 0. */
    static void closeAfter (int milliseconds);

    /** Stops the close timer (while a popup edits text). */
    void stopClosing();

    /** The content, owned by the window, or null. */
    juce::Component* getContent() const { return content.get(); }

    /** The anchor while it lives, or null. */
    juce::Component* getAnchor() const { return anchor.getComponent(); }

    /** The alpha the window is fading to: 0.7 while shown, 0 when hiding or hidden. */
    float getTargetAlpha() const { return targetAlpha; }

    /** Whether the close timer runs, and its time. */
    bool isClosing() const { return isTimerRunning(); }
    int getCloseTime() const { return getTimerInterval(); }

    juce::CriticalSection& getLock() override;
    OrboHistory* getHistory() override;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    static constexpr float shownAlpha = 0.7f;
    static constexpr int fadeMs = 500;
    static constexpr int closeDelayMs = 1000;

private:
    CompPopup();

    juce::Rectangle<int> targetBounds() const;
    void hideNow();

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

    std::unique_ptr<juce::Component> content;
    juce::Component::SafePointer<juce::Component> anchor;
    float targetAlpha = 0.0f;
    bool followingAnimator = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompPopup)
};
