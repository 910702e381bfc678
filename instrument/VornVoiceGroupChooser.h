#pragma once

#include "Orbolib/core/AudioItemClientTyped.h"
#include "Orbolib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VoiceGroup;

/**
    Links a pad or a layer to a voice group: a "link" button with the menu of the instrument's
    groups ("none" unlinks, "new" makes one), and the linked group's row beside it, made again on
    every change of the link (relinks and undos show at once). Without a group it shows its id
    dimmed. It holds the link weakly. Message thread only.
*/
class VornVoiceGroupChooser : public juce::Component,
                              public juce::ChangeListener,
                              public juce::Button::Listener
{
public:
    VornVoiceGroupChooser (AudioItemClientTyped<VoiceGroup>& reference, const juce::String& id);
    ~VornVoiceGroupChooser() override;

    /** The groups last first (the linked one ticked), "none", "new". */
    void fillLinkMenu (juce::PopupMenu& menu);

    /** In the transaction "change voicegroup", under the lock found from the chooser; nothing
        once the link is gone or for a dismissed menu. */
    void linkMenuResult (int result);

    /** Where the link menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    juce::Component* getRow() const { return row.get(); }
    IconButton& getLinkButton() { return linkButton; }
    const juce::String& getId() const { return id; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    AudioItemClientTyped<VoiceGroup>* getReference() const;

    IconButton linkButton{"link"};
    juce::String id;
    std::unique_ptr<juce::Component> row;
    juce::WeakReference<AudioItemClient> reference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornVoiceGroupChooser)
};
