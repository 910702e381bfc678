#include "SliderTestPanel.h"
#include "modulation/ModulationTestTypes.h"

#include "Orbolib/gui/ModulationConnectionGUI.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace
{
constexpr int blockSize = 64;
constexpr int numSources = 3;
constexpr int numTargets = 3;
constexpr double sourceValue = 0.25;
} // namespace

// Menu choices and row buttons connect, disconnect and switch connections on the message
// thread while an audio thread renders the sources and reads every target's connections, both
// under the editor's processing lock: every connection a block finds registered must lead to a
// filled buffer, and at the end the registrations are exactly what the edits left.
TEST (ModulationEditLockStress, menuAndRowEditsKeepEveryBlockConsistent)
{
    look(); // installs the kit's rows
    EditorPanel panel;
    juce::Component anchor;
    panel.addAndMakeVisible (anchor);
    ModulationRig rig;
    rig.list.setProcessingLock (&panel.lock);

    std::array<TestLfo*, numSources> sources{};
    for (auto& s : sources)
    {
        s = rig.lfos.addLfo();
        s->prepare (blockSize, 44100.0);
    }

    rig.context.addFactory (&rig.lfos); // "create new source" makes LFOs
    std::array<std::unique_ptr<SimpleParameter>, numTargets> targets;
    for (int t = 0; t < numTargets; ++t)
        targets[(size_t)t] = rig.makeParameter ("t" + juce::String (t));

    std::atomic<bool> stopping{false};
    std::atomic<int> blocks{0}, badOutputs{0}, readsSeen{0};
    std::thread audio (
        [&]
        {
            while (!stopping.load())
            {
                const juce::ScopedLock sl (panel.lock);
                rig.lfos.prepareBuffers (blockSize);

                // As the LFO list renders: every source it holds, also those a factory just made.
                const auto& all = rig.lfos.getTypedItems();
                for (int i = all.size(); --i >= 0;)
                {
                    auto* s = all.getUnchecked (i);
                    if (s->buffer.data != nullptr && s->buffer.size >= blockSize)
                        std::fill (s->buffer.data, s->buffer.data + blockSize, sourceValue);
                    s->processConnections (blockSize);
                }

                for (auto& t : targets)
                {
                    const auto& readers = t->getSampleConnections();
                    for (int i = readers.size(); --i >= 0;)
                    {
                        const auto* out = readers.getUnchecked (i)->getOutput();
                        readsSeen.fetch_add (1);
                        if (out == nullptr || out->data == nullptr || out->size < blockSize ||
                            out->data[blockSize - 1] != sourceValue)
                            badOutputs.fetch_add (1);
                    }
                }

                blocks.fetch_add (1);
            }
        });

    // What the edits should leave: which source drives which target.
    std::array<std::array<bool, numTargets>, numSources> connected{};
    const auto idOf = [] (int s) { return 2 * ModulationTarget::MenuIds::listStep + s; };
    const auto deadline = juce::Time::getMillisecondCounter() + 600;

    // The source the factory made last and the target it drives, until its row's "remove" takes it.
    juce::WeakReference<ModulationSource> fromFactory;
    int factoryTarget = -1;

    for (int round = 0; juce::Time::getMillisecondCounter() < deadline || blocks.load() < 50; ++round)
    {
        const int s = round % numSources;
        const int t = (round / numSources) % numTargets;
        auto& target = *targets[(size_t)t];

        if (round % 7 == 6)
        {
            if (auto* made = fromFactory.get())
            {
                made->handleSourceMenuResult (1, &anchor);
                ASSERT_EQ (rig.lfos.indexOf (made), -1);
                fromFactory = nullptr;
            }
            else
            {
                ASSERT_TRUE (target.handleModulationMenuResult (ModulationTarget::MenuIds::firstFactory, &anchor, 0));
                fromFactory = rig.lfos.getSource (rig.lfos.getNumSources() - 1);
                ASSERT_NE (target.findConnection (fromFactory.get(), 0), nullptr);
                factoryTarget = t;
            }
            continue;
        }

        if (round % 5 == 4 && connected[(size_t)s][(size_t)t])
        {
            // The row of the connection: "P" twice (back to where it was), then delete.
            auto* c = target.findConnection (sources[(size_t)s], 0);
            ASSERT_NE (c, nullptr);
            std::unique_ptr<juce::Component> made (c->createGUI());
            auto* row = dynamic_cast<ModulationConnectionGUI*> (made.get());
            ASSERT_NE (row, nullptr);
            anchor.addAndMakeVisible (*row);
            row->buttonClicked (&row->voiceConstantButton);
            row->buttonClicked (&row->voiceConstantButton);
            row->buttonClicked (&row->deleteButton);
        }
        else
        {
            ASSERT_TRUE (target.handleModulationMenuResult (idOf (s), &anchor, 0));
        }

        connected[(size_t)s][(size_t)t] = !connected[(size_t)s][(size_t)t];

        if (round % 16 == 0)
            pumpMessages (1);
    }

    stopping = true;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (readsSeen.load(), 0) << "blocks met registered connections";
    EXPECT_EQ (badOutputs.load(), 0);

    for (int s = 0; s < numSources; ++s)
        for (int t = 0; t < numTargets; ++t)
        {
            auto* c = targets[(size_t)t]->findConnection (sources[(size_t)s], 0);
            EXPECT_EQ (c != nullptr, connected[(size_t)s][(size_t)t]) << s << " to " << t;
            if (c != nullptr)
                EXPECT_TRUE (c->isRegistered());
        }

    for (int t = 0; t < numTargets; ++t)
    {
        int expected = 0;
        for (int s = 0; s < numSources; ++s)
            expected += connected[(size_t)s][(size_t)t] ? 1 : 0;
        if (fromFactory != nullptr && t == factoryTarget)
            ++expected;
        EXPECT_EQ (targets[(size_t)t]->getSampleConnections().size(), expected);
    }
}
