#pragma once

// For the fuzz targets that read sounds: sample files in one folder per process (every stored path
// pointed into it) and the checks a restored sound must pass.
#include "FuzzChecks.h"

#include "instrument/Sound.h"

#include "Orbolib/audiodata/FindelFileList.h"
#include "Orbolib/audiodata/ResourceManager.h"
#include "Orbolib/core/DeferredDeleter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>

namespace fuzzChecks
{
// One folder per process holding a good and a refused sample; it is also both data roots, so a
// missing file's search reads no folder outside it.
struct TestRoot
{
    TestRoot()
    {
        folder.createDirectory();
        setenv ("ORBO_COMMON_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("ORBO_USER_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
        ResourceManager::setErrorHook ([] (const juce::String&) {});

        juce::AudioBuffer<float> ramp (2, 600);
        for (int i = 0; i < 600; ++i)
        {
            ramp.setSample (0, i, (float)i / 600.0f);
            ramp.setSample (1, i, -(float)i / 600.0f);
        }

        juce::WavAudioFormat wav;
        auto* out = new juce::FileOutputStream (folder.getChildFile ("a.wav"));
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out, 44100.0, 2, 32, {}, 0));
        require (writer != nullptr, "the test sample cannot be written");
        writer->writeFromAudioSampleBuffer (ramp, 0, 600);
        writer.reset();

        folder.getChildFile ("bad.wav").replaceWithText ("RIFF not a wave");
    }

    ~TestRoot() { folder.deleteRecursively(); }

    const juce::File folder{juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("orbo-fuzz-sounds-" + juce::Uuid().toString())};
};

inline const TestRoot& testRoot()
{
    static const bool messages = []
    {
        // The singletons first, so that the shutdown registered after them runs before JUCE's own
        // list of objects deleted at shutdown is destroyed; else they would all count as leaks.
        juce::MessageManager::getInstance();
        ResourceManager::getInstance();
        DeferredDeleter::getInstance();
        FindelFileList::getInstance();
        std::atexit ([] { juce::shutdownJuce_GUI(); });
        return true;
    }();
    juce::ignoreUnused (messages);
    static const TestRoot root;
    return root;
}

// Every stored path is pointed into the test folder, by its file name alone.
inline void confinePaths (juce::XmlElement& root, const juce::File& folder)
{
    juce::Array<juce::XmlElement*> pending{&root};

    while (!pending.isEmpty())
    {
        auto* e = pending.removeAndReturn (pending.size() - 1);

        if (e->hasAttribute ("path"))
        {
            const auto name = e->getStringAttribute ("path").fromLastOccurrenceOf ("/", false, false);
            e->setAttribute ("path",
                             folder.getChildFile (juce::File::createLegalFileName (name)).getFullPathName());
        }

        // The browser creates its database where the state says; an empty or relative one stays,
        // since the browser must keep its file for those.
        if (const auto database = e->getStringAttribute ("database"); juce::File::isAbsolutePath (database))
        {
            const auto name = database.fromLastOccurrenceOf ("/", false, false);
            e->setAttribute ("database",
                             folder.getChildFile (juce::File::createLegalFileName (name)).getFullPathName());
        }

        for (auto* child : e->getChildIterator())
            pending.add (child);
    }
}

/** The fuzzed bytes through the guarded reader, every stored path confined to the test folder;
    null when the reader refuses them. */
inline std::unique_ptr<juce::XmlElement> readConfinedXml (const uint8_t* data, size_t size)
{
    auto element = readGuardedXml (data, size);

    if (element != nullptr)
        confinePaths (*element, testRoot().folder);

    return element;
}

/** A sound read from outside acts clamped: its record, predelay and scratch window stay inside
    their data and ranges, and its scratch output inside the sample's values. */
inline void checkSound (BriskoSound& sound)
{
    const auto r = sound.getPlayRecord();

    if (r.hasData())
    {
        require (r.firstFrame >= 0 && r.firstFrame < r.totalFrames, "the first frame lies outside the data");
        require (r.lastFrame >= r.firstFrame && r.lastFrame < r.totalFrames,
                 "the last frame lies outside the data or before the first");
        require (r.startPosition >= 0.0f && r.startPosition <= (float)(r.totalFrames - 1),
                 "the start position lies outside the data");
        require (r.crossfadeFrames >= 0 && r.crossfadeFrames <= juce::jmax (0, r.lastFrame - r.firstFrame),
                 "the crossfade is longer than its span");
        require (r.primary[r.totalFrames - 1] == r.primary[r.totalFrames - 1], "the data cannot be read");
    }

    const auto predelay = sound.getVoiceParameters().getPredelay().getValue();
    require (std::abs (VoiceParameterSet::predelaySeconds (predelay)) <= 1.0,
             "the predelay reaches past a second");

    require (sound.getScratchWindowFrames() >= 0 &&
                 sound.getScratchWindowFrames() <= BriskoSound::maxScratchWindowFrames,
             "the scratch window is sized by an unclamped value");

    sound.getMode().setValue (3.0);

    for (const double amount : {0.0, 1.0})
    {
        sound.setScratchPosition (amount);
        sound.renderScratch (64);

        for (int k = 0; k < sound.getScratchFrames(); ++k)
        {
            const auto* pair = sound.getScratchOutput().getDoubles() + 2 * k;
            require (std::isfinite (pair[0]) && std::isfinite (pair[1]) && std::abs (pair[0]) <= 2.0 &&
                         std::abs (pair[1]) <= 2.0,
                     "the scratch output leaves the sample's values");
        }
    }
}

/** Missing files, deferred deletions, the cache and change messages posted meanwhile are gone
    after every input, so nothing grows from run to run. */
inline void finishSoundRun()
{
    FindelFileList::getInstance()->clear();
    DeferredDeleter::getInstance()->sweep();
    ResourceManager::getInstance()->purge();

    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (!delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}
} // namespace fuzzChecks
