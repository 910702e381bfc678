#pragma once

#include "Orbolib/gui/BevelOverlayComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VoiceGroup;

/**
    The meter of a voice group: the sounding voices and the limit as "3/64", polled every 100 ms
    from the group's atomic count; a vertical drag sets the limit (1..128, not undoable), a double
    click chokes every voice. It takes the limit from the group only when made. Message thread.
*/
class VoiceRead : public juce::Slider, private juce::Timer
{
public:
    static constexpr int pollMs = 100;

    explicit VoiceRead (VoiceGroup& group);
    ~VoiceRead() override;

    /** What the meter draws: the count last polled, "/", the limit. */
    juce::String getShownText() const;

    void valueChanged() override;
    juce::String getTextFromValue (double value) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    BevelOverlayComp overlay;
    int shownCount = 0;
    juce::WeakReference<VoiceGroup> group;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceRead)
};
