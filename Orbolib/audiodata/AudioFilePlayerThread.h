#pragma once

#include "AudioFilePlayerBuffer.h"
#include "CheckedAudioFormatReader.h"

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <memory>

class AudioFilePlayer;

/**
    One preview voice: its own reader, read ahead on its own thread into one second of the file,
    resampled to the player's rate. Rendering never waits for that thread: what it has not read
    yet plays as silence (counted) and sounds once read. It is silent until its 100 ms timer has
    fired and fades out over 10 ms once stopped. It is made, prefilled and deleted on the message
    thread; the audio thread only renders it.
*/
class AudioFilePlayerThread : public juce::Timer, public juce::TimeSliceThread
{
public:
    /** The largest tune ratio a voice can meet (+48 semitones). */
    static constexpr double maxTuneRatio = 16.0;

    /** Builds the voice and prefills its buffer from the start sample, on the calling thread. The
        reader's rate must be between 1 Hz and 768000 Hz; blockSize and rate are the player's. */
    AudioFilePlayerThread (std::unique_ptr<CheckedAudioFormatReader> reader, AudioFilePlayer& player,
                           juce::int64 startSample, float gain, int blockSize, double rate);

    /** Stops the timer, then ends the buffering thread by signal and wait. Message thread. */
    ~AudioFilePlayerThread() override;

    /** Starts the fade-out. */
    void stopPlaying() noexcept { stopping.store (true, std::memory_order_release); }

    bool isReady() const noexcept { return ready.load (std::memory_order_acquire); }
    bool isStopping() const noexcept { return stopping.load (std::memory_order_acquire); }

    /** Adds one block of the voice to both channels of the output; audio thread. Returns false
        when the voice has ended (its file is used up or its fade is over). */
    bool renderInto (juce::AudioBuffer<float>& output, bool, float volume);

    /** The buffer's next read position, in file samples. */
    juce::int64 getPosition() const { return buffer.getNextReadPosition(); }

    /** The resampler's pulls that came out silent because the thread had not read them yet. */
    int getMissedBlocks() const noexcept { return buffer.getMissedBlocks(); }

    double getFileRate() const noexcept { return fileRate; }

    /** The resampling ratio that the tune ratio gives. */
    double getRatio (double tuneRatio) const noexcept { return fileRate / rate * tuneRatio; }

    void timerCallback() override;

private:
    juce::AudioFormatReaderSource readerSource;
    AudioFilePlayerBuffer buffer;
    juce::ResamplingAudioSource resampler;
    juce::AudioBuffer<float> temp;
    std::atomic<bool> ready{false}, stopping{false};
    float gain;
    AudioFilePlayer& player;
    const double rate;
    const double fileRate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerThread)
};
