#pragma once

#include "SendGUI2.h"

#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/HoverWatcher.h"

class Bus;
class Send;

/**
    One column of a receiving strip: the send's mute button, showing whether the sender is a pad
    or a layer, above its gain slider. While the pointer is over the column the target bus is
    highlighted; a column that goes while lit puts the highlight out. Holds the send weakly.
*/
class SendGUI : public AudioItemComp
{
public:
    SendGUI (Send& send, const juce::String& label);
    ~SendGUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    Send* getSend() const { return send.get(); }
    SendGUI2& getSlider() { return slider; }

private:
    void setTargetLit (bool on);

    juce::WeakReference<Send> send;
    SendGUI2 slider;
    juce::WeakReference<Bus> litTarget;
    // Last, so it goes first and can still put out the highlight.
    HoverWatcher hover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SendGUI)
};
