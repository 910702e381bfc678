#pragma once

#include "instrument/Sound.h"
#include "instrument/SoundList.h"

#include "Orbolib/audiodata/FindelFileList.h"
#include "Orbolib/audiodata/ResourceManager.h"
#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"

#include "TestHelpers.h"
#include "audiodata/SampleFixtures.h"

#include <gtest/gtest.h>

namespace soundFixtures
{
/** Channel 0 holds base + i + 1 at frame i, channel 1 the negated value: every frame and channel
    differs, exactly, in a float file. */
inline juce::AudioBuffer<float> ramp (int frames, float base = 0.0f, int channels = 2)
{
    juce::AudioBuffer<float> signal (channels, frames);

    for (int i = 0; i < frames; ++i)
    {
        signal.setSample (0, i, base + (float)(i + 1));

        if (channels > 1)
            signal.setSample (1, i, -(base + (float)(i + 1)));
    }

    return signal;
}

inline float rampLeft (int frame, float base = 0.0f)
{
    return base + (float)(frame + 1);
}
inline float rampRight (int frame, float base = 0.0f)
{
    return -rampLeft (frame, base);
}

/** The first (channel 1) and second (channel 0) value of a stereo frame. */
inline double firstLane (const __m128d& frame)
{
    return _mm_cvtsd_f64 (frame);
}
inline double secondLane (const __m128d& frame)
{
    return _mm_cvtsd_f64 (_mm_unpackhi_pd (frame, frame));
}

/** A component whose children find the history. */
struct HistoryHolder : public juce::Component, public HistorySource
{
    HistoryHolder() { addAndMakeVisible (child); }
    OrboHistory* getHistory() override { return &history; }

    OrboHistory history;
    juce::Component child;
};

/** Sample files in a temporary folder; the cache and the missing-file list are emptied afterwards. */
class SoundTestBase : public ::testing::Test
{
protected:
    void TearDown() override
    {
        FindelFileList::getInstance()->clear();
        DeferredDeleter::getInstance()->sweep();
        ResourceManager::getInstance()->purge();
    }

    /** A float file of the ramp. */
    juce::File rampFile (const juce::String& name, int frames, float base = 0.0f, int channels = 2)
    {
        return folder.audio (name, ramp (frames, base, channels), 32);
    }

    sampleFixtures::TempFolder folder;
    sampleFixtures::ErrorCatcher errors;
};

/** Reads a "briskosound" element from text into the sound. */
inline void readInto (BriskoSound& sound, const juce::String& xml, int flags = XmlFlags::fullState)
{
    auto element = juce::parseXML (xml);
    ASSERT_NE (element, nullptr) << xml;
    sound.readXml (element.get(), flags, nullptr);
}
} // namespace soundFixtures
