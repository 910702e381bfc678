/*
 * Converts waveform peaks between float buffers and a 16-bit WAV that carries an extra stamp
 * chunk. Writing computes all sizes up front, so the stream is never rewound, then interleaves the
 * samples in steps; the file variant goes through a temporary file. Reading runs the shared header
 * check, finds the stamp, compares it with the source and only then allocates and decodes. Both
 * directions rely on the same stamp layout and on getNumPeakFrames.
 */
#include "PeakFile.h"
#include "AudioFileHeaderCheck.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr juce::uint32 stampVersion = 1;
// Written and parsed at fixed offsets: version at 0, size at 4, modification time at 12, frames at
// 20, 28 bytes in all. A changed layout needs a new stampVersion, so that files in the old one
// count as stale.
constexpr int stampBytes = 4 + 8 + 8 + 8; // version, source size, source modification time, source frames
constexpr int framesPerStep = 4096;       // peak frames converted per read or write

struct StoredStamp
{
    PeakFile::SourceStamp source;
    juce::int64 frames = 0;
};

// The stamp chunk among the chunks before the data chunk's header, walked within the file's bytes.
bool findStamp (juce::InputStream& in, juce::int64 end, StoredStamp& stored)
{
    juce::int64 pos = 12;

    for (int n = 0; n < AudioFileHeaderCheck::maxChunks && pos + 8 <= end; ++n)
    {
        juce::uint8 header[8];

        if (!in.setPosition (pos) || in.read (header, 8) != 8)
            return false;

        // Widened from unsigned 32 bits, so a length is never negative and each turn moves forward
        // by at least 8 bytes.
        const auto length = (juce::int64)juce::ByteOrder::littleEndianInt (header + 4);

        if (std::memcmp (header, "pkst", 4) == 0)
        {
            juce::uint8 body[stampBytes];

            // A longer stamp passes and its extra bytes are ignored; a short one or another
            // version ends the search without trying later chunks.
            if (length < stampBytes || in.read (body, stampBytes) != stampBytes ||
                juce::ByteOrder::littleEndianInt (body) != stampVersion)
                return false;

            stored.source.size = (juce::int64)juce::ByteOrder::littleEndianInt64 (body + 4);
            stored.source.modified = (juce::int64)juce::ByteOrder::littleEndianInt64 (body + 12);
            stored.frames = (juce::int64)juce::ByteOrder::littleEndianInt64 (body + 20);
            return true;
        }

        // RIFF chunks are padded to an even size: a length of 5 advances by 8 + 5 + 1 = 14.
        pos += 8 + length + (length & 1);
    }

    return false;
}

// Clips to -1 .. 1 and turns NaN and infinity into 0. A peak of 1.0 is stored as 32767 and reads
// back as 32767 / 32768, just under 1.
juce::int16 toInt16 (float value) noexcept
{
    return std::isfinite (value)
               ? (juce::int16)juce::roundToInt (juce::jlimit (-1.0f, 1.0f, value) * 32767.0f)
               : (juce::int16)0;
}
} // namespace

PeakFile::SourceStamp PeakFile::SourceStamp::of (const juce::File& source)
{
    return {source.getSize(), source.getLastModificationTime().toMilliseconds()};
}

juce::File PeakFile::fileFor (const juce::File& source)
{
    if (source == juce::File())
        return {};

    return source.getSiblingFile (source.getFileName() + ".wpk");
}

// The caller's peaks and sourceFrames are assigned only after the last sample was read, so every
// result but reused leaves them untouched.
PeakFile::State PeakFile::read (std::unique_ptr<juce::InputStream> data, const SourceStamp& source,
                                int numChannels, juce::int64 maxSourceFrames, juce::AudioBuffer<float>& peaks,
                                juce::int64& sourceFrames)
{
    if (data == nullptr)
        return State::absent;

    const auto check = AudioFileHeaderCheck::checkWav (*data);

    if (check.error.isNotEmpty())
        return State::foreign;

    StoredStamp stored;

    // The order matters: stored is filled by findStamp, so its fields are compared only after that
    // succeeded. The search ends at the data chunk's 8-byte header, which lies just before
    // dataStart.
    if (check.bitsPerSample != 16 || check.numChannels != numChannels || numChannels < 1 ||
        !findStamp (*data, check.dataStart - 8, stored) || !(stored.source == source) || stored.frames < 1 ||
        stored.frames > maxSourceFrames)
        return State::stale;

    // The header check cut the frame count to what the file's bytes hold, so this allocates no claim.
    const auto numPeakFrames = getNumPeakFrames (stored.frames);

    // 1000 source frames make 4 blocks and so 8 peak frames. The int limit protects the casts
    // below, as AudioBuffer counts samples in int.
    if (check.numFrames != numPeakFrames || numPeakFrames > std::numeric_limits<int>::max())
        return State::stale;

    juce::AudioBuffer<float> fresh (numChannels, (int)numPeakFrames);
    juce::HeapBlock<juce::uint8> bytes ((size_t)framesPerStep * (size_t)numChannels * 2);

    if (!data->setPosition (check.dataStart))
        return State::stale;

    for (int first = 0; first < (int)numPeakFrames; first += framesPerStep)
    {
        const auto n = juce::jmin (framesPerStep, (int)numPeakFrames - first);
        const auto wanted = n * numChannels * 2;

        if (data->read (bytes, wanted) != wanted)
            return State::stale;

        for (int c = 0; c < numChannels; ++c)
        {
            auto* dest = fresh.getWritePointer (c, first);

            for (int i = 0; i < n; ++i)
                dest[i] = (float)(juce::int16)juce::ByteOrder::littleEndianShort (bytes +
                                                                                  2 * (i * numChannels + c)) /
                          32768.0f;
        }
    }

    peaks = std::move (fresh);
    sourceFrames = stored.frames;
    return State::reused;
}

bool PeakFile::write (juce::OutputStream& out, const SourceStamp& source, juce::int64 sourceFrames,
                      double sampleRate, const juce::AudioBuffer<float>& peaks)
{
    const auto channels = peaks.getNumChannels();
    const auto numPeakFrames = getNumPeakFrames (sourceFrames);

    if (channels < 1 || channels > 0xffff || numPeakFrames < 1 || numPeakFrames > peaks.getNumSamples())
        return false;

    // 8 stereo peak frames take 8 * 2 * 2 = 32 data bytes and give a RIFF size of 104. The sums
    // are 64-bit so that the check below can see a size too large for the 32-bit field.
    const auto dataBytes = (juce::uint64)numPeakFrames * (juce::uint64)channels * 2;
    const auto riffBytes = 4 + (8 + 16) + (8 + (juce::uint64)stampBytes) + (8 + dataBytes);

    if (riffBytes > 0xffffffffu)
        return false;

    const auto rate =
        std::isfinite (sampleRate) ? juce::jlimit (1.0, 768000.0, std::round (sampleRate)) : 1.0;
    const auto frameBytes = channels * 2;

    bool ok = out.write ("RIFF", 4) && out.writeInt ((int)(juce::uint32)riffBytes) && out.write ("WAVE", 4) &&
              out.write ("fmt ", 4) && out.writeInt (16) && out.writeShort (1) &&
              out.writeShort ((short)(juce::uint16)channels) && out.writeInt ((int)rate) &&
              out.writeInt ((int)(juce::uint32) ((juce::uint64)rate * (juce::uint64)frameBytes)) &&
              out.writeShort ((short)(juce::uint16)frameBytes) && out.writeShort (16) &&
              out.write ("pkst", 4) && out.writeInt (stampBytes) && out.writeInt ((int)stampVersion) &&
              out.writeInt64 (source.size) && out.writeInt64 (source.modified) &&
              out.writeInt64 (sourceFrames) && out.write ("data", 4) &&
              out.writeInt ((int)(juce::uint32)dataBytes);

    juce::HeapBlock<juce::int16> interleaved ((size_t)framesPerStep * (size_t)channels);

    for (int first = 0; ok && first < (int)numPeakFrames; first += framesPerStep)
    {
        const auto n = juce::jmin (framesPerStep, (int)numPeakFrames - first);

        for (int c = 0; c < channels; ++c)
        {
            const auto* src = peaks.getReadPointer (c, first);

            for (int i = 0; i < n; ++i)
                interleaved[i * channels + c] =
                    (juce::int16)juce::ByteOrder::swapIfBigEndian ((juce::uint16)toInt16 (src[i]));
        }

        ok = out.write (interleaved, (size_t)(n * frameBytes));
    }

    return ok;
}

bool PeakFile::writeFile (const juce::File& target, const SourceStamp& source, juce::int64 sourceFrames,
                          double sampleRate, const juce::AudioBuffer<float>& peaks,
                          const std::function<bool()>& keep)
{
    // Written beside the target and renamed into place: FileOutputStream appends to an existing
    // file, and a half-written peak file must never be taken for a whole one.
    juce::TemporaryFile temp (target);
    {
        // The inner scope closes the stream before the rename, since some platforms refuse to move
        // a file that is still open.
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (out.failedToOpen() || !write (out, source, sourceFrames, sampleRate, peaks))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // Asked after the slow writing, so a caller can still withdraw. The temporary file is then
    // deleted by its destructor and the target stays as it was.
    if (keep && !keep())
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
