#include "ChainViewTypes.h"

#include "Orbolib/fx/MultiFxChainUI.h"

#include <gtest/gtest.h>

#include <atomic>

// An audio thread renders the chain under the processing lock, block after block, while the row
// adds effects from its menu, switches power, clears and the history undoes: every change lands
// between two blocks and the chain ends as the gestures say.
TEST (MultiFxChainUIStress, rowEditsInterleaveWithBlocksRenderedUnderTheProcessingLock)
{
    ensureTestEffects();
    ChainViewPanel panel;
    MenuChain chain;
    chain.prepare (256, 44100.0);
    addNamed (chain, "TestCurve", "A");
    // No lock probes here: the audio thread holds the lock often, which a probe would mistake.

    MultiFxChainUI row (chain);
    panel.addAndMakeVisible (row);
    row.setBounds (0, 0, 300, 300);

    std::atomic<int> disabledBlocks{0};
    ChainRenderThread audio (chain, panel.lock,
                             [&]
                             {
                                 if (!chain.MultiFXChain::isEnabled())
                                     disabledBlocks.fetch_add (1);
                             });

    constexpr int rounds = 30;
    for (int round = 0; round < rounds; ++round)
    {
        const int before = audio.getBlocks();
        row.buttonClicked (&row.getAddButton());
        row.buttonClicked (&row.getAddButton());
        row.buttonClicked (&row.getPowerButton());
        pumpUntil ([&] { return audio.getBlocks() > before + 2; }, 2000, 1);
        row.buttonClicked (&row.getPowerButton());
        row.buttonClicked (&row.getClearButton());
        panel.history.undo(); // the clear
        panel.history.undo(); // the second add
        panel.history.undo(); // the first add
        pumpMessages (1);
    }

    audio.stop();

    EXPECT_EQ (itemNames (chain), "A");
    EXPECT_TRUE (chain.isEnabled());
    EXPECT_EQ (chain.menusShown, 2 * rounds);
    EXPECT_GT (audio.getBlocks(), rounds);
    EXPECT_GT (disabledBlocks.load(), 0) << "the audio thread saw the power switched off";
}
