#pragma once

#include "IconButton.h"

#include "Orbolib/core/EditLocker.h"
#include "Orbolib/core/MuteSoloItem.h"

/** An icon button that follows one mute/solo item and changes it on a click, with the click's
    delivery to the listeners, under the processing lock above the button. */
class MuteSoloItemButton : public IconButton, private juce::ChangeListener
{
public:
    /** Without an item the button stays inactive. */
    MuteSoloItemButton (const juce::String& iconName, MuteSoloItem* item);
    ~MuteSoloItemButton() override;

    void mouseUp (const juce::MouseEvent& e) override;

    /** The change and the click delivery run under the locker, asked before the lock found from the button. */
    void setEditLocker (EditLocker locker) { editLocker = std::move (locker); }

protected:
    MuteSoloItem* getItem() const { return item.get(); }

    /** Shows the item's state; called whenever it changes. */
    virtual void refresh() = 0;

    /** Changes the item; called under the processing lock. */
    virtual void toggle (MuteSoloItem& item) = 0;

    /** For the constructors of derived classes, whose refresh the base cannot call yet. */
    void startFollowing();

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::WeakReference<MuteSoloItem> item;
    EditLocker editLocker;

    JUCE_DECLARE_NON_COPYABLE (MuteSoloItemButton)
};
