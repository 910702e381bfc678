#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    The stream that JUCE's audio readers get instead of the file itself.

    For WAV and AIFF it presents a header of our own followed by a checked window of the file's
    sample bytes, so that JUCE never parses the file's own chunks (some of which it allocates,
    or loops, by their claimed sizes). For FLAC and Ogg Vorbis it presents the whole file and
    notes when the decoder asks for bytes past its end: from then on the decoder has nothing
    left to give, whatever length its header claimed.
*/
class CheckedAudioInputStream : public juce::InputStream
{
public:
    /** The whole of source. */
    explicit CheckedAudioInputStream (std::unique_ptr<juce::InputStream> source);

    /** header, then numDataBytes of source from dataStart on. */
    CheckedAudioInputStream (std::unique_ptr<juce::InputStream> source, juce::MemoryBlock header,
                             juce::int64 dataStart, juce::int64 numDataBytes);

    /** True once a reader found the stream exhausted or asked for bytes at its end. */
    bool hasBeenAskedPastEnd() const noexcept { return askedPastEnd; }

    /** Forgets the reads past the end so far (a decoder may look at the end while opening). */
    void resetAskedPastEnd() noexcept { askedPastEnd = false; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    juce::MemoryBlock header;
    juce::int64 dataStart = 0, totalLength = 0, position = 0;
    bool askedPastEnd = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedAudioInputStream)
};
