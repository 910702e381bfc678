/*
 * Measures what it costs to manage voices by running our voice groups and juce::Synthesiser
 * through the same pattern of releases and starts. Both sides are filled with N sounding voices
 * before the timing. Each timed call then releases one slot, starts a voice on it again and
 * renders a block, moving on to the next slot for the following call. The voices do almost no work
 * of their own, and none at all when the work argument is 0, so the difference between the sides
 * lies mainly in their bookkeeping.
 */
#include "BenchHelpers.h"

#include "instrument/VoiceGroupList.h"
#include "instrument/VoicePool.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
constexpr int blockSize = 512;

// The cheapest voice: it adds a constant to its group's buffer and ends at its release.
class TrivialVoice : public Voice
{
public:
    explicit TrivialVoice (bool addsConstant)
        : adds (addsConstant)
    {
    }

    // Returning true reports that the voice has ended. A released voice ends at the next render
    // call and adds nothing to that block, whatever the sample offset of its release was.
    bool render (int numSamples, int, const juce::AudioPlayHead::PositionInfo&, bool) override
    {
        if (released)
        {
            finishVoice (*this);
            return true;
        }

        if (!adds)
            return false;

        // The buffer holds two doubles per frame, so a 512-frame block takes 1024 additions,
        // counted from the buffer's beginning.
        auto* d = getGroup()->getWorkBuffer().getDoubles();
        for (int i = 0; i < 2 * numSamples; ++i)
            d[i] += 0.001;
        return false;
    }

    void release (int) override { released = true; }
    void choke() override { released = true; }
    void reset() override { released = false; }
    bool isFading() const override { return false; }
    // Clears the flag, so a voice that was released before can sound again when it is reused.
    void start (const VoiceParameterSet*) override { released = false; }

private:
    const bool adds;
    bool released = false;
};

class TrivialSource : public VoiceSource
{
public:
    TrivialSource (int count, bool addsConstant)
        : limit (count)
        , adds (addsConstant)
    {
    }

    Voice* createVoice() override { return new TrivialVoice (adds); }
    // The benchmark passes its voice count here, then calls ensurePoolSize before any voice
    // starts.
    int getPreferredVoiceCount() override { return limit; }

private:
    int limit;
    bool adds;
};

class TrivialJuceSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

class TrivialJuceVoice : public juce::SynthesiserVoice
{
public:
    explicit TrivialJuceVoice (bool addsConstant)
        : adds (addsConstant)
    {
    }

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    // The note is cleared at once, without a tail, so the voice is already free for the note-on
    // that follows at the same position.
    void stopNote (float, bool) override { clearCurrentNote(); }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    // Adds to what the buffer holds, as the synthesiser mixes its voices into one buffer, which is
    // why the caller clears it before each block.
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int start, int n) override
    {
        if (!adds)
            return;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* d = buffer.getWritePointer (c, start);
            for (int i = 0; i < n; ++i)
                d[i] += 0.001f;
        }
    }

private:
    const bool adds;
};

// N voices sound on N slots; every 512-frame block releases one and starts one on its slot.
// With work 0 the voices add nothing: what is left is the voice management of each side.
// Our voices add into stereo double pairs (16 bytes a frame), JUCE's into two float channels
// (8 bytes a frame): the trivial voice's own work differs by that factor.
void voiceGroupsVersusSynthesiser (benchmark::State& state)
{
    // Slots double as MIDI note numbers on the JUCE side, so 128 voices (notes 0 to 127) are the
    // most this can run.
    const int numVoices = (int)state.range (0);
    const bool adds = state.range (1) != 0;

    VoiceGroups groups;
    groups.ensureMinimumItems();
    auto* group = groups.getTypedItems()[0];
    group->setVoiceLimit (numVoices, false);
    groups.prepare (blockSize, 48000.0);
    TrivialSource source (numVoices, adds);
    source.ensurePoolSize();
    for (int s = 0; s < numVoices; ++s)
        group->startVoiceOnNoteSlot (s, nullptr, source);

    juce::Synthesiser synth;
    synth.addSound (new TrivialJuceSound());
    // There are as many voices as notes, so each new note takes the voice that its note-off has
    // just freed.
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new TrivialJuceVoice (adds));
    synth.setCurrentPlaybackSampleRate (48000.0);
    juce::AudioBuffer<float> juceBuffer (2, blockSize);
    juce::MidiBuffer midi;
    {
        // All note-ons go through one untimed block, so every voice already sounds when the timing
        // begins.
        for (int s = 0; s < numVoices; ++s)
            midi.addEvent (juce::MidiMessage::noteOn (1, s, 0.8f), 0);
        synth.renderNextBlock (juceBuffer, midi, 0, blockSize);
    }
    // Reserves room for the two events of each call, so adding them does not allocate while timed.
    midi.ensureSize (256);

    const juce::AudioPlayHead::PositionInfo transport;
    // Each side keeps its own slot, because the two lambdas are called independently of each
    // other.
    int oursSlot = 0, juceSlot = 0;

    bench::versus (
        state, 64, blockSize,
        [&]
        {
            // The release comes before the start on the same slot, and the released voice finishes
            // in the render below. With 16 voices the slot runs from 0 to 15 and then returns to
            // 0.
            group->releaseNoteSlot (oursSlot);
            group->startVoiceOnNoteSlot (oursSlot, nullptr, source);
            oursSlot = (oursSlot + 1) % numVoices;
            groups.renderVoiceGroups (0, blockSize, transport, true);
            benchmark::DoNotOptimize (group->getWorkBuffer().getDoubles());
        },
        [&]
        {
            midi.clear();
            // Both events sit at sample 0 and the buffer keeps their insertion order, so the
            // note-off is handled first.
            midi.addEvent (juce::MidiMessage::noteOff (1, juceSlot), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, juceSlot, 0.8f), 0);
            juceSlot = (juceSlot + 1) % numVoices;
            juceBuffer.clear();
            synth.renderNextBlock (juceBuffer, midi, 0, blockSize);
            benchmark::DoNotOptimize (juceBuffer.getReadPointer (0));
        },
        {"ours frames/s", "juce::Synthesiser frames/s"});

    // Counted after the timing, to show whether both sides still hold the intended number of
    // voices.
    state.counters["voices"] = group->getActiveVoiceCount();
    state.counters["juce voices"] = [&]
    {
        int n = 0;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            n += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
        return n;
    }();
}
} // namespace

// Three voice counts with and without work give six settings, each repeated 15 times, and only the
// aggregates are printed.
BENCHMARK (voiceGroupsVersusSynthesiser)
    ->ArgNames ({"voices", "work"})
    ->ArgsProduct ({{16, 64, 128}, {1, 0}})
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ReportAggregatesOnly (true);
