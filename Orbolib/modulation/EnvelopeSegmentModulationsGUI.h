#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FlexibleEnvelope;
class FlexibleEnvelopeSegment;

/**
    The segment list of an envelope editor: one segment row per segment. Rebuilds its rows only
    when the membership or order of the segments changes. Its list model is its own and answers
    0 rows once the envelope is gone. Message thread only.
*/
class EnvelopeSegmentModulationsGUI : public juce::ListBox, public juce::ChangeListener
{
public:
    explicit EnvelopeSegmentModulationsGUI (FlexibleEnvelope& envelope);
    ~EnvelopeSegmentModulationsGUI() override;

    FlexibleEnvelope* getEnvelope() const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Whether the cached segments are the envelope's live ones in the same order; a cached
        segment that is gone never matches, even when a new one has its address. */
    static bool sameSegments (const juce::Array<juce::WeakReference<FlexibleEnvelopeSegment>>& cached,
                              const FlexibleEnvelope& envelope);

    /** The envelope's live segments in order, held weakly. */
    static juce::Array<juce::WeakReference<FlexibleEnvelopeSegment>>
    segmentsOf (const FlexibleEnvelope& envelope);

private:
    // Forwards to the envelope while it lives, so no row outlives it calling into it.
    class Model : public juce::ListBoxModel
    {
    public:
        explicit Model (EnvelopeSegmentModulationsGUI& owner)
            : owner (owner)
        {
        }
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    private:
        EnvelopeSegmentModulationsGUI& owner;
    };

    juce::WeakReference<FlexibleEnvelope> envelope;
    juce::Array<juce::WeakReference<FlexibleEnvelopeSegment>> cache;
    Model model{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeSegmentModulationsGUI)
};
