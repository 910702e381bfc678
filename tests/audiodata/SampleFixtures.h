#pragma once

#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/audiodata/ResourceManager.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace sampleFixtures
{
constexpr double rate = 44100.0;

/** A different tone per channel around an offset, so channels tell apart; the last frame is not
    silent, so that compressed files show where their data ends. */
inline juce::AudioBuffer<float> makeSignal (int channels, int frames)
{
    juce::AudioBuffer<float> signal (channels, frames);

    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < frames; ++i)
            signal.setSample (c, i,
                              0.1f + 0.6f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 *
                                                              (c + 1) * i / rate));

        signal.setSample (c, frames - 1, 0.25f);
    }

    return signal;
}

/** The same signal of one channel with every sample given. */
inline juce::AudioBuffer<float> makeMono (std::initializer_list<float> samples)
{
    juce::AudioBuffer<float> signal (1, (int) samples.size());
    int i = 0;

    for (auto s : samples)
        signal.setSample (0, i++, s);

    return signal;
}

/** The format that a file extension (with its dot) names, or null. */
inline std::unique_ptr<juce::AudioFormat> formatForExtension (const juce::String& extension)
{
    const auto e = extension.toLowerCase();

    if (e == ".wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (e == ".aif" || e == ".aiff")
        return std::make_unique<juce::AiffAudioFormat>();
    if (e == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();
    if (e == ".ogg")
        return std::make_unique<juce::OggVorbisAudioFormat>();

    return {};
}

/** The bytes of the signal in the format that the extension names (empty when there is none). */
inline juce::MemoryBlock encodeAudio (const juce::String& extension, const juce::AudioBuffer<float>& signal,
                                      int bits = 16)
{
    juce::MemoryBlock block;
    auto format = formatForExtension (extension);

    if (format == nullptr)
        return block;

    auto* out = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (out, rate, (unsigned int) signal.getNumChannels(), bits, {}, 5));

    if (writer == nullptr)
    {
        delete out;
        return block;
    }

    writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
    writer.reset();
    return block;
}

/** The offset of the first chunk with this id after a RIFF or FORM header, or 0. */
inline size_t findChunk (const juce::MemoryBlock& block, const char* id)
{
    const auto* bytes = static_cast<const char*> (block.getData());

    for (size_t i = 12; i + 4 <= block.getSize(); ++i)
        if (std::memcmp (bytes + i, id, 4) == 0)
            return i;

    ADD_FAILURE() << "no chunk " << id;
    return 0;
}

/** Overwrites numBytes at the offset with the value, little-endian or big-endian. */
inline void putBytes (juce::MemoryBlock& block, size_t offset, juce::uint64 value, int numBytes,
                      bool bigEndian = false)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    for (int i = 0; i < numBytes; ++i)
        bytes[offset + (size_t) i] = (juce::uint8) (value >> (8 * (bigEndian ? numBytes - 1 - i : i)));
}

/** Sets the total sample count of a FLAC file's STREAMINFO (0: unknown): the low 36 bits of the
    8 bytes at offset 18. */
inline void setFlacTotal (juce::MemoryBlock& flac, juce::uint64 total)
{
    auto field = juce::ByteOrder::bigEndianInt64 (static_cast<const char*> (flac.getData()) + 18);
    field = (field & ~(juce::uint64) 0xfffffffffu) | (total & 0xfffffffffu);
    putBytes (flac, 18, field, 8, true);
}

/** A valid FLAC file of one value on every channel: frames of a few bytes each that decode to
    4096 samples, so that a small file holds far more frames than its size suggests. */
inline juce::MemoryBlock makeFlacBomb (int channels, juce::int64 frames, float value = 0.5f)
{
    juce::MemoryBlock block;
    juce::FlacAudioFormat flac;
    auto* out = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (out, rate, (unsigned int) channels, 16, {}, 0));

    if (writer == nullptr)
    {
        delete out;
        ADD_FAILURE() << "no FLAC writer";
        return block;
    }

    juce::AudioBuffer<float> constant (channels, 1 << 16);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (constant.getWritePointer (c), value, constant.getNumSamples());

    for (juce::int64 done = 0; done < frames;)
    {
        const auto n = (int) juce::jmin ((juce::int64) constant.getNumSamples(), frames - done);
        writer->writeFromAudioSampleBuffer (constant, 0, n);
        done += n;
    }

    writer.reset();
    return block;
}

/** Lowers (or raises) the decoded-size ceiling while it lives. */
struct ScopedDecodedSizeLimit
{
    explicit ScopedDecodedSizeLimit (juce::int64 bytes)
        : previous (AudioFormatManagerEx::setDecodedSizeLimit (bytes))
    {
    }

    ~ScopedDecodedSizeLimit() { AudioFormatManagerEx::setDecodedSizeLimit (previous); }

    const juce::int64 previous;
};

/** Writes the signal in the format that the file's extension names. */
inline bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& signal, int bits = 16,
                        double sampleRate = rate)
{
    auto format = formatForExtension (file.getFileExtension());

    if (format == nullptr)
        return false;

    file.deleteFile();
    auto* out = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (out, sampleRate, (unsigned int) signal.getNumChannels(), bits, {}, 5));

    if (writer == nullptr)
    {
        delete out;
        return false;
    }

    return writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
}

/** A fresh folder of fixture files, deleted at the end. */
struct TempFolder
{
    TempFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orbo-samples-" + juce::Uuid().toString());
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File audio (const juce::String& name, const juce::AudioBuffer<float>& signal, int bits = 16,
                      double sampleRate = rate) const
    {
        auto f = file (name);
        EXPECT_TRUE (writeAudio (f, signal, bits, sampleRate)) << name;
        return f;
    }

    /** A file of exactly these bytes (also none). */
    juce::File bytes (const juce::String& name, const juce::MemoryBlock& block) const
    {
        auto f = file (name);
        f.deleteFile();
        EXPECT_TRUE (block.isEmpty() ? f.create().wasOk()
                                     : f.replaceWithData (block.getData(), block.getSize()))
            << name;
        return f;
    }

    juce::File folder;
};

/** Catches what the sample cache reports instead of logging it. Overviews report from their own
    threads: read errors directly only once they have ended, else through snapshot. */
struct ErrorCatcher
{
    ErrorCatcher()
    {
        previous = ResourceManager::setErrorHook (
            [this] (const juce::String& message)
            {
                const juce::ScopedLock sl (lock);
                errors.add (message);
            });
    }

    ~ErrorCatcher() { ResourceManager::setErrorHook (std::move (previous)); }

    juce::StringArray snapshot() const
    {
        const juce::ScopedLock sl (lock);
        return errors;
    }

    juce::CriticalSection lock;
    juce::StringArray errors;
    ResourceManager::ErrorHook previous;
};
} // namespace sampleFixtures
