#pragma once

#include "SlaveInstanceFixtures.h"

#include "gui/GestureHelpers.h"

#include "product/PadRender.h"

#include "Orbolib/audiodata/AudioFormatManagerEx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace padRenderFixtures
{
using namespace productFixtures;

constexpr int renderBlock = SlaveInstance::renderBlockSize;
constexpr int wavIndex = 0;

/** A written file as read back: its format and its samples. */
struct Written
{
    explicit Written (const juce::File& file)
    {
        auto reader = AudioFormatManagerEx::getInstance()->createReaderFor (file, &error);
        if (reader == nullptr)
            return;
        channels = (int)reader->numChannels;
        bits = (int)reader->bitsPerSample;
        rate = reader->sampleRate;
        length = (int)reader->lengthInSamples;
        samples.setSize (juce::jmax (1, channels), length);
        reader->read (&samples, 0, length, 0, true, true);
    }

    /** The first and one past the last frame above the threshold on the channel; both -1 when
        there is none. */
    std::pair<int, int> sounding (int channel) const
    {
        int first = -1, last = -1;
        for (int i = 0; i < length; ++i)
            if (std::abs (samples.getSample (channel, i)) > 1.0e-4f)
            {
                if (first < 0)
                    first = i;
                last = i + 1;
            }
        return {first, last};
    }

    juce::String error;
    int channels = 0, bits = 0, length = 0;
    double rate = 0.0;
    juce::AudioBuffer<float> samples;
};

inline juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}

/** The main product and its preview instance with a folder to render into; error alerts are
    caught. */
class PadRenderFixture : public previewFixtures::PreviewTest
{
protected:
    PadRenderFixture() { target.createDirectory(); }
    ~PadRenderFixture() override { target.setReadOnly (false, true); }

    void remake()
    {
        frame = std::make_unique<OrboStudioFrame>();
        product = new VornStandalone (frame.get(), false);
    }

    /** Pad index, named, on note 36 + index, with one layer of a level of the given frames; a
        one-shot or a loop. */
    VornPad& namedPad (int index, const juce::String& name, int frames = 3000, bool looping = false)
    {
        auto& p = levelPad (index, 0.5f, frames, looping);
        p.setName (name);
        // In the pad's own group, which a pad preset carries along.
        p.getLayers().getTypedItems().getLast()->getVoiceGroupLink().setItem (p.getVoiceGroup(), nullptr);
        return p;
    }

    juce::Array<PadRender::Failure> renderPads (int saveMode, int format = wavIndex)
    {
        return PadRender::render (*product, nullptr, target, format, saveMode);
    }

    juce::File target = folders.root.getChildFile ("renders");
    ErrorAlertCatcher alerts;
};
} // namespace padRenderFixtures
