/*
 * Reads a sound's play record, scratch output and chain render from other threads while the test
 * thread edits, reloads, mutes or deletes the sound. SoundStressTest gives a SoundList its two
 * locks; a reader thread takes renderLock for one block at a time and counts what it finds in
 * atomics. The test thread waits on those counters and joins the reader before it judges them.
 * GateElement parks a render at a known point, so that a deletion can be timed to fall in the
 * middle of it.
 */
#include "SoundFixtures.h"

#include "fx/ChainTestTypes.h"

#include <atomic>
#include <random>
#include <thread>

using namespace soundFixtures;

namespace
{
// The lengths differ so that totalFrames alone tells check() which file a record claims to name,
// and the bases lie 10000 apart so that samples of one file cannot pass for the other's.
constexpr float baseA = 0.0f, baseB = 10000.0f;
constexpr int framesA = 1000, framesB = 3000;

// Holds the render in its first chunk until released or asked to exit.
class GateElement : public CurveElement
{
public:
    // Runs on the render thread. Both events reset themselves after a successful wait, so one
    // released.signal() lets one call through and the next call parks again.
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override
    {
        entered.signal();

        // wait (1) gives up after a millisecond, so the exit request is looked at about that
        // often. Without that look, a thread told to stop would stay parked here and whoever joins
        // it would wait on.
        while (!released.wait (1))
            if (juce::Thread::currentThreadShouldExit())
                break;

        CurveElement::processStereoFrames (frames, state);
    }

    juce::WaitableEvent entered, released;
};

class SoundStressTest : public SoundTestBase
{
protected:
    SoundStressTest()
    {
        list.setLocks (&renderLock, &callbackLock);
        list.prepare (256, 44100.0);
    }

    // The sounds go before the cache is emptied.
    void TearDown() override
    {
        list.clear (nullptr);
        SoundTestBase::TearDown();
    }

    BriskoSound* addSound (const juce::File& file)
    {
        auto* sound = new BriskoSound (file);
        sound->moveToList (&list, -1, nullptr);
        return sound;
    }

    // Declared before the list, so they are destroyed after it: the list was given pointers to
    // both.
    juce::CriticalSection renderLock, callbackLock;
    SoundList list;
};

/** What a voice checks of one record: its fields agree and its pointers read the sample it names. */
struct RecordCheck
{
    std::atomic<int> blocks{0}, withData{0}, torn{0}, lateRender{0}, rendered{0};

    void check (const PlaybackRange& r, const MultiClientAudioSampleBuffer<float>* output)
    {
        if (!r.hasData())
            return;

        withData.fetch_add (1);
        // 1000 frames select base 0, 3000 select 10000, and a length of neither file gives -1,
        // which fails the next test. The fields are judged before the samples are read because the
        // loop below uses firstFrame and lastFrame as indices.
        const float base = r.totalFrames == framesA ? baseA : r.totalFrames == framesB ? baseB : -1.0f;
        const bool fieldsAgree = base >= 0.0f && r.firstFrame >= 0 && r.lastFrame < r.totalFrames &&
                                 r.startPosition >= 0.0f && r.startPosition <= (float)(r.totalFrames - 1) &&
                                 r.crossfadeFrames >= 0 &&
                                 r.crossfadeFrames <= juce::jmax (0, r.lastFrame - r.firstFrame);

        if (!fieldsAgree)
        {
            torn.fetch_add (1);
            return;
        }

        // Reads the whole span: freed data shows under AddressSanitizer, mixed records as wrong values.
        for (int i = r.firstFrame; i <= r.lastFrame; i += 7)
            if (r.secondary[i] != rampLeft (i, base) || r.primary[i] != rampRight (i, base))
            {
                torn.fetch_add (1);
                break;
            }

        if (output != nullptr)
        {
            // An output made for 1000 frames plus guards is too short for a 3000-frame record, so
            // it must stem from the earlier sample. An output longer than needed is counted as
            // rendered.
            if (output->getChannelLength (0) < r.totalFrames + 2 * MultiFxRenderThread::guardFrames)
                lateRender.fetch_add (1);
            else
                rendered.fetch_add (1);
        }
    }
};
} // namespace

TEST_F (SoundStressTest, aBlockReaderSeesWholeRecordsWhileEverythingChanges)
{
    const auto fileA = rampFile ("a.wav", framesA, baseA);
    const auto fileB = rampFile ("b.wav", framesB, baseB);
    auto* sound = addSound (fileA);
    makeElement ("TestPlain")->moveToList (&sound->getChain(), -1, nullptr);

    RecordCheck checks;
    std::atomic<bool> stop{false};
    std::atomic<int> badScratch{0};

    std::thread audio (
        [&]
        {
            int block = 0;

            while (!stop.load())
            {
                // Taken anew for each block and held to its end: edits that need the lock can land
                // between two blocks but not inside one.
                const juce::ScopedLock pl (renderLock);

                for (auto* s : list.getActiveItems())
                    s->setScratchPosition ((block % 17) / 16.0);

                list.renderScratchBuffers (64);

                for (auto* s : list.getActiveItems())
                {
                    checks.check (s->getPlayRecord(), s->getRenderOutput());

                    const auto& scratch = s->getScratchOutput();
                    // The negated comparison also counts NaN, for which <= is false. The limit of
                    // 13000 is file B's base plus its length.
                    for (int k = 0; k < s->getScratchFrames(); ++k)
                        if (!(std::abs (secondLane (scratch[k])) <= baseB + framesB))
                            badScratch.fetch_add (1);
                }

                list.audioBlockFinished();
                checks.blocks.fetch_add (1);
                ++block;
            }
        });

    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto end = juce::Time::getMillisecondCounter() + 700;
    int edits = 0;

    while (juce::Time::getMillisecondCounter() < end || edits < 200)
    {
        switch (edits % 6)
        {
            case 0:
                // A start of up to 0.5 and a length of up to 0.6 can put the end at 1.1, past the
                // data, which the record has to cut back.
                sound->getRange().setRange (true, unit (random) * 0.5f, 0.1f + unit (random) * 0.5f);
                break;
            case 1:
                sound->getMode().setValue ((double)(random() % 4));
                break;
            case 2:
                sound->getReversed().setValue (random() % 2 == 0 ? 1.0 : 0.0);
                break;
            case 3:
                sound->getCrossfade().setValue (unit (random) * 0.02);
                break;
            case 4:
                sound->getLoopRegion().setRange (true, unit (random) * 0.5f, 0.1f + unit (random) * 0.4f);
                break;
            case 5:
                // Reloads on edits 5, 23, 41 and so on, one in 18, and alternates: 5 / 18 is 0 and
                // loads B, 23 / 18 is 1 and loads A. The sound starts on A, so each load is a real
                // change.
                if ((edits / 6) % 3 == 0)
                {
                    sound->loadFile ((edits / 18) % 2 == 0 ? fileB : fileA, nullptr);
                    ResourceManager::getInstance()->purge(); // the old data goes at once
                }
                break;
        }

        ++edits;
        pumpMessages (1);
    }

    // Let the last render finish, so the reader sees one that belongs to the last sample.
    ASSERT_TRUE (pumpUntil ([&] { return sound->getRenderProgress() >= 1.0; }));
    // The total so far could stem from older renders, so the reader has to count at least one more
    // output from here on.
    const auto renderedBefore = checks.rendered.load();
    ASSERT_TRUE (pumpUntil ([&] { return checks.rendered.load() > renderedBefore; }));
    stop.store (true);
    audio.join();

    EXPECT_GT (checks.blocks.load(), 50);
    EXPECT_GT (checks.withData.load(), 0);
    EXPECT_EQ (checks.torn.load(), 0);
    EXPECT_EQ (checks.lateRender.load(), 0) << "a render of an older sample passed for the current one";
    EXPECT_EQ (badScratch.load(), 0);
    EXPECT_LE (sound->getRenderThread().getNumBuffers(), 3) << "re-renders reuse their buffers";
}

TEST_F (SoundStressTest, aRetainedSoundOutlivesTheTrashAndAHistoryClear)
{
    auto* sound = addSound (rampFile ("a.wav", framesA, baseA));
    const juce::WeakReference<BriskoSound> ref (sound);
    OrboHistory history;

    RecordCheck checks;
    std::atomic<bool> held{false}, trashed{false}, release{false};
    std::atomic<int> dataAfterTrash{0};

    std::thread voice (
        [&]
        {
            {
                const juce::ScopedLock pl (renderLock);
                sound->retainForAudio();
            }

            held.store (true);

            while (!release.load())
            {
                // Read before the record is fetched. In the other order the flag could turn true
                // just after a record with data had been taken, and that valid record would be
                // counted as data after the trash.
                const bool afterTrash = trashed.load();
                const juce::ScopedLock pl (renderLock);
                const auto r = sound->getPlayRecord();
                checks.check (r, nullptr);

                if (afterTrash && r.hasData())
                    dataAfterTrash.fetch_add (1);

                checks.blocks.fetch_add (1);
            }

            sound->releaseFromAudio();
        });

    ASSERT_TRUE (pumpUntil ([&] { return held.load() && checks.withData.load() > 10; }));

    history.beginNewTransaction ("delete");
    sound->moveToList (&history.getTrashList(), -1, &history);
    trashed.store (true);
    ResourceManager::getInstance()->purge();

    const auto blocksAtTrash = checks.blocks.load();
    ASSERT_TRUE (pumpUntil ([&] { return checks.blocks.load() > blocksAtTrash + 10; }));

    // Clearing the history drops the trash that held the sound, and the sweep would delete it now;
    // only the voice's hold is left to prevent that.
    history.clearHistory();
    DeferredDeleter::getInstance()->sweep();
    EXPECT_NE (ref.get(), nullptr) << "a voice still holds it";

    release.store (true);
    voice.join();
    ASSERT_TRUE (pumpUntil ([&] { return ref.get() == nullptr; })) << "freed once released";

    EXPECT_EQ (dataAfterTrash.load(), 0) << "the trash publishes the empty record before the data goes";
    EXPECT_EQ (checks.torn.load(), 0);
}

TEST_F (SoundStressTest, destroyingASoundMidRenderIsClean)
{
    auto* sound = addSound (rampFile ("a.wav", 20000, baseA));
    auto* gate = new GateElement();
    gate->moveToList (&sound->getChain(), -1, nullptr);

    // wait (0) only polls, so messages keep flowing until the render thread is parked in its first
    // chunk. The gate is not released in this test: the deletion itself has to get the thread out.
    ASSERT_TRUE (pumpUntil ([&] { return gate->entered.wait (0); }));
    ASSERT_TRUE (sound->getRenderThread().isThreadRunning());
    EXPECT_LT (sound->getRenderProgress(), 1.0);

    const juce::WeakReference<BriskoSound> ref (sound);
    list.clear (nullptr);
    DeferredDeleter::getInstance()->sweep();
    EXPECT_EQ (ref.get(), nullptr);
}

TEST_F (SoundStressTest, aSoundRemovedUnderTheCallbackLockStopsItsRender)
{
    auto* sound = addSound (rampFile ("a.wav", 20000, baseA));
    auto* gate = new GateElement();
    gate->moveToList (&sound->getChain(), -1, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return gate->entered.wait (0); }));

    const juce::WeakReference<BriskoSound> ref (sound);
    {
        // GUI edits hold this lock; the render wants it between its chunks.
        const juce::ScopedLock held (callbackLock);
        // Lets one chunk through. Progress above 0 then shows that the render has left the gate
        // and is on its way to the point where it needs callbackLock.
        gate->released.signal();
        ASSERT_TRUE (pumpUntil ([&] { return sound->getRenderProgress() > 0.0; }));

        // Joining the render thread while holding the lock it waits for would hang here, so the
        // stop has to work on a thread that cannot get the lock. This thread may take callbackLock
        // again, as a juce::CriticalSection is re-entrant.
        list.clear (nullptr);
        DeferredDeleter::getInstance()->sweep();
    }

    EXPECT_EQ (ref.get(), nullptr);
}

TEST_F (SoundStressTest, muteAndSoloChangeTheActiveSoundsOnlyBetweenBlocks)
{
    juce::Array<BriskoSound*> sounds;
    for (int i = 0; i < 3; ++i)
    {
        sounds.add (addSound (rampFile ("s" + juce::String (i) + ".wav", 500)));
        sounds.getLast()->getMode().setValue (3.0);
        sounds.getLast()->getCrossfade().setValue (0.005);
    }

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, strangers{0}, changedWithinBlock{0};

    std::thread audio (
        [&]
        {
            while (!stop.load())
            {
                const juce::ScopedLock pl (renderLock);
                const auto& active = list.getActiveItems();
                const int count = active.size();

                for (int i = count; --i >= 0;)
                {
                    // Compares addresses only, so a stranger is counted without being
                    // dereferenced.
                    if (!sounds.contains (active.getUnchecked (i)))
                        strangers.fetch_add (1);
                    else
                        active.getUnchecked (i)->renderScratch (32);
                }

                if (active.size() != count)
                    changedWithinBlock.fetch_add (1);

                blocks.fetch_add (1);
            }
        });

    std::mt19937 random (5);
    for (int round = 0; round < 300 || blocks.load() < 50; ++round)
    {
        auto* sound = sounds[(int)(random() % 3)];

        if (random() % 2 == 0)
            sound->setMuted (!sound->isMuted());
        else
            sound->setSoloed (!sound->isSoloed());

        list.getMuteSoloSet().handleAsyncUpdate();
    }

    for (auto* sound : sounds)
    {
        sound->setMuted (false);
        sound->setSoloed (false);
    }

    list.getMuteSoloSet().handleAsyncUpdate();
    stop.store (true);
    audio.join();

    EXPECT_EQ (strangers.load(), 0);
    EXPECT_EQ (changedWithinBlock.load(), 0);
    EXPECT_EQ (list.getActiveItems().size(), 3);
}
