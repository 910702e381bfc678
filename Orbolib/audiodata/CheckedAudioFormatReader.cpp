#include "CheckedAudioFormatReader.h"
#include "DecodingReader.h"

#include <cstring>
#include <emmintrin.h>

namespace
{
constexpr int packedFrames = 4096; // frames unpacked at a time

// Works on the bits, so that it runs over integer lanes and cannot trap on a signalling NaN.
void zeroNonFinite (int* samples, int numSamples) noexcept
{
    constexpr juce::uint32 exponentMask = 0x7f800000;

    for (int i = 0; i < numSamples; ++i)
        if (((juce::uint32) samples[i] & exponentMask) == exponentMask)
            samples[i] = 0;
}

// JUCE's readers put the sample's bits at the top of an int; its float read scales that by this.
constexpr float intToFloat = 1.0f / static_cast<float> (0x7fffffff);

inline void store (int& dest, juce::int32 top) noexcept { dest = top; }
inline void store (float& dest, juce::int32 top) noexcept { dest = (float) top * intToFloat; }

// One channel of interleaved frames (frameBytes apart), its bits at the top of an int. Every
// sample is loaded as four bytes, the bytes beyond it shifted or masked out: the block holds
// spare bytes at its end.
template <int bytes, bool bigEndian, typename Sample>
void unpackChannel (Sample* dest, const juce::uint8* b, int frameBytes, int frames) noexcept
{
    constexpr juce::uint32 keep = bytes == 3 ? 0xffffff00u : 0xffff0000u;

    for (int i = 0; i < frames; ++i, b += frameBytes)
    {
        juce::uint32 word;
        std::memcpy (&word, b, sizeof (word));
        word = juce::ByteOrder::swapIfBigEndian (word);
        const auto top = bigEndian ? juce::ByteOrder::swap (word) & keep : word << (32 - 8 * bytes);
        store (dest[i], (juce::int32) top);
    }
}

inline void store4 (int* dest, __m128i top) noexcept
{
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest), top);
}
inline void store4 (float* dest, __m128i top) noexcept
{
    _mm_storeu_ps (dest, _mm_mul_ps (_mm_cvtepi32_ps (top), _mm_set1_ps (intToFloat)));
}

// Stereo 24-bit little-endian, the most common sample file, four frames at a time: each 64-bit
// lane holds one frame's six bytes, so that a shift puts the left sample's bits at the top of its
// low half, and another (with the low byte masked) the right one's. The same values as
// unpackChannel; returns the frames done, a multiple of four.
template <typename Sample>
int unpackStereo24 (Sample* left, Sample* right, const juce::uint8* b, int frames) noexcept
{
    const __m128i keep = _mm_set1_epi32 ((int) 0xffffff00u);
    const auto frame = [] (const juce::uint8* at)
    { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (at)); };
    const auto lowHalves = [] (__m128i a, __m128i c)
    {
        return _mm_unpacklo_epi64 (_mm_shuffle_epi32 (a, _MM_SHUFFLE (3, 1, 2, 0)),
                                   _mm_shuffle_epi32 (c, _MM_SHUFFLE (3, 1, 2, 0)));
    };

    int i = 0;
    for (; i + 4 <= frames; i += 4, b += 24)
    {
        const __m128i f01 = _mm_unpacklo_epi64 (frame (b), frame (b + 6));
        const __m128i f23 = _mm_unpacklo_epi64 (frame (b + 12), frame (b + 18));
        store4 (left + i, lowHalves (_mm_slli_epi64 (f01, 8), _mm_slli_epi64 (f23, 8)));
        const __m128i right01 = _mm_srli_epi64 (f01, 16), right23 = _mm_srli_epi64 (f23, 16);
        store4 (right + i, _mm_and_si128 (keep, lowHalves (right01, right23)));
    }

    return i;
}

template <typename Sample>
void unpackChannel (Sample* dest, const juce::uint8* b, int bytes, bool bigEndian, int frameBytes,
                    int frames) noexcept
{
    if (bytes == 3 && bigEndian)
        unpackChannel<3, true> (dest, b, frameBytes, frames);
    else if (bytes == 3)
        unpackChannel<3, false> (dest, b, frameBytes, frames);
    else if (bigEndian)
        unpackChannel<2, true> (dest, b, frameBytes, frames);
    else
        unpackChannel<2, false> (dest, b, frameBytes, frames);
}
} // namespace

CheckedAudioFormatReader::CheckedAudioFormatReader (std::unique_ptr<juce::AudioFormatReader> sourceToUse,
                                                    juce::int64 checkedLength, bool boundByFileSize)
    : juce::AudioFormatReader (nullptr, sourceToUse->getFormatName())
    , source (std::move (sourceToUse))
    , decoder (dynamic_cast<const DecodingReader*> (source.get()))
    , lengthBoundByFileSize (boundByFileSize)
{
    sampleRate = source->sampleRate;
    bitsPerSample = source->bitsPerSample;
    lengthInSamples = juce::jmax ((juce::int64) 0, juce::jmin (source->lengthInSamples, checkedLength));
    numChannels = source->numChannels;
    usesFloatingPointData = source->usesFloatingPointData;
}

CheckedAudioFormatReader::CheckedAudioFormatReader (std::unique_ptr<juce::AudioFormatReader> sourceToUse,
                                                    juce::int64 checkedLength, juce::InputStream& stream,
                                                    juce::int64 dataStart, bool bigEndian)
    : CheckedAudioFormatReader (std::move (sourceToUse), checkedLength, true)
{
    if ((bitsPerSample == 16 || bitsPerSample == 24) && ! usesFloatingPointData && numChannels > 0)
    {
        packed = &stream;
        packedDataStart = dataStart;
        packedBigEndian = bigEndian;
        const auto bytes = (size_t) packedFrames * numChannels * (bitsPerSample / 8);
        packedBytes.calloc (bytes + sizeof (juce::uint32));
    }
}

CheckedAudioFormatReader::~CheckedAudioFormatReader() = default;

juce::int64 CheckedAudioFormatReader::getEndOfData() const noexcept
{
    if (decoder == nullptr)
        return lengthInSamples;

    const auto end = decoder->getEndOfData();
    return end < 0 ? -1 : juce::jmin (end, lengthInSamples);
}

bool CheckedAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels,
                                            int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                                            int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    if (numSamples <= 0)
        return true;

    const bool ok = packed != nullptr
                        ? readPacked (destChannels, numDestChannels, startOffsetInDestBuffer,
                                      startSampleInFile, numSamples)
                        : source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer,
                                               startSampleInFile, numSamples);

    if (usesFloatingPointData)
        for (int i = 0; i < numDestChannels; ++i)
            if (destChannels[i] != nullptr)
                zeroNonFinite (destChannels[i] + startOffsetInDestBuffer, numSamples);

    return ok;
}

bool CheckedAudioFormatReader::readFloats (float* const* destChannels, int numDestChannels,
                                           juce::int64 startSampleInFile, int numSamples)
{
    if (packed == nullptr)
        return read (destChannels, numDestChannels, startSampleInFile, numSamples);

    // The steps of JUCE's read, on floats: silence before the start and beyond the length (the
    // bits of 0.0f are those of 0).
    int offset = 0;

    if (startSampleInFile < 0)
    {
        const auto silence = (int) juce::jmin (-startSampleInFile, (juce::int64) numSamples);

        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                std::memset (destChannels[c], 0, sizeof (float) * (size_t) juce::jmax (0, silence));

        offset = silence;
        numSamples -= silence;
        startSampleInFile = 0;
    }

    if (numSamples <= 0)
        return true;

    clearSamplesBeyondAvailableLength (reinterpret_cast<int* const*> (destChannels), numDestChannels, offset,
                                       startSampleInFile, numSamples, lengthInSamples);

    return numSamples <= 0
           || readPacked (destChannels, numDestChannels, offset, startSampleInFile, numSamples);
}

// JUCE's reader goes through a converter that steps over every sample on its own, and its float
// read then converts every sample again; the same values come out of one pass per channel here.
template <typename Sample>
bool CheckedAudioFormatReader::readPacked (Sample* const* destChannels, int numDestChannels,
                                           int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                                           int numSamples)
{
    const int channels = (int) numChannels;
    const int bytes = (int) bitsPerSample / 8;
    const int frameBytes = bytes * channels;

    if (! packed->setPosition (packedDataStart + startSampleInFile * frameBytes))
        return false;

    while (numSamples > 0)
    {
        const int frames = juce::jmin (numSamples, packedFrames);
        const int wanted = frames * frameBytes;
        const int got = packed->read (packedBytes.get(), wanted);

        // Like JUCE's reader: bytes the stream does not give read as silence.
        if (got < wanted)
            std::memset (packedBytes.get() + juce::jmax (0, got), 0, (size_t) (wanted - juce::jmax (0, got)));

        int firstChannel = 0;

        if (bytes == 3 && ! packedBigEndian && channels == 2 && numDestChannels >= 2
            && destChannels[0] != nullptr && destChannels[1] != nullptr)
        {
            Sample* left = destChannels[0] + startOffsetInDestBuffer;
            Sample* right = destChannels[1] + startOffsetInDestBuffer;
            const int done = unpackStereo24 (left, right, packedBytes.get(), frames);
            unpackChannel (left + done, packedBytes.get() + 6 * done, 3, false, 6, frames - done);
            unpackChannel (right + done, packedBytes.get() + 6 * done + 3, 3, false, 6, frames - done);
            firstChannel = 2;
        }

        for (int c = firstChannel; c < numDestChannels; ++c)
        {
            Sample* dest = destChannels[c];

            if (dest == nullptr)
                continue;

            dest += startOffsetInDestBuffer;

            if (c >= channels)
                std::memset (dest, 0, sizeof (Sample) * (size_t) frames);
            else
                unpackChannel (dest, packedBytes.get() + bytes * c, bytes, packedBigEndian, frameBytes,
                               frames);
        }

        startOffsetInDestBuffer += frames;
        numSamples -= frames;
    }

    return true;
}

juce::AudioChannelSet CheckedAudioFormatReader::getChannelLayout()
{
    return source->getChannelLayout();
}
