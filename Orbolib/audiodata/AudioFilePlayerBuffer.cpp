#include "AudioFilePlayerBuffer.h"

namespace
{
// Frames read in one time slice: a long ring fills in steps, so the thread sees its exit soon.
constexpr int framesPerSlice = 16384;
} // namespace

AudioFilePlayerBuffer::AudioFilePlayerBuffer (juce::PositionableAudioSource& sourceToRead, int numChannels,
                                              int ringFrames, int largestBlock)
    : source (sourceToRead)
    // The fifo keeps one slot free, hence the one frame more.
    , ring (juce::jmax (1, numChannels), juce::jmax (1024, ringFrames, 2 * largestBlock) + 1)
    , fifo (ring.getNumSamples())
{
    ring.clear();

    // The audio thread reads the ring only through these, never through the AudioBuffer, whose
    // flags the filling thread writes.
    ringData = ring.getArrayOfWritePointers();
}

void AudioFilePlayerBuffer::prefill (juce::int64 startSample, int prefillFrames)
{
    writePosition = startSample;
    readPosition.store (startSample, std::memory_order_release);
    source.setNextReadPosition (startSample);

    for (int left = prefillFrames; left > 0;)
    {
        const auto read = readAhead (juce::jmin (left, framesPerSlice));

        if (read == 0)
            break;

        left -= read;
    }
}

int AudioFilePlayerBuffer::readAhead (int maxFrames)
{
    if (readToTheEnd.load (std::memory_order_relaxed))
        return 0;

    const auto left = source.getTotalLength() - writePosition;

    if (left <= 0)
    {
        readToTheEnd.store (true, std::memory_order_release);
        return 0;
    }

    const auto wanted = (int)juce::jmin ((juce::int64)maxFrames, left, (juce::int64)fifo.getFreeSpace());

    if (wanted <= 0)
        return 0;

    {
        // The frames become visible to the audio thread when the scope ends.
        const auto scope = fifo.write (wanted);

        if (scope.blockSize1 > 0)
            source.getNextAudioBlock ({&ring, scope.startIndex1, scope.blockSize1});

        if (scope.blockSize2 > 0)
            source.getNextAudioBlock ({&ring, scope.startIndex2, scope.blockSize2});
    }

    writePosition += wanted;

    // Flagged only after the frames are published: the audio thread takes the flag as "all is in".
    if (writePosition >= source.getTotalLength())
        readToTheEnd.store (true, std::memory_order_release);

    return wanted;
}

int AudioFilePlayerBuffer::useTimeSlice()
{
    if (readAhead (framesPerSlice) > 0)
        return 1;

    return hasReadToTheEnd() ? 100 : 10;
}

void AudioFilePlayerBuffer::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // audio thread
    auto& out = *info.buffer;
    const auto wanted = info.numSamples;

    if (wanted <= 0)
        return;

    // The flag first: once it is set, every frame up to the end is already counted as ready.
    const bool atTheEnd = readToTheEnd.load (std::memory_order_acquire);
    const auto ready = fifo.getNumReady();
    const bool ringCanHoldIt = wanted < fifo.getTotalSize();

    if (ready < wanted && !atTheEnd && ringCanHoldIt)
    {
        info.clearActiveBufferRegion();
        missedBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    const auto taken = juce::jmin (ready, wanted);
    const auto channels = juce::jmin (out.getNumChannels(), ring.getNumChannels());
    {
        const auto scope = fifo.read (taken);

        for (int c = 0; c < channels; ++c)
        {
            auto* dest = out.getWritePointer (c, info.startSample);
            juce::FloatVectorOperations::copy (dest, ringData[c] + scope.startIndex1, scope.blockSize1);
            juce::FloatVectorOperations::copy (dest + scope.blockSize1, ringData[c] + scope.startIndex2,
                                               scope.blockSize2);
        }
    }

    for (int c = 0; c < out.getNumChannels(); ++c)
        if (const auto from = c < channels ? taken : 0; from < wanted)
            out.clear (c, info.startSample + from, wanted - from);

    if (taken < wanted && !atTheEnd)
        missedBlocks.fetch_add (1, std::memory_order_relaxed);

    // Past the end the padding counts as played, so that the position reaches the end.
    readPosition.store (readPosition.load (std::memory_order_relaxed) + (atTheEnd ? wanted : taken),
                        std::memory_order_release);
}
