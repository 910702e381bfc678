/*
 * Connects vorbisfile to a JUCE input stream through callbacks and hands out decoded frames by way
 * of the reservoir. The constructor opens the stream and fills in the format fields; if that
 * fails, open stays false and seeking and decoding both refuse. The callbacks receive the stream
 * itself as their data pointer, not the reader.
 */
#include "OggVorbisDecodingReader.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// vorbisfile's own window of decoded frames.
constexpr int windowFrames = 4096;

// Holes in a row before the stream is taken to have ended; each one consumes at least a page.
constexpr int maxHolesInARow = 1 << 16;

// The cast holds because the constructor passes input, an InputStream pointer, as the data source.
juce::InputStream& inputOf (void* self)
{
    return *static_cast<juce::InputStream*> (self);
}
} // namespace

OggVorbisDecodingReader::OggVorbisDecodingReader (juce::InputStream* in)
    : DecodingReader (in, "Ogg-Vorbis file")
{
    usesFloatingPointData = true;
    bitsPerSample = 16;

    ov_callbacks callbacks{};
    callbacks.read_func = readCallback;
    callbacks.seek_func = seekCallback;
    callbacks.tell_func = tellCallback;
    // Without a close function vorbisfile leaves the stream alone; the JUCE reader base deletes
    // it, after this class's destructor has run ov_clear.
    callbacks.close_func = nullptr;

    if (ov_open_callbacks (input, &file, nullptr, 0, callbacks) != 0)
        return;

    open = true;

    if (const auto* info = ov_info (&file, -1))
    {
        numChannels = (unsigned int)juce::jmax (0, info->channels);
        sampleRate = (double)info->rate;
    }

    // Negative (an error) when the stream has no readable end; the caller refuses that.
    lengthInSamples = (juce::int64)ov_pcm_total (&file, -1);
}

OggVorbisDecodingReader::~OggVorbisDecodingReader()
{
    // vorbisfile clears the state itself when opening fails; clearing it again is harmless.
    ov_clear (&file);
}

bool OggVorbisDecodingReader::seekDecoder (juce::int64 frame)
{
    return open && frame >= 0 && ov_pcm_seek (&file, (ogg_int64_t)frame) == 0;
}

int OggVorbisDecodingReader::decodeNext()
{
    if (!open || numChannels == 0)
        return 0;

    // Room for the largest read requested below, so the copies fit whatever count comes back.
    ensureReservoir (windowFrames);

    for (int holes = 0; holes < maxHolesInARow; ++holes)
    {
        float** pcm = nullptr;
        int link = 0;
        const auto n = (int)ov_read_float (&file, &pcm, windowFrames, &link);

        // A hole is a gap in the data, after which decoding can go on; the end of the stream and
        // other errors return 0 below.
        if (n == OV_HOLE)
            continue;

        if (n <= 0 || pcm == nullptr)
            return 0;

        const auto* info = ov_info (&file, link);
        const auto linkChannels = info != nullptr ? info->channels : 0;

        for (int c = 0; c < (int)numChannels; ++c)
        {
            auto* dest = reservoir.getWritePointer (c);

            // The samples lie in vorbisfile's own buffers, so they are copied before the next
            // call. With two reader channels and a mono link, channel 0 is copied and channel 1
            // silenced; surplus link channels are dropped.
            if (c < linkChannels && pcm[c] != nullptr)
                std::memcpy (dest, pcm[c], (size_t)n * sizeof (float));
            else
                std::memset (dest, 0, (size_t)n * sizeof (float));
        }

        return n;
    }

    return 0;
}

size_t OggVorbisDecodingReader::readCallback (void* dest, size_t size, size_t count, void* self)
{
    if (size == 0 || count == 0)
        return 0;

    // Caps the request so that the byte count fits an int.
    const auto maxCount = (size_t)std::numeric_limits<int>::max() / size;
    const auto wanted = (int)(juce::jmin (count, maxCount) * size);
    const auto got = inputOf (self).read (dest, wanted);
    // Counts whole items as fread does: 10 bytes at size 4 return 2. A negative read result counts
    // as nothing read.
    return (size_t)juce::jmax (0, got) / size;
}

int OggVorbisDecodingReader::seekCallback (void* self, ogg_int64_t offset, int whence)
{
    auto& in = inputOf (self);

    if (whence == SEEK_CUR)
        offset += in.getPosition();
    else if (whence == SEEK_END)
        offset += in.getTotalLength();

    // The end itself is allowed: in a stream of 1000 bytes, SEEK_END with 0 gives 1000. A stream
    // that reports its length as -1 refuses every seek.
    if (offset < 0 || offset > in.getTotalLength())
        return -1;

    return in.setPosition (offset) ? 0 : -1;
}

long OggVorbisDecodingReader::tellCallback (void* self)
{
    return (long)inputOf (self).getPosition();
}
