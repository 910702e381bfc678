#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/**
    A reader of a compressed format that decodes in order and knows where the decoded data ends.

    JUCE's own FLAC and Ogg Vorbis readers fill everything past the end of the data with zeros and
    report success, so a caller cannot tell real trailing silence from frames that never came.
    Here the frame at which the decoder ran out is recorded exactly. Frames are kept as 32-bit
    words: floats or left-justified integers, as usesFloatingPointData says.
*/
class DecodingReader : public juce::AudioFormatReader
{
public:
    ~DecodingReader() override;

    /** The frames the stream delivered, once decoding has reached its end; -1 before. */
    juce::int64 getEndOfData() const noexcept { return endOfData; }

    /** Copies decoded frames (seeking when the position jumps); zeros where the stream has none. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

protected:
    /** Takes the stream over, as every JUCE reader does. */
    DecodingReader (juce::InputStream* in, const juce::String& format);

    /** Makes the next decodeNext start at this frame; false when the decoder cannot get there. */
    virtual bool seekDecoder (juce::int64 frame) = 0;

    /** Decodes the next frames into the reservoir, from its first frame on; 0 at the end of the data. */
    virtual int decodeNext() = 0;

    /** Makes the reservoir numChannels wide and at least this many frames long. */
    void ensureReservoir (int frames);

    juce::AudioBuffer<float> reservoir; // raw 32-bit words, see above

private:
    juce::int64 endOfData = -1;
    juce::int64 decoderPosition = 0; // -1 after a failed seek: unknown until the next seek
    juce::int64 reservoirStart = 0;
    int reservoirFrames = 0;

    JUCE_DECLARE_NON_COPYABLE (DecodingReader)
};
