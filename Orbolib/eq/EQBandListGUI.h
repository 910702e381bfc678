#pragma once

#include "SideChainSourceChooser.h"

#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <memory>

class EQScene;
class EQSceneBand;

/**
    The row of one band in the EQ editor's band list: every control of the band in six lines.
    Its edits change only its band, under the locks of the band's instance. Message thread only.
*/
class EQBandListGUI : public AudioItemComp
{
public:
    explicit EQBandListGUI (EQSceneBand* band);
    ~EQBandListGUI() override;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    IconButton& getPreviousButton() { return previousButton; }
    IconButton& getNextButton() { return nextButton; }
    SideChainSourceChooser& getSideChainChooser() { return *sideChainChooser; }

    /** The hover highlight, the muted veil and the outline in the colour of the band's instance. */
    static void paintBandState (juce::Graphics& g, EQSceneBand& band, juce::Rectangle<int> area,
                                float outlineThickness);

    /** The row's sliders in the order of construction. */
    juce::Array<ToolbarSlider*> getSliders() const;

private:
    juce::WeakReference<EQSceneBand> band;
    juce::WeakReference<EQScene> scene;

    std::unique_ptr<ToolbarSlider> frequency, gain, width, type, linearPhase, gainQ, boostRatio, channel;
    std::unique_ptr<ToolbarSlider> threshold, ratio, attack, release, bypassDynamics, range;
    IconButton previousButton{"left"};
    IconButton nextButton{"right"};
    std::unique_ptr<SideChainSourceChooser> sideChainChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandListGUI)
};
