#pragma once

#include "FuzzChecks.h"
#include "Orbolib/audiodata/AudioFormatManagerEx.h"

#include <cmath>

/** Opens bytes as an audio file of one format, reads every frame, and loads it as a sample. */
namespace fuzzAudio
{
using namespace fuzzChecks;

// A valid compressed file may decode to far more than it holds (that is what the ceiling is for);
// a small ceiling reaches the same code without making each run slow.
constexpr juce::int64 decodedSizeLimit = 16 << 20;

inline void requireFinite (const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < start + numFrames; ++i)
            require (std::isfinite (buffer.getSample (c, i)), "a sample read is not finite");
}

/** Reads every frame the reader offers, in the loader's blocks, then the first block again. */
inline void readEveryFrame (CheckedAudioFormatReader& reader, size_t fileSize)
{
    require (reader.numChannels >= 1 && reader.numChannels <= (unsigned int) AudioFormatManagerEx::maxChannels,
             "a reader opened with a channel count outside the limits");
    require (std::isfinite (reader.sampleRate) && reader.sampleRate > 0.0, "a reader opened with a bad rate");
    require (reader.lengthInSamples > 0 && reader.lengthInSamples <= AudioFormatManagerEx::maxFrames,
             "a reader opened with a length outside the limits");

    const auto channels = (int) reader.numChannels;
    const auto length = reader.lengthInSamples;

    if (reader.isLengthBoundByFileSize())
    {
        require (length * channels * juce::jmax (1, (int) reader.bitsPerSample / 8) <= (juce::int64) fileSize,
                 "a length bound by the file's size claims more frames than its bytes hold");
        require (reader.getEndOfData() == length, "a length bound by the file's size is not its end of data");
    }

    constexpr int blockFrames = AudioFormatManagerEx::blockFrames;
    const auto frameLimit = AudioFormatManagerEx::getFrameLimit (channels);
    juce::AudioBuffer<float> block (channels, blockFrames);

    for (juce::int64 position = 0; position < juce::jmin (length, frameLimit);)
    {
        const auto n = (int) juce::jmin ((juce::int64) blockFrames, length - position);

        if (! reader.read (&block, 0, n, position, true, true))
            break;

        requireFinite (block, 0, n);
        position += n;

        if (const auto end = reader.getEndOfData(); end >= 0)
        {
            require (end <= length, "the end of data lies beyond the length");
            if (end <= position)
                break;
        }
    }

    // A preview restarts from the start after the decoder has reached the end. (A damaged file
    // may then read differently, so only the sanitizers judge this.)
    const auto firstFrames = (int) juce::jmin ((juce::int64) blockFrames, length);
    if (reader.read (&block, 0, firstFrames, 0, true, true))
        requireFinite (block, 0, firstFrames);

    // Past the length the reader gives silence, also when a read starts inside and runs over.
    if (reader.isLengthBoundByFileSize())
    {
        constexpr int tailFrames = 64;
        const auto start = juce::jmax ((juce::int64) 0, length - 7);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, tailFrames);

        reader.read (&block, 0, tailFrames, start, true, true);
        requireFinite (block, 0, tailFrames);

        for (int c = 0; c < channels; ++c)
            for (auto i = (int) (length - start); i < tailFrames; ++i)
                require (block.getSample (c, i) == 0.0f, "a frame past the length is not silent");
    }
}

/** Loads the file as a sample and checks what a loaded sample promises. */
inline void loadWhole (const juce::File& file)
{
    const auto loaded = AudioFormatManagerEx::getInstance()->loadFile (file);

    if (! loaded.wasLoaded())
    {
        require (loaded.getNumChannels() == 0 && loaded.sampleRate == 0.0, "a refused file leaves samples");
        return;
    }

    const auto channels = loaded.getNumChannels();
    require (channels >= 1 && channels <= AudioFormatManagerEx::maxChannels, "a loaded file has a bad channel count");
    require (loaded.numFrames >= 1, "a file that delivers no frame was loaded");
    require (loaded.numFrames <= AudioFormatManagerEx::getFrameLimit (channels), "a loaded file is beyond the ceiling");
    require (std::isfinite (loaded.sampleRate) && loaded.sampleRate > 0.0, "a loaded file has a bad rate");

    constexpr int padding = AudioFormatManagerEx::padding;
    require (loaded.storage.getNumSamples() == loaded.numFrames + 2 * padding, "a loaded file's storage has a bad size");
    requireFinite (loaded.storage, 0, loaded.storage.getNumSamples());

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < padding; ++i)
            require (loaded.storage.getSample (c, i) == 0.0f
                         && loaded.storage.getSample (c, padding + loaded.numFrames + i) == 0.0f,
                     "a loaded file's padding is not silent");
}

/** The whole run for one input of the format with this extension (".wav"...). */
inline int readInput (const char* extension, const uint8_t* data, size_t size)
{
    static const bool limited = (AudioFormatManagerEx::setDecodedSizeLimit (decodedSizeLimit), true);
    juce::ignoreUnused (limited);
    auto& manager = *AudioFormatManagerEx::getInstance();

    juce::String error;
    auto reader = manager.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false),
                                           extension, &error);

    if (reader != nullptr)
        readEveryFrame (*reader, size);
    else
        require (error.isNotEmpty(), "a refused audio file gives no reason");

    // One file per process, so that parallel fuzzing processes do not share it.
    static const juce::TemporaryFile temp (extension);
    const auto& file = temp.getFile();

    if (size > 0)
    {
        require (file.replaceWithData (data, size), "the sample file cannot be written");
        loadWhole (file);
    }

    return 0;
}
} // namespace fuzzAudio
