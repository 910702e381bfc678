#pragma once

#include "FlexibleEnvelopeOverViewUI.h"

#include "Orbolib/gui/ModulationSourceGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <memory>

class FlexibleEnvelope;
class FlexibleEnvelopeSegment;

/**
    The compact row of an envelope in source lists: the source row, a "time" or "vol" slider for
    each segment switched into it, and an overview of the envelope. The sliders are rebuilt only
    when the membership or order of the segments changes. Message thread only.
*/
class EnvelopeSegmentModulationsGUIHorz : public ModulationSourceGUI
{
public:
    explicit EnvelopeSegmentModulationsGUIHorz (FlexibleEnvelope& envelope);
    ~EnvelopeSegmentModulationsGUIHorz() override;

    FlexibleEnvelope* getEnvelope() const;
    int getNumSliders() const { return sliders.size(); }
    ToolbarSlider* getSlider (int index) const { return sliders[index]; }
    FlexibleEnvelopeOverViewUI& getOverview() { return *overview; }

    /** Width of the name label: two of the look's units. */
    static constexpr int labelWidth = 60;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void rebuildSliders();

    juce::WeakReference<FlexibleEnvelope> envelope;
    juce::Array<juce::WeakReference<FlexibleEnvelopeSegment>> cache;
    juce::OwnedArray<ToolbarSlider> sliders;
    std::unique_ptr<FlexibleEnvelopeOverViewUI> overview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeSegmentModulationsGUIHorz)
};
