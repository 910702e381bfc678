#pragma once

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

/**
    Reads a source ahead of the preview's audio thread into a ring, on a TimeSliceThread. The
    audio thread takes only what is already in the ring: a block not read yet comes out silent,
    is counted, and keeps its place in the file, so the audio thread never waits on a file read.

    The filling side (the prefill, then the thread) and the audio thread meet only through the
    ring's atomic indices; they share no lock. The source is read in order and not looped.
*/
class AudioFilePlayerBuffer : public juce::AudioSource, public juce::TimeSliceClient
{
public:
    /** The ring holds at least ringFrames and at least twice the largest block the audio thread
        pulls; the source must outlive the buffer. */
    AudioFilePlayerBuffer (juce::PositionableAudioSource& source, int numChannels, int ringFrames,
                           int largestBlock);

    /** Sets the start, then reads up to prefillFrames on the calling thread. Call once, before
        the thread that reads ahead takes the buffer as its client. */
    void prefill (juce::int64 startSample, int prefillFrames);

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}

    /** Copies the next frames from the ring, or silence when they are not there yet (the block
        is counted and nothing is used up). Past the end of the source it pads with silence.
        Audio thread. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** The next file sample the audio thread takes; any thread. */
    juce::int64 getNextReadPosition() const noexcept { return readPosition.load (std::memory_order_acquire); }

    juce::int64 getTotalLength() const { return source.getTotalLength(); }

    /** Blocks that came out silent or cut short because the ring did not hold them yet. */
    int getMissedBlocks() const noexcept { return missedBlocks.load (std::memory_order_relaxed); }

    /** Whether the whole rest of the source is in the ring. */
    bool hasReadToTheEnd() const noexcept { return readToTheEnd.load (std::memory_order_acquire); }

    int useTimeSlice() override;

private:
    // Reads as much as fits, at most maxFrames; filling side only. Returns the frames read.
    int readAhead (int maxFrames);

    juce::PositionableAudioSource& source;
    juce::AudioBuffer<float> ring;
    float* const* ringData = nullptr;
    juce::AbstractFifo fifo;
    juce::int64 writePosition = 0; // filling side only
    std::atomic<juce::int64> readPosition{0};
    std::atomic<bool> readToTheEnd{false};
    std::atomic<int> missedBlocks{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerBuffer)
};
