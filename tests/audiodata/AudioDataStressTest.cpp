/*
 * Watches the length of an audio part while its overview is decoded in the background. The file's
 * header claims far more frames than it holds, so the length starts at the claim cut to a limit
 * and moves once to the frames decoded. Every round uses a new resource manager, and the odd
 * rounds may drop the part before decoding has ended.
 */
#include "SampleFixtures.h"

#include "Orbolib/audiodata/AudioDataClient.h"
#include "Orbolib/audiodata/AudioDataPart.h"
#include "Orbolib/audiodata/FindelFileList.h"
#include "Orbolib/audiodata/PeakFile.h"

#include <gtest/gtest.h>

using namespace sampleFixtures;

// The overview's thread finds the length while the part's owner reads it, or deletes the part.
TEST (AudioDataStress, anOverviewOnlyPartsLengthMovesOnceFromTheCutClaimToTheDecodedFrames)
{
    TempFolder folder;
    ErrorCatcher errors;
    const int frames = 200000;
    auto claiming = encodeAudio (".flac", makeSignal (1, frames));
    setFlacTotal (claiming, (juce::uint64)AudioFormatManagerEx::maxFrames);
    const auto file = folder.bytes ("claims.flac", claiming);
    const auto cutClaim = (double)AudioFormatManagerEx::getFrameLimit (1);

    for (int round = 0; round < 24; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        // A peak file left by the round before could give the length without any decoding, so it
        // is removed first.
        PeakFile::fileFor (file).deleteFile();
        ResourceManager::Ptr manager{new ResourceManager()};
        bool sawDecoded = false;
        {
            AudioDataClient client (true, manager.get());
            client.setFile (file, true, false);
            auto* part = client.getAudioDataPart();
            ASSERT_NE (part, nullptr);

            // Odd rounds let the part go while its overview may still decode.
            const auto deadline = juce::Time::getMillisecondCounter() + 20000;

            for (;;)
            {
                const auto length = part->getLength();
                ASSERT_TRUE (length == cutClaim || length == (double)frames) << length;
                ASSERT_FALSE (sawDecoded && length != (double)frames) << "the length went back";
                sawDecoded = length == (double)frames;

                // An odd round leaves with a chance of 1 in 8 per pass, so the part goes at
                // varying moments of the decoding.
                if (sawDecoded || (round % 2 == 1 && juce::Random::getSystemRandom().nextInt (8) == 0))
                    break;

                ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the overview never finished";
                juce::Thread::yield();
            }
        }

        // The client has gone with the inner scope, so nothing holds the part any longer and the
        // purge must leave no resource behind.
        manager->purge();
        EXPECT_EQ (manager->getNumResources(), 0);
    }

    FindelFileList::getInstance()->clear();
    EXPECT_TRUE (errors.snapshot().isEmpty()) << errors.snapshot().joinIntoString ("\n");
}
