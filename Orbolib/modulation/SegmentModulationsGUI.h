#pragma once

#include "Orbolib/core/NamableObject.h"
#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AutomationLoop;
class FlexibleEnvelopeSegment;

/**
    One row of the segment list: the segment's name, its "time" and "vol" sliders and the "clock"
    and "volume" switches that put them into the envelope's compact row. Lit while the segment is
    selected. Holds the segment and its loop weakly. Message thread only.
*/
class SegmentModulationsGUI : public juce::Component,
                              public juce::ChangeListener,
                              public juce::Button::Listener
{
public:
    explicit SegmentModulationsGUI (FlexibleEnvelopeSegment& segment);
    ~SegmentModulationsGUI() override;

    FlexibleEnvelopeSegment* getSegment() const;

    NamableObjectLabel& getNameLabel() { return nameLabel; }
    ToolbarSlider& getTimeSlider() { return timeSlider; }
    ToolbarSlider& getVolumeSlider() { return volSlider; }
    IconButton& getClockButton() { return clockButton; }
    IconButton& getVolumeButton() { return volumeButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

private:
    juce::WeakReference<FlexibleEnvelopeSegment> segment;
    juce::WeakReference<AutomationLoop> loop;
    ToolbarSlider timeSlider;
    ToolbarSlider volSlider;
    NamableObjectLabel nameLabel;
    IconButton volumeButton{"volume"};
    IconButton clockButton{"clock"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentModulationsGUI)
};
