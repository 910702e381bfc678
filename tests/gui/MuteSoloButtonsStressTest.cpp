// The audio thread reads the mute and solo state block by block under the processing lock while
// the message thread clicks mute and solo buttons: no click may land inside a block.
#include "GestureHelpers.h"
#include "SliderTestPanel.h"
#include "TestHelpers.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/MuteSoloSet.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/MuteButton.h"
#include "Orbolib/gui/SoloButton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct EditorWindow : EditorPanel
{
    EditorWindow() : EditorPanel ({40, 40, 200, 80}) {}
};

// One reading of the state the two buttons change. Equality covers all four fields, so a change in
// a single one between two readings counts as torn.
struct State
{
    bool aAudible, bAudible, bMuted;
    int soloed;
    bool operator== (const State& o) const
    {
        return aAudible == o.aAudible && bAudible == o.bAudible && bMuted == o.bMuted && soloed == o.soloed;
    }
};
} // namespace

TEST (MuteSoloButtonsStress, clicksNeverLandInsideAnAudioBlock)
{
    MuteSoloSet set;
    set.setExclusiveSolo (true);
    MuteSoloItem a (&set), b (&set);
    EditorWindow window;
    SoloButton solo (&a);
    MuteButton mute (&b);
    solo.setBounds (10, 10, 40, 40);
    mute.setBounds (60, 10, 40, 40);
    window.addAndMakeVisible (solo);
    window.addAndMakeVisible (mute);

    const auto read = [&] {
        return State{a.isAudible(), b.isAudible(), b.isMuted(), set.getSoloedItems().size()};
    };

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, torn{0};
    // The thread captures the locals by reference and must be joined before they go. A fatal
    // assertion before the join would return early and destroy a joinable thread, which ends the
    // program.
    std::thread audio ([&]
                       {
                           while (!stop.load())
                           {
                               // Held across both readings, then released at the end of each round
                               // so that clicks get their turn.
                               const juce::ScopedLock sl (window.lock);
                               const auto first = read();
                               // Widens the gap between the readings; the fence keeps the compiler
                               // from dropping the empty loop.
                               for (int spin = 0; spin < 200; ++spin)
                                   std::atomic_signal_fence (std::memory_order_seq_cst);
                               if (!(read() == first))
                                   ++torn;
                               ++blocks;
                           }
                       });

    int soloClicks = 0, muteClicks = 0;
    const auto end = juce::Time::getMillisecondCounter() + 600;
    while (juce::Time::getMillisecondCounter() < end)
    {
        DesktopGesture gesture (window);
        gesture.click (solo, {20, 20});
        ++soloClicks;
        gesture.click (mute, {20, 20});
        ++muteClicks;
        pumpMessages (1);
    }

    // Must come before the join, which would otherwise wait forever.
    stop = true;
    audio.join();
    // Zero torn blocks would prove little if the audio thread had hardly run.
    EXPECT_GT (blocks.load(), 10);
    EXPECT_EQ (torn.load(), 0);
    // Both flags start off, so parity decides: 7 clicks leave them on, 8 leave them off.
    EXPECT_EQ (a.isSoloed(), soloClicks % 2 == 1);
    EXPECT_EQ (b.isMuted(), muteClicks % 2 == 1);
    // Mutes are undo steps, solos never.
    int steps = 0;
    while (window.history.undoLast())
        ++steps;
    // The count is compared only while ten units per mute click fit the history's limit.
    if (muteClicks * 10 <= OrboHistory::maxUnitsToKeep)
    {
        EXPECT_EQ (steps, muteClicks);
        EXPECT_FALSE (b.isMuted());
    }
    EXPECT_EQ (a.isSoloed(), soloClicks % 2 == 1);
}
