#pragma once

#include "Orbolib/gui/ModulationSourceGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"

class EnvelopeFollowerModulationSource;

/** The follower's row in a source list: the source row with attack, release and gain. Message thread only. */
class EnvelopeFollowerModulationSourceInlineUI : public ModulationSourceGUI
{
public:
    explicit EnvelopeFollowerModulationSourceInlineUI (EnvelopeFollowerModulationSource& follower);
    ~EnvelopeFollowerModulationSourceInlineUI() override;

    void resized() override;

    EnvelopeFollowerModulationSource* getFollower() const;

    ToolbarSlider gainSlider;
    ToolbarSlider attackSlider;
    ToolbarSlider releaseSlider;

private:
    juce::WeakReference<EnvelopeFollowerModulationSource> follower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeFollowerModulationSourceInlineUI)
};
