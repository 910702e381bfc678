#pragma once

#include "instrument/Voice.h"

#include "Orbolib/fx/VoiceChainState.h"

class SoundSetup;

/**
    A silent layer voice until the sample kernel plays sounds: it keeps the start delay, release
    deferral and choke fade of a real one, and runs the layer's per-voice chain state.
*/
class LayerVoiceStandIn : public Voice
{
public:
    explicit LayerVoiceStandIn (SoundSetup& layer);
    ~LayerVoiceStandIn() override;

    bool render (int numSamples, int startOffset, const juce::AudioPlayHead::PositionInfo& transport,
                 bool lastSlice) override;
    void release (int delaySamples) override;
    void choke() override;
    void reset() override;
    bool isFading() const override { return fading; }
    void start (const ClassicParameters* trigger) override;
    void reserveChainState() override;

    VoiceChainState& getChainState() { return chainState; }

private:
    SoundSetup& layer;
    VoiceChainState chainState{0};
    int releaseCountdown = -1;
    bool fading = false;
    bool chainRunning = false;
    float gain = 1.0f;
};
