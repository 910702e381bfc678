#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

class CheckedAudioInputStream;

/**
    The reader that AudioFormatManagerEx gives for every audio file: one of JUCE's readers behind
    a checked header. It reports the checked length (never more than the limits allow, and for
    WAV and AIFF never more than the file's bytes hold), reads silence beyond it, and reads
    non-finite samples (NaN, infinities) as 0.

    For FLAC and Ogg Vorbis the length is the decoder's claim cut to the limits: the data may end
    sooner, so do not allocate by it (AudioFormatManagerEx::loadFile grows its buffer by what
    was decoded instead).
*/
class CheckedAudioFormatReader : public juce::AudioFormatReader
{
public:
    /** Takes source over; stream is the one source reads from, or null when its end need not be watched. */
    CheckedAudioFormatReader (std::unique_ptr<juce::AudioFormatReader> source, juce::int64 checkedLength,
                              bool lengthBoundByFileSize, const CheckedAudioInputStream* stream);
    ~CheckedAudioFormatReader() override;

    /** True when the length is what the file's bytes hold (WAV, AIFF); false for a decoder's claim. */
    bool isLengthBoundByFileSize() const noexcept { return lengthBoundByFileSize; }

    /** True once the decoder has used up the file: no frame after those read so far holds data. */
    bool hasRunOutOfData() const noexcept;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    juce::AudioChannelSet getChannelLayout() override;

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    const bool lengthBoundByFileSize;
    const CheckedAudioInputStream* const stream;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedAudioFormatReader)
};
