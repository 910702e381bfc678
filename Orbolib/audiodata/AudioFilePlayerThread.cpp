#include "AudioFilePlayerThread.h"
#include "AudioFilePlayer.h"

namespace
{
// A ratio beyond this (a tiny output rate) is left to the resampler's own growth.
constexpr int maxScaledBlock = 1 << 18;
} // namespace

AudioFilePlayerThread::AudioFilePlayerThread (std::unique_ptr<CheckedAudioFormatReader> reader,
                                              AudioFilePlayer& owner, juce::int64 startSample,
                                              float startGain, int blockSize, double outputRate)
    : juce::TimeSliceThread ("audioBufferer")
    , readerSource (reader.release(), true)
    // One second of the file, by the rate the player checked to lie between 1 Hz and 768 kHz.
    , buffer (&readerSource, *this, false, (int)readerSource.getAudioFormatReader()->sampleRate, 2, true)
    , resampler (&buffer, false, 2)
    , gain (startGain)
    , player (owner)
    , rate (outputRate)
    , fileRate (readerSource.getAudioFormatReader()->sampleRate)
{
    startThread();

    // Sized for the fastest ratio the voice can meet, so that no render has to grow them.
    const auto block = juce::jmax (1, blockSize);
    const auto largest = juce::jmin (getRatio (maxTuneRatio), (double)maxScaledBlock / block);
    temp.setSize (2, block);

    // Set before the prefill, so that the prefill starts there.
    buffer.setNextReadPosition (startSample);
    resampler.setResamplingRatio (largest);
    resampler.prepareToPlay (block, rate);
    resampler.setResamplingRatio (getRatio (player.getTune().getRatio()));
}

AudioFilePlayerThread::~AudioFilePlayerThread()
{
    stopTimer();

    // TimeSliceThread's own destructor would kill a thread that does not end within 2 seconds.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void AudioFilePlayerThread::timerCallback()
{
    stopTimer();
    ready.store (true, std::memory_order_release);
}

bool AudioFilePlayerThread::renderInto (juce::AudioBuffer<float>& output, bool, float volume)
{
    const auto numFrames = output.getNumSamples();

    if (isReady() && numFrames > 0)
    {
        // Tuning changes apply from the next block; the ratio changes speed and pitch together.
        resampler.setResamplingRatio (getRatio (player.getTune().getRatio()));

        if (temp.getNumSamples() < numFrames)
            temp.setSize (2, numFrames, false, false, true); // only for a block larger than prepared

        const juce::AudioSourceChannelInfo info (&temp, 0, numFrames);
        resampler.getNextAudioBlock (info);

        const auto step = isStopping() ? (float)(100.0 / rate) : 0.0f;
        auto* left = output.getWritePointer (0);
        auto* right = output.getWritePointer (1);
        const auto* inLeft = temp.getReadPointer (0);
        const auto* inRight = temp.getReadPointer (1);

        for (int i = 0; i < numFrames; ++i)
        {
            left[i] += inLeft[i] * volume * gain;
            right[i] += inRight[i] * volume * gain;
            gain = juce::jmax (gain - step, 0.0f);
        }
    }

    return buffer.getNextReadPosition() < readerSource.getTotalLength() && gain > 0.0f;
}
