/*
 * Builds the controls directly on the LFO's own parameters, shape and phase loop, so edits need no
 * copying back. The weak reference lets paint() notice that the LFO has gone.
 */
#include "LFOGUI.h"
#include "LFO.h"

#include "Orbolib/gui/BriskoLook.h"

LFOGUI::LFOGUI (LFO& l)
    : lfo (&l)
    , mapEditor (l.getShape())
    , freqSlider (1, &l.getFreq(), {}, true)
    , tempoSlider (2, &l.getTempo(), {}, false)
    , loopView (l.getPhase().getLoop())
    , showsLfo (&l, mapEditor)
{
    addAndMakeVisible (tempoSlider);
    addAndMakeVisible (mapEditor);
    addAndMakeVisible (freqSlider);
    addAndMakeVisible (loopView);
}

LFOGUI::~LFOGUI() = default;

LFO* LFOGUI::getLFO() const
{
    return lfo.get();
}

void LFOGUI::paint (juce::Graphics&)
{
    // Nothing tells the editor when its LFO is deleted; the first paint after finds out.
    if (lfo == nullptr)
        for (auto* child : getChildren())
            child->setVisible (false);
}

void LFOGUI::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int r = BriskoLook::getInstance()->rowHeight;

    tempoSlider.setBounds (0, 0, w / 2, r);
    // freq takes the rest of the row, so an odd width leaves no gap: 201 splits into 100 and 101.
    freqSlider.setBounds (tempoSlider.getRight(), 0, w - tempoSlider.getRight(), r);

    const int top = freqSlider.getHeight();
    // In a very low window the map shrinks to no height, never a negative one.
    mapEditor.setBounds (0, top, w, juce::jmax (0, h - top - loopViewHeight));
    loopView.setBounds (0, top + mapEditor.getHeight(), w, loopViewHeight);
}
