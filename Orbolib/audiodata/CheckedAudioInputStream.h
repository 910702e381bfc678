#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    The stream that JUCE's audio readers get instead of the file itself.

    For WAV and AIFF it presents a header of our own followed by a checked window of the file's
    sample bytes, so that JUCE never parses the file's own chunks (some of which it allocates,
    or loops, by their claimed sizes). For FLAC and Ogg Vorbis it presents the whole file.
*/
class CheckedAudioInputStream : public juce::InputStream
{
public:
    /** The whole of source. */
    explicit CheckedAudioInputStream (std::unique_ptr<juce::InputStream> source);

    /** header, then numDataBytes of source from dataStart on. */
    CheckedAudioInputStream (std::unique_ptr<juce::InputStream> source, juce::MemoryBlock header,
                             juce::int64 dataStart, juce::int64 numDataBytes);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    juce::MemoryBlock header;
    juce::int64 dataStart = 0, totalLength = 0, position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedAudioInputStream)
};
