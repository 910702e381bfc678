#pragma once

#include <juce_core/juce_core.h>

/**
    Reads the header of a WAV or AIFF file without trusting it, before JUCE sees the file.

    JUCE 7's readers take header fields at their word: a data chunk that claims more bytes than
    the file holds becomes that many frames, a channel count of 0xFFFF becomes 0xFFFFFFFF, an AIFF
    length can be negative, and several metadata chunks are allocated (or, for a damaged "LIST"
    chunk, looped over for ever) by their claimed sizes. So the check walks the chunks itself,
    refuses what cannot be read, cuts the length to what the file's bytes hold, and builds a
    minimal header of its own describing only the checked samples; JUCE parses that header
    instead of the file's.
*/
struct AudioFileHeaderCheck
{
    struct Result
    {
        juce::String error;        ///< why the file cannot be read; empty when it can
        juce::MemoryBlock header;  ///< a header for JUCE's reader, followed by the sample bytes
        juce::int64 dataStart = 0; ///< where the sample bytes begin in the file
        juce::int64 numFrames = 0; ///< the frames that the file's bytes hold, never more than claimed
        int numChannels = 0;
        int bitsPerSample = 0;
        double sampleRate = 0.0;

        juce::int64 getNumDataBytes() const { return numFrames * numChannels * (bitsPerSample / 8); }
    };

    /** Checks a WAV (RIFF or RF64) file against AudioFormatManagerEx's limits. */
    static Result checkWav (juce::InputStream& file);

    /** Checks an AIFF or AIFF-C file against AudioFormatManagerEx's limits. */
    static Result checkAiff (juce::InputStream& file);

    /** Why a file with these header fields cannot be read (1 to AudioFormatManagerEx::maxChannels
        channels, a finite sample rate above 0, a length of at least 0), or empty when it can. */
    static juce::String checkFields (juce::int64 numChannels, double sampleRate, juce::int64 length);

    /** Chunks walked before the audio data is found; a longer list is refused rather than read. */
    static constexpr int maxChunks = 4096;
};
