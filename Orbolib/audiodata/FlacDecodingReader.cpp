/*
 * Drives libFLAC through callbacks that read from the JUCE input stream. The constructor processes
 * the metadata, which fills in the format fields; after that the base class asks for seeks and
 * blocks. Decoded frames do not come back as return values: writeCallback puts them into the
 * reservoir and notes their number in pendingFrames, which decodeNext hands out. A seek can
 * trigger that callback as well as a decoding step.
 */
#include "FlacDecodingReader.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
// libFLAC passes the client pointer back as void*; the constructor registers its own this, so the
// cast restores the same type.
FlacDecodingReader& readerOf (void* self)
{
    return *static_cast<FlacDecodingReader*> (self);
}

// Calls of process_single that give no frame before the decoder is taken to have ended: each one
// consumes bytes while it searches, so a damaged stream reaches its end long before this.
constexpr int maxCallsWithoutFrame = 1 << 20;
} // namespace

FlacDecodingReader::FlacDecodingReader (juce::InputStream* in)
    : DecodingReader (in, "FLAC file")
{
    // Stays 0 unless metadataCallback finds a STREAMINFO block.
    lengthInSamples = 0;
    usesFloatingPointData = false;
    decoder = FLAC__stream_decoder_new();

    if (decoder == nullptr)
        return;

    if (FLAC__stream_decoder_init_stream (decoder, readCallback, seekCallback, tellCallback, lengthCallback,
                                          eofCallback, writeCallback, metadataCallback, errorCallback,
                                          this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return;

    // Reaching the end of the metadata does not prove that a STREAMINFO came by, so both are
    // required.
    open = FLAC__stream_decoder_process_until_end_of_metadata (decoder) && haveStreamInfo;
}

FlacDecodingReader::~FlacDecodingReader()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_delete (decoder);
}

bool FlacDecodingReader::seekDecoder (juce::int64 frame)
{
    // Frames left from before the seek would otherwise be handed out as if they began at the new
    // position.
    pendingFrames = 0;

    if (!open || frame < 0)
        return false;

    // A successful seek already delivers the block holding the target, trimmed to begin at it.
    // With blocks of 4096 frames, a seek to 5000 leaves 8192 - 5000 = 3192 pending frames.
    if (FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64)frame))
        return true;

    // A failed seek leaves the decoder unusable until it is flushed.
    FLAC__stream_decoder_flush (decoder);
    // Nothing written during the failed seek may be handed out later.
    pendingFrames = 0;
    return false;
}

int FlacDecodingReader::decodeNext()
{
    if (!open)
        return 0;

    // Does not run at all when a seek has left frames pending. Otherwise it repeats, because one
    // call may consume metadata or damaged data without giving a frame.
    for (int calls = 0; pendingFrames == 0 && calls < maxCallsWithoutFrame; ++calls)
    {
        // Error states such as SEEK_ERROR and ABORTED are numbered above END_OF_STREAM, so one
        // comparison catches them and the normal end.
        if (FLAC__stream_decoder_get_state (decoder) >= FLAC__STREAM_DECODER_END_OF_STREAM ||
            !FLAC__stream_decoder_process_single (decoder))
            break;
    }

    // Clearing the count as it is returned makes the next call decode a new block instead of
    // repeating this one.
    return std::exchange (pendingFrames, 0);
}

FLAC__StreamDecoderReadStatus
FlacDecodingReader::readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
{
    // InputStream::read takes an int, so a larger request is cut down; libFLAC accepts fewer bytes
    // than it asked for.
    const auto wanted = (int)juce::jmin (*bytes, (size_t)std::numeric_limits<int>::max());
    // A negative result is turned into 0 bytes below, so a read error ends the stream just as its
    // real end does.
    const auto got = readerOf (self).input->read (buffer, wanted);
    *bytes = (size_t)juce::jmax (0, got);
    return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                       : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus FlacDecodingReader::seekCallback (const FLAC__StreamDecoder*,
                                                                FLAC__uint64 offset, void* self)
{
    auto* in = readerOf (self).input;

    // An unknown length of -1 becomes the largest unsigned value, so the comparison lets the
    // offset through and setPosition decides.
    if (offset > (FLAC__uint64)in->getTotalLength() || !in->setPosition ((juce::int64)offset))
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;

    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus FlacDecodingReader::tellCallback (const FLAC__StreamDecoder*,
                                                                FLAC__uint64* offset, void* self)
{
    *offset = (FLAC__uint64)juce::jmax ((juce::int64)0, readerOf (self).input->getPosition());
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus FlacDecodingReader::lengthCallback (const FLAC__StreamDecoder*,
                                                                    FLAC__uint64* length, void* self)
{
    *length = (FLAC__uint64)juce::jmax ((juce::int64)0, readerOf (self).input->getTotalLength());
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool FlacDecodingReader::eofCallback (const FLAC__StreamDecoder*, void* self)
{
    return readerOf (self).input->isExhausted();
}

void FlacDecodingReader::metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                                           void* self)
{
    auto& reader = readerOf (self);

    // The first STREAMINFO fixes the format; a later one cannot change the channel count or length
    // during decoding.
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || reader.haveStreamInfo)
        return;

    const auto& info = metadata->data.stream_info;
    reader.haveStreamInfo = true;
    reader.sampleRate = (double)info.sample_rate;
    reader.bitsPerSample = info.bits_per_sample;
    reader.numChannels = info.channels;

    // A total of 0 means the encoder did not know it: only decoding tells.
    reader.lengthInSamples =
        info.total_samples > 0
            ? (juce::int64)juce::jmin (info.total_samples,
                                       (FLAC__uint64)std::numeric_limits<juce::int64>::max())
            : std::numeric_limits<juce::int64>::max();
}

FLAC__StreamDecoderWriteStatus FlacDecodingReader::writeCallback (const FLAC__StreamDecoder*,
                                                                  const FLAC__Frame* frame,
                                                                  const FLAC__int32* const buffer[],
                                                                  void* self)
{
    auto& reader = readerOf (self);
    const auto n = (int)frame->header.blocksize;
    const auto channels = (int)reader.numChannels;
    const auto frameChannels = (int)frame->header.channels;
    const auto bits = (int)frame->header.bits_per_sample;

    if (n <= 0)
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;

    // Comes before the write pointers are taken, since a resize may move the channel data.
    reader.ensureReservoir (n);

    // The reader's channel count comes from STREAMINFO and the frame's from its own header. Where
    // they differ, missing channels are filled with zeros and surplus ones dropped.
    for (int c = 0; c < channels; ++c)
    {
        // The float buffer serves as storage for integer words. A 16-bit sample of -2 is shifted
        // by 16 to 0xFFFE0000, which reads as -131072, or -2 * 65536.
        auto* dest = reinterpret_cast<juce::uint32*> (reader.reservoir.getWritePointer (c));
        const auto* src = c < frameChannels ? buffer[c] : nullptr;

        // Left-justified, through unsigned words so that negative samples shift without undefined behaviour.
        if (src != nullptr && bits >= 1 && bits <= 32)
            for (int i = 0; i < n; ++i)
                dest[i] = (juce::uint32)src[i] << (32 - bits);
        else
            std::fill (dest, dest + n, 0u);
    }

    // Set rather than added to, because each block is written from the reservoir's first frame and
    // replaces the one before.
    reader.pendingFrames = n;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}
