#include "ChainTestTypes.h"
#include "gui/SliderTestPanel.h"

#include "Orbolib/fx/MultiFXChainElemtGUI.h"
#include "Orbolib/fx/MultiFXSubChain.h"
#include "Orbolib/gui/WidgetKit.h"

#include <gtest/gtest.h>

// An audio thread renders the chain under the processing lock, block after block, while tiles
// move, group, un-group and drop its elements: every change lands between two blocks, and the
// chain ends as the gestures say.
TEST (MultiFXChainElemtGUIStress, tileEditsInterleaveWithBlocksRenderedUnderTheProcessingLock)
{
    WidgetKit::install();
    MultiFXChainElemtentManager::getInstance()->registerOnce<MultiFXSubChain::Factory> ("util");

    EditorPanel panel;
    ModulationRig modulation;
    MultiFXChain chain (0);
    chain.prepare (256, 44100.0);
    static_cast<ModulationInfo&> (chain).setFrom (modulation.context);

    juce::OwnedArray<MultiFXChainElemtGUI> tiles;
    for (auto* n : {"A", "B", "C", "D", "E"})
    {
        auto* e = makeElement ("TestCurve");
        e->setName (n);
        e->moveToList (&chain, -1, nullptr);
        auto* t = tiles.add (new MultiFXChainElemtGUI (*e));
        panel.addAndMakeVisible (t);
        t->setBounds (0, 30 * tiles.size(), 300, 24);
    }

    ChainRenderThread audio (chain, panel.lock);

    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round)
    {
        // Five steps down: every element back in its place.
        for (int k = 0; k < 5; ++k)
            tiles[0]->buttonClicked (&tiles[0]->getBottomButton());

        // A drop of the first element onto the last tile's lower half, then one back.
        auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
        payload->setHistory (&panel.history);
        payload->setDragModifiers ({});
        payload->addDraggable (tiles[0]->getElement());
        tiles[4]->payloadDropped (10, 20, *payload);
        tiles[0]->buttonClicked (&tiles[0]->getBottomButton());

        // B and C into a sub-chain, then out again.
        chain.getSelection().deselectAll();
        chain.getSelection().addToSelection (tiles[1]->getElement());
        chain.getSelection().addToSelection (tiles[2]->getElement());
        tiles[1]->contextMenuResult (MultiFXChainElemtGUI::groupId);

        auto* sub = dynamic_cast<MultiFXSubChain*> (chain.getTypedItems()[1]);
        ASSERT_NE (sub, nullptr);
        ASSERT_EQ (sub->getNestedChain().size(), 2);
        MultiFXChainElemtGUI subTile (*sub);
        panel.addAndMakeVisible (subTile);
        subTile.contextMenuResult (MultiFXChainElemtGUI::ungroupId);

        ASSERT_EQ (itemNames (chain), "A B C D E") << "round " << round;
        pumpMessages (1);
    }

    // The audio thread renders between the edits; it is held off only while one runs.
    const int before = audio.getBlocks();
    ASSERT_TRUE (pumpUntil ([&] { return audio.getBlocks() > before + 10; }, 10000));
    audio.stop();

    EXPECT_EQ (itemNames (chain), "A B C D E");
    EXPECT_EQ (chain.getActiveItems().size(), 5);
}
