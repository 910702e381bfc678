/*
 * Runs a second thread in the role of the audio thread while the message thread changes the
 * relations between EQ instances. One test adds and removes children of an owner whose child list
 * is being read; the other attaches and detaches a reference's renderers while the target's taps
 * are being fed. Each thread loops until stop is set and counts its passes, so the test can wait
 * for proof that it still runs before joining it.
 */
#include "EQReferencesTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The owner's children are read by blocks under the element lock while the message thread
// synchronises the reference list and children come and go.
TEST (EQReferencesStress, childrenComeAndGoWhileBlocksReadThem)
{
    EQInstances instances;
    auto& owner = instances.add();

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> badGroups{0};

    std::thread audio ([&] {
        while (!stop.load())
        {
            // The lock is taken anew for each pass, which keeps the child list stable during the
            // loop and lets the message thread in between passes.
            const juce::ScopedLock sl (owner.getLock());
            for (auto* child : owner.getChildInstances())
                if (child->getReferenceGroup().getValue() != 1.0)
                    ++badGroups;
            ++reads;
        }
    });

    for (int round = 0; round < 25; ++round)
    {
        auto& first = instances.add();
        auto& second = instances.add();
        first.setParentScenes (&owner);
        second.setParentScenes (&owner);
        ASSERT_TRUE (pumpUntil ([&] { return owner.getChildInstances().size() == 2; }, 10000));

        // Even rounds remove the older child first and odd rounds the newer, so both ends of the
        // list are covered.
        instances.remove (round % 2 == 0 ? first : second);
        EXPECT_EQ (owner.getChildInstances().size(), 1);
        instances.remove (round % 2 == 0 ? second : first);
        EXPECT_TRUE (owner.getChildInstances().isEmpty());
    }

    const int seen = reads.load();
    EXPECT_TRUE (pumpUntil ([&] { return reads.load() > seen; }, 10000));
    stop = true;
    audio.join();

    EXPECT_EQ (badGroups.load(), 0);
    // The owner's own reference plus two for each of the 25 rounds: 1 + 2 * 25 = 51.
    EXPECT_EQ (owner.getReferences().size(), 51) << "references of the children stay, resolving to nothing";
}

// A reference attaches its renderers to another instance's taps on the message thread while that
// instance's blocks push into them.
TEST (EQReferencesStress, referencesFollowAnInstanceWhoseTapsAreFed)
{
    EQInstances instances;
    auto& owner = instances.add();
    auto& fed = instances.add();
    fed.getTaps().prepare (256);

    std::atomic<bool> stop{false};
    std::atomic<int> pushes{0};
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 256);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, 0.25f * (float) std::sin (0.05 * i + c));
        while (!stop.load())
        {
            fed.getTaps().getPre().pushAudio (block);
            fed.getTaps().getPost().pushAudio (block);
            ++pushes;
        }
    });

    auto* reference = owner.getReferences().findById (fed.getId());
    ASSERT_NE (reference, nullptr);
    for (int round = 0; round < 40; ++round)
    {
        // The fed instance stays in group 1. Even rounds move the owner to group 2, where the
        // reference resolves to nothing and its renderer is detached; odd rounds bring it back.
        // The last round, 39, is odd, so the loop ends attached, as the checks below need.
        owner.getReferenceGroup().setValue (round % 2 == 0 ? 2 : 1);
        instances.settle();
        const bool resolved = round % 2 == 1;
        EXPECT_EQ (reference->getPostRenderer().getAnalyzer() != nullptr, resolved);

        // A reference made and dropped again while the taps are fed.
        auto extra = std::make_unique<EQScenesInstanceReference> (fed, &owner);
        extra.reset();
    }

    ASSERT_EQ (reference->getTarget(), &fed);
    const int seen = pushes.load();
    // The pass under way when seen was read may have begun before the renderers were attached;
    // waiting for three more counts guarantees whole passes after it.
    EXPECT_TRUE (pumpUntil ([&] { return pushes.load() > seen + 2; }, 10000));
    stop = true;
    audio.join();

    EXPECT_TRUE (reference->getPostRenderer().hasNewSamples());
    EXPECT_TRUE (reference->getPreRenderer().hasNewSamples());
}
