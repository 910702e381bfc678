// Outside Ogg Vorbis files (samples, drops), opened through the checks, read to the end and loaded.
#include "FuzzAudio.h"

#include <array>
#include <cstring>

namespace
{
// Ogg's page checksum: CRC-32, polynomial 0x04c11db7, not reflected, starting at 0.
juce::uint32 pageChecksum (const juce::uint8* bytes, size_t size)
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 i = 0; i < 256; ++i)
        {
            auto r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();

    juce::uint32 crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xff];

    return crc;
}

// Nearly every change to a page breaks its checksum, and libogg drops such pages before the
// decoder sees them; with the checksums mended the changes reach the decoder. False when every
// page was already right.
bool mendPageChecksums (std::vector<juce::uint8>& bytes)
{
    bool changed = false;
    constexpr size_t headerSize = 27;

    for (size_t at = 0; at + headerSize <= bytes.size();)
    {
        if (std::memcmp (bytes.data() + at, "OggS", 4) != 0)
        {
            ++at;
            continue;
        }

        const size_t segments = bytes[at + 26];
        if (at + headerSize + segments > bytes.size())
            break;

        size_t size = headerSize + segments;
        for (size_t i = 0; i < segments; ++i)
            size += bytes[at + headerSize + i];

        if (at + size > bytes.size())
            break;

        juce::uint8 stored[4];
        std::memcpy (stored, bytes.data() + at + 22, 4);
        std::memset (bytes.data() + at + 22, 0, 4);
        const auto crc = pageChecksum (bytes.data() + at, size);

        for (int i = 0; i < 4; ++i)
            bytes[at + 22 + (size_t) i] = (juce::uint8) (crc >> (8 * i));

        changed = changed || std::memcmp (stored, bytes.data() + at + 22, 4) != 0;
        at += size;
    }

    return changed;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzAudio::readInput (".ogg", data, size);

    std::vector<juce::uint8> mended (data, data + size);
    if (mendPageChecksums (mended))
        fuzzAudio::readInput (".ogg", mended.data(), mended.size());

    return 0;
}
