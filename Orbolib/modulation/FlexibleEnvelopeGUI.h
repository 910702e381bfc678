#pragma once

#include "AutomationLoopGUI.h"

#include "Orbolib/audiodata/TimeRulerGUI.h"
#include "Orbolib/gui/Zoomed.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FlexibleEnvelope;
class FlexibleEnvelopeSegment;

/**
    The zoomable curve editor of a flexible envelope: its loop editor, a time ruler below and an
    overlay marking the sustain range and the release point. Holds the envelope weakly and draws
    no overlay once it is gone. Message thread only.
*/
class FlexibleEnvelopeGUI : public juce::Component, public juce::ChangeListener
{
public:
    explicit FlexibleEnvelopeGUI (FlexibleEnvelope& envelope);
    ~FlexibleEnvelopeGUI() override;

    FlexibleEnvelope* getEnvelope() const;
    Zoomed& getZoomed() { return zoomed; }
    AutomationLoopGUI& getLoopEditor() { return loopEditor; }
    TimeRulerGUI& getRuler() { return ruler; }

    /** Height of the time ruler under the loop editor. */
    static constexpr int rulerHeight = 10;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** A restored position or value as drawn: limited to 0..1, 0 when not finite. */
    static double drawable (double v);

private:
    juce::WeakReference<FlexibleEnvelope> envelope;
    Zoomed zoomed;
    AutomationLoopGUI loopEditor;
    TimeRulerGUI ruler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexibleEnvelopeGUI)
};
