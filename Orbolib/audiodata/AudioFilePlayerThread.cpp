#include "AudioFilePlayerThread.h"
#include "AudioFilePlayer.h"

namespace
{
// A ratio beyond this (a tiny output rate) is left to the resampler's own growth.
constexpr int maxScaledBlock = 1 << 18;

// The largest resampling ratio the voice prepares for.
double largestRatio (double fileRate, double outputRate, int block)
{
    return juce::jmin (fileRate / outputRate * AudioFilePlayerThread::maxTuneRatio,
                       (double)maxScaledBlock / block);
}

// The most file frames one resampler pull asks for at that ratio (with its three of lookahead).
int largestPull (double fileRate, double outputRate, int block)
{
    return juce::roundToInt (block * largestRatio (fileRate, outputRate, block)) + 8;
}
} // namespace

AudioFilePlayerThread::AudioFilePlayerThread (std::unique_ptr<CheckedAudioFormatReader> reader,
                                              AudioFilePlayer& owner, juce::int64 startSample,
                                              float startGain, int blockSize, double outputRate)
    : juce::TimeSliceThread ("audioBufferer")
    , readerSource (reader.release(), true)
    // One second of the file, by the rate the player checked to lie between 1 Hz and 768 kHz.
    , buffer (readerSource, 2, (int)readerSource.getAudioFormatReader()->sampleRate,
              largestPull (readerSource.getAudioFormatReader()->sampleRate, outputRate,
                           juce::jmax (1, blockSize)))
    , resampler (&buffer, false, 2)
    , gain (startGain)
    , player (owner)
    , rate (outputRate)
    , fileRate (readerSource.getAudioFormatReader()->sampleRate)
{
    // Sized for the fastest ratio the voice can meet, so that no render has to grow them.
    const auto block = juce::jmax (1, blockSize);
    temp.setSize (2, block);
    resampler.setResamplingRatio (largestRatio (fileRate, rate, block));
    resampler.prepareToPlay (block, rate);
    resampler.setResamplingRatio (getRatio (player.getTune().getRatio()));

    // A quarter second is read before the thread starts, so that the first blocks find it.
    buffer.prefill (startSample, (int)(fileRate / 4));
    addTimeSliceClient (&buffer);
    startThread();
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

    return buffer.getNextReadPosition() < buffer.getTotalLength() && gain > 0.0f;
}
