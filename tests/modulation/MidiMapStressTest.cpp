#include "TestHelpers.h"

#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/modulation/ClassicModulationSources.h"
#include "Orbolib/modulation/MidiModulationConnection.h"
#include "Orbolib/modulation/MidiModulationNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// A connection's own velocity map is switched on and off while notes set the index under the
// source's lock: every value a note gives is the source's entry or the own map's, never a table
// half copied.
TEST (MidiMapStress, OwnMapSwitchedWhileNotesArrive)
{
    OrboFrame frame;
    ClassicModulationSources set{&frame};
    set.registerSourceLists();
    auto* velocity = set.getMidiRemoteHub().getMidiSourceSet().getVelocity();
    ASSERT_NE (velocity, nullptr);

    SimpleParameter target ("t", 0.0, 1.0, 0.5);
    target.setFrom (set.getModulationInfo());
    auto* c = dynamic_cast<MidiModulationConnection*> (target.createConnection (velocity, 0, nullptr));
    ASSERT_NE (c, nullptr);

    constexpr int index = 64;
    auto& own = c->getOwnMap();
    own.setMode (VeloMap::curveMode);
    const float ownValue = (float)own.getTable()[index];
    own.setMode (VeloMap::disabledMode);
    const float sourceValue = (float)velocity->getTableValue (index);
    // A table copied halfway would give the disabled map's 1.0.
    ASSERT_GT (std::abs (ownValue - 1.0f), 0.01f);
    ASSERT_GT (std::abs (sourceValue - 1.0f), 0.01f);

    std::atomic<bool> stopping{false};
    std::atomic<int> notes{0}, strays{0};
    std::thread audio (
        [&]
        {
            while (!stopping)
            {
                velocity->setIndex (index);
                {
                    const juce::ScopedLock sl (velocity->getNodeLock());
                    const float v = c->value;
                    if (std::abs (v - ownValue) > 1e-6f && std::abs (v - sourceValue) > 1e-6f)
                        ++strays;
                }
                ++notes;
                std::this_thread::yield();
            }
        });

    for (int i = 0; i < 400; ++i)
    {
        const int before = notes.load();
        own.setMode (i % 2 == 0 ? VeloMap::curveMode : VeloMap::disabledMode);
        ASSERT_TRUE (pumpUntil ([&] { return notes.load() > before; }, 5000, 1));
    }

    stopping = true;
    audio.join();

    EXPECT_EQ (strays.load(), 0);
    velocity->setIndex (index);
    EXPECT_FLOAT_EQ (c->value, sourceValue); // the last switch turned the own map off
}
