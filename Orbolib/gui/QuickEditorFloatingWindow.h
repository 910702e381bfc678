#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NamableObject;

/**
    The floating, always-on-top window that shows the editor of one model object. Its title
    follows the object's name; it closes when its content, its owner or the host it sits in goes.
    The windows are found again by their owner. Message thread only.
*/
class QuickEditorFloatingWindow : public juce::ResizableWindow,
                                  public juce::ChangeListener,
                                  public juce::ComponentListener,
                                  public juce::Button::Listener,
                                  private juce::Timer
{
public:
    explicit QuickEditorFloatingWindow (const juce::String& title);
    ~QuickEditorFloatingWindow() override;

    /** Opens a window titled prefix + the owner's name + suffix around the content, which it
        then owns; a content without size gets 100 x 100. */
    static QuickEditorFloatingWindow* showFor (const void* owner, NamableObject* nameOwner,
                                               juce::Component* content, juce::Component* anchor,
                                               const juce::String& prefix, const juce::String& suffix);

    /** Opens a window around the content, inside the slot host found from the anchor when there is
        one, otherwise on the desktop. */
    static QuickEditorFloatingWindow* create (const void* owner, juce::Component* content,
                                              juce::Component* anchor, const juce::String& title);

    /** Shows the last opened live window of the owner; false when there is none. */
    static bool bringToFrontFor (const void* owner);

    /** Deletes every window of the owner, last first. */
    static void closeAllFor (const void* owner);

    /** The open windows, in opening order (closed ones are gone from it at once). */
    static juce::Array<QuickEditorFloatingWindow*> getOpenWindows();

    /** Plugs the windows into the model's static calls. */
    static void install();

    const void* getOwner() const { return owner; }
    juce::Component* getEditedContent() const { return content.getComponent(); }

    /** The command id of the last alert button clicked in the window, or -1. */
    int getResult() const { return result; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentBeingDeleted (juce::Component& component) override;
    void buttonClicked (juce::Button* button) override;

private:
    class WindowList;

    bool isOwnerGone() const;
    void timerCallback() override;

    /** Takes every window of the owner off the open list, hides them, and deletes them once the
        current callback has returned. */
    static void closeLater (const void* owner, QuickEditorFloatingWindow* alsoThis);

    juce::String titlePrefix, titleSuffix;
    const void* owner = nullptr;
    juce::WeakReference<NamableObject> nameOwner;
    bool hadNameOwner = false;
    juce::Component::SafePointer<juce::Component> content;
    juce::Component::SafePointer<juce::Component> slotHost;
    int result = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickEditorFloatingWindow)
};
