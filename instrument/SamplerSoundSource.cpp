/*
 * Plays one note of a sampled sound, slice by slice, into stereo pairs. Starting a note takes hold
 * of the sound and of the per-sample connections, fixes each curve's constant and base, and sets
 * the read position. Each slice then fills the tune, pan and volume curves, lets the walk turn
 * tune into a list of read positions and directions, and reads the sample at those positions with
 * pan and volume applied. Position and direction carry over from slice to slice, while the curve
 * and position buffers are refilled for each slice that is walked. Whatever was taken at the start
 * is given back through one routine, whichever way the note stops.
 */
#include "instrument/SamplerSoundSource.h"
#include "instrument/SamplerSoundSourceProvider.h"

#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/core/TypedAudioItemList.h"
#include "Orbolib/frame/PitchTables.h"
#include "Orbolib/fx/MultiFXChainElement.h"

#include <cmath>
#include <limits>
#include <xmmintrin.h>

namespace
{
/** A restored value as processing uses it: within the parameter's range, its default when not finite. */
double usable (const Parameter& p)
{
    return p.getValueWithin (p.getMinimum(), p.getMaximum(), p.getDefault());
}

// Turns decibels into a linear factor: 0 dB gives 1, -20 dB gives 0.1. The result is always above
// zero, so even the lowest setting is a tiny gain and not exact silence.
double gainOf (const Parameter& decibels)
{
    return std::pow (10.0, usable (decibels) / 20.0);
}

/** Limited to 0..2 with NaN as 0, so a damaged curve value gives silence, never NaN. */
inline double panGain (float g) noexcept
{
    return g > 0.0f ? (g < 2.0f ? (double)g : 2.0) : 0.0;
}

/** The four frames i - 1 .. i + 2 as pairs (channel 1 first): two loads of four floats. */
inline void pointsAt (const float* first, const float* second, int i, __m128d (&p)[4]) noexcept
{
    const auto a = _mm_loadu_ps (first + i - 1);
    const auto b = _mm_loadu_ps (second + i - 1);
    // With a = a0..a3 and b = b0..b3, the low unpack gives a0 b0 a1 b1. The conversion to double
    // takes only the lower two floats, so movehl first brings the upper pair down for the second
    // and fourth frames.
    const auto low = _mm_unpacklo_ps (a, b);
    const auto high = _mm_unpackhi_ps (a, b);
    p[0] = _mm_cvtps_pd (low);
    p[1] = _mm_cvtps_pd (_mm_movehl_ps (low, low));
    p[2] = _mm_cvtps_pd (high);
    p[3] = _mm_cvtps_pd (_mm_movehl_ps (high, high));
}
} // namespace

//==============================================================================
SamplerSoundSource::SamplerSoundSource (SamplerSoundSourceProvider& owner)
    : sound (owner.getSound())
{
    // The cast gives null when the link's list is not a list of these sounds; poolSounds then
    // stays null and start plays nothing.
    if (auto* pool = dynamic_cast<TypedAudioItemList<BriskoSound>*> (owner.getSoundLink().getList()))
        poolSounds = &pool->getTypedItems();

    fillPitchTables();

    curves[tuneCurve].target = &owner.getTune();
    curves[sampleStartCurve].target = &owner.getSampleStart();
    curves[volumeCurve].target = &owner.getVolume();
    curves[panCurve].target = &owner.getPan();

    // Layers make their voices again when the modulations change, so this room is all a note
    // copies into: start never allocates.
    for (auto& c : curves)
        c.connections.assign ((size_t)(c.target->getSampleConnections().size() + spareConnections), nullptr);

    prepare (owner.getMaximumSliceFrames());
}

// A player deleted in the middle of a note must still give back its holds on the sound and
// connections.
SamplerSoundSource::~SamplerSoundSource()
{
    letGo();
}

void SamplerSoundSource::prepare (int maxFrames)
{
    ensureFrames (juce::jmax (1, maxFrames));
}

// Grows the per-frame buffers together and never shrinks them, which is why the size of positions
// alone can stand for all of them. A new per-frame buffer has to be resized here too, or render
// would write past its end.
void SamplerSoundSource::ensureFrames (int numFrames)
{
    if ((int)positions.size() >= numFrames)
        return;

    const auto n = (size_t)numFrames;
    positions.resize (n);
    directions.resize (n);

    for (auto& c : curves)
        c.values.resize (n);
}

double SamplerSoundSource::rateOf (double semitones) noexcept
{
    return (double)PitchTables::getFactor ((float)semitones);
}

//==============================================================================
void SamplerSoundSource::letGo() noexcept
{
    // Only the first count entries were retained, so only those are released. Setting count to 0
    // and heldSound to null makes a second call do nothing, which render, reset, start and the
    // destructor rely on. Position and direction are left as they were.
    for (auto& c : curves)
    {
        for (int i = 0; i < c.count; ++i)
            c.connections[(size_t)i]->releaseFromAudio();

        c.count = 0;
    }

    if (heldSound != nullptr)
        heldSound->releaseFromAudio();

    heldSound = nullptr;
    playing = false;
}

// Folds the connections into the value one after another in list order. The flag behind anyApplied
// is only ever set, never cleared, so the caller has to start it at false.
double SamplerSoundSource::applyVoiceConstants (const ModulationTarget& target, double value,
                                                bool* anyApplied) noexcept
{
    const bool constantsAdd = target.areConnectionsAdditive();
    const float range = target.getDepthMax();

    for (auto* vc : target.getVoiceConstantConnections())
    {
        auto* source = vc->getSource();
        if (source == nullptr || source->isMuted())
            continue;

        const auto d = (double)vc->getDepthValue();
        const auto v = (double)vc->value;
        // In the multiplying form, with depth 0.5 and depthMax 1, a source value of 1 gives a
        // factor of 0.5 + 1 - 0.5 = 1 and a source value of 0 gives 0.5: the source can lower the
        // value by up to the depth. A depthMax of 0 skips the division and uses v * d + 1.
        value = constantsAdd ? value + v * d : value * (v * d + 1.0 - (range != 0.0f ? d / range : 0.0));

        if (anyApplied != nullptr)
            *anyApplied = true;
    }

    return value;
}

void SamplerSoundSource::reset() noexcept
{
    letGo();
}

void SamplerSoundSource::start (const VoiceParameterSet* parameters) noexcept // audio thread
{
    // Comes first so that a restart returns the holds of the previous note before count and
    // heldSound are overwritten.
    letGo();

    auto* s = sound;

    // Only a sound in the pool is safe to take (one in the trash may be deleted at any time), and
    // it is looked for by address, without touching it.
    if (s == nullptr || poolSounds == nullptr || !poolSounds->contains (s))
        return;

    // The hold is taken right after the pool lookup and before the sound's data is read. From here
    // on heldSound, not the raw pointer, is what render goes by.
    s->retainForAudio();
    heldSound = s;
    playing = true;

    bool sampleStartHasVoiceConstant = false;

    for (int i = 0; i < numCurves; ++i)
    {
        auto& c = curves[(size_t)i];
        auto& target = *c.target;
        c.additive = target.isBaseAdditive();

        const auto identity = c.additive ? 0.0 : 1.0;
        // Volume becomes a linear gain before any modulation is applied, so its connections act on
        // the gain and not on decibels.
        const auto own = i == volumeCurve ? gainOf (*c.target) : usable (*c.target);
        auto value = c.additive ? identity + own : identity * own;

        bool anyConstant = false;
        value = applyVoiceConstants (target, value, &anyConstant);
        if (i == sampleStartCurve && anyConstant)
            sampleStartHasVoiceConstant = true;

        c.constant = (float)value;

        const auto& live = target.getSampleConnections();
        const int room = (int)c.connections.size();

        // Connections beyond the room sit this note out; the layer's next voices have room.
        for (int k = 0; k < live.size() && c.count < room; ++k)
        {
            auto* connection = live.getUnchecked (k);
            // Each stored connection is retained once and counted in the same step, so count
            // matches exactly what letGo has to release.
            connection->retainForAudio();
            c.connections[(size_t)c.count++] = connection;
        }
    }

    auto& voice = s->getVoiceParameters();
    const auto padPitch = parameters != nullptr ? usable (parameters->getPitch()) : 0.0;
    const auto correction =
        std::isfinite (s->getSample().getPitchCorrection()) ? s->getSample().getPitchCorrection() : 0.0;

    // The base is the part that comes from the sound and the pad, kept apart from the layer's
    // constant until fillCurve joins them. For tune the parts add up in semitones: a sound pitch
    // of 3, a correction of 0 and a pad pitch of -1 give a base of 2.
    curves[tuneCurve].base = (float)(usable (voice.getPitch()) + correction + padPitch);
    curves[panCurve].base = (float)usable (voice.getPan());
    curves[volumeCurve].base = (float)gainOf (voice.getVolume());
    curves[sampleStartCurve].base = 0.0f;

    const auto record = s->getPlayRecord();
    forward = record.forward;
    position = record.hasData() ? (double)record.startPosition : 0.0;

    // The note counts as playing here although there is nothing to read; if there is still no data
    // at the next render, that call lets the sound go.
    if (!record.hasData())
        return;

    const int last = record.totalFrames - 1;
    const auto first = juce::jlimit (0, last, record.firstFrame);
    const auto end = juce::jlimit (0, last, record.lastFrame);
    if (!std::isfinite (position))
        position = first;

    // Per-sample connections alone feed no curve, so they do not move the start.
    double w = curves[sampleStartCurve].constant;
    if (curves[sampleStartCurve].count > 0 && !sampleStartHasVoiceConstant)
        w = 0.0;

    w = Parameter::limitedValue (w, 0.0, 1.0, 0.0);
    // The start moves from the record's position towards the boundary that playback heads for.
    // Forwards from 0 with an end of 1000, w = 0.25 starts at 250; backwards from 1000 with a
    // first frame of 0, it starts at 750. Truncating and rounding keep the shift a whole number of
    // frames.
    const double towards = forward ? end : first;
    position += Parameter::roundHalfToEven ((double)(float)std::trunc (towards - position) * w);
}

//==============================================================================
void SamplerSoundSource::fillCurve (Curve& c, int numFrames) noexcept
{
    // Every frame begins at the constant joined with the base, and the per-sample connections are
    // then applied on top. A tune constant of 2 with a base of 2 starts at 4 semitones; a volume
    // constant of 0.5 with a base of 0.5, when multiplied, starts at 0.25.
    auto* values = c.values.data();
    const double init =
        c.additive ? (double)c.constant + (double)c.base : (double)c.constant * (double)c.base;
    std::fill (values, values + numFrames, init);
    MultiFXChainElement::applyConnections (c.connections.data(), c.count, c.additive, c.target->getDepthMax(),
                                           values, numFrames);
}

// One ended source on the volume is enough to end the note. Without per-sample volume connections
// this stays false, so it never ends a looped note by itself.
bool SamplerSoundSource::volumeSourceEnded() const noexcept
{
    const auto& c = curves[volumeCurve];

    for (int i = 0; i < c.count; ++i)
        if (auto* source = c.connections[(size_t)i]->getSource(); source != nullptr && source->isEnded())
            return true;

    return false;
}

bool SamplerSoundSource::render (__m128d* output, int numFrames) noexcept // audio thread
{
    // An empty slice leaves output untouched and only reports whether the player is idle.
    if (numFrames <= 0)
        return !playing;

    // A held sound cannot be deleted; one that was not found at start plays nothing.
    auto* s = heldSound;
    if (!playing || s == nullptr)
    {
        letGo();
        return SoundSource::render (output, numFrames);
    }

    // Only a slice longer than any prepared one grows the buffers.
    ensureFrames (numFrames);

    fillCurve (curves[tuneCurve], numFrames);
    fillCurve (curves[panCurve], numFrames);
    fillCurve (curves[volumeCurve], numFrames);

    // Negating the volume curve flips both channels at once, and does so for scratch output as
    // well, since both readers multiply by this curve.
    if (s->getPhaseFlip().isOn())
    {
        auto* volume = curves[volumeCurve].values.data();
        for (int k = 0; k < numFrames; ++k)
            volume[k] = -volume[k];
    }

    // Only remembered at this point: the slice is still rendered in full, and the holds are given
    // back after the last read of the sound.
    const bool ended = volumeSourceEnded();

    // Taken once: nothing of it is kept past this block.
    const auto record = s->getPlayRecord();

    if (!record.hasData() || record.mode == nullptr)
    {
        letGo();
        return SoundSource::render (output, numFrames);
    }

    // A restored mode is stored as read; any integer part but these would never stop the walk.
    const auto mode = (int)record.mode->getValueWithin (0.0, 3.0, 0.0);

    // Scratch reads ready-made frames, so position and direction stand still and the region's end
    // plays no part. Here only an ended volume source finishes the note.
    if (mode == (int)PlayMode::scratch)
    {
        renderScratch (*s, output, numFrames);

        if (ended)
            letGo();

        return ended;
    }

    const float* first = record.primary;
    const float* second = record.secondary;
    int frames = record.totalFrames;

    // A rendered version of the sound replaces the record's data only if it has a channel,
    // non-null data and at least one frame between its guard margins. Otherwise the pointers set
    // above stay in use.
    if (const auto* rendered = s->getRenderOutput())
    {
        const int channels = rendered->getNumChannels();

        if (channels >= 1)
        {
            // A mono render uses channel 0 for both sides, and the shorter of the two channels
            // sets the length, so neither is read past its end.
            const int upper = channels > 1 ? 1 : 0;
            const int length =
                juce::jmin (rendered->getChannelLength (0), rendered->getChannelLength (upper));
            const int guard = MultiFxRenderThread::guardFrames;

            if (length - 2 * guard >= 1 && rendered->getChannelData (0) != nullptr &&
                rendered->getChannelData (upper) != nullptr)
            {
                // Skipping the guard makes index 0 the first real frame, so the interpolation's
                // reads just before and after the sample land in the guard frames. The upper
                // channel goes into first because output pairs carry channel 1 in the low half.
                first = rendered->getChannelData (upper) + guard;
                second = rendered->getChannelData (0) + guard;
                frames = juce::jmin (frames, length - 2 * guard);
            }
        }
    }

    // Every read stays inside the frames of the buffer read (plus the margins of 1 before and
    // 2 after that both kinds of data have): a shorter sample mid-note keeps the position.
    const int last = frames - 1;
    Region region;
    const int start = juce::jlimit (0, last, record.firstFrame);
    const int end = juce::jlimit (0, last, record.lastFrame);
    region.start = start;
    region.end = end;
    // An empty or reversed region falls back to playing once. The walk divides by the loop length,
    // so this rule and the crossfade limit of half the region keep that length at 1 or more.
    region.mode = start < end ? mode : 0;
    const int crossfade = region.mode != 0 ? juce::jlimit (0, (end - start) / 2, record.crossfadeFrames) : 0;
    // A crossfade of one frame is dropped, since the fade's step is 1 / (crossfade - 1).
    region.crossfade = crossfade > 1 ? crossfade : 0;

    if (!std::isfinite (position))
        position = region.start;

    // If the sample shrinks to 1000 frames while the position is 1500, it resumes at 999.
    position = juce::jlimit (0.0, (double)last, position);

    // Fewer frames than asked for come back only when a region played once has reached its
    // boundary; the rest of the slice is then silent and the note is over.
    const int f = walk (region, numFrames);
    readFrames (first, second, region, output, f);

    for (int k = f; k < numFrames; ++k)
        output[k] = _mm_setzero_pd();

    const bool done = ended || f < numFrames;
    if (done)
        letGo();

    return done;
}

//==============================================================================
int SamplerSoundSource::walk (const Region& r, int numFrames) noexcept
{
    // Each turn first brings p back inside the region, then stores it, then steps by the rate.
    // Stored positions are thus below E going forwards and not below S going backwards. The
    // examples below use S = 0, E = 100 and X = 10, so L = 90.
    const auto* tune = curves[tuneCurve].values.data();
    auto* pos = positions.data();
    auto* dir = directions.data();

    const double S = r.start, E = r.end, X = r.crossfade;
    // The loop's length; whole periods of it come off at once, so a step of any size wraps in one
    // go (repeated steps would never get there once the step outgrows the position's precision).
    const double L = E - (S + X);
    double p = position;
    bool fw = forward;

    // The tune mostly holds still over a block, so the table is read only when it moves.
    double lastTune = tune[0];
    double rate = rateOf (lastTune);

    for (int k = 0; k < numFrames; ++k)
    {
        if (!(tune[k] == lastTune))
        {
            lastTune = tune[k];
            rate = rateOf (lastTune);
        }

        if (fw)
        {
            if (!(p < E))
            {
                double e = p - E;

                if (r.mode == 1)
                {
                    // Reaching 103 leaves e = 3 and lands on 13, not 3, because the crossfade has
                    // already blended in the first X frames. An overshoot of exactly L must become
                    // 0, or p would land on E again.
                    if (e >= L)
                        e = std::fmod (e, L);

                    p = S + X + e;
                }
                else if (r.mode == 2)
                {
                    // Ping-pong repeats after 2L, there and back. Reaching 103 turns round to 87;
                    // an overshoot of 120 goes past the far turn as well and lands on 0 + 10 + 30
                    // = 40, still going forwards.
                    if (e > L)
                        e = std::fmod (e, 2.0 * L);

                    if (e <= L)
                    {
                        p = E - X - e;
                        fw = false;
                    }
                    else
                    {
                        p = S + X + (e - L);
                    }
                }
                else
                {
                    position = p;
                    forward = fw;
                    return k;
                }
            }
        }
        else if (p < S)
        {
            double d = S - p;

            if (r.mode == 1)
            {
                // The mirror of the forward loop: -3 lands on 87. An overshoot of exactly L may
                // stay, as it lands on S, which is still a valid position in this direction.
                if (d > L)
                    d = std::fmod (d, L);

                p = E - X - d;
            }
            else if (r.mode == 2)
            {
                // From -3 it turns round to 13 going forwards; an overshoot of 120 passes both
                // turns and lands on 90 - 30 = 60, still going backwards.
                if (d >= L)
                    d = std::fmod (d, 2.0 * L);

                if (d < L)
                {
                    p = S + X + d;
                    fw = true;
                }
                else
                {
                    p = E - X - (d - L);
                }
            }
            else
            {
                position = p;
                forward = fw;
                return k;
            }
        }

        pos[k] = p;
        dir[k] = fw ? 1.0 : 0.0;
        p = fw ? p + rate : p - rate;
    }

    position = p;
    forward = fw;
    return numFrames;
}

void SamplerSoundSource::readFrames (const float* first, const float* second, const Region& r, __m128d* out,
                                     int numFrames) noexcept
{
    const auto* pan = curves[panCurve].values.data();
    const auto* volume = curves[volumeCurve].values.data();
    const auto* pos = positions.data();
    const auto* dir = directions.data();

    const int S = (int)r.start, E = (int)r.end, X = (int)r.crossfade;
    const bool pingPong = r.mode == 2;
    const double fadeScale = X > 1 ? 1.0 / (X - 1) : 0.0;
    const auto half = _mm_set1_pd (0.5);
    const auto oneAndHalf = _mm_set1_pd (1.5);
    // NaN equals nothing, so the first frame always works out its gains.
    float lastPan = std::numeric_limits<float>::quiet_NaN();
    auto gains = _mm_setzero_pd();

    for (int k = 0; k < numFrames; ++k)
    {
        const double p = pos[k];
        const int idx = (int)p;
        const auto t = _mm_set1_pd (p - idx);

        __m128d pts[4];
        pointsAt (first, second, idx, pts);

        if (X > 0)
        {
            // The value a counts frames into the fade and b is the frame blended in. With S = 0, E
            // = 100 and X = 10, forwards at 97 gives a = 7 and b = 7 in a loop, or b = 93 in
            // ping-pong; backwards at 6 gives a = 4 and b = 96 or 4. Each pairing leads to the
            // point where walk resumes after its jump, so changing one means changing the other.
            int a = 0, b = 0;

            if (dir[k] > 0.5)
            {
                if (idx > E - X)
                {
                    a = idx - (E - X);
                    b = pingPong ? E - a : S + a;
                }
            }
            else if (p < S + X)
            {
                a = S + X - idx;
                b = pingPong ? S + a : E - a;
            }

            if (a > 0)
            {
                // The weights sum to 1: with X = 10, a = 7 mixes 7/9 of the partner with 2/9 of
                // the current frames. The limit is needed going backwards, where a can reach X and
                // would give 10/9.
                const auto w = _mm_set1_pd (juce::jmin (1.0, a * fadeScale));
                const auto keep = _mm_sub_pd (_mm_set1_pd (1.0), w);
                __m128d partner[4];
                pointsAt (first, second, b, partner);

                for (int j = 0; j < 4; ++j)
                    pts[j] = _mm_add_pd (_mm_mul_pd (pts[j], keep), _mm_mul_pd (partner[j], w));
            }
        }

        // The curve passes through p0 at t = 0 and p1 at t = 1, since c2 is whatever remains of p1
        // - p0 after c1 and c3. For the points 0, 1, 2, 3 this gives c1 = 1, c2 = 0 and c3 = 0, so
        // the value is 1 + t, a straight line.
        const auto pm1 = pts[0], p0 = pts[1], p1 = pts[2], p2 = pts[3];
        const auto c1 = _mm_mul_pd (half, _mm_sub_pd (p1, pm1));
        const auto c3 = _mm_add_pd (_mm_mul_pd (half, _mm_sub_pd (p2, pm1)),
                                    _mm_mul_pd (oneAndHalf, _mm_sub_pd (p0, p1)));
        const auto c2 = _mm_sub_pd (_mm_sub_pd (_mm_setzero_pd(), _mm_add_pd (_mm_sub_pd (p0, p1), c1)), c3);
        auto value = _mm_add_pd (
            _mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (c3, t), c2), t), c1), t), p0);

        // Pan mostly holds still over a block, so its gains are worked out only when it moves.
        const auto pr = (float)pan[k];
        if (!(pr == lastPan))
        {
            lastPan = pr;
            // The second argument fills the low half, which is channel 1. A pan of 0 gives both
            // sides a gain of 1; 0.25 gives channel 1 a gain of 1.25 and channel 0 a gain of 0.75.
            gains = _mm_set_pd (panGain (1.0f - pr), panGain (1.0f + pr));
        }

        out[k] = _mm_mul_pd (_mm_mul_pd (value, gains), _mm_set1_pd (volume[k]));
    }
}

void SamplerSoundSource::renderScratch (BriskoSound& s, __m128d* out, int numFrames) noexcept
{
    const auto* pan = curves[panCurve].values.data();
    const auto* volume = curves[volumeCurve].values.data();
    const auto& scratch = s.getScratchOutput();

    // The scratch output holds only the frames of its last render.
    const int n = juce::jmin (numFrames, s.getScratchFrames(), scratch.getSize());
    const auto* in = scratch.getData();

    for (int k = 0; k < n; ++k)
    {
        const auto pr = (float)pan[k];
        const auto v = volume[k];
        out[k] = _mm_mul_pd (in[k], _mm_set_pd (panGain (1.0f - pr) * v, panGain (1.0f + pr) * v));
    }

    // If n came out negative, nothing was copied above and the silence has to begin at frame 0.
    for (int k = juce::jmax (0, n); k < numFrames; ++k)
        out[k] = _mm_setzero_pd();
}
