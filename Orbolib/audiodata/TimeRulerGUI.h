#pragma once

#include "Sequence.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A seconds ruler over a sequence: lines at every beat with their time, finer levels of four
    times as many lines while they stay 10 pixels apart; a left click offers the "snap" switch.
*/
class TimeRulerGUI : public juce::Component, public juce::ChangeListener
{
public:
    explicit TimeRulerGUI (Sequence* sequenceToShow);
    ~TimeRulerGUI() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    static constexpr int snapId = 1;

    /** The menu of the ruler: "snap", ticked as the sequence snaps. */
    juce::PopupMenu createMenu() const;

    /** Acts on a chosen menu id; 0 and unknown ids do nothing. */
    void menuItemChosen (int id);

    /** Shows the menu when set (tests answer here), else the screen. */
    static std::function<int (juce::PopupMenu&)> menuHook;

    Sequence* getSequence() const { return sequence.get(); }

private:
    juce::WeakReference<Sequence> sequence;

    JUCE_DECLARE_NON_COPYABLE (TimeRulerGUI)
};
