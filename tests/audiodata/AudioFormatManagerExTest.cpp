/*
 * Exercises the loading of audio files end to end: signals are encoded in memory, often patched
 * byte by byte, saved into a temporary folder and then opened again. The same file is usually
 * followed down more than one path, through createReaderFor, loadFile and the threaded overview,
 * and the paths have to agree on frames, length and refusal text. Decoded samples are compared
 * with the generated signal within the precision of the codec. The tests share one manager
 * instance, its static file chooser hook and its static ceiling on decoded size, so a test that
 * changes the hook or the ceiling has to put it back.
 */
#include "AllocationCounter.h"
#include "Orbolib/audiodata/AudioDataOverviewImage.h"
#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/audiodata/PeakFile.h"
#include "SampleFixtures.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Sample rate given to every writer in encode and expected back from loaded files. makeAifc writes
// its rate as fixed bytes, so changing this value means changing those bytes as well.
constexpr double testRate = 44100.0;

// Hands out the shared singleton, so whatever one test registers or sets on it is still there for
// the next.
AudioFormatManagerEx& formats()
{
    return *AudioFormatManagerEx::getInstance();
}

using sampleFixtures::findChunk;
using sampleFixtures::makeSignal;
using sampleFixtures::putBytes;

// Encodes the signal with any JUCE format and returns the finished file as bytes. The quality is
// an index into the format's own list of options; the tests with lossy Ogg pass 5. When no writer
// exists for the bit depth, the test is marked as failed and an empty block comes back, so the
// caller carries on with no bytes.
juce::MemoryBlock encode (juce::AudioFormat& format, const juce::AudioBuffer<float>& signal, int bits,
                          int quality = 0)
{
    juce::MemoryBlock block;
    // The stream is a raw pointer because a writer takes ownership of it, but only when
    // createWriterFor succeeds. That is why the null branch below deletes it by hand, and why
    // deleting it after success would free it twice.
    auto* out = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (out, testRate, (unsigned int) signal.getNumChannels(), bits, {}, quality));

    if (writer == nullptr)
    {
        delete out;
        ADD_FAILURE() << "no " << format.getFormatName() << " writer for " << bits << " bits";
        return {};
    }

    writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
    // Destroying the writer completes the header with the final lengths and flushes the stream
    // into the block. Returning the block before this step would give a file with unfinished
    // sizes.
    writer.reset();
    return block;
}

juce::MemoryBlock encodeWav (const juce::AudioBuffer<float>& signal, int bits)
{
    juce::WavAudioFormat wav;
    return encode (wav, signal, bits);
}

// The pointer is good only until the block is resized, since setSize and append may move the data.
// Fetch it again after such a call.
juce::uint8* bytesOf (juce::MemoryBlock& block)
{
    return static_cast<juce::uint8*> (block.getData());
}

// Adds a RIFF chunk at the end of the block whose stated length need not match its body, which is
// how the tests build chunks that claim more than they hold. writeString also writes a terminating
// zero, so the body "adtl" takes 5 bytes and the whole chunk 13. The length field of the enclosing
// RIFF header is left alone; callers patch it at offset 4.
void append (juce::MemoryBlock& block, const char* id, juce::uint32 claimedLength, const juce::String& body)
{
    juce::MemoryOutputStream out (block, true);
    out.write (id, 4);
    out.writeInt ((int) claimedLength);
    out.writeString (body);
}

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, no reflection, starting at 0.
juce::uint32 oggChecksum (const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0;

    for (size_t i = 0; i < size; ++i)
    {
        // Each byte enters at the top of the register and is shifted out bit by bit. For the
        // single byte 0x01 the register starts at 0x01000000, reaches 0x80000000 after seven
        // shifts, and the eighth drops the top bit and leaves the polynomial itself, 0x04c11db7.
        crc ^= (juce::uint32) data[i] << 24;

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }

    return crc;
}

// An AIFF-C file by hand, for the encodings that JUCE's writer does not produce.
juce::MemoryBlock makeAifc (const char* compression, const juce::AudioBuffer<float>& signal)
{
    // Only "fl32" holds 32-bit floats. The other encodings are 16-bit integers, and "sowt" differs
    // from the rest just in being little-endian.
    const bool isFloat = std::strcmp (compression, "fl32") == 0;
    const int bits = isFloat ? 32 : 16;
    const int channels = signal.getNumChannels(), frames = signal.getNumSamples();

    juce::MemoryOutputStream samples;
    // Frames are the outer loop and channels the inner one, which gives the interleaved order that
    // the sound chunk needs. An integer sample is scaled by 32768, so 0.25 is stored as 8192.
    for (int i = 0; i < frames; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const auto value = signal.getSample (c, i);

            if (isFloat)
                samples.writeFloatBigEndian (value);
            else if (std::strcmp (compression, "sowt") == 0)
                samples.writeShort ((short) juce::roundToInt (value * 32768.0f));
            else
                samples.writeShortBigEndian ((short) juce::roundToInt (value * 32768.0f));
        }
    }

    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // The form length counts what follows this field: 4 bytes for "AIFC", 8 + 22 for the COMM
    // chunk, 8 + 8 for the SSND header with its two leading fields, then the samples. Adding a
    // field anywhere below means raising this sum too.
    out.writeIntBigEndian ((int) (4 + 8 + 22 + 8 + 8 + samples.getDataSize()));
    out.write ("AIFC", 4);
    out.write ("COMM", 4);
    // The 22 bytes are 2 for channels, 4 for frames, 2 for bits, 10 for the rate and 4 for the
    // compression type. Unlike RIFF, the header numbers are big-endian, even when the samples are
    // "sowt".
    out.writeIntBigEndian (22);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian ((short) bits);
    const juce::uint8 rate44100[] = {0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0};
    out.write (rate44100, sizeof (rate44100));
    out.write (compression, 4);
    out.write ("SSND", 4);
    // The chunk length includes the two 4-byte fields, offset and block size, that come before the
    // samples. Both are 0, so the first sample follows directly.
    out.writeIntBigEndian ((int) (8 + samples.getDataSize()));
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out << samples.getMemoryBlock();
    return out.getMemoryBlock();
}

// The same samples as a small RF64 file: the sizes live in a "ds64" chunk.
juce::MemoryBlock makeRf64 (const juce::AudioBuffer<float>& signal)
{
    auto wav = encodeWav (signal, 16);
    // findChunk gives the position of the chunk's id, so the length sits at + 4 and the contents
    // at + 8. The rest of the function relies on "fmt " coming before "data", because it copies
    // the span between the two positions.
    const auto format = findChunk (wav, "fmt "), data = findChunk (wav, "data");
    const auto dataSize = (juce::uint64) juce::ByteOrder::littleEndianInt (bytesOf (wav) + data + 4);

    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    // A 32-bit size of -1, that is 0xffffffff, tells the reader to take the real value from
    // "ds64". The data chunk below does the same.
    out.writeInt (-1);
    out.write ("WAVE", 4);
    out.write ("ds64", 4);
    // The 28 bytes are three 64-bit values, for the RIFF size, the data size and the frame count,
    // plus a 32-bit table length of 0. For 3000 stereo frames of 16 bits the data size is 3000 * 2
    // * 2 = 12000.
    out.writeInt (28);
    out.writeInt64 (0);
    out.writeInt64 ((juce::int64) dataSize);
    out.writeInt64 (signal.getNumSamples());
    out.writeInt (0);
    out.write (bytesOf (wav) + format, data - format);
    out.write ("data", 4);
    out.writeInt (-1);
    out.write (bytesOf (wav) + data + 8, (size_t) dataSize);
    return out.getMemoryBlock();
}

// Gives the largest absolute error over the first frames of one channel, or 0 when frames is 0.
// Neither buffer is checked for its length, so callers first assert the channel count and the
// frame count.
float maxDifference (const AudioFormatManagerEx::LoadedFile& loaded, const juce::AudioBuffer<float>& expected,
                     int channel, int frames)
{
    float worst = 0.0f;

    for (int i = 0; i < frames; ++i)
        worst = juce::jmax (worst,
                            std::abs (loaded.getReadPointer (channel)[i] - expected.getSample (channel, i)));

    return worst;
}

// The channel pointers address frame 0, with padding frames lying on both sides of the audio, so
// negative indices are valid here. The first pass looks at frames[-1] and frames[numFrames], the
// last at frames[-padding] and frames[numFrames + padding - 1]. A file with no channels passes.
bool paddingIsZero (const AudioFormatManagerEx::LoadedFile& loaded)
{
    for (int c = 0; c < loaded.getNumChannels(); ++c)
    {
        const auto* frames = loaded.getReadPointer (c);

        for (int i = 1; i <= AudioFormatManagerEx::padding; ++i)
            if (frames[-i] != 0.0f || frames[loaded.numFrames + i - 1] != 0.0f)
                return false;
    }

    return true;
}

// Gives each test a folder of its own, made before the test body and deleted with its contents
// afterwards, even when an ASSERT ends the body early. The random name keeps test runs that
// overlap from meeting in the same folder.
class AudioFormatManagerExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orbo-audiodata-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Writes the bytes under the given name, replacing an earlier file of that name, and returns
    // its path. Empty bytes still leave an existing file of zero length, which the refusal tests
    // need to tell "empty" from "does not exist".
    juce::File save (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = folder.getChildFile (name);
        // replaceWithData deletes the file when there is nothing to write.
        EXPECT_TRUE (bytes.isEmpty() ? file.deleteFile() && file.create().wasOk()
                                     : file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    juce::File folder;
};
} // namespace

TEST_F (AudioFormatManagerExTest, registersTheFourFormatsAndASystemDecoderPlaceThatMatchesNoFile)
{
    juce::StringArray names;
    for (int i = 0; i < formats().getNumKnownFormats(); ++i)
        names.add (formats().getKnownFormat (i)->getFormatName());

    EXPECT_EQ (names.joinIntoString ("|"),
               "WAV file|AIFF file|FLAC file|Ogg-Vorbis file|CoreAudio supported file");

    // The fifth place is taken by a decoder that claims no extension, not even .caf, .mp3 or .m4a.
    // It counts as a known format but must not widen the wildcard or make canReadFile accept
    // anything more.
    auto* systemDecoder = formats().getKnownFormat (4);
    for (auto name : {"a.wav", "a.aif", "a.flac", "a.ogg", "a.caf", "a.mp3", "a.m4a", "a"})
        EXPECT_FALSE (systemDecoder->canHandleFile (folder.getChildFile (name))) << name;

    EXPECT_EQ (formats().getWildcardForAllFormats(), "*.wav;*.bwf;*.aiff;*.aif;*.flac;*.ogg;");

    // None of these files exists on disk, so the answer has to come from the name alone, and the
    // case of the extension must not matter.
    EXPECT_TRUE (formats().canReadFile (folder.getChildFile ("a.WAV")));
    EXPECT_TRUE (formats().canReadFile (folder.getChildFile ("a.ogg")));
    EXPECT_FALSE (formats().canReadFile (folder.getChildFile ("a.mp3")));

    const auto path = [this] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    const juce::StringArray paths{path ("b.flac"), path ("c.txt"), path ("a.aif"), path ("d.caf")};
    // The filter keeps the order of its input: b.flac stays ahead of a.aif, and the .txt and .caf
    // entries between and after them drop out.
    const juce::StringArray readable{path ("b.flac"), path ("a.aif")};
    EXPECT_EQ (formats().filterReadableFiles (paths), readable);
}

TEST_F (AudioFormatManagerExTest, chooseAudioFileGivesOnlyAReadableChoice)
{
    juce::StringArray asked;
    juce::File answer;
    // The hook stands in for the dialog, records what it was asked and returns the prepared
    // answer. It captures locals by reference, so the previous hook has to be back in place before
    // this test returns; the loop uses EXPECT rather than ASSERT, so a failed comparison can't
    // skip that.
    const auto previous = AudioFormatManagerEx::setFileChooserHook (
        [&] (const juce::String& title, const juce::File& start, const juce::String& wildcard)
        {
            asked.add (title);
            asked.add (start.getFullPathName());
            asked.add (wildcard);
            return answer;
        });

    for (auto [name, readable] : {std::pair{"a.flac", true}, std::pair{"a.txt", false}, std::pair{"", false}})
    {
        SCOPED_TRACE (name);
        // An empty name stands for a cancelled dialog, which returns an invalid File and must come
        // out as one. A chosen a.txt must give the same result, because no format reads it.
        answer = *name != 0 ? folder.getChildFile (name) : juce::File();
        asked.clear();
        EXPECT_EQ (formats().chooseAudioFile(), readable ? answer : juce::File());
        juce::StringArray expected;
        expected.add ("open audio file");
        expected.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
        expected.add (formats().getWildcardForAllFormats());
        // The list is cleared before each call, so equality with exactly three strings also shows
        // that the dialog was opened once and not asked again after an unreadable choice.
        EXPECT_EQ (asked, expected);
    }

    AudioFormatManagerEx::setFileChooserHook (previous);
}

TEST_F (AudioFormatManagerExTest, goodFilesOfOneTwoAndFourChannelsLoadTheirSamples)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    // Holds the format by reference, so the format objects must be declared before the table and
    // outlive it.
    struct Case
    {
        juce::AudioFormat& format;
        const char* extension;
        int bits;
        float tolerance; // the codec's precision
    };

    // The tolerances follow from the stored precision: one step of 16 bits is 1/32768, about
    // 0.00003, and one step of 24 bits is about 0.00000012, well within 1.0e-6. 32-bit WAV stores
    // floats and must come back exactly, while Ogg is lossy and gets 0.05.
    const Case cases[] = {
        {wav, "wav", 16, 1.0f / 32768.0f},
        {wav, "wav", 24, 1.0e-6f},
        {wav, "wav", 32, 0.0f},
        {aiff, "aiff", 16, 1.0f / 32768.0f},
        {aiff, "aif", 24, 1.0e-6f},
        {flac, "flac", 24, 1.0e-6f},
        {ogg, "ogg", 16, 0.05f},
    };

    const int frames = 10000;

    for (const auto& testCase : cases)
    {
        for (int channels : {1, 2, 4})
        {
            SCOPED_TRACE (testCase.format.getFormatName() + ", " + juce::String (testCase.bits) + " bits, " +
                          juce::String (channels) + " channels");

            const auto signal = makeSignal (channels, frames);
            const auto file = save ("good." + juce::String (testCase.extension),
                                    encode (testCase.format, signal, testCase.bits, 5));
            const auto loaded = formats().loadFile (file);

            ASSERT_TRUE (loaded.wasLoaded()) << loaded.error;
            // The channel and frame counts are asserted, not just expected, because the sample
            // comparison below would otherwise read outside the loaded data.
            ASSERT_EQ (loaded.getNumChannels(), channels);
            ASSERT_EQ (loaded.numFrames, frames);
            EXPECT_EQ (loaded.sampleRate, testRate);
            EXPECT_TRUE (paddingIsZero (loaded));

            // The extra 1.0e-7 leaves room for float rounding on top of the codec's own step.
            for (int c = 0; c < channels; ++c)
                EXPECT_LE (maxDifference (loaded, signal, c, frames), testCase.tolerance + 1.0e-7f)
                    << "channel " << c;
        }
    }
}

TEST_F (AudioFormatManagerExTest, rf64AndLittleEndianAndFloatAiffLoadTheirSamples)
{
    const auto signal = makeSignal (2, 3000);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        float tolerance;
    };

    // The first three entries hold 16-bit integers and may be off by one step. The "fl32" samples
    // are copied as floats, so no error is allowed beyond the small rounding margin.
    const Case cases[] = {
        {"rf64.wav", makeRf64 (signal), 1.0f / 32768.0f},
        {"sowt.aif", makeAifc ("sowt", signal), 1.0f / 32768.0f},
        {"twos.aif", makeAifc ("twos", signal), 1.0f / 32768.0f},
        {"fl32.aif", makeAifc ("fl32", signal), 0.0f},
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto loaded = formats().loadFile (save (testCase.name, testCase.bytes));

        ASSERT_TRUE (loaded.wasLoaded()) << loaded.error;
        ASSERT_EQ (loaded.getNumChannels(), 2);
        ASSERT_EQ (loaded.numFrames, signal.getNumSamples());
        EXPECT_EQ (loaded.sampleRate, testRate);

        for (int c = 0; c < 2; ++c)
            EXPECT_LE (maxDifference (loaded, signal, c, signal.getNumSamples()),
                       testCase.tolerance + 1.0e-7f);
    }
}

TEST_F (AudioFormatManagerExTest, damagedFilesAreRefusedOrLoadOnlyWhatTheyHold)
{
    using Check = std::function<void (CheckedAudioFormatReader&, const AudioFormatManagerEx::LoadedFile&)>;

    // One damaged file and what should come of it. When refusal is set, check is empty and isn't
    // called; when refusal is null, check must hold a function, because the loop calls it without
    // testing.
    struct Case
    {
        const char* name;
        const char* extension;
        std::function<juce::MemoryBlock()> bytes;
        const char* refusal; // part of the reason a refused file gives; null when the file loads
        Check check;
    };

    const auto stereo = makeSignal (2, 1000);

    const auto randomBytes = []
    {
        juce::MemoryBlock block (4096);
        // The fixed seed gives the same bytes on each run and for each of the four formats, so a
        // failure can be repeated.
        juce::Random random (1234);
        random.fillBitsRandomly (block.getData(), block.getSize());
        return block;
    };

    // The frames that the file holds, equal to what was written, and nothing (or silence) after them.
    const Check loadsTheWrittenFrames =
        [&stereo] (CheckedAudioFormatReader&, const AudioFormatManagerEx::LoadedFile& loaded)
    {
        // An ASSERT inside a lambda leaves only the lambda, not the test, so the table goes on
        // with its next case after a mismatch here.
        ASSERT_EQ (loaded.getNumChannels(), 2);
        ASSERT_EQ (loaded.numFrames, stereo.getNumSamples());
        for (int c = 0; c < 2; ++c)
            EXPECT_LE (maxDifference (loaded, stereo, c, stereo.getNumSamples()), 1.0f / 32768.0f);
        EXPECT_TRUE (paddingIsZero (loaded));
    };

    const Case cases[] = {
        {"WAV cut inside its header",
         "wav",
         [&]
         {
             auto b = encodeWav (stereo, 16);
             // Keeps the chunk's id and length, 8 bytes, and just the first 4 bytes of its
             // contents, so the format description ends in the middle.
             b.setSize (findChunk (b, "fmt ") + 12);
             return b;
         },
         "cut short",
         {}},
        {"random bytes as WAV", "wav", randomBytes, "not a WAV file", {}},
        {"random bytes as AIFF", "aiff", randomBytes, "not an AIFF file", {}},
        {"random bytes as FLAC", "flac", randomBytes, "not a readable FLAC file", {}},
        {"random bytes as Ogg", "ogg", randomBytes, "not a readable Ogg-Vorbis file", {}},
        {"zero-length WAV", "wav", [] { return juce::MemoryBlock(); }, "empty", {}},
        {"zero-length AIFF", "aif", [] { return juce::MemoryBlock(); }, "empty", {}},
        {"zero-length FLAC", "flac", [] { return juce::MemoryBlock(); }, "empty", {}},
        {"zero-length Ogg", "ogg", [] { return juce::MemoryBlock(); }, "empty", {}},
        {"text named .wav",
         "wav",
         [] { return juce::MemoryBlock (juce::String ("just some notes, no audio\n").toRawUTF8(), 26); },
         "not a WAV file",
         {}},
        {"WAV claiming 0xFFFFFFFF channels (0xFFFF, which JUCE sign-extends)",
         "wav",
         [&]
         {
             auto b = encodeWav (stereo, 16);
             // Within the chunk, 8 skips the id and length and 2 skips the format tag, which leads
             // to the 16-bit channel count.
             putBytes (b, findChunk (b, "fmt ") + 8 + 2, 0xffff, 2);
             return b;
         },
         "65535 channels",
         {}},
        {"WAV of 12-bit samples, which JUCE's reader would leave unwritten",
         "wav",
         [&]
         {
             auto b = encodeWav (stereo, 16);
             // The bits per sample are the 16-bit field 14 bytes into the contents of "fmt ".
             putBytes (b, findChunk (b, "fmt ") + 8 + 14, 12, 2);
             return b;
         },
         "sample format",
         {}},
        {"AIFF with a negative length",
         "aiff",
         [&]
         {
             juce::AiffAudioFormat aiff;
             auto b = encode (aiff, stereo, 16);
             // AIFF keeps its frame count as a signed big-endian 32-bit number after the 2-byte
             // channel count. 0x80000000 there reads as -2147483648.
             putBytes (b, findChunk (b, "COMM") + 8 + 2, 0x80000000u, 4, true);
             return b;
         },
         "negative length",
         {}},
        {"WAV whose data chunk claims a billion frames more than the file holds", "wav",
         [&]
         {
             auto b = encodeWav (stereo, 16);
             // 0xfffffff0 bytes at 4 bytes a frame make 1073741820 claimed frames against the 1000
             // present. The reader has to report the 1000 already when it is opened, before
             // anything is read.
             putBytes (b, findChunk (b, "data") + 4, 0xfffffff0u, 4);
             return b;
         },
         nullptr,
         [&] (CheckedAudioFormatReader& reader, const AudioFormatManagerEx::LoadedFile& loaded)
         {
             EXPECT_EQ (reader.lengthInSamples, stereo.getNumSamples());
             loadsTheWrittenFrames (reader, loaded);
         }},
        {"WAV with a LIST chunk cut short after the data, on which JUCE's reader loops for ever", "wav",
         [&]
         {
             auto b = encodeWav (stereo, 16);
             append (b, "LIST", 1000, "adtl");
             // The RIFF length at offset 4 is raised to cover the 1000 bytes that LIST claims, so
             // it points past the end of the file. Without this the appended chunk would lie
             // outside the length that the header states, and a parser could stop before it.
             putBytes (b, 4, b.getSize() - 8 + 1000, 4);
             return b;
         },
         nullptr, loadsTheWrittenFrames},
        {"WAV with a bext chunk claiming 3 GB, which JUCE's reader allocates", "wav",
         [&]
         {
             auto b = encodeWav (stereo, 16);
             append (b, "bext", 0xc0000000u, "abcd");
             // As with LIST, the outer length has to grow so that the appended chunk counts as
             // part of the RIFF data. The chunk states 0xc0000000 bytes, 3 GB, and holds 5.
             putBytes (b, 4, 0xfffffff0u, 4);
             return b;
         },
         nullptr, loadsTheWrittenFrames},
        {"FLAC whose header claims 2^32 - 1 frames", "flac",
         [&]
         {
             juce::FlacAudioFormat flac;
             auto b = encode (flac, stereo, 16);
             sampleFixtures::setFlacTotal (b, 0xffffffffu);
             return b;
         },
         nullptr,
         [&] (CheckedAudioFormatReader& reader, const AudioFormatManagerEx::LoadedFile& loaded)
         {
             // Compressed size says little about decoded length, so a FLAC claim is not cut down
             // by the file size. The reader instead reports the general maximum, and the true end
             // shows only while decoding.
             EXPECT_EQ (reader.lengthInSamples, AudioFormatManagerEx::maxFrames);
             EXPECT_FALSE (reader.isLengthBoundByFileSize());
             loadsTheWrittenFrames (reader, loaded);

             // The reader knows exactly where the data ended once a read has got there.
             juce::AudioBuffer<float> block (2, AudioFormatManagerEx::blockFrames);
             // This reader hasn't read anything yet, since loadFile worked with its own, so the
             // end is still unknown and reported as -1. A read of one block from frame 0 runs past
             // frame 1000 and settles it. The rest of the block has to be silent.
             EXPECT_EQ (reader.getEndOfData(), -1);
             reader.read (&block, 0, block.getNumSamples(), 0, true, true);
             EXPECT_EQ (reader.getEndOfData(), stereo.getNumSamples());
             EXPECT_EQ (block.getMagnitude (1000, block.getNumSamples() - 1000), 0.0f);
         }},
        {"Ogg whose last page claims 2^32 - 16 frames", "ogg",
         [&]
         {
             juce::OggVorbisAudioFormat ogg;
             auto b = encode (ogg, stereo, 16, 5);
             auto* bytes = bytesOf (b);
             // Searches backwards from the end for the capture pattern, beginning 4 bytes before
             // the end so that the comparison stays inside the block. The first match from this
             // side is the header of the last page.
             auto page = b.getSize() - 4;
             while (std::memcmp (bytes + page, "OggS", 4) != 0)
                 --page;
             // Byte 26 of an Ogg page header gives the number of entries in the segment table,
             // which begins at byte 27 and holds one length per segment. The page size is 27, plus
             // the table, plus the sum of its entries: entries of 255, 255 and 10 give 27 + 3 +
             // 520 = 550.
             const auto numSegments = (size_t) bytes[page + 26];
             auto pageSize = 27 + numSegments;
             for (size_t i = 0; i < numSegments; ++i)
                 pageSize += bytes[page + 27 + i];
             // The 64-bit granule position at byte 6 of the last page states the stream's length
             // in frames.
             putBytes (b, page + 6, 0xfffffff0u, 8);
             // The checksum is defined over the page with its own field set to zero, so the field
             // is cleared before the sum is taken. With a stale checksum the decoder would drop
             // the page, and the false length would never be seen.
             putBytes (b, page + 22, 0, 4);
             putBytes (b, page + 22, oggChecksum (bytes + page, pageSize), 4);
             return b;
         },
         nullptr,
         [&] (CheckedAudioFormatReader&, const AudioFormatManagerEx::LoadedFile& loaded)
         {
             ASSERT_EQ (loaded.getNumChannels(), 2);
             // Without a true end position the decoder keeps the encoder's padding of the last block.
             EXPECT_GE (loaded.numFrames, stereo.getNumSamples());
             EXPECT_LE (loaded.numFrames, stereo.getNumSamples() + 2048);
             for (int c = 0; c < 2; ++c)
                 EXPECT_LE (maxDifference (loaded, stereo, c, stereo.getNumSamples()), 0.05f);
         }},
        {"float WAV with NaN and infinities", "wav",
         [&]
         {
             auto b = encodeWav (stereo, 32);
             const auto data = findChunk (b, "data") + 8;
             // Samples are interleaved floats, so the byte offset is (frame * 2 + channel) * 4.
             // Frame 10 of channel 0 lies at 80, frame 20 of channel 1 at 164. The same four
             // positions are set to zero in the expected signal below.
             putBytes (b, data + (10 * 2 + 0) * 4, 0x7fc00000u, 4); // NaN
             putBytes (b, data + (20 * 2 + 1) * 4, 0x7f800000u, 4); // +inf
             putBytes (b, data + (30 * 2 + 0) * 4, 0xff800000u, 4); // -inf
             putBytes (b, data + (40 * 2 + 1) * 4, 0xffffffffu, 4); // NaN with every bit set
             return b;
         },
         nullptr,
         [&] (CheckedAudioFormatReader&, const AudioFormatManagerEx::LoadedFile& loaded)
         {
             ASSERT_EQ (loaded.numFrames, stereo.getNumSamples());
             auto expected = stereo;
             expected.setSample (0, 10, 0.0f);
             expected.setSample (1, 20, 0.0f);
             expected.setSample (0, 30, 0.0f);
             expected.setSample (1, 40, 0.0f);
             for (int c = 0; c < 2; ++c)
                 EXPECT_EQ (maxDifference (loaded, expected, c, expected.getNumSamples()), 0.0f);
         }},
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // Cases with the same extension overwrite one file, so the reader of one case must be gone
        // before the next is saved. It is, because it lives inside the loop body.
        const auto file = save ("damaged." + juce::String (testCase.extension), testCase.bytes());

        juce::String error;
        // The file is opened twice, directly and through loadFile, so that both ways can be held
        // to the same verdict and, for a refused file, to the same error text.
        auto reader = formats().createReaderFor (file, &error);
        const auto loaded = formats().loadFile (file);

        if (testCase.refusal != nullptr)
        {
            EXPECT_TRUE (reader == nullptr);
            EXPECT_TRUE (error.startsWith (file.getFullPathName() + ": ")) << error;
            EXPECT_TRUE (error.contains (testCase.refusal)) << error;
            EXPECT_EQ (loaded.error, error);
            // A refused file must leave the result in its empty state, with no frames, rate or
            // channels of a partial load.
            EXPECT_EQ (loaded.numFrames, 0);
            EXPECT_EQ (loaded.sampleRate, 0.0);
            EXPECT_EQ (loaded.getNumChannels(), 0);
        }
        else
        {
            ASSERT_NE (reader, nullptr) << error;
            ASSERT_TRUE (loaded.wasLoaded()) << loaded.error;
            testCase.check (*reader, loaded);
        }
    }
}

TEST_F (AudioFormatManagerExTest, checkedReaderReadsSilenceBeyondWhatTheFileHolds)
{
    const auto signal = makeSignal (1, 500);
    auto bytes = encodeWav (signal, 16);
    // The data chunk now claims far more bytes than the 1000 that hold the 500 frames, and the
    // length has to be brought back to those 500.
    putBytes (bytes, findChunk (bytes, "data") + 4, 0x7ffffff0u, 4);
    auto reader = formats().createReaderFor (save ("long.wav", bytes));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, 500);

    juce::AudioBuffer<float> buffer (1, 200);
    buffer.clear();
    // Reads 200 frames starting at frame 400, so the request straddles the end: the first 100 come
    // from frames 400 to 499, and the 100 after them lie beyond the file. The read still succeeds
    // and delivers silence for that part.
    ASSERT_TRUE (reader->read (&buffer, 0, 200, 400, true, true));

    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR (buffer.getSample (0, i), signal.getSample (0, 400 + i), 1.0 / 32768.0);
    EXPECT_EQ (buffer.getMagnitude (100, 100), 0.0f);
}

TEST_F (AudioFormatManagerExTest, missingOrUnknownFilesNameTheFileAndTheReason)
{
    // The two saved files exist and have content, so their refusal must rest on the extension. The
    // folder itself is passed as a file to cover a path that exists but can't be read as one.
    const struct
    {
        juce::File file;
        const char* reason;
    } cases[] = {
        {folder.getChildFile ("missing.wav"), "does not exist"},
        {folder, "folder"},
        {save ("notes.txt", juce::MemoryBlock ("abc", 3)), "no registered audio format"},
        {save ("sound.caf", juce::MemoryBlock ("abc", 3)), "no registered audio format"},
    };

    for (const auto& testCase : cases)
    {
        juce::String error;
        EXPECT_TRUE (formats().createReaderFor (testCase.file, &error) == nullptr);
        EXPECT_TRUE (error.startsWith (testCase.file.getFullPathName() + ": ")) << error;
        EXPECT_TRUE (error.contains (testCase.reason)) << error;
    }
}

TEST_F (AudioFormatManagerExTest, loadStopsWhenAskedWithTheFramesReadSoFar)
{
    juce::FlacAudioFormat flac;
    // Five whole blocks, so that stopping after two leaves a clear remainder unread and each
    // progress report falls on a multiple of the block size.
    const auto signal = makeSignal (2, 5 * AudioFormatManagerEx::blockFrames);
    const auto file = save ("long.flac", encode (flac, signal, 24));

    int calls = 0;
    const auto loaded =
        formats().loadFile (file,
                            [&] (juce::int64 done, juce::int64 claimed)
                            {
                                EXPECT_EQ (claimed, signal.getNumSamples());
                                EXPECT_EQ (done, (juce::int64) ++calls * AudioFormatManagerEx::blockFrames);
                                return calls < 2;
                            });

    // Stopping early is not an error: the result counts as loaded, is only shorter, and has its
    // silent padding right after the last frame that was kept.
    ASSERT_TRUE (loaded.wasLoaded());
    EXPECT_EQ (loaded.numFrames, 2 * AudioFormatManagerEx::blockFrames);
    EXPECT_TRUE (paddingIsZero (loaded));
    EXPECT_LE (maxDifference (loaded, signal, 1, loaded.numFrames), 1.0e-6f);
}

namespace
{
// A FLAC file cut a few bytes into its first audio frame, after the metadata blocks.
juce::MemoryBlock cutInsideFirstFlacFrame (juce::MemoryBlock flac)
{
    const auto* bytes = bytesOf (flac);
    // The 4 bytes of the "fLaC" marker come before the first metadata block.
    size_t pos = 4;

    for (bool last = false; ! last && pos + 4 <= flac.getSize();)
    {
        // The top bit of a block's first byte marks the last metadata block, and the next three
        // bytes are its length, big-endian and without the 4-byte header. A first block of 34
        // bytes moves pos from 4 to 42. The flag has to be read before pos moves on.
        last = (bytes[pos] & 0x80) != 0;
        pos += 4 + (((size_t) bytes[pos + 1] << 16) | ((size_t) bytes[pos + 2] << 8) | bytes[pos + 3]);
    }

    // Makes sure that the resize really shortens the file; if the file were smaller, setSize would
    // lengthen it instead.
    EXPECT_LT (pos + 20, flac.getSize());
    flac.setSize (pos + 20);
    return flac;
}

// An Ogg file cut inside its first page of audio (the first with a granule position above 0).
juce::MemoryBlock cutInsideFirstOggAudioPage (juce::MemoryBlock ogg)
{
    const auto* bytes = bytesOf (ogg);

    // Steps from page to page by their computed sizes, checking the capture pattern at each stop,
    // since one wrong size would put all later positions off.
    for (size_t page = 0; page + 27 <= ogg.getSize();)
    {
        EXPECT_EQ (std::memcmp (bytes + page, "OggS", 4), 0);
        const auto numSegments = (size_t) bytes[page + 26];
        auto size = 27 + numSegments;
        for (size_t i = 0; i < numSegments; ++i)
            size += bytes[page + 27 + i];

        // The pages with the Vorbis headers have granule position 0 and stay whole, so the file
        // still opens as Ogg and fails only for want of audio. Half of the first audio page is
        // kept.
        if (juce::ByteOrder::littleEndianInt64 (bytes + page + 6) > 0)
        {
            ogg.setSize (page + size / 2);
            return ogg;
        }

        page += size;
    }

    // Reached only when no page has a positive position. The failure is recorded and the bytes go
    // back uncut.
    ADD_FAILURE() << "no audio page";
    return ogg;
}

// What remains of an overview after it has been destroyed. knownLength starts at -1, which can't
// be mistaken for a length of 0 frames.
struct OverviewOutcome
{
    bool hasPeaks = false;
    juce::int64 knownLength = -1;
    juce::StringArray errors;
};

// The overview of a file, computed to its end, and what it reported.
OverviewOutcome computeOverview (const juce::File& file)
{
    // The catcher must exist before the overview starts its work, or early errors would be missed.
    // The inner scope then destroys the overview before the snapshot, so whatever it reports up to
    // its end is included.
    sampleFixtures::ErrorCatcher catcher;
    OverviewOutcome outcome;
    {
        AudioDataOverviewImage overview;
        overview.setSource (file, nullptr);
        // The peaks are computed on a thread, so its end has to be awaited before the results are
        // read. The limit is 60000 ms, after which the wait gives false and the test fails rather
        // than hangs.
        EXPECT_TRUE (overview.waitForThreadToExit (60000));
        outcome.hasPeaks = overview.getPeaks() != nullptr;
        outcome.knownLength = overview.getKnownLength();
    }
    outcome.errors = catcher.snapshot();
    return outcome;
}

// Holds a refusal to the common form of the messages, which is the full path, a colon and a space,
// then a text that contains the reason.
void expectRefusal (const juce::File& file, const juce::String& error, const char* reason)
{
    EXPECT_TRUE (error.startsWith (file.getFullPathName() + ": ")) << error;
    EXPECT_TRUE (error.contains (reason)) << error;
}
} // namespace

TEST_F (AudioFormatManagerExTest, filesThatDeliverNoFrameAreRefusedByTheLoaderAndTheOverview)
{
    const auto stereo = makeSignal (2, 1000);
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::AiffAudioFormat aiff;

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    } cases[] = {
        {"empty.wav", encodeWav (juce::AudioBuffer<float> (2, 0), 16), "holds no audio frames"},
        {"offset.aiff",
         [&]
         {
             auto b = encode (aiff, stereo, 16);
             // The 4 bytes after the SSND id and length are the offset from there to the first
             // sample, stored big-endian.
             putBytes (b, findChunk (b, "SSND") + 8, 0x7fff0000u, 4, true);
             return b;
         }(),
         "starts past the end of the file"},
        {"cut.flac", cutInsideFirstFlacFrame (encode (flac, stereo, 16)), "holds no audio frames"},
        {"cut.ogg", cutInsideFirstOggAudioPage (encode (ogg, stereo, 16, 5)), "holds no audio frames"},
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto file = save (testCase.name, testCase.bytes);

        const auto loaded = formats().loadFile (file);
        expectRefusal (file, loaded.error, testCase.reason);
        EXPECT_EQ (loaded.numFrames, 0);
        EXPECT_EQ (loaded.getNumChannels(), 0);

        const auto overview = computeOverview (file);
        EXPECT_FALSE (overview.hasPeaks);
        // Exactly one error is expected, so a refusal must not be reported again for each step
        // that follows it.
        ASSERT_EQ (overview.errors.size(), 1) << overview.errors.joinIntoString ("\n");
        expectRefusal (file, overview.errors[0], testCase.reason);
        // A refused file must not leave a peak file behind, because a later overview could take it
        // for a finished result.
        EXPECT_FALSE (PeakFile::fileFor (file).exists());
    }
}

TEST_F (AudioFormatManagerExTest, filesThatEndInSilenceKeepTheirWholeLength)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Length
    {
        int frames, silentFrom;
    };

    for (auto* format : std::initializer_list<juce::AudioFormat*>{&wav, &aiff, &flac, &ogg})
    {
        // A reader delivers silence past the end of its data, so quiet audio at the end must not
        // be mistaken for that end. If it were, the first case would come out with 12000 frames
        // instead of 20000.
        for (const auto length : {Length{20000, 12000}, Length{10000, 9000}})
        {
            SCOPED_TRACE (format->getFormatName() + ", " + juce::String (length.frames) +
                          " frames silent from " + juce::String (length.silentFrom));

            auto signal = makeSignal (2, length.frames);
            signal.clear (length.silentFrom, length.frames - length.silentFrom);
            const auto file =
                save ("quiet" + format->getFileExtensions()[0], encode (*format, signal, 16, 5));

            const auto loaded = formats().loadFile (file);
            ASSERT_TRUE (loaded.wasLoaded()) << loaded.error;
            EXPECT_EQ (loaded.numFrames, length.frames);
            EXPECT_TRUE (paddingIsZero (loaded));

            const auto overview = computeOverview (file);
            EXPECT_TRUE (overview.hasPeaks);
            EXPECT_EQ (overview.knownLength, length.frames);
            EXPECT_TRUE (overview.errors.isEmpty()) << overview.errors.joinIntoString ("\n");
        }
    }
}

TEST_F (AudioFormatManagerExTest, aSmallFlacThatDecodesBeyondTheCeilingIsRefusedWithoutAllocatingByIt)
{
    // 64 MB of float samples: 8 388 608 stereo frames.
    constexpr juce::int64 limit = (juce::int64) 64 << 20;
    const sampleFixtures::ScopedDecodedSizeLimit ceiling (limit);
    // A stereo frame takes 2 * 4 = 8 bytes as floats, hence the division by 8.
    ASSERT_EQ (AudioFormatManagerEx::getFrameLimit (2), limit / 8);

    // 9000000 frames decode to 72000000 bytes, above the ceiling of 67108864, while the file
    // itself stays below 64 KB. The size of the file therefore gives no hint of the trouble.
    const auto bomb = sampleFixtures::makeFlacBomb (2, 9000000);
    EXPECT_LT (bomb.getSize(), (size_t) 64 << 10) << "a few tens of KB";

    auto unclaimed = bomb;
    // A total of 0 means "unknown" in a FLAC header. The excess can then be noticed only while
    // decoding, where the other case already states it up front.
    sampleFixtures::setFlacTotal (unclaimed, 0);

    const struct
    {
        const char* name;
        const juce::MemoryBlock& bytes;
    } cases[] = {{"claims its length", bomb}, {"claims no length", unclaimed}};

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto file = save ("bomb.flac", testCase.bytes);

        AudioFormatManagerEx::LoadedFile loaded;
        {
            // The counter covers the load alone. The largest allocation may exceed the ceiling by
            // 1 MB at most, 68157440 bytes in all, so a single buffer for the 72000000 bytes of
            // the whole file would fail here.
            AllocationCounter counter;
            loaded = formats().loadFile (file);
            EXPECT_LE (counter.getLargest(), (size_t) limit + ((size_t) 1 << 20))
                << "grown by what was decoded";
        }

        expectRefusal (file, loaded.error, "too long to load");
        EXPECT_EQ (loaded.getNumChannels(), 0);

        const auto overview = computeOverview (file);
        EXPECT_FALSE (overview.hasPeaks);
        ASSERT_EQ (overview.errors.size(), 1);
        expectRefusal (file, overview.errors[0], "too long to load");
        EXPECT_FALSE (PeakFile::fileFor (file).exists());
    }
}

TEST_F (AudioFormatManagerExTest, theCeilingAdmitsASampleOfExactlyItsSizeAndRefusesOneFrameMore)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const int frames = 6000;
    const auto signal = makeSignal (2, frames);
    // 6000 frames of 2 channels at 4 bytes come to 48000 bytes. One byte less, 47999, leaves room
    // for only 5999 whole frames, so the same file must be refused.
    const auto exact = (juce::int64) frames * 2 * (juce::int64) sizeof (float);

    for (auto* format : std::initializer_list<juce::AudioFormat*>{&wav, &aiff, &flac, &ogg})
    {
        const auto file = save ("edge" + format->getFileExtensions()[0], encode (*format, signal, 16, 5));

        for (const auto bytes : {exact, exact - 1})
        {
            SCOPED_TRACE (format->getFormatName() + ", ceiling " + juce::String (bytes));
            // Lives for one pass only, so each pass sets its own ceiling and gives the earlier one
            // back at the closing brace, even if an ASSERT leaves the test.
            const sampleFixtures::ScopedDecodedSizeLimit ceiling (bytes);
            EXPECT_EQ (AudioFormatManagerEx::getDecodedSizeLimit(), bytes);

            const auto loaded = formats().loadFile (file);
            const auto overview = computeOverview (file);

            if (bytes == exact)
            {
                ASSERT_TRUE (loaded.wasLoaded()) << loaded.error;
                EXPECT_EQ (loaded.numFrames, frames);
                EXPECT_EQ (overview.knownLength, frames);
                EXPECT_TRUE (overview.errors.isEmpty()) << overview.errors.joinIntoString ("\n");
            }
            else
            {
                expectRefusal (file, loaded.error, "too long to load");
                EXPECT_FALSE (overview.hasPeaks);
                ASSERT_EQ (overview.errors.size(), 1);
                expectRefusal (file, overview.errors[0], "too long to load");
            }

            // Removes any peak file of this pass, so that the overview under the next ceiling has
            // to decode the audio again instead of finding finished peaks.
            PeakFile::fileFor (file).deleteFile();
        }
    }

    // Confirms that all the scoped ceilings above have been undone and that later tests start from
    // the default.
    EXPECT_EQ (AudioFormatManagerEx::getDecodedSizeLimit(), AudioFormatManagerEx::defaultDecodedSizeLimit);
}

TEST_F (AudioFormatManagerExTest, aMinuteOfStereoFlacLoadsWholeUnderTheDefaultCeiling)
{
    EXPECT_EQ (AudioFormatManagerEx::defaultDecodedSizeLimit, (juce::int64) 1 << 30);
    EXPECT_EQ (AudioFormatManagerEx::getDecodedSizeLimit(), AudioFormatManagerEx::defaultDecodedSizeLimit);

    juce::FlacAudioFormat flac;
    // 60 * 44100 = 2646000 frames, which decode to 21168000 bytes, about 2 % of the default
    // ceiling of 1 GB.
    const int frames = 60 * (int) testRate;
    const auto signal = makeSignal (2, frames);
    const auto loaded = formats().loadFile (save ("minute.flac", encode (flac, signal, 16)));

    ASSERT_TRUE (loaded.wasLoaded()) << loaded.error;
    ASSERT_EQ (loaded.numFrames, frames);
    for (int c = 0; c < 2; ++c)
        EXPECT_LE (maxDifference (loaded, signal, c, frames), 1.0f / 32768.0f + 1.0e-7f);
}

TEST_F (AudioFormatManagerExTest, bytesInMemoryOpenThroughTheSameChecksByExtension)
{
    juce::FlacAudioFormat flac;
    const auto signal = makeSignal (2, 700);

    struct Case
    {
        const char* extension;
        juce::MemoryBlock bytes;
        const char* refusal; // null when it opens
    };

    auto hugeChannels = encodeWav (signal, 16);
    // The same patch to the channel count as in the test of damaged files, so that the in-memory
    // path is seen to run the same check.
    putBytes (hugeChannels, findChunk (hugeChannels, "fmt ") + 8 + 2, 0xffff, 2);

    // The extension may come with or without a dot and in either case. It alone selects the
    // format: WAV bytes offered as "ogg" are refused and not recognised by their content.
    const Case cases[] = {
        {"wav", encodeWav (signal, 16), nullptr},
        {".FLAC", encode (flac, signal, 16), nullptr},
        {"wav", hugeChannels, "65535 channels"},
        {"ogg", encodeWav (signal, 16), "not a readable Ogg-Vorbis file"},
        {"mp3", encodeWav (signal, 16), "no registered audio format reads .mp3 files"},
        {"aiff", juce::MemoryBlock(), "empty"},
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.extension);
        juce::String error;
        // The stream passes to the callee, but with false it keeps no copy of the bytes and reads
        // straight from testCase.bytes. The table therefore has to outlive the reader, which it
        // does here.
        auto reader = formats().createReaderFor (
            std::make_unique<juce::MemoryInputStream> (testCase.bytes, false), testCase.extension, &error);

        if (testCase.refusal == nullptr)
        {
            ASSERT_NE (reader, nullptr) << error;
            EXPECT_EQ (reader->lengthInSamples, 700);
            EXPECT_EQ (reader->numChannels, 2u);
        }
        else
        {
            EXPECT_EQ (reader, nullptr);
            EXPECT_TRUE (error.contains (testCase.refusal)) << error;
        }
    }
}

TEST_F (AudioFormatManagerExTest, decodersSeekAndReadBackTheSameFramesAsInOrder)
{
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const int frames = 30000;
    const auto signal = makeSignal (2, frames);

    for (auto* format : std::initializer_list<juce::AudioFormat*>{&flac, &ogg})
    {
        SCOPED_TRACE (format->getFormatName());
        const auto file = save ("seek" + format->getFileExtensions()[0], encode (*format, signal, 16, 5));
        const auto loaded = formats().loadFile (file);
        ASSERT_TRUE (loaded.wasLoaded()) << loaded.error;

        // One reader serves all the stretches, so each read starts from the decoder state that the
        // one before left behind. Opening a new reader per stretch would no longer test seeking.
        auto reader = formats().createReaderFor (file);
        ASSERT_NE (reader, nullptr);

        // Backwards, forwards over a gap, across the end: each stretch as in the whole load.
        struct Stretch
        {
            int start, length;
        };

        // The second stretch jumps back from 23000 to 100, and the third skips forward from 150 to
        // 7777. The fourth asks for frames 29000 to 30999, of which the last 1000 lie past the
        // end, and the last returns to the very start after that.
        for (const auto stretch : {Stretch{20000, 3000}, Stretch{100, 50}, Stretch{7777, 4096},
                                   Stretch{29000, 2000}, Stretch{0, 10}})
        {
            juce::AudioBuffer<float> block (2, stretch.length);
            ASSERT_TRUE (reader->read (&block, 0, stretch.length, stretch.start, true, true));

            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < stretch.length; ++i)
                {
                    const auto frame = stretch.start + i;
                    // The reference is the whole load and not the original signal, because Ogg
                    // changes the samples slightly. Past the last frame the expected value is
                    // silence.
                    const auto expected = frame < frames ? loaded.getReadPointer (c)[frame] : 0.0f;
                    // ASSERT stops at the first wrong sample; a seek that lands one frame off
                    // would otherwise report thousands of them.
                    ASSERT_NEAR (block.getSample (c, i), expected, 1.0e-6f)
                        << "frame " << frame << " channel " << c;
                }
            }
        }
    }
}
