/*
 * Counts out a layer voice's start delay, release and choke fade sample by sample without writing
 * any audio. start arms the counters and the chain state, release and choke change them, and
 * render ends the voice through finishVoice when one runs out.
 */
#include "instrument/LayerVoiceStandIn.h"
#include "instrument/Layer.h"
#include "instrument/VoiceGroup.h"

LayerVoiceStandIn::LayerVoiceStandIn (SoundSetup& owner)
    : layer (owner)
{
}

LayerVoiceStandIn::~LayerVoiceStandIn()
{
    chainState.end();
}

void LayerVoiceStandIn::start (const ClassicParameters*) // audio thread
{
    delayLength = juce::jmax (0, layer.getStartDelay());
    delayRemaining = delayLength;
    // -1 means no release is pending, as 0 already means ending at the next sample after the
    // delay.
    releaseCountdown = -1;
    fading = false;
    gain = 1.0f;
    chainRunning = chainState.start (layer.getVoiceFX());
}

bool LayerVoiceStandIn::render (int numSamples, int, const juce::AudioPlayHead::PositionInfo&, bool) // audio thread
{
    // Without a group the step is 1, so a fade ends on its first sample.
    const auto step = getGroup() != nullptr ? getGroup()->getFadeStep() : 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (delayRemaining > 0)
        {
            --delayRemaining;
            continue;
        }

        // Counts only after the start delay: with 10 delay samples left and a release of 5, the
        // voice ends at index 15.
        if (releaseCountdown >= 0 && releaseCountdown-- == 0)
        {
            finishVoice (*this);
            return true;
        }

        if (fading)
        {
            gain = juce::jlimit (0.0f, 1.0f, gain - step);
            if (gain <= 0.0f)
            {
                finishVoice (*this);
                return true;
            }
        }
    }

    return false;
}

void LayerVoiceStandIn::release (int delaySamples)
{
    releaseCountdown = juce::jmax (0, delaySamples);
}

void LayerVoiceStandIn::choke()
{
    if (delayRemaining > 0)
    {
        finishVoice (*this);
        return;
    }

    if (!fading)
    {
        fading = true;
        gain = 1.0f;
    }
}

void LayerVoiceStandIn::reset()
{
    // After a reset the voice holds no use of any chain element.
    chainState.end();
    chainRunning = false;
    fading = false;
    releaseCountdown = -1;
    delayRemaining = 0;
}

void LayerVoiceStandIn::reserveChainState()
{
    chainState.reserve (layer.getVoiceFX());
}
