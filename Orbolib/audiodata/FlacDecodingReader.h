#pragma once

#include "DecodingReader.h"

#include <FLAC/stream_decoder.h>

/**
    Decodes a FLAC stream through the system's libFLAC, frame by frame, knowing where its data
    ends. A stream whose STREAMINFO gives no total length claims the largest length an int64
    holds; the frames it delivers are the truth.
*/
class FlacDecodingReader : public DecodingReader
{
public:
    /** Reads the stream's metadata; takes the stream over. */
    explicit FlacDecodingReader (juce::InputStream* in);
    ~FlacDecodingReader() override;

    /** True when the stream began with a readable STREAMINFO block. */
    bool isOpen() const noexcept { return open; }

private:
    bool seekDecoder (juce::int64 frame) override;
    int decodeNext() override;

    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                       size_t* bytes, void* self);
    static FLAC__StreamDecoderSeekStatus seekCallback (const FLAC__StreamDecoder*, FLAC__uint64 offset,
                                                       void* self);
    static FLAC__StreamDecoderTellStatus tellCallback (const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                                       void* self);
    static FLAC__StreamDecoderLengthStatus lengthCallback (const FLAC__StreamDecoder*, FLAC__uint64* length,
                                                           void* self);
    static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* self);
    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* self);
    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                                  void* self);
    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    FLAC__StreamDecoder* decoder = nullptr;
    int pendingFrames = 0; // written by the last frame the decoder gave, not yet handed out
    bool haveStreamInfo = false, open = false;

    JUCE_DECLARE_NON_COPYABLE (FlacDecodingReader)
};
