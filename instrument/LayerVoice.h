#pragma once

#include "instrument/SoundSource.h"
#include "instrument/Voice.h"

#include "Orbolib/core/ModulationSourceRenderer.h"
#include "Orbolib/fx/VoiceChainState.h"

#include <memory>
#include <vector>

class ModulationSource;
class PadVoice;
class PadVoiceHost;
class SoundSetup;

/**
    One note of one layer: waits out the predelay, renders the layer's modulation sources for this
    voice, lets the sample kernel play the sound, runs the layer's "voiceFX" chain, applies the
    choke fade and mixes into the layer's connected port, else into its "layerFX" bus.

    Made by its layer on the message thread (renderers and player set up once per voice object);
    started, rendered, released, choked and reset on the audio thread, where it allocates nothing.
    The layer stays alive while the voice is out of its pool (the pool retains it), so the voice
    holds it by reference.
*/
class LayerVoice : public Voice
{
public:
    /** Element records the per-voice chain state holds from construction. */
    static constexpr int chainCapacity = 16;

    explicit LayerVoice (SoundSetup& layer);
    ~LayerVoice() override;

    /** Holds its note slot. */
    bool isOnNoteSlot() const override { return getNoteSlot() >= 0; }

    bool render (int numSamples, int startOffset, const juce::AudioPlayHead::PositionInfo& transport,
                 bool lastSlice) override;
    void release (int delaySamples) override;
    void choke() override;

    /** Ends the chain state and the player's uses; a pad voice that listed it drops it. */
    void reset() override;

    bool isFading() const override { return fade != 0.0f; }
    void start (const VoiceParameterSet* parameters) override;
    void reserveChainState() override;

    //==============================================================================
    /**
        The predelay in frames: compensation + latency + truncate (rate × (c|c| + h|h|)), with c and
        h used within -1..1 (0 when not finite), the sum taken in double (a non-finite sum as 0)
        and the result limited to 0..INT_MAX.
    */
    static int computePredelay (double padValue, double layerValue, double sampleRate, int compensation,
                                int latency) noexcept;

    /** The layer's "predelay" with its voice-constant connections (the kernel's rule). */
    double getLayerPredelayValue() const noexcept;

    SoundSetup& getLayer() const noexcept { return layer; }
    int getPredelayTotal() const noexcept { return delayLength; }
    int getPredelayCountdown() const noexcept { return delayRemaining; }
    int getReleaseCountdown() const noexcept { return releaseCountdown; }
    float getFade() const noexcept { return fade; }
    const juce::AudioPlayHead::PositionInfo& getTimebase() const noexcept { return timebase; }
    int getNumRenderers() const noexcept { return (int)renderers.size(); }
    ModulationSourceRenderer* getRenderer (int index) const noexcept;
    SoundSource* getSoundSource() const noexcept { return soundSource.get(); }
    VoiceChainState& getChainState() noexcept { return voiceChain; }

    /** Whether a renderer plays a source that has left its list (deleted, waiting for its
        users). Message thread. */
    bool holdsSourceOutsideItsList() const;

    /** The pad voice that took it, or null. */
    PadVoice* getParent() const noexcept { return parent; }

private:
    friend class PadVoice;

    void renderModulation (int numFrames, int offset) noexcept;
    void releaseRenderers() noexcept;
    void mix (SSE2Buffer& frames, int numFrames, int offset, bool lastSlice) noexcept;
    PadVoiceHost* findHost() const noexcept;

    SoundSetup& layer;
    juce::AudioPlayHead::PositionInfo timebase;
    float fade = 0.0f;
    int releaseCountdown = 0;
    double voiceRate = 44100.0; // the rate at start, for the beat position
    std::vector<std::unique_ptr<ModulationSourceRenderer>> renderers;
    std::vector<juce::WeakReference<ModulationSource>> rendererSources; // message thread only
    std::unique_ptr<SoundSource> soundSource;
    VoiceChainState voiceChain{chainCapacity};
    PadVoice* parent = nullptr;
    bool chainRunning = false;

    JUCE_DECLARE_NON_COPYABLE (LayerVoice)
};
