#pragma once

#include "MuteSoloItemButton.h"

/**
    Toggles an item's muted flag and follows it. Mode 0 lights the "power" icon while the item is
    audible, mode 1 the "mute" icon while it is muted. A click is one undo step "toggle mute".
*/
class MuteButton : public MuteSoloItemButton
{
public:
    /** Without an item the button stays inactive. */
    explicit MuteButton (MuteSoloItem* item);

    /** 1 shows "mute", 0 "power"; other values keep the icon. */
    void setMode (int newMode);
    int getMode() const { return mode; }

    void paintOverChildren (juce::Graphics& g) override;

private:
    void refresh() override;
    void toggle (MuteSoloItem& item) override;

    int mode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteButton)
};
