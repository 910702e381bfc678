/*
 * Turns the header of a WAV or AIFF stream into either a reason for refusal or a small rebuilt
 * header with the place and number of the sample frames. Both checks take the same path: a bounded
 * walk over the chunks until the format and the sample chunk are found, in either order, then the
 * field limits, the sample format and the cut to the bytes present. The order matters, because the
 * later divisions by the frame size rely on the channel count and bit depth having passed. Header
 * bytes are fetched through ByteReader, and a failure leaves through refuse, so an empty error is
 * the sign of success.
 */
#include "AudioFileHeaderCheck.h"
#include "AudioFormatManagerEx.h"

#include <cmath>

namespace
{
using Result = AudioFileHeaderCheck::Result;

Result refuse (const juce::String& reason)
{
    // The other fields keep their defaults, so a refused file has an empty header and 0 frames.
    Result r;
    r.error = reason;
    return r;
}

// Reads only what lies inside the file, so that a claimed offset never reads past it.
struct ByteReader
{
    bool readAt (juce::int64 offset, void* dest, int numBytes)
    {
        // Subtracting from size, rather than adding to offset, keeps a huge offset from
        // overflowing. For 12 bytes of a 100-byte file, 88 is the last offset accepted; a file
        // shorter than numBytes gives a negative limit and fails at once.
        if (offset < 0 || offset > size - numBytes || ! in.setPosition (offset))
            return false;

        return in.read (dest, numBytes) == numBytes;
    }

    juce::InputStream& in;
    juce::int64 size;
};

using Bytes = const juce::uint8*;

juce::uint32 le16 (Bytes p)
{
    // Put together byte by byte, so neither the host's byte order nor the alignment of p matters.
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8);
}
juce::uint32 le32 (Bytes p)
{
    return le16 (p) | (le16 (p + 2) << 16);
}
juce::uint64 le64 (Bytes p)
{
    return (juce::uint64) le32 (p) | ((juce::uint64) le32 (p + 4) << 32);
}
juce::uint32 be16 (Bytes p)
{
    return ((juce::uint32) p[0] << 8) | (juce::uint32) p[1];
}
juce::uint32 be32 (Bytes p)
{
    return (be16 (p) << 16) | be16 (p + 2);
}

bool isId (Bytes p, const char* id)
{
    return std::memcmp (p, id, 4) == 0;
}

juce::String describeId (Bytes p)
{
    juce::String s;
    for (int i = 0; i < 4; ++i)
        s << (p[i] >= 32 && p[i] < 127 ? (char) p[i] : '?');
    return "'" + s + "'";
}

bool isReadableIntegerSize (int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The 80-bit extended number that AIFF stores its sample rate in; NaN when it is infinite or NaN.
double readExtended (Bytes p)
{
    // The mask drops the sign bit, which is applied at the end.
    const auto exponent = (int) (be16 (p) & 0x7fff);
    const auto mantissa = ((juce::uint64) be32 (p + 2) << 32) | be32 (p + 6);

    // NaN is enough for both cases, since checkFields refuses any rate that is not finite.
    if (exponent == 0x7fff)
        return std::numeric_limits<double>::quiet_NaN();

    // The mantissa's top bit is its integer bit, hence the extra 63. For 44100 Hz the exponent is
    // 16398 and the mantissa 44100 << 48; the scale is 2^-48, which gives 44100 back.
    const auto value = std::ldexp ((double) mantissa, exponent - 16383 - 63);
    return (p[0] & 0x80) != 0 ? -value : value;
}

void writeExtended (juce::MemoryOutputStream& out, juce::uint32 rate)
{
    // A rate of 0 has no set bit, and the search below would run past bit 0 into negative shifts.
    // checkAiff refuses rates below 2 Hz before it calls this.
    jassert (rate > 0);
    int topBit = 31;
    while (((rate >> topBit) & 1) == 0)
        --topBit;

    // The inverse of readExtended: for 44100 the top bit is 15, so the exponent is 16398 and the
    // shift of 48 brings that bit to the top of the mantissa.
    out.writeShortBigEndian ((short) (16383 + topBit));
    out.writeInt64BigEndian ((juce::int64) ((juce::uint64) rate << (63 - topBit)));
}
} // namespace

juce::String AudioFileHeaderCheck::checkFields (juce::int64 numChannels, double sampleRate,
                                                juce::int64 length)
{
    if (numChannels < 1 || numChannels > AudioFormatManagerEx::maxChannels)
        return "it claims " + juce::String (numChannels) + " channels; 1 to " +
               juce::String (AudioFormatManagerEx::maxChannels) + " can be read";

    // Must come before the sign test: NaN <= 0.0 is false, so NaN would pass there.
    if (! std::isfinite (sampleRate))
        return "it claims a sample rate that is not a finite number";

    if (sampleRate <= 0.0)
        return "it claims a sample rate of " + juce::String (sampleRate) + " Hz";

    if (length < 0)
        return "it claims a negative length (" + juce::String (length) + " frames)";

    return {};
}

AudioFileHeaderCheck::Result AudioFileHeaderCheck::checkWav (juce::InputStream& in)
{
    ByteReader file{in, in.getTotalLength()};

    juce::uint8 riff[12];
    if (! file.readAt (0, riff, 12))
        return refuse ("the file is too short for a WAV header");

    const bool isRF64 = isId (riff, "RF64");
    if (! (isId (riff, "RIFF") || isRF64) || ! isId (riff + 8, "WAVE"))
        return refuse ("it is not a WAV file (no RIFF WAVE header)");

    bool haveFormat = false, haveData = false;
    int formatTag = 0, channels = 0, bits = 0;
    juce::uint32 rate = 0;
    juce::int64 ds64DataSize = -1, dataStart = 0, claimedBytes = 0;
    juce::int64 pos = 12;

    // Stops as soon as both chunks are known, so whatever follows them is not looked at. Unknown
    // chunks are skipped by their length.
    for (int n = 0; ! (haveFormat && haveData); ++n)
    {
        if (n == maxChunks)
            return refuse ("it has more than " + juce::String (maxChunks) + " chunks before its samples");

        juce::uint8 chunk[8];
        // No room for another chunk header means the end of the file; the flags tested after the
        // loop then tell which chunk was missing.
        if (! file.readAt (pos, chunk, 8))
            break;

        auto length = (juce::int64) le32 (chunk + 4);
        const auto body = pos + 8;

        if (isRF64 && isId (chunk, "ds64"))
        {
            juce::uint8 d[28];
            if (length < 28 || ! file.readAt (body, d, 28))
                return refuse ("its ds64 chunk is cut short");

            // The 64-bit data size follows the 8-byte RIFF size. A value with its top bit set
            // turns negative here and is refused.
            ds64DataSize = (juce::int64) le64 (d + 8);
            if (ds64DataSize < 0)
                return refuse ("it claims a negative length (" + juce::String (ds64DataSize) + " bytes)");
        }
        else if (isId (chunk, "fmt "))
        {
            juce::uint8 f[40];
            // 16 bytes serve the plain formats; only the extensible one needs all 40.
            if (length < 16 || ! file.readAt (body, f, 16))
                return refuse ("its format chunk is cut short");

            formatTag = (int) le16 (f);
            channels = (int) le16 (f + 2);
            rate = le32 (f + 4);
            bits = (int) le16 (f + 14);

            if (formatTag == 0xfffe)
            {
                if (length < 40 || ! file.readAt (body, f, 40))
                    return refuse ("its extensible format chunk is cut short");

                // The sub-format GUIDs that JUCE reads: PCM, IEEE float and ambisonic PCM.
                static const juce::uint8 standardTail[] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                           0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
                static const juce::uint8 ambisonicTail[] = {0x21, 0x07, 0xd3, 0x11, 0x86, 0x44,
                                                            0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00};
                const auto subFormat = le32 (f + 24);
                const bool standard = std::memcmp (f + 28, standardTail, 12) == 0;
                const bool ambisonic = std::memcmp (f + 28, ambisonicTail, 12) == 0;

                // An unknown sub-format leaves the tag at 0xfffe, which the readable test below
                // refuses.
                if ((standard && (subFormat == 1 || subFormat == 3)) || (ambisonic && subFormat == 1))
                    formatTag = (int) subFormat;
            }

            haveFormat = true;
        }
        else if (isId (chunk, "data"))
        {
            dataStart = body;
            // The 64-bit size replaces the chunk's own 32-bit one only if a ds64 chunk came
            // earlier in an RF64 file. The claim may exceed the file; it is cut once the frame
            // size is known.
            claimedBytes = (isRF64 && ds64DataSize >= 0) ? ds64DataSize : length;
            length = claimedBytes;
            haveData = true;
        }

        // Chunks start at even distances, so an odd length is followed by a pad byte: a body at 20
        // with length 5 puts the next chunk at 26.
        pos = body + length + (length & 1);
    }

    if (! haveFormat)
        return refuse (haveData ? "it has no format chunk" : "the file ends before its format chunk");

    if (! haveData)
        return refuse ("the file ends before its data chunk");

    if (const auto error = checkFields (channels, (double) rate, claimedBytes); error.isNotEmpty())
        return refuse (error);

    // JUCE reads the rate as a signed 32-bit number.
    if (rate > (juce::uint32) std::numeric_limits<int>::max())
        return refuse ("its sample rate of " + juce::String (rate) + " Hz cannot be read");

    // This also guarantees at least 8 bits, so that frameBytes is at least 1 and can be divided
    // by.
    const bool readable = (formatTag == 1 && isReadableIntegerSize (bits)) || (formatTag == 3 && bits == 32);
    if (! readable)
        return refuse ("it uses a sample format that cannot be read (format " +
                       juce::String::toHexString (formatTag) + ", " + juce::String (bits) + " bits)");

    const auto frameBytes = channels * bits / 8;
    const auto available = juce::jmax ((juce::int64) 0, file.size - dataStart);

    Result r;
    r.dataStart = dataStart;
    r.numChannels = channels;
    r.bitsPerSample = bits;
    r.sampleRate = (double) rate;
    // The division drops a partial last frame: 100 bytes of 24-bit stereo, at 6 bytes a frame, are
    // 16 frames with 4 bytes left over.
    r.numFrames =
        juce::jmin (juce::jmin (claimedBytes, available) / frameBytes, AudioFormatManagerEx::maxFrames);

    // Always RF64, so that one header form serves every length.
    const auto dataBytes = r.getNumDataBytes();
    juce::MemoryOutputStream h (r.header, false);
    h.write ("RF64", 4);
    // In RF64 a 32-bit size of -1 means that the real size stands in the ds64 chunk; the data
    // chunk below does the same.
    h.writeInt (-1);
    h.write ("WAVE", 4);
    h.write ("ds64", 4);
    h.writeInt (28);
    // The RIFF size leaves out its own id and size field, the first 8 of the 80 header bytes.
    h.writeInt64 (80 - 8 + dataBytes);
    h.writeInt64 (dataBytes);
    h.writeInt64 (r.numFrames);
    h.writeInt (0);
    h.write ("fmt ", 4);
    h.writeInt (16);
    // The tag is already resolved to 1 or 3, so the 16-byte format chunk is enough even for an
    // extensible file.
    h.writeShort ((short) formatTag);
    h.writeShort ((short) channels);
    h.writeInt ((int) rate);
    // Bytes per second, multiplied in 64 bits because a high rate can exceed 32 bits; the field
    // takes the low 32.
    h.writeInt ((int) (juce::uint32) ((juce::uint64) rate * (juce::uint64) frameBytes));
    h.writeShort ((short) frameBytes);
    h.writeShort ((short) bits);
    h.write ("data", 4);
    h.writeInt (-1);
    // Flushing trims the block to the bytes written, which the size assertion needs.
    h.flush();
    jassert (r.header.getSize() == 80);
    return r;
}

AudioFileHeaderCheck::Result AudioFileHeaderCheck::checkAiff (juce::InputStream& in)
{
    ByteReader file{in, in.getTotalLength()};

    juce::uint8 form[12];
    if (! file.readAt (0, form, 12))
        return refuse ("the file is too short for an AIFF header");

    if (! isId (form, "FORM") || ! (isId (form + 8, "AIFF") || isId (form + 8, "AIFC")))
        return refuse ("it is not an AIFF file (no FORM AIFF header)");

    bool haveCommon = false, haveData = false;
    int channels = 0, bits = 0;
    juce::int64 claimedFrames = 0, dataStart = 0, claimedBytes = 0;
    double rate = 0.0;
    // Stays in force when the COMM chunk is too short to name a compression, as in plain AIFF.
    juce::uint8 compression[4] = {'N', 'O', 'N', 'E'};
    juce::int64 pos = 12;

    for (int n = 0; ! (haveCommon && haveData); ++n)
    {
        if (n == maxChunks)
            return refuse ("it has more than " + juce::String (maxChunks) + " chunks before its samples");

        juce::uint8 chunk[8];
        if (! file.readAt (pos, chunk, 8))
            break;

        const auto length = (juce::int64) be32 (chunk + 4);
        const auto body = pos + 8;

        if (isId (chunk, "COMM"))
        {
            juce::uint8 c[18];
            if (length < 18 || ! file.readAt (body, c, 18))
                return refuse ("its COMM chunk is cut short");

            // Sign-extended on purpose: 0xFFFF becomes -1, which checkFields refuses, and a frame
            // count with its top bit set goes the same way.
            channels = (int) (juce::int16) be16 (c);
            claimedFrames = (juce::int64) (juce::int32) be32 (c + 2);
            bits = (int) (juce::int16) be16 (c + 6);
            rate = readExtended (c + 8);

            if (length >= 22 && ! file.readAt (body + 18, compression, 4))
                return refuse ("its COMM chunk is cut short");

            haveCommon = true;
        }
        else if (isId (chunk, "SSND"))
        {
            juce::uint8 s[8];
            if (! file.readAt (body, s, 8))
                return refuse ("its SSND chunk is cut short");

            const auto offset = (juce::int64) be32 (s);
            dataStart = body + 8 + offset;
            // The chunk begins with 8 bytes of offset and block size, and the offset skips further
            // bytes before the first frame. Length 1008 with offset 0 leaves 1000 bytes; an offset
            // beyond the chunk leaves 0 rather than a negative count.
            claimedBytes = juce::jmax ((juce::int64) 0, length - 8 - offset);
            haveData = true;
        }

        // The length is an unsigned 32-bit value, so each step moves forward by at least the 8
        // header bytes.
        pos = body + length + (length & 1);
    }

    if (! haveCommon)
        return refuse (haveData ? "it has no COMM chunk" : "the file ends before its COMM chunk");

    if (! haveData)
        return refuse ("the file ends before its SSND chunk");

    if (const auto error = checkFields (channels, rate, claimedFrames); error.isNotEmpty())
        return refuse (error);

    // JUCE reads whole rates from 2 Hz up to below 2^30 Hz.
    if (rate < 2.0 || rate >= 1073741824.0)
        return refuse ("its sample rate of " + juce::String (rate) + " Hz cannot be read");

    const bool isFloat = isId (compression, "fl32") || isId (compression, "FL32");
    const bool isPcm = isId (compression, "NONE") || isId (compression, "twos") || isId (compression, "sowt");

    if (! isFloat && ! isPcm)
        return refuse ("it uses a compression that cannot be read (" + describeId (compression) + ")");

    if (! (isFloat ? bits == 32 : isReadableIntegerSize (bits)))
        return refuse ("it uses a sample format that cannot be read (" + describeId (compression) + ", " +
                       juce::String (bits) + " bits)");

    // The offset comes from the file and can point anywhere, unlike the chunk walk, which stops at
    // the end.
    if (dataStart > file.size)
        return refuse ("its sound data starts past the end of the file");

    // FORM takes 12 bytes, FVER 12, COMM 30 and SSND 16 up to its first sample.
    constexpr int headerSize = 70;
    const auto frameBytes = channels * bits / 8;
    const auto available = juce::jmax ((juce::int64) 0, file.size - dataStart);
    // JUCE reads the FORM size as a signed 32-bit number.
    const auto formLimit = (std::numeric_limits<juce::int32>::max() - headerSize) / frameBytes;

    Result r;
    r.dataStart = dataStart;
    r.numChannels = channels;
    r.bitsPerSample = bits;
    // writeExtended takes a whole number, so a fraction of a hertz is dropped.
    r.sampleRate = std::floor (rate);
    // The smallest of four limits wins. The last keeps header and samples within a signed 32-bit
    // size: for 16-bit stereo, 2147483577 / 4 gives 536870894 frames.
    r.numFrames = juce::jmin (juce::jmin (claimedFrames, juce::jmin (claimedBytes, available) / frameBytes),
                              juce::jmin (AudioFormatManagerEx::maxFrames, (juce::int64) formLimit));

    const auto dataBytes = r.getNumDataBytes();
    juce::MemoryOutputStream h (r.header, false);
    h.write ("FORM", 4);
    h.writeIntBigEndian ((int) (headerSize - 8 + dataBytes));
    h.write ("AIFC", 4);
    h.write ("FVER", 4);
    h.writeIntBigEndian (4);
    h.writeIntBigEndian ((int) 0xa2805140);
    h.write ("COMM", 4);
    h.writeIntBigEndian (22);
    h.writeShortBigEndian ((short) channels);
    h.writeIntBigEndian ((int) r.numFrames);
    h.writeShortBigEndian ((short) bits);
    writeExtended (h, (juce::uint32) r.sampleRate);
    // The sample bytes are passed on as they are, so the header must keep their byte order: sowt
    // is little-endian, while twos and NONE are both big-endian and can share one id.
    h.write (isFloat ? "fl32" : (isId (compression, "sowt") ? "sowt" : "NONE"), 4);
    h.write ("SSND", 4);
    h.writeIntBigEndian ((int) (8 + dataBytes));
    // Offset and block size are 0, because dataStart already lies past the file's own offset.
    h.writeIntBigEndian (0);
    h.writeIntBigEndian (0);
    h.flush();
    jassert (r.header.getSize() == (size_t) headerSize);
    return r;
}
