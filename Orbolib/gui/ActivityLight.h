#pragma once

#include "LimitedRepaintComp.h"

#include "Orbolib/core/ActivitySource.h"

/**
    A light that flashes at its object's activity level on each change message and fades by a
    quarter per repaint of the shared timer. It refers to its object weakly: once the object is
    gone the light stays dark.
*/
class ActivityLight : public LimitedRepaintComp, private juce::ChangeListener
{
public:
    /** A null source gives a light that never lights. */
    explicit ActivityLight (ActivitySource* source);
    ~ActivityLight() override;

    float getBrightness() const { return brightness; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void prepareRepaint() override;

    static constexpr int repaintTicks = 4;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::WeakReference<ActivitySource> source;
    juce::Image litImage;
    float brightness = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityLight)
};
