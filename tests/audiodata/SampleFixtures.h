#pragma once

#include "Orbolib/audiodata/ResourceManager.h"

#include <cmath>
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

/** Writes the signal in the format that the file's extension names. */
inline bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& signal, int bits = 16,
                        double sampleRate = rate)
{
    std::unique_ptr<juce::AudioFormat> format;
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".wav")
        format = std::make_unique<juce::WavAudioFormat>();
    else if (extension == ".aif" || extension == ".aiff")
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (extension == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else if (extension == ".ogg")
        format = std::make_unique<juce::OggVorbisAudioFormat>();
    else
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

    juce::File folder;
};

/** Catches what the sample cache reports instead of logging it. */
struct ErrorCatcher
{
    ErrorCatcher()
    {
        previous =
            ResourceManager::setErrorHook ([this] (const juce::String& message) { errors.add (message); });
    }

    ~ErrorCatcher() { ResourceManager::setErrorHook (std::move (previous)); }

    juce::StringArray errors;
    ResourceManager::ErrorHook previous;
};
} // namespace sampleFixtures
