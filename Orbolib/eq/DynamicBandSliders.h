#pragma once

#include "Orbolib/gui/ToolbarSlider.h"

class EQSceneBand;

/**
    The band editor's threshold slider (the detector's "threshold"): a popup click offers the
    modulation items and "bandpass detector", which switches the band's band-pass detector.
    Every other release is the slider's own. Message thread only.
*/
class DynamicBandThresholdSlider : public ToolbarSlider
{
public:
    /** Not used by the modulation items (100 and up). */
    static constexpr int bandPassDetectorId = 99;

    explicit DynamicBandThresholdSlider (EQSceneBand& band);
    ~DynamicBandThresholdSlider() override;

    void buildMenu (juce::PopupMenu& menu);
    void applyMenu (int result);

    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<EQSceneBand> band;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicBandThresholdSlider)
};

/** The band editor's ratio slider: a popup click offers only the modulation items. */
class DynamicBandRatioSlider : public ToolbarSlider
{
public:
    explicit DynamicBandRatioSlider (EQSceneBand& band);
    ~DynamicBandRatioSlider() override;

    void buildMenu (juce::PopupMenu& menu);
    void applyMenu (int result);

    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<EQSceneBand> band;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicBandRatioSlider)
};
