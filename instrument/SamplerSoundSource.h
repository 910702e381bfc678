#pragma once

#include "instrument/Sound.h"
#include "instrument/SoundSource.h"

#include <array>
#include <vector>

class ModulationConnection;
class ModulationTarget;
class Parameter;
class SamplerSoundSourceProvider;

/**
    Plays one layer's sampled sound for one voice: fixes the voice-constant part of tune, sample
    start, volume and pan and the start position at start, then per slice builds per-sample
    curves of tune, pan and volume, walks a fractional read position through the sound's region
    (shot, loop, ping-pong, with an optional loop crossfade), reads it with 4-point Hermite
    interpolation and writes stereo pairs (channel 1 first). In scratch mode it plays the
    sound's scratch output.

    Runs on the audio thread under the render lock. From start until it reports ended, restarts,
    resets or goes, it holds an audio use of the sound and of every connection it copied, so a
    deletion of either mid-note waits for it. The provider outlives its players (a layer deletes
    its voices first); its parameters are read directly.
*/
class SamplerSoundSource : public SoundSource
{
public:
    /** The curves, in the order of the per-curve tables. */
    enum CurveIndex
    {
        tuneCurve = 0,
        sampleStartCurve,
        volumeCurve,
        panCurve,
        numCurves
    };

    /** Reads the provider and its current sound; sized for the provider's longest slice, with
        room for the per-sample connections its parameters have now. Message thread. */
    explicit SamplerSoundSource (SamplerSoundSourceProvider& provider);
    ~SamplerSoundSource() override;

    void prepare (int maxFrames) override;
    void start (const VoiceParameterSet* parameters) noexcept override;
    bool render (__m128d* output, int numFrames) noexcept override;
    void reset() noexcept override;

    /** The read position and direction the next slice starts from. */
    double getPosition() const noexcept { return position; }
    bool isForward() const noexcept { return forward; }

    /** Whether a note is playing (started and not ended). */
    bool isPlaying() const noexcept { return playing; }

    /** The voice-constant value of a curve and its part from the sound and the pad. */
    float getConstant (int curve) const noexcept { return curves[(size_t)curve].constant; }
    float getBase (int curve) const noexcept { return curves[(size_t)curve].base; }

    /** How many per-sample connections a curve copied at start, and the room it has for them. */
    int getNumCopiedConnections (int curve) const noexcept { return curves[(size_t)curve].count; }
    int getConnectionRoom (int curve) const noexcept { return (int)curves[(size_t)curve].connections.size(); }

    /** Frames the per-frame buffers hold without growing. */
    int getCapacity() const noexcept { return (int)positions.size(); }

    /** The value combined with the target's voice-constant connections of unmuted sources
        (added, or multiplied by v × d + 1 − d / depthMax). */
    static double applyVoiceConstants (const ModulationTarget& target, double value,
                                       bool* anyApplied = nullptr) noexcept;

    /** The rate a tune value in semitones plays at. */
    static double rateOf (double semitones) noexcept;

    /** Room for per-sample connections beyond those a parameter has when the player is made. */
    static constexpr int spareConnections = 4;

private:
    struct Curve
    {
        Parameter* target = nullptr;
        std::vector<ModulationConnection*> connections;
        int count = 0;
        float constant = 0.0f;
        float base = 0.0f;
        bool additive = true;
        std::vector<double> values;
    };

    struct Region
    {
        double start, end, crossfade;
        int mode;
    };

    void letGo() noexcept;
    void ensureFrames (int numFrames);
    void fillCurve (Curve& curve, int numFrames) noexcept;
    bool volumeSourceEnded() const noexcept;
    int walk (const Region& region, int numFrames) noexcept;
    void renderScratch (BriskoSound& sound, __m128d* output, int numFrames) noexcept;
    void readFrames (const float* first, const float* second, const Region& region, __m128d* output,
                     int numFrames) noexcept;

    std::array<Curve, numCurves> curves;
    double position = 0.0;
    bool forward = true;
    bool playing = false;
    std::vector<double> positions;
    std::vector<double> directions;
    // The sound as the provider had it when the player was made. It is only compared by address
    // with the pool's sounds, never followed before it is found there: a weak reference read on
    // the audio thread would race with the sound's deletion on the message thread.
    BriskoSound* const sound;
    BriskoSound* heldSound = nullptr;
    // The pool's sounds, which change only under the render lock start runs under.
    const juce::Array<BriskoSound*>* poolSounds = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SamplerSoundSource)
};
