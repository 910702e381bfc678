#include "InstrumentFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

using namespace instrumentFixtures;

namespace
{
/** Whether any sample of the block is not 0; counts the samples that are not finite. */
bool soundsAndIsFinite (const juce::AudioBuffer<float>& buffer, std::atomic<int>& badSamples)
{
    bool any = false;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample (ch, i);
            badSamples += std::isfinite (v) ? 0 : 1;
            any = any || v != 0.0f;
        }
    return any;
}

class InstrumentStressTest : public InstrumentTest
{
};
} // namespace

// Blocks with notes render on an audio thread under the frame's callback lock while the message
// thread adds and removes layers, reads state and teaches a pad its note, and a host thread
// sets a layer's predelay.
TEST_F (InstrumentStressTest, blocksRenderWhileLayersPadsStateAndPredelaysChange)
{
    constexpr int learnedNote = 77;
    auto* sound = addSound (20000, 1);
    for (int i = 0; i < 8; ++i)
    {
        auto* pad = grid().getVornPads()[i];
        pad->setNoteNumber (36 + i);
        addLayer (*pad, sound);
    }
    auto* learner = grid().getVornPads()[12];
    auto& hostLayer = addLayer (*grid().getVornPads()[9], sound);

    prepare (256);
    ASSERT_TRUE (fillPools());

    juce::XmlElement mixerState ("vorn");
    module().getBusList()->addToXml (&mixerState, XmlFlags::fullState);
    module().getMidiChannelParameter().addToParentXml (mixerState, XmlFlags::fullState);

    std::atomic<bool> stop{false}, teach{false};
    std::atomic<int> blocks{0}, badSamples{0}, sounding{0};

    std::thread audioThread (
        [&]
        {
            juce::AudioBuffer<float> buffer (32, 256);
            juce::MidiBuffer events;
            events.ensureSize (4096);

            for (int k = 0; !stop.load(); ++k)
            {
                events.clear();
                // Learn takes the first block's last note-on: while it is taught, blocks carry only the
                // lesson.
                if (teach.load())
                {
                    events.addEvent (juce::MidiMessage::noteOn (1, learnedNote, (juce::uint8)90), 5);
                }
                else
                {
                    events.addEvent (juce::MidiMessage::noteOn (1, 36 + k % 8, (juce::uint8)100),
                                     (k * 37) % 256);
                    events.addEvent (juce::MidiMessage::noteOff (1, 36 + (k + 3) % 8), (k * 91) % 256);
                }

                frame->processBlock (buffer, events);

                const bool any = soundsAndIsFinite (buffer, badSamples);
                sounding += any ? 1 : 0;
                ++blocks;
            }
        });

    std::thread hostThread (
        [&]
        {
            for (int k = 0; !stop.load(); ++k)
            {
                hostLayer.getPredelay().setValue (-0.001 * (k % 100));
                std::this_thread::yield();
            }
        });

    // A block already rendering when learn is switched on may still teach one of its own notes:
    // learn is switched on again until the lesson's note is learned.
    const auto keepTeaching = [&]
    {
        if (learner->getNoteNumber() == learnedNote)
        {
            teach = false;
            return true;
        }
        if (!learner->getLearn().isOn())
        {
            teach = true;
            learner->getLearn().setValue (1.0);
        }
        return false;
    };

    juce::Array<SoundSetup*> added;
    const auto start = juce::Time::getMillisecondCounter();
    // However loaded the machine, the edits meet enough blocks (within a bound).
    const auto running = [&]
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        return elapsed < 900 || (blocks.load() <= 20 && elapsed < 10000);
    };
    int edits = 0;
    for (int i = 0; i < 5 || running(); ++i, ++edits)
    {
        auto* pad = grid().getVornPads()[i % 8];
        switch (i % 5)
        {
            case 0:
                added.add (&addLayer (*pad, sound));
                break;
            case 1:
                if (!added.isEmpty())
                    added.removeAndReturn (0)->removeToTrash (nullptr);
                break;
            case 2:
            {
                const juce::ScopedLock sl (frame->getCallbackLock());
                module().readXml (&mixerState, XmlFlags::fullState, nullptr);
                break;
            }
            case 3:
                keepTeaching();
                break;
            default:
                break;
        }
        pumpMessages (2);
    }

    EXPECT_TRUE (pumpUntil (keepTeaching, 3000))
        << "the pad learned its note from a block: listening " << learner->isListening() << " learn "
        << learner->getLearn().isOn() << " note " << learner->getNoteNumber() << " blocks " << blocks.load()
        << " edits " << edits << " teach " << teach.load();

    stop = true;
    hostThread.join();
    audioThread.join();

    EXPECT_GE (edits, 5);
    EXPECT_GT (blocks.load(), 20);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_GT (sounding.load(), 0);
    EXPECT_FALSE (learner->getLearn().isOn());

    // The last host write counts once the notifier has run.
    hostLayer.getPredelay().setValue (-0.1);
    EXPECT_TRUE (pumpUntil ([&] { return module().getLatencySamples() == 480; }, 3000))
        << module().getLatencySamples();
    EXPECT_EQ (module().computeLatency(), 480);
}

// Two instruments of one process (two plug-in instances) render on their own threads while the
// message thread reads the first one's whole state, recomputes its latency and makes its rows.
TEST_F (InstrumentStressTest, aSecondInstrumentRendersOnWhileTheFirstReadsItsState)
{
    auto* sound = addSound (20000, 1);
    for (int i = 0; i < 4; ++i)
    {
        auto* pad = grid().getVornPads()[i];
        pad->setNoteNumber (36 + i);
        addLayer (*pad, sound);
    }
    grid().getVornPads()[2]->getPredelay().setValue (-0.1);
    prepare (256);
    ASSERT_TRUE (fillPools());

    juce::XmlElement state ("vorn");
    state.setAttribute ("version", "1.8");
    module().writeXml (&state, XmlFlags::fullState);

    OrboStudioFrame secondFrame;
    auto* second = new InstrumentProduct (secondFrame);
    auto& secondModule = second->module;
    auto* secondSound =
        new BriskoSound (folder.audio ("second.wav", soundFixtures::ramp (20000), 32, 48000.0));
    secondSound->moveToList (&secondModule.getOwnedResources().getSoundList(), -1, nullptr);
    soundFixtures::readInto (*secondSound, soundXml (1), XmlFlags::soundSetupPreset);
    auto* secondPad = secondModule.getPadGrid().getVornPad (0, 0);
    secondPad->setNoteNumber (36);
    auto* secondLayer = new SoundSetup (secondModule.getLayerResources());
    secondLayer->getVoiceGroupLink().setItem (
        secondModule.getOwnedResources().getVoiceGroups().getTypedItems()[0], nullptr);
    secondLayer->setSound (secondSound, nullptr);
    secondLayer->moveToList (&secondPad->getLayers(), -1, nullptr);
    secondFrame.setRateAndBufferSizeDetails (48000.0, 256);
    secondFrame.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (
        pumpUntil ([&] { return secondLayer->getPoolSize() == secondLayer->getTargetPoolSize(); }, 5000));

    std::atomic<bool> stop{false};
    std::atomic<int> badSamples{0};

    struct Side
    {
        std::atomic<int> blocks{0}, sounding{0};
    } first, other;

    auto renderLoop = [&] (OrboStudioFrame& f, Side& side)
    {
        juce::AudioBuffer<float> buffer (32, 256);
        juce::MidiBuffer events;
        events.ensureSize (4096);

        for (int k = 0; !stop.load(); ++k)
        {
            events.clear();
            events.addEvent (juce::MidiMessage::noteOn (1, 36 + k % 4, (juce::uint8)100), (k * 37) % 256);
            f.processBlock (buffer, events);

            const bool any = soundsAndIsFinite (buffer, badSamples);
            side.sounding += any ? 1 : 0;
            ++side.blocks;

            // Paced nearer a device's rate (a block is 5.3 ms of sound): unpaced on a loaded
            // machine, the notes outran the voice pools, which refill on the message thread.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    };

    std::thread firstThread ([&] { renderLoop (*frame, first); });
    std::thread secondThread ([&] { renderLoop (secondFrame, other); });

    int reads = 0;
    const auto end = juce::Time::getMillisecondCounter() + 800;
    while (reads < 5 || juce::Time::getMillisecondCounter() < end)
    {
        {
            const juce::ScopedLock sl (frame->getCallbackLock());
            module().readXml (&state, XmlFlags::fullState, nullptr);
        }
        EXPECT_EQ (module().computeLatency(), 480);
        for (auto* row : module().createPropertyComponents())
            delete row;
        ++reads;
        pumpMessages (2);
    }

    stop = true;
    firstThread.join();
    secondThread.join();

    EXPECT_GT (first.blocks.load(), 20);
    EXPECT_GT (other.blocks.load(), 20);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_GT (first.sounding.load(), 0);
    EXPECT_GT (other.sounding.load(), other.blocks.load() / 2) << "the second instrument plays throughout";
    EXPECT_EQ (grid().getVornPad (0, 0)->getNoteNumber(), 36) << "the state read back";
    EXPECT_EQ (secondModule.getLatencySamples(), 0) << "each instrument keeps its own latency";
    EXPECT_EQ (module().getLatencySamples(), 480);
}
