#pragma once

#include "Meter.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A view of a Meter, redrawn by its own timer. Wider than high it draws the two channels as
    horizontal bars with their holds and dB readouts of the holds; otherwise two vertical bars.
    A mouse-up resets the meter's hold. A view whose meter is gone draws only its background.
*/
class MeterGUI : public juce::Component,
                 public juce::ChangeListener,
                 public juce::Timer,
                 public juce::SettableTooltipClient
{
public:
    explicit MeterGUI (Meter& meter);
    ~MeterGUI() override;

    /** The readout of a hold: "-inf" for 0, else its level in dB with two decimals. */
    static juce::String getHoldText (double hold);

    /** Restarts the redraw timer with the meter's interval. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Restarts the redraw timer with another interval. */
    void setRefreshInterval (int milliseconds);

    void timerCallback() override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    Meter* getMeter() const { return meter.get(); }

private:
    void paintHorizontal (juce::Graphics& g, Meter& m);
    void paintVertical (juce::Graphics& g, Meter& m);
    void updateTextImage (double firstChannelHold, double secondChannelHold, int height);

    juce::WeakReference<Meter> meter;

    static constexpr int textImageWidth = 100;
    juce::Image textImage;
    double shownHolds[2] = {-1.0, -1.0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterGUI)
};
