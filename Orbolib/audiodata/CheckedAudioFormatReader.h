#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

class DecodingReader;

/**
    The reader that AudioFormatManagerEx gives for every audio file: one of JUCE's readers behind
    a checked header, or one of our decoders. It reports the checked length (never more than the
    limits allow, and for WAV and AIFF never more than the file's bytes hold), reads silence beyond
    it, and reads non-finite samples (NaN, infinities) as 0.

    For FLAC and Ogg Vorbis the length is the decoder's claim cut to the limits: the data may end
    sooner, so do not allocate by it (AudioFormatManagerEx::loadFile grows its buffer by what
    was decoded instead), and ask getEndOfData where it really ended.
*/
class CheckedAudioFormatReader : public juce::AudioFormatReader
{
public:
    /** Takes source over; a length bound by the file size is that of WAV and AIFF. */
    CheckedAudioFormatReader (std::unique_ptr<juce::AudioFormatReader> source, juce::int64 checkedLength,
                              bool lengthBoundByFileSize);

    /**
        As above, for a WAV or AIFF source whose interleaved frames begin at dataStart in stream
        (the source's own stream), little-endian unless bigEndian. Frames of 16-bit or 24-bit
        integer samples are then unpacked here, giving the same values as source would, several
        times faster.
    */
    CheckedAudioFormatReader (std::unique_ptr<juce::AudioFormatReader> source, juce::int64 checkedLength,
                              juce::InputStream& stream, juce::int64 dataStart, bool bigEndian = false);
    ~CheckedAudioFormatReader() override;

    /** True when the length is what the file's bytes hold (WAV, AIFF); false for a decoder's claim. */
    bool isLengthBoundByFileSize() const noexcept { return lengthBoundByFileSize; }

    /** The frames the file holds, once known (never more than the length): at once for WAV and
        AIFF, once a read has reached the end of a decoder's data; -1 before. */
    juce::int64 getEndOfData() const noexcept;

    /** What read (float* const*, ...) gives, bit for bit; packed integer frames go straight to
        float in one pass instead of through integers and a second pass. */
    bool readFloats (float* const* destChannels, int numDestChannels, juce::int64 startSampleInFile,
                     int numSamples);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    juce::AudioChannelSet getChannelLayout() override;

private:
    template <typename Sample>
    bool readPacked (Sample* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples);

    std::unique_ptr<juce::AudioFormatReader> source;
    juce::InputStream* packed = nullptr; // source's stream, when its frames are unpacked here
    juce::int64 packedDataStart = 0;
    bool packedBigEndian = false;
    juce::HeapBlock<juce::uint8> packedBytes;
    const DecodingReader* const decoder; // source, when it is one of ours
    const bool lengthBoundByFileSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedAudioFormatReader)
};
