#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FlexibleEnvelope;

/**
    A small drawing of a whole envelope with each segment's "time" and "vol" applied, stretched
    to the component. Levels decide which way a segment bends, as the renderer does. Holds the
    envelope weakly; draws nothing once it is gone. Message thread only.
*/
class FlexibleEnvelopeOverViewUI : public juce::ChangeListener, public juce::Component
{
public:
    explicit FlexibleEnvelopeOverViewUI (FlexibleEnvelope& envelope);
    ~FlexibleEnvelopeOverViewUI() override;

    /** The outline drawn for that size (not yet closed to the bottom), empty without segments. */
    juce::Path createCurve (int width, int height) const;

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::WeakReference<FlexibleEnvelope> envelope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexibleEnvelopeOverViewUI)
};
