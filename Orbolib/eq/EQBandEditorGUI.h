#pragma once

#include "DynamicBandSliders.h"
#include "SideChainSourceChooser.h"

#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/BevelOverlayComp.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <map>
#include <memory>

class EQScene;
class EQSceneBand;
class Parameter;

/**
    The one-row editor of a band: power, solo, name, the static and dynamics settings, linear
    phase and delete. Each slider drives the same parameter of every selected band (this band
    alone while no band is selected), each band's parameter under its own instance's locks.
    Message thread only.
*/
class EQBandEditorGUI : public AudioItemComp
{
public:
    explicit EQBandEditorGUI (EQSceneBand* band);
    ~EQBandEditorGUI() override;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The sliders in layout order: the twelve slots' sliders, then linear phase. */
    juce::Array<ParameterSlider*> getSliders() const;
    DynamicBandThresholdSlider& getThresholdSlider() { return *threshold; }
    DynamicBandRatioSlider& getRatioSlider() { return *ratio; }
    SideChainSourceChooser& getSideChainChooser() { return *sideChainChooser; }
    BevelOverlayComp& getOverlay() { return *overlay; }

private:
    /** The selected bands, or this band alone while the selection holds none. */
    juce::Array<EQSceneBand*> getEditedBands() const;

    /** Gives every other selected band this band's muted state, each under its own instance's locks. */
    void copyPowerToSelection();

    juce::WeakReference<EQSceneBand> band;
    juce::WeakReference<EQScene> scene;

    std::unique_ptr<ToolbarSlider> frequency, gain, width, type, channel;
    std::unique_ptr<DynamicBandThresholdSlider> threshold;
    std::unique_ptr<DynamicBandRatioSlider> ratio;
    std::unique_ptr<ToolbarSlider> attack, release, bypassDynamics, range, linearPhase;
    std::unique_ptr<SideChainSourceChooser> sideChainChooser;
    std::unique_ptr<BevelOverlayComp> overlay;

    // The power click is delivered under this band's locks; its copies wait until they are released.
    bool deliveringPowerClick = false, powerCopyPending = false;

    // Which band each driven parameter belongs to, for its instance's locks.
    std::map<const Parameter*, juce::WeakReference<EQSceneBand>> parameterBands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandEditorGUI)
};
