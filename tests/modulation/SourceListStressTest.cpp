/*
 * Adds LFOs to the source list on the test's thread while a second thread keeps counting the first
 * LFO's connections, at the source and at its targets. That thread counts under the processing
 * lock and records the lowest numbers it meets, so a registration missing for just one block still
 * fails the test. The block counter paces the additions, and the results are read after the thread
 * has been joined.
 */
#include "TestHelpers.h"

#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/modulation/ClassicModulationSources.h"
#include "Orbolib/modulation/LFO.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace
{
constexpr int numTargets = 3;

ModulationSource* addLfo (LFOList& lfos)
{
    auto* lfo = dynamic_cast<ModulationSource*> (lfos.createNewItem (nullptr));
    lfo->moveToList (&lfos, -1, nullptr);
    return lfo;
}
} // namespace

// LFOs join the list while a block reads the first LFO's connections under the processing lock:
// joining recomputes every member's mute state, which must leave the registrations alone.
TEST (SourceListStress, AddingSourcesLeavesRegisteredConnectionsInPlace)
{
    OrboFrame frame;
    ClassicModulationSources set{&frame};
    set.registerSourceLists();
    auto& lfos = set.getLFOList();
    auto* first = addLfo (lfos);

    std::array<std::unique_ptr<SimpleParameter>, numTargets> targets;
    for (int t = 0; t < numTargets; ++t)
    {
        targets[(size_t)t] = std::make_unique<SimpleParameter> ("t" + juce::String (t), 0.0, 1.0, 0.5);
        targets[(size_t)t]->setFrom (set.getModulationInfo());
        const juce::ScopedLock sl (set.getModulationList().getProcessingLock());
        ASSERT_NE (targets[(size_t)t]->createConnection (first, 0, nullptr), nullptr);
    }

    // The mono and poly lists are added up, so the check doesn't depend on which of them a
    // connection is in.
    const int registeredAtSource = first->getMonoConnections().size() + first->getPolyConnections().size();
    ASSERT_EQ (registeredAtSource, numTargets);

    std::atomic<bool> stopping{false};
    // The minima start at the full count and can only fall: one block that sees 2 of 3 leaves 2 to
    // the end.
    std::atomic<int> blocks{0}, fewestAtSource{numTargets}, fewestAtTargets{numTargets};
    std::thread audio (
        [&]
        {
            while (!stopping)
            {
                {
                    // Both counts are taken in one hold of the lock, so they describe the same
                    // moment for any change made under it.
                    const juce::ScopedLock sl (set.getModulationList().getProcessingLock());
                    const int atSource = first->getMonoConnections().size() + first->getPolyConnections().size();
                    int atTargets = 0;
                    for (auto& t : targets)
                        atTargets += t->getSampleConnections().size();
                    fewestAtSource = std::min (fewestAtSource.load(), atSource);
                    fewestAtTargets = std::min (fewestAtTargets.load(), atTargets);
                }
                // Counted after the minima are stored, so a block that the other thread sees as
                // finished has its numbers recorded.
                ++blocks;
                std::this_thread::yield();
            }
        });

    constexpr int numAdded = 200;
    for (int i = 0; i < numAdded; ++i)
    {
        // Read before the addition, so that the wait below needs a block that finished after this
        // point.
        const int before = blocks.load();
        addLfo (lfos);
        if (i % 20 == 19)
            pumpMessages (1);
        // Each addition meets at least one block.
        ASSERT_TRUE (pumpUntil ([&] { return blocks.load() > before; }, 5000, 1));
    }

    // The thread uses locals of this test by reference, so it has to end before they go out of
    // scope.
    stopping = true;
    audio.join();

    // The first LFO counts too, which makes 201.
    EXPECT_EQ (lfos.getNumSources(), numAdded + 1);
    EXPECT_EQ (fewestAtSource.load(), numTargets);
    EXPECT_EQ (fewestAtTargets.load(), numTargets);
    EXPECT_EQ (first->getMonoConnections().size() + first->getPolyConnections().size(), numTargets);
}
