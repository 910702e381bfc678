// Writes the generated seeds: small audio files from JUCE's writers and host states in our
// binary form. Usage: orbo_fuzz_seed_maker <tests/fuzz/seeds>
#include <cmath>
#include <cstdio>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr double rate = 44100.0;

// The signal depends on the arguments alone, so repeated runs encode the same samples. Channel c
// turns (c + 1) * 0.05 radians per frame, about 351 Hz for the first and 702 Hz for the second, so
// swapped channels can be told apart. The peak of 0.7 stays clear of clipping.
juce::AudioBuffer<float> makeTone (int channels, int frames)
{
    juce::AudioBuffer<float> signal (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            signal.setSample (c, i, 0.7f * (float) std::sin (0.05 * (c + 1) * i));

    return signal;
}

// Returns the complete encoded file in memory, or ends the program when the format does not
// support the bit depth.
juce::MemoryBlock encode (juce::AudioFormat& format, const juce::AudioBuffer<float>& signal, int bits,
                          const juce::StringPairArray& metadata = {}, int quality = 0)
{
    juce::MemoryBlock block;
    auto* out = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (out, rate, (unsigned int) signal.getNumChannels(), bits, metadata, quality));

    if (writer == nullptr)
    {
        // The writer takes over the stream only when it is created. On failure it still belongs to
        // this function.
        delete out;
        std::fprintf (stderr, "no %s writer for %d bits\n", format.getFormatName().toRawUTF8(), bits);
        std::exit (1);
    }

    writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
    // Destroying the writer completes the file and deletes its stream, which trims the block to
    // the bytes written. Returning the block before that could give an unfinished header or
    // surplus bytes at the end.
    writer.reset();
    return block;
}

// Sizes recorded in the header stay as they were, so the result claims more data than it has.
// bytesCut must not exceed the block's size, since the unsigned subtraction would wrap.
juce::MemoryBlock truncated (const juce::MemoryBlock& block, size_t bytesCut)
{
    return juce::MemoryBlock (block.getData(), block.getSize() - bytesCut);
}

// The scan starts at 12, behind "RIFF", the file size and "WAVE", and takes the first match at any
// byte offset. The result points at the id itself: the chunk's size is at +4, its content at +8. A
// missing id ends the program, so callers need no check.
size_t findId (const juce::MemoryBlock& block, const char* id)
{
    const auto* bytes = static_cast<const char*> (block.getData());

    for (size_t i = 12; i + 4 <= block.getSize(); ++i)
        if (std::memcmp (bytes + i, id, 4) == 0)
            return i;

    std::fprintf (stderr, "no chunk %s\n", id);
    std::exit (1);
}

// Overwrites bytes in place, lowest first: 0x7fffffff in 4 bytes becomes ff ff ff 7f. The range
// must already lie inside the block, which does not grow.
void putLE (juce::MemoryBlock& block, size_t offset, juce::uint64 value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        block[offset + (size_t) i] = (char) (value >> (8 * i));
}

// JUCE leaves room for a "ds64" chunk in a "JUNK" chunk; filling it in makes the RF64 form that
// files over 4 GB take, with the 32-bit sizes set to "see ds64".
juce::MemoryBlock toRf64 (juce::MemoryBlock wav, int bytesPerFrame)
{
    // Looked up before the id is overwritten with "ds64" below.
    const auto junk = findId (wav, "JUNK");
    const auto data = findId (wav, "data");
    // Three bytes hold sizes below 16 MiB, plenty for these seeds. The cast to uint8 matters where
    // char is signed: 200 data bytes are stored as c8, which would otherwise extend to a huge
    // 64-bit value.
    const auto dataSize = (juce::uint64) (juce::uint8) wav[data + 4] | ((juce::uint64) (juce::uint8) wav[data + 5] << 8)
                          | ((juce::uint64) (juce::uint8) wav[data + 6] << 16);

    // The block was passed by value, so the caller's file keeps its "RIFF" form.
    std::memcpy (wav.getData(), "RF64", 4);
    putLE (wav, 4, 0xffffffff, 4);
    std::memcpy (static_cast<char*> (wav.getData()) + junk, "ds64", 4);
    // The ds64 content starts at +8 with three 64-bit fields: the file size less the first 8
    // bytes, the data size and the frame count. For 100 mono 16-bit frames the last two are 200
    // and 100.
    putLE (wav, junk + 8, wav.getSize() - 8, 8);
    putLE (wav, junk + 16, dataSize, 8);
    putLE (wav, junk + 24, dataSize / (juce::uint64) bytesPerFrame, 8);
    putLE (wav, data + 4, 0xffffffff, 4);
    return wav;
}

// The parsed document is dereferenced directly, so the text must be well-formed XML.
juce::MemoryBlock binaryState (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

// Creates its folder on the first write and replaces files of the same name, so the program can be
// run again over existing seeds.
struct SeedFolder
{
    void write (const juce::String& name, const juce::MemoryBlock& block) const
    {
        const auto file = folder.getChildFile (name);

        if (! folder.createDirectory() || ! file.replaceWithData (block.getData(), block.getSize()))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            std::exit (1);
        }
    }

    juce::File folder;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <seeds folder>\n", argv[0]);
        return 2;
    }

    // A relative argument is resolved against the working directory, an absolute one is taken as
    // it is.
    const juce::File seeds (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto mono = makeTone (1, 100), stereo = makeTone (2, 100);

    {
        juce::WavAudioFormat wav;
        const SeedFolder out { seeds.getChildFile ("Wav") };
        const auto mono16 = encode (wav, mono, 16);
        out.write ("mono16.wav", mono16);
        out.write ("stereo24.wav", encode (wav, stereo, 24));
        out.write ("stereo8.wav", encode (wav, stereo, 8));
        out.write ("surround16.wav", encode (wav, makeTone (6, 20), 16));

        // The 32-bit WAV writer stores floats, so NaN and infinity reach the file. Integer formats
        // could not hold them.
        auto withNaN = makeTone (1, 20);
        withNaN.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
        withNaN.setSample (0, 4, std::numeric_limits<float>::infinity());
        out.write ("float32-nan.wav", encode (wav, withNaN, 32));

        // Loop and cue positions are frames within the tone's 100.
        juce::StringPairArray loops;
        loops.set ("NumSampleLoops", "1");
        loops.set ("Loop0Start", "10");
        loops.set ("Loop0End", "90");
        loops.set ("NumCuePoints", "1");
        loops.set ("Cue0Identifier", "1");
        loops.set ("Cue0Offset", "20");
        loops.set (juce::WavAudioFormat::bwavDescription, "seed");
        out.write ("loops16.wav", encode (wav, mono, 16, loops));
        // A mono 16-bit frame has 2 bytes, so cutting an odd 51 ends the data in the middle of a
        // sample.
        out.write ("truncated16.wav", truncated (mono16, 51));
        out.write ("rf64-16.wav", toRf64 (mono16, 2));
    }

    {
        juce::AiffAudioFormat aiff;
        const SeedFolder out { seeds.getChildFile ("Aiff") };
        const auto mono16 = encode (aiff, mono, 16);
        out.write ("mono16.aif", mono16);
        out.write ("stereo24.aif", encode (aiff, stereo, 24));
        out.write ("stereo8.aif", encode (aiff, stereo, 8));

        juce::StringPairArray loops;
        loops.set ("MetaDataSource", "AIFF");
        loops.set ("NumCueLabels", "1");
        loops.set ("CueLabel0Identifier", "1");
        loops.set ("CueLabel0Text", "a");
        loops.set ("NumCuePoints", "1");
        loops.set ("Cue0Identifier", "1");
        loops.set ("Cue0Offset", "20");
        // Start and end name the same marker, at frame 20, so this loop has no length.
        loops.set ("Loop0Type", "1");
        loops.set ("Loop0StartIdentifier", "1");
        loops.set ("Loop0EndIdentifier", "1");
        out.write ("loops16.aif", encode (aiff, mono, 16, loops));
        out.write ("truncated16.aif", truncated (mono16, 51));
    }

    {
        juce::FlacAudioFormat flac;
        const SeedFolder out { seeds.getChildFile ("Flac") };
        // 5000 frames exceed FLAC's common block of 4096, so the stream holds several blocks,
        // unlike the 100-frame seeds.
        const auto blocks16 = encode (flac, makeTone (1, 5000), 16, {}, 0);
        out.write ("mono16.flac", encode (flac, mono, 16));
        out.write ("stereo24.flac", encode (flac, stereo, 24));
        out.write ("blocks16.flac", blocks16);
        // The cut follows the encoded size: of 9000 bytes, 3000 would go.
        out.write ("truncated16.flac", truncated (blocks16, blocks16.getSize() / 3));
    }

    {
        juce::OggVorbisAudioFormat ogg;
        const SeedFolder out { seeds.getChildFile ("Ogg") };
        const auto mono16 = encode (ogg, mono, 16);
        out.write ("mono.ogg", mono16);
        out.write ("stereo.ogg", encode (ogg, stereo, 16));
        out.write ("truncated.ogg", truncated (mono16, 20));
    }

    {
        const SeedFolder out { seeds.getChildFile ("HostState") };
        out.write ("state.bin", binaryState (R"(<Testprod instanceid="{e0a1}" guiw="640" guih="480" bypassed="0" version="1.0"><preset type="sound" name="a"><layer id="1" refid="2" v="0.5"/></preset></Testprod>)"));
        out.write ("small.bin", binaryState ("<Testprod guiw=\"1234\" content=\"from text\"/>"));

        // Keeps the whole state. The file written next is a shortened copy whose length field
        // still counts the full text.
        auto cut = binaryState ("<Testprod guiw=\"10\"><unclosed/></Testprod>");
        out.write ("truncated.bin", truncated (cut, 12));

        // The length field claims more than the block holds.
        putLE (cut, 4, 0x7fffffff, 4);
        out.write ("long-claim.bin", cut);
    }

    return 0;
}
