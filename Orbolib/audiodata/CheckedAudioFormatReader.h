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
    ~CheckedAudioFormatReader() override;

    /** True when the length is what the file's bytes hold (WAV, AIFF); false for a decoder's claim. */
    bool isLengthBoundByFileSize() const noexcept { return lengthBoundByFileSize; }

    /** The frames the file holds, once known (never more than the length): at once for WAV and
        AIFF, once a read has reached the end of a decoder's data; -1 before. */
    juce::int64 getEndOfData() const noexcept;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    juce::AudioChannelSet getChannelLayout() override;

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    const DecodingReader* const decoder; // source, when it is one of ours
    const bool lengthBoundByFileSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedAudioFormatReader)
};
