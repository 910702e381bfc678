/*
 * Lays out an envelope's compact row with one slider for each segment parameter that is switched
 * into it, plus a small overview of the curve. Change messages go to the base row first; the
 * sliders are then rebuilt only if the cached segments no longer match the envelope's. Each
 * rebuild ends in a new layout, since the slider count decides how much width the overview gets.
 */
#include "EnvelopeSegmentModulationsGUIHorz.h"
#include "EnvelopeSegmentModulationsGUI.h"
#include "FlexibleEnvelope.h"

EnvelopeSegmentModulationsGUIHorz::EnvelopeSegmentModulationsGUIHorz (FlexibleEnvelope& env)
    : ModulationSourceGUI (env)
    , envelope (&env)
    , overview (std::make_unique<FlexibleEnvelopeOverViewUI> (env))
{
    addAndMakeVisible (*overview);
    env.addChangeListener (this);
    rebuildSliders();
}

EnvelopeSegmentModulationsGUIHorz::~EnvelopeSegmentModulationsGUIHorz()
{
    if (auto* env = envelope.get())
        env->removeChangeListener (this);
    sliders.clear();
    overview.reset();
}

FlexibleEnvelope* EnvelopeSegmentModulationsGUIHorz::getEnvelope() const
{
    return envelope.get();
}

void EnvelopeSegmentModulationsGUIHorz::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    ModulationSourceGUI::changeListenerCallback (source);

    auto* env = envelope.get();
    if (env == nullptr || EnvelopeSegmentModulationsGUI::sameSegments (cache, *env))
        return;

    rebuildSliders();
}

void EnvelopeSegmentModulationsGUIHorz::rebuildSliders()
{
    cache.clear();
    // The old sliders point at parameters of segments that may be gone, so they go before new ones
    // are made.
    sliders.clear();

    auto* env = envelope.get();
    if (env == nullptr)
        return;

    cache = EnvelopeSegmentModulationsGUI::segmentsOf (*env);

    for (auto& ref : cache)
        if (auto* s = ref.get())
        {
            // Time comes before volume, so a segment with both switched in gets two neighbouring
            // sliders in that order.
            for (auto [inMacro, parameter] : {std::pair<bool, Parameter*> (s->isTimeInMacro(), &s->time),
                                              std::pair<bool, Parameter*> (s->isVolumeInMacro(), &s->vol)})
                if (inMacro)
                {
                    auto* slider = sliders.add (new ToolbarSlider (0, parameter, s->getName(), false));
                    slider->setShowIconOnlyOnHover (true);
                    addAndMakeVisible (slider);
                }
        }

    // The row's own size has not changed, so no resize would come by itself to place the new
    // sliders.
    resized();
}

void EnvelopeSegmentModulationsGUIHorz::resized()
{
    // The base layout runs first because the bounds set below replace its own.
    ModulationSourceGUI::resized();

    const int h = getHeight();
    const int w = getWidth();

    getIconButton().setBounds (0, 0, h, h);
    getMuteButton().setBounds (h, 0, h, h);
    getSoloButton().setBounds (0, 0, 0, 0);
    getSoloButton().setVisible (false);
    getNameLabel().setBounds (2 * h, 0, labelWidth, h);

    int x = getNameLabel().getRight();
    for (auto* slider : sliders)
    {
        slider->setBounds (x, 0, h, h);
        x += h;
    }

    getDeleteButton().setBounds (w - h, 0, h, h);

    // The overview takes 80 percent of what is left, centred. With a 400 by 24 row and two
    // sliders, x is 48 + 60 + 48 = 156, f is 400 - 156 - 24 = 220, and the overview is 176 by 19
    // at (178, 2). In a row that is too narrow f turns negative, and the width is held at 0.
    const int f = w - x - h;
    const int fw = (int)(0.8 * f);
    const int fh = (int)(0.8 * h);
    if (overview != nullptr)
        overview->setBounds (x + (f - fw) / 2, (h - fh) / 2, juce::jmax (0, fw), fh);
}
