/*
 * Edits a mixer bus through its tile and its receives strip while a second thread keeps rendering
 * the same list and pad. Each round switches the fx, mutes a send, deletes the bus and undoes the
 * deletion, and waits for another block after each edit, so rendering goes on between one edit and
 * the next. The number of rounds is even, so the end state has to equal the start state.
 */
#include "BusRenderThread.h"
#include "BusViewTypes.h"

#include "Orbolib/fx/BusGUI.h"
#include "Orbolib/fx/Receives.h"

#include <gtest/gtest.h>

namespace
{
constexpr int frames = 64;
} // namespace

// The tile's fx switch and "delete" (with its undo) and the strip's shift-click mute change what
// the render reads while blocks render under the same lock, the product's one processing lock.
TEST (BusViewsStress, tileAndStripEditsMeetTheRenderUnderTheProcessingLock)
{
    SendingMixer m;
    // The render holds the panel's lock for its blocks, so the list has to use that same lock for
    // its edits to exclude them.
    m.list.setCallbackLock (&m.panel.lock);
    m.list.prepare (frames, 48000.0);
    auto& pad = *m.senders[0];
    pad.prepare (frames, 48000.0);
    for (auto* s : pad.getSends().getTypedItems())
        s->getGain().setValue (1.0);
    m.selectPad (true);
    pumpMessages();

    BusGUI tile (*m.first);
    Receives strip (*m.first);
    m.panel.addAndMakeVisible (tile);
    m.panel.addAndMakeVisible (strip);
    tile.setBounds (0, 0, 72, 160);
    strip.setBounds (100, 0, 100, 150);
    ASSERT_EQ (strip.getNumViews(), 3);

    const juce::ModifierKeys shiftClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    BusRenderThread render (m.panel.lock, m.list, pad, frames);
    constexpr int rounds = 40;

    for (int round = 0; round < rounds; ++round)
    {
        tile.buttonClicked (&tile.getFxButton());
        ASSERT_TRUE (render.waitForNextBlock());

        auto& slider = strip.getView (0)->getSlider();
        HandlerGesture (slider).click ({12, 20}, shiftClick);
        ASSERT_TRUE (render.waitForNextBlock());

        tile.busMenuResult (BusGUI::deleteId);
        ASSERT_TRUE (render.waitForNextBlock());
        m.panel.history.undo();
        pumpMessages (1);
        ASSERT_TRUE (render.waitForNextBlock());
    }

    render.stop();
    EXPECT_FALSE (render.wroteNonFinite());
    EXPECT_EQ (m.list.size(), 2);
    EXPECT_TRUE (m.first->isEnabled()); // an even number of switches
    ASSERT_NE (m.sendOf (0, m.first), nullptr);
    // Each round's click toggles the mute, so 40 clicks end unmuted, provided undo restores the
    // send's mute along with the bus.
    EXPECT_FALSE (m.sendOf (0, m.first)->isMuted());
    EXPECT_TRUE (pad.getSends().getActiveItems().contains (m.sendOf (0, m.first)));
}
