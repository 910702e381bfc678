/*
 * Looks the channel's current name up among the analyser's switches on each call; a vanished
 * analyser or an unknown name means hidden.
 */
#include "StereoAnalyzerChannel.h"

#include "StereoAnalyzer.h"

StereoAnalyzerChannel::StereoAnalyzerChannel (StereoAnalyzer* analyser, juce::Colour initialColour)
    : AnalyserChannel (analyser, initialColour)
    , stereoAnalyser (analyser)
{
}

bool StereoAnalyzerChannel::isShown()
{
    if (auto* a = stereoAnalyser.get())
        if (auto* s = a->getSwitches().getSwitch (getName()))
            return s->isOn();
    return false;
}
