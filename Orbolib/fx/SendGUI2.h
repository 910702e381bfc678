#pragma once

#include "Orbolib/gui/ToolbarSlider.h"

class Send;

/**
    The gain control of one send, labelled with the sender's name and veiled while the send is
    muted. Shift-click (also after a shift-drag, whose gain change stays undoable) toggles the
    send's mute, not undoably, under the processing lock; a popup click does nothing here. Holds
    the send weakly.
*/
class SendGUI2 : public ToolbarSlider
{
public:
    SendGUI2 (Send& send, const juce::String& label);
    ~SendGUI2() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    Send* getSend() const { return send.get(); }

private:
    juce::WeakReference<Send> send;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SendGUI2)
};
