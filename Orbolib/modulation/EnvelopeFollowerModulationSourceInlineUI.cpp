/*
 * Builds the follower's inline row: three sliders bound directly to its gain, attack and release
 * parameters, placed by the shared source row layout.
 */
#include "EnvelopeFollowerModulationSourceInlineUI.h"
#include "EnvelopeFollowerModulationSource.h"
#include "SourceRowLayout.h"

EnvelopeFollowerModulationSourceInlineUI::EnvelopeFollowerModulationSourceInlineUI (
    EnvelopeFollowerModulationSource& f)
    : ModulationSourceGUI (f)
    , gainSlider (1, &f.getGain(), {}, false)
    , attackSlider (1, &f.getAttack(), {}, false)
    , releaseSlider (1, &f.getRelease(), {}, false)
    , follower (&f)
{
    addAndMakeVisible (attackSlider);
    addAndMakeVisible (releaseSlider);
    addAndMakeVisible (gainSlider);
}

EnvelopeFollowerModulationSourceInlineUI::~EnvelopeFollowerModulationSourceInlineUI() = default;

EnvelopeFollowerModulationSource* EnvelopeFollowerModulationSourceInlineUI::getFollower() const
{
    // Null once the follower has been deleted, as the row holds it weakly.
    return follower.get();
}

void EnvelopeFollowerModulationSourceInlineUI::resized()
{
    // The argument order sets the order on screen, which differs from the member order.
    layOutSourceRowWithSliders (*this, attackSlider, releaseSlider, gainSlider);
}
