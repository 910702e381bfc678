#pragma once

#include "EQComponentMenu.h"

#include "Orbolib/gui/IconButton.h"

class EQScenes;
class EQScenesInstanceReference;
class ListItem;

/**
    The shared part of a reference row's analyser and curve buttons: a left click inside a list
    switches the reference in or out of the owner's analyser or curve selection, any other click
    opens the button's menu; the colour tells the state. Holds the reference weakly; once it is
    gone the button changes nothing and opens nothing. Message thread only.
*/
class EQReferenceButton : public IconButton, public juce::ChangeListener
{
public:
    ~EQReferenceButton() override;

    EQScenesInstanceReference* getReference() const;

    /** The selection the button switches: the owner's analyser or curve selection; null when gone. */
    juce::SelectedItemSet<ListItem*>* getOwnerSelection() const;

    /** The reference's "analyser" or "curve" flag (0 when gone). */
    int getFlag() const;

    /** The button's menu; empty when the reference is gone. */
    virtual void buildMenu (EQComponentMenu& menu) = 0;

    /** Acts on a chosen id: "follow selection" turns a flag of 1 into 0 and any other into 1. */
    void applyMenu (int chosenId);

    /** Sets the normal, over and down colours from the reference's state. */
    void updateColours();

    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateColours(); }

    static constexpr int followSelectionId = 1;
    static constexpr int okId = 666;
    static constexpr int inputChannelsId = 1000;
    static constexpr int outputChannelsId = 2000;
    static constexpr int settingsId = 3000;

protected:
    EQReferenceButton (const juce::String& icon, EQScenesInstanceReference* reference, bool forAnalyser);

    /** Adds the "follow selection" item, ticked while the flag is 1. */
    void addFollowItem (juce::PopupMenu& menu) const;

private:
    juce::Colour normalColour() const;

    juce::WeakReference<EQScenesInstanceReference> reference;
    // The owner whose selection is listened to, so it is left even after the reference moved.
    juce::WeakReference<EQScenes> owner;
    const bool analyser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQReferenceButton)
};
