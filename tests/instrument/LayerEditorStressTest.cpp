/*
 * Edits a pad's layer list on the message thread while a second thread renders blocks that strike
 * and release a note, and checks the list's size after each edit. The two threads meet in the
 * frame, whose render and edits run at the same time, and in two atomics: one ends the render
 * loop, the other counts its blocks. A rising count after the edits is the sign that the render
 * was not left waiting for a lock.
 */
#include "PadViewFixtures.h"

#include "instrument/SoundSetupLayerEditor.h"
#include "instrument/VornPadEditor.h"

#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ListCompViewPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace padViewFixtures;

namespace
{
class LayerEditorStress : public PadViewTest
{
};
} // namespace

// The audio thread plays the pad block after block while the pad editor shows its layers and
// the message thread duplicates layers through a layer editor and removes copies through their
// delete buttons, each under the lock found from the editor: the list ends as the edits left it
// and the render never stopped.
TEST_F (LayerEditorStress, LayerEditsFromTheEditorsHoldTheLockTheRenderTakes)
{
    view->setVisible (false);
    auto* pad = grid().getVornPad (0, 0);
    auto& first = addLayer (*pad, addSound (4800));
    first.setName ("kick");
    ASSERT_TRUE (fillPools());

    VornPadEditor padEditor (*pad);
    panel->addAndMakeVisible (padEditor);
    padEditor.setBounds (0, 0, 420, 460);

    // Looked up afresh for each use, since the rows come and go with the layers and a kept pointer
    // could outlive its row. Children that are not layer editors are passed over.
    const auto layerEditors = [&]
    {
        juce::Array<SoundSetupLayerEditor*> found;
        if (auto* list = padEditor.getLayerList().getListComp())
            for (auto* child : list->getChildren())
                if (auto* row = dynamic_cast<SoundSetupLayerEditor*> (child))
                    found.add (row);
        return found;
    };

    juce::AudioBuffer<float> blockAudio (32, 256);
    juce::MidiBuffer blockMidi;
    blockMidi.ensureSize (4096);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};

    std::thread audioThread (
        [&]
        {
            // Even blocks strike note 36 and odd ones release it, both at sample 0, so notes start
            // and end throughout the edits.
            for (int b = 0; !stop.load(); ++b)
            {
                blockAudio.clear();
                blockMidi.clear();
                blockMidi.addEvent (b % 2 == 0 ? juce::MidiMessage::noteOn (1, 36, (juce::uint8)100)
                                               : juce::MidiMessage::noteOff (1, 36),
                                    0);
                frame->processBlock (blockAudio, blockMidi);
                ++blocks;
                std::this_thread::yield();
            }
        });

    auto& layers = pad->getLayers();
    int expected = 1;
    for (int round = 0; round < 30; ++round)
    {
        // Two rounds duplicate and the third deletes: 1 layer becomes 2, 3, then 2 again, a gain
        // of one per three rounds, so 30 rounds lead from 1 to 11.
        if (round % 3 == 2 && layers.size() > 1)
        {
            auto editors = layerEditors();
            if (!editors.isEmpty())
            {
                // triggerClick only posts the click; the layer goes while the messages are pumped
                // below, so the count is lowered ahead of the removal.
                editors.getLast()->getDeleteButton().triggerClick();
                --expected;
            }
        }
        else
        {
            ASSERT_FALSE (layerEditors().isEmpty());
            layerEditors().getFirst()->layerMenuResult (SoundSetupLayerEditor::duplicateLayerId);
            ++expected;
        }
        pumpMessages (2);
        ASSERT_EQ (layers.size(), expected) << round;
    }

    // Counted from after the last edit: if 500 blocks are seen here, the wait ends at 503, which a
    // render stuck during the edits would not reach.
    const int seen = blocks.load();
    ASSERT_TRUE (pumpUntil ([&] { return blocks.load() > seen + 2; }, 5000));
    stop = true;
    audioThread.join();

    EXPECT_EQ (layers.size(), expected);
    pumpUntil ([&] { return layerEditors().size() == expected; }, 2000);
    EXPECT_EQ (layerEditors().size(), expected);
}
