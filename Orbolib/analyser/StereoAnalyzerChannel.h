#pragma once

#include "AnalyserChannel.h"

class StereoAnalyzer;

/** A channel of a stereo analyser's own list: shown while the switch of its name is on. */
class StereoAnalyzerChannel : public AnalyserChannel
{
public:
    StereoAnalyzerChannel (StereoAnalyzer* analyser, juce::Colour colour);

    /** Whether the analyser's switches hold a switch named like the channel that is on. */
    bool isShown() override;

private:
    juce::WeakReference<StereoAnalyzer> stereoAnalyser;
};
