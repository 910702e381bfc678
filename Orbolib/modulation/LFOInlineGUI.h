#pragma once

#include "Orbolib/gui/ModulationSourceGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"

class LFO;

/** The LFO's row in a source list: the source row with "tempo", "freq" and "phase". Message thread only. */
class LFOInlineGUI : public ModulationSourceGUI
{
public:
    explicit LFOInlineGUI (LFO& lfo);
    ~LFOInlineGUI() override;

    void resized() override;

    ToolbarSlider tempoSlider;
    ToolbarSlider freqSlider;
    ToolbarSlider phaseSlider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOInlineGUI)
};
