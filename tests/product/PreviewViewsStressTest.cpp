/*
 * Switches the preview's output bus from the player strip's menu again and again on the message
 * thread while a second thread renders blocks, then checks that the last choice holds. The clicks
 * go through a real panel and menu hook, so each choice takes the route of a user's edit, history
 * included. Blocks are rendered by one thread at a time: the audio thread during the clicks, and
 * the test itself once that thread has been joined.
 */
#include "ProductFixtures.h"
#include "gui/GestureHelpers.h"
#include "instrument/PadViewFixtures.h"

#include "product/VornAudioFilePlayerGUI.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/gui/AudioItemClientDropdown.h"
#include "Orbolib/tagger/Sortelle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace productFixtures;

namespace
{
using MenuHook = std::function<int (juce::PopupMenu&)>;

/** The bus chooser of the player strip, in a panel whose processing lock is the frame's
    callback lock, as in the editor. */
class BusChooserStressTest : public ProductTest
{
protected:
    Bus& addListBus (const juce::String& name, int out)
    {
        auto* bus = new Bus (&busses());
        bus->moveToList (&busses(), -1, nullptr);
        bus->setName (name, false);
        // Outputs count from one: 2 is heard on channels 2 and 3, which soundingPairs() reports as
        // pair 1.
        bus->getOut().setValue (out);
        return *bus;
    }

    /** A long constant preview, playing from its start once its voice is ready. */
    void startPreview()
    {
        auto& player = product->getSortelle()->getPreviewPlayer();
        juce::AudioBuffer<float> signal (2, 48000 * 20);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (signal.getWritePointer (ch), 0.5f, signal.getNumSamples());
        player.setFile (folder.audio ("preview.wav", signal, 24, 48000.0));
        player.start (0, 1.0f);
        // The voice becomes ready some time after the start, and the list of voices is read under
        // the player's lock.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                const juce::ScopedLock sl (player.getLock());
                const auto& voices = player.getVoices();
                return !voices.empty() && voices.back()->isReady();
            }));
    }

    juce::Array<int> soundingPairs()
    {
        // Collects each pair heard in any of the four blocks, so a signal left on an earlier bus
        // would show up beside the expected one. Channels 4 and 5 both give pair 2, which is
        // entered once.
        juce::Array<int> pairs;
        for (int b = 0; b < 4; ++b)
        {
            render (256);
            for (int ch = 0; ch < 32; ++ch)
                if (peak (ch) > 0.01f)
                    pairs.addIfNotAlreadyThere (ch / 2);
        }
        return pairs;
    }
};
} // namespace

TEST_F (BusChooserStressTest, busChoicesWhileBlocksRenderEndInTheLastChosenBus)
{
    prepare (256);
    addListBus ("low", 2);
    addListBus ("high", 3);
    startPreview();

    padViewFixtures::InstrumentPanel panel (&frame->getCallbackLock());
    VornAudioFilePlayerGUI strip (*product);
    panel.addAndMakeVisible (strip);
    strip.setBounds (0, 0, 400, 100);
    auto& chooser = strip.getBusChooser();

    // The names the menu offers, in turn; "none" sends the preview to the first pair.
    const juce::StringArray choices{"low", "high", "none"};
    // The hook reads this by reference, so it has to be set before the click that opens the menu.
    int next = 0;
    ScopedHookAnswer<MenuHook> answer (AudioItemClientDropdown::menuHook,
                                       [&] (juce::PopupMenu& menu)
                                       {
                                           for (auto& e : menuEntries (menu))
                                               if (e.text == choices[next % choices.size()])
                                                   return e.id;
                                           return 0;
                                       });

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    juce::AudioBuffer<float> audioThreadBuffer (32, 256);
    juce::MidiBuffer audioThreadMidi;
    std::thread audioThread (
        [&]
        {
            while (!stop.load())
            {
                audioThreadBuffer.clear();
                frame->processBlock (audioThreadBuffer, audioThreadMidi);
                ++blocks;
            }
        });

    DesktopGesture gesture (panel);
    constexpr int rounds = 200;
    for (int i = 0; i < rounds; ++i)
    {
        next = i;
        gesture.click (chooser, chooser.getLocalBounds().getCentre());
        if (i % 20 == 0)
            pumpMessages (1);
    }

    // Makes sure blocks really ran beside the clicks. A failure here must not leave the test
    // early, because destroying a thread that is still joinable terminates the program.
    EXPECT_TRUE (pumpUntil ([&] { return blocks.load() > 50; }, 10000));
    stop = true;
    audioThread.join();

    // With 200 rounds the last index is 199, and 199 % 3 is 1: "high", on pair 2.
    const auto last = choices[(rounds - 1) % choices.size()];
    auto* chosen = product->getOutputClient().getTypedItem();
    EXPECT_EQ (chosen != nullptr ? chosen->getName() : juce::String ("none"), last);
    const int pair = last == "low" ? 1 : last == "high" ? 2 : 0;
    EXPECT_EQ (soundingPairs(), juce::Array<int> ({pair}));
    EXPECT_EQ (panel.history.getUndoDescription(), "change item");
}
