#pragma once

#include "Send.h"
#include "SendGUI.h"

#include "Orbolib/gui/BevelOverlayComp.h"

class Bus;

/**
    The strip of a bus editor that shows, one 24-pixel column each, the sends that reach the bus
    from selected senders, in the order in which they took the bus. It rebuilds on every message
    of the bus's own send list and of the bus's receivers; a message that leaves the shown sends
    as they are (a gain moving) keeps the columns. Holds the bus weakly. Message thread only.
*/
class Receives : public juce::Component, public juce::ChangeListener
{
public:
    explicit Receives (Bus& bus);
    ~Receives() override;

    /** Makes the columns of the sends to show now, unless they are the ones shown. */
    void rebuild();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    int getNumViews() const { return views.size(); }
    SendGUI* getView (int index) const { return views[index]; }

private:
    struct Shown
    {
        juce::WeakReference<Send> send;
        juce::String label;
        juce::String icon;
        bool operator== (const Shown& other) const
        {
            return send.get() == other.send.get() && label == other.label && icon == other.icon;
        }
    };

    juce::Array<Shown> sendsToShow() const;

    juce::WeakReference<Bus> bus;
    juce::OwnedArray<SendGUI> views;
    juce::Array<Shown> shown;
    BevelOverlayComp overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Receives)
};
