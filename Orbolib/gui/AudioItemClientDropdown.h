#pragma once

#include "IconButton.h"

#include <functional>

class AudioItemClient;

/** The "link" button that chooses the item a reference points at, from the reference's menu:
    the list's items, "none" where allowed, and "new". */
class AudioItemClientDropdown : public IconButton, public juce::ChangeListener
{
public:
    explicit AudioItemClientDropdown (AudioItemClient* client);
    ~AudioItemClientDropdown() override;

    AudioItemClient* getClient() const;

    /** Shows the menu first, then applies the choice in "change item" under the processing lock;
        the button's own click handling is not run. */
    void mouseUp (const juce::MouseEvent& e) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** Where the menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

private:
    juce::WeakReference<AudioItemClient> client;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemClientDropdown)
};
