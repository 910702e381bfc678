/*
 * Adds three sliders, bound directly to the LFO's tempo, freq and phase, to the common source row
 * and leaves their placement to the shared row layout.
 */
#include "LFOInlineGUI.h"
#include "LFO.h"
#include "SourceRowLayout.h"

LFOInlineGUI::LFOInlineGUI (LFO& lfo)
    : ModulationSourceGUI (lfo)
    , tempoSlider (3, &lfo.getTempo(), {}, false)
    , freqSlider (1, &lfo.getFreq(), {}, true)
    , phaseSlider (2, &lfo.getPhase(), "phase", false)
{
    addAndMakeVisible (tempoSlider);
    addAndMakeVisible (freqSlider);
    addAndMakeVisible (phaseSlider);
}

LFOInlineGUI::~LFOInlineGUI() = default;

void LFOInlineGUI::resized()
{
    layOutSourceRowWithSliders (*this, tempoSlider, freqSlider, phaseSlider);
}
