/*
 * Renders three sample players on an audio thread while the test thread edits their sound, retunes
 * them and deletes connections and sounds under them. The two threads share the players and the
 * sound pool, guarded by callbackLock and then renderLock, and report through atomics. The audio
 * thread only counts bad frames; the test judges them after joining it. At the end the players,
 * the history and the deferred deletions are let go in turn, and weak references show what was
 * really freed.
 */
#include "PlayerFixtures.h"

#include "Orbolib/core/DeferredDeleter.h"

#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace soundFixtures;
using namespace playerFixtures;

namespace
{
// Within the 512 frames PlayerRig prepares the pool for.
constexpr int blockFrames = 256;
constexpr int numPlayers = 3;

// Every sample the test plays is a ramp of at most this magnitude; pan doubles a value at most,
// and the cubic overshoots by up to 4/27 of a step where the data ends in its silent margin.
constexpr double largestValue = 2.0 * (1.0 + 4.0 / 27.0) * (10000.0 + 3000.0 + 1.0);

class SamplePlayerStressTest : public SoundTestBase
{
protected:
    SamplePlayerStressTest()
    {
        rig.rig.list.setProcessingLock (&renderLock);
        rig.sounds.setLocks (&renderLock, &callbackLock);
    }

    void TearDown() override
    {
        // Comes first because a failed ASSERT leaves the test with the thread running, and
        // destroying a joinable std::thread ends the program. After a normal run it finds nothing
        // to join.
        stopAudio();
        players = {};
        rig.sounds.clear (nullptr);
        history.clearHistory();
        DeferredDeleter::getInstance()->sweep();
        SoundTestBase::TearDown();
    }

    /** New players for the provider's current sound, swapped in under both locks as a layer
        rebuilds its voices; the old ones go outside the locks. */
    void rebuildPlayers()
    {
        // Built before the locks are taken, so the audio thread waits only for a swap of pointers.
        std::array<std::unique_ptr<SamplerSoundSource>, numPlayers> fresh;
        for (auto& p : fresh)
            p = rig.provider.createSoundSource();

        {
            // The same order as in the audio thread; taking the two the other way round could
            // deadlock.
            const juce::ScopedLock cl (callbackLock);
            const juce::ScopedLock rl (renderLock);
            std::swap (fresh, players);
        }
    }

    void startAudio()
    {
        audio = std::thread (
            [this]
            {
                SSE2Buffer out (blockFrames);
                int block = 0;

                while (!stop.load())
                {
                    {
                        const juce::ScopedLock cl (callbackLock);
                        const juce::ScopedLock rl (renderLock);

                        // Player 0 restarts at blocks 0, 23 and 46, player 1 at 16 and 39, player
                        // 2 at 9 and 32, besides any restart after a sound has ended.
                        for (int i = 0; i < numPlayers; ++i)
                        {
                            auto& p = players[(size_t)i];
                            if (p == nullptr)
                                continue;

                            // The voices restart at different times, as notes do.
                            if (!p->isPlaying() || (block + 7 * i) % 23 == 0)
                                p->start (nullptr);

                            p->render (out.getData(), blockFrames);

                            for (int k = 0; k < blockFrames; ++k)
                            {
                                const auto a = firstLane (out[k]), b = secondLane (out[k]);
                                // The finite test is needed because a NaN compares false with any
                                // limit. The limit is 2 * 31/27 * 13001, about 29854, set by
                                // b.wav, whose ramp starts at 10000 and runs for 3000 frames.
                                if (!std::isfinite (a) || !std::isfinite (b) || std::abs (a) > largestValue ||
                                    std::abs (b) > largestValue)
                                {
                                    // fetch_add returns the old count, so only the first bad frame
                                    // is kept, as its non-finite or larger channel.
                                    if (badFrames.fetch_add (1) == 0)
                                        firstBad.store (
                                            std::isfinite (a) ? (std::abs (a) > std::abs (b) ? a : b) : a);
                                }
                            }
                        }

                        rig.sounds.audioBlockFinished();
                    }

                    ++block;
                    // Published after the locks are released, so a waiter that sees the count rise
                    // knows a whole block is over.
                    blocks.store (block);
                    std::this_thread::yield();
                }
            });
    }

    void stopAudio()
    {
        // The flag is never cleared, so startAudio() works once per fixture.
        stop.store (true);
        if (audio.joinable())
            audio.join();
    }

    // Declared before the rig and the players, so the locks, to which the rig's lists keep
    // pointers, are destroyed after them.
    juce::CriticalSection callbackLock, renderLock;
    OrboHistory history;
    PlayerRig rig;
    std::array<std::unique_ptr<SamplerSoundSource>, numPlayers> players;
    std::thread audio;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, badFrames{0};
    std::atomic<double> firstBad{0.0};
};
} // namespace

TEST_F (SamplePlayerStressTest, playersStayInsideTheDataWhileSoundsAndConnectionsChangeAndGo)
{
    // The 40 frames of c.wav are fewer than one block, so at unchanged pitch a player meets the
    // end or the loop point inside a single render.
    const juce::File files[] = {rampFile ("a.wav", 2000, 0.0f), rampFile ("b.wav", 3000, 10000.0f),
                                rampFile ("c.wav", 40, 0.0f),
                                folder.audio ("mono.wav", ramp (700, 0.0f, 1), 32)};

    auto* sound = &rig.addSound (files[0], soundXml (0.0f, 1.0f, 0.2f, 0.5f, 1, false, 0.5));
    auto* tune = rig.connect (rig.provider.getTune(), 0.25, 20.0);
    auto* volume = rig.connect (rig.provider.getVolume(), 0.5, 1.0);
    ASSERT_NE (tune, nullptr);
    ASSERT_NE (volume, nullptr);
    juce::WeakReference<AudioItem> tuneRef (tune), volumeRef (volume);
    juce::Array<juce::WeakReference<AudioItem>> deletedSounds;

    rebuildPlayers();
    startAudio();
    ASSERT_TRUE (pumpUntil ([&] { return blocks.load() > 5; }, 10000));

    // The fixed seed repeats the sequence of edits, though not their timing against the audio
    // thread.
    std::mt19937 random (11);
    auto pick = [&random] (int n) { return (int)(random() % (unsigned)n); };
    const auto deadline = juce::Time::getMillisecondCounter() + 700;
    int edits = 0;

    // Runs until 700 ms have passed and 60 edits are done, whichever takes longer.
    while (juce::Time::getMillisecondCounter() < deadline || edits < 60)
    {
        switch (pick (7))
        {
            case 0:
            case 1:
                // The ranges reach outside the sound on purpose: a start of 0.9 with a length of
                // 1.2 ends at 2.1, a loop may start at -0.2, a length may be 0 and the crossfade
                // goes up to 1.19.
                readInto (*sound,
                          soundXml (pick (100) * 0.01f, pick (150) * 0.01f, pick (100) * 0.01f - 0.2f,
                                    pick (150) * 0.01f, pick (4), pick (2) == 1, pick (120) * 0.01),
                          XmlFlags::soundSetupPreset);
                break;
            case 2:
                // The data changes behind the same sound object, and the players made for it are
                // not rebuilt.
                sound->loadFile (files[pick (4)], nullptr);
                break;
            case 3:
                rig.provider.getTune().setValue (pick (97) - 48.0);
                rig.provider.getPan().setValue (pick (3) - 1.0);
                break;
            case 4:
                // A connection deleted mid-note: trash, then a history clear.
                if (volume != nullptr)
                {
                    {
                        // As an editor does: what audio reads changes under the callback lock.
                        const juce::ScopedLock cl (callbackLock);
                        volume->removeToTrash (&history);
                    }

                    history.clearHistory();
                    // The object may be gone now. Null also makes later draws of this case do
                    // nothing and tells the final check that a deletion took place.
                    volume = nullptr;
                }
                break;
            case 5:
            {
                // The sound deleted mid-note; the layer gets a new one and new voices.
                deletedSounds.add (sound);
                // From here until rebuildPlayers() swaps, the audio thread goes on rendering
                // players made for the deleted sound.
                sound->removeToTrash (&history);
                history.clearHistory();
                sound = &rig.addSound (files[pick (4)],
                                       soundXml (0.0f, 1.0f, 0.0f, 1.0f, pick (4), pick (2) == 1, 0.3));
                rebuildPlayers();
                break;
            }
            default:
                DeferredDeleter::getInstance()->sweep();
                break;
        }

        ++edits;
        const auto before = blocks.load();
        pumpUntil ([&] { return blocks.load() > before; }, 2000, 0);
    }

    stopAudio();
    EXPECT_EQ (badFrames.load(), 0) << "every output finite and within the data; first: " << firstBad.load();
    EXPECT_GT (blocks.load(), 20);

    // The players let go first; while one still held a sound or connection, the sweep could not
    // free it.
    players = {};
    history.clearHistory();
    DeferredDeleter::getInstance()->sweep();
    // Holds both ways: if the deleting case was never drawn, the connection must still be there.
    EXPECT_EQ (volumeRef.get() == nullptr, volume == nullptr) << "a deleted connection goes once let go";
    EXPECT_NE (tuneRef.get(), nullptr);
    for (auto& s : deletedSounds)
        EXPECT_EQ (s.get(), nullptr) << "a deleted sound goes once every player let go";
}
