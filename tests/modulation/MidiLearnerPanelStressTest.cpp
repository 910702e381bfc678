/*
 * Lets a second thread feed controller events to the hub without pause while the main thread
 * opens, accepts and closes one learn panel per round. The editor's lock is also the modulation
 * list's processing lock, and the feeding thread holds it for each block, so new connections have
 * to be made between blocks. Results are checked only after that thread has been joined.
 */
#include "gui/SliderTestPanel.h"

#include "Orbolib/core/LayoutStore.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/gui/LayoutSlots.h"
#include "Orbolib/gui/WidgetKit.h"
#include "Orbolib/modulation/MidiLearnerPanel.h"
#include "Orbolib/modulation/MidiModulationConnection.h"
#include "Orbolib/modulation/MidiModulationNode.h"
#include "Orbolib/modulation/MidiRemoteHub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// EditorPanel comes first among the bases, so it is already built when LayoutSlots is given *this.
// The store is passed in and has to outlive the editor.
struct SlotEditor : EditorPanel, LayoutSlots
{
    explicit SlotEditor (LayoutStore& store)
        : EditorPanel ({80, 80, 500, 400})
        , LayoutSlots (&store, *this)
    {
    }
};
} // namespace

// The render hands every block's MIDI to the open learner and moves the learned controllers'
// connections under the processing lock, while the editor opens learn panels, accepts them and
// lets the slot delete them: each round learns its controller once and connects it, and no
// deleted learner is handed a block.
TEST (MidiLearnStress, panelsOpenLearnAndCloseWhileBlocksArrive)
{
    WidgetKit::install();
    LayoutStore store;
    SlotEditor editor (store);
    ModulationList list;
    list.setProcessingLock (&editor.lock);
    MidiRemoteHub hub;
    hub.setHistory (&editor.history);
    ModulationInfo context;
    context.setModulationList (&list);
    context.addSourceList (&hub);
    context.addFactory (&hub);

    constexpr int rounds = 12;
    std::atomic<int> controller{20};
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};

    std::thread audio (
        [&]
        {
            juce::MidiBuffer block;
            // Space is reserved once before the loop, and clearing keeps it, so the blocks don't
            // each start with an allocation.
            block.ensureSize (256);
            while (!stop.load())
            {
                block.clear();
                // Read once per block, so its four events carry the same controller even if the
                // main thread moves on to the next round meanwhile. Their values are 0, 37, 74 and
                // 111.
                const int n = controller.load();
                for (int i = 0; i < 4; ++i)
                    block.addEvent (juce::MidiMessage::controllerEvent (1, n, (i * 37) % 128), i);

                // Taken anew for each block and released at the end of the pass, which gives the
                // main thread its chance to change the connections.
                const juce::ScopedLock sl (editor.lock);
                hub.dispatchMidi (block);
                for (const auto meta : block)
                    hub.applyEvent (meta.getMessage());
                ++blocks;
            }
        });

    // Holding the targets by pointer keeps their addresses fixed as the vector grows, since
    // connections made in earlier rounds still refer to them.
    std::vector<std::unique_ptr<SimpleParameter>> targets;
    int closedRounds = 0;
    for (int r = 0; r < rounds; ++r)
    {
        controller.store (20 + r);
        targets.push_back (std::make_unique<SimpleParameter> ("t" + juce::String (r), 0.0, 1.0, 0.5));
        auto& target = *targets.back();
        target.setFrom (context);

        target.handleModulationMenuResult (ModulationTarget::MenuIds::firstFactory, &editor, 0);
        juce::Component::SafePointer<MidiLearnerPanel> panel (
            dynamic_cast<MidiLearnerPanel*> (store.getModalComponent()));
        ASSERT_NE (panel, nullptr) << r;

        const auto wanted = ControllerModulationSource::nameForController (20 + r);
        // The controller is heard on the other thread, and the label changes only once this thread
        // runs its messages, so the test has to pump and can't check at once.
        ASSERT_TRUE (pumpUntil ([&] { return panel->getTextLabel().getText() == wanted; }, 5000)) << r;
        panel->getOkButton().triggerClick();
        if (pumpUntil ([&] { return panel == nullptr && store.getModalComponent() == nullptr; }, 5000))
            ++closedRounds;
    }

    stop.store (true);
    audio.join();

    EXPECT_EQ (closedRounds, rounds);
    EXPECT_GT (blocks.load(), rounds);
    EXPECT_EQ (hub.getNumListening(), 0);
    EXPECT_EQ (list.size(), rounds);
    for (int r = 0; r < rounds; ++r)
    {
        auto* source = hub.getMidiSourceSet().findController (20 + r);
        ASSERT_NE (source, nullptr) << r;
        auto* c = dynamic_cast<MidiModulationConnection*> (targets[(size_t)r]->findConnection (source, 0));
        ASSERT_NE (c, nullptr) << r;
        // Many blocks with this controller arrive during a round, yet only one connection may come
        // of them.
        EXPECT_EQ (source->getConnections().size(), 1) << r;
    }

    for (auto& t : targets)
        t->removeAllConnections (nullptr);
    context.detachFrom (context);
}
