#include "GridFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class PadGridStress : public gridFixtures::ProductGridTest
{
};
} // namespace

// The audio thread mixes the pads block after block under the callback lock while the message
// thread grows the grid, mutes and solos pads and adds, moves and removes layers: the pad that stays
// audible is heard in every block, and the compensation ends consistent with the layers left.
TEST_F (PadGridStress, TheMixWalksArraysTheMessageThreadRebuilds)
{
    auto& g = makeGrid (2, 1);
    auto& steady = *g.getVornPad (0, 0);
    auto& busy = *g.getVornPad (1, 0);
    // The busy pad plays in a group of its own, so that its voices never steal the steady one.
    auto& busyGroup = product.resources.addGroup (64);
    busy.getVoiceGroupLink().setItem (&busyGroup, nullptr);
    addLayerTo (steady, 0, 20000, loop);
    addLayerTo (busy, 0, 2000, shot, &busyGroup);
    steady.setNoteNumber (36);
    busy.setNoteNumber (37);
    ASSERT_TRUE (fillPools());

    // The sounds exist before audio runs: the fixture's sound list is not on the audio locks.
    juce::Array<BriskoSound*> sounds;
    for (int i = 0; i < 4; ++i)
        sounds.add (addSoundTo (product.resources, 2000, shot));

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, silentBlocks{0}, audibleBlocks{0};
    auto& resources = product.resources;

    std::thread audio (
        [&]
        {
            constexpr int n = 256;
            bool started = false;
            while (!stop.load())
            {
                {
                    const juce::ScopedLock cl (resources.callbackLock);
                    const juce::ScopedLock rl (resources.renderLock);
                    if (!started)
                        steady.trigger (100, 1);
                    if (blocks.load() % 8 == 0)
                        busy.trigger (90, 1);

                    resources.busses.beginBlock (n);
                    g.beginPadBusses (n);
                    resources.groups.renderVoiceGroups (0, n, run.transport, true);
                    g.renderPads (n, &resources.busses.getMasterMix());

                    const auto lane = gridFixtures::masterLane (resources.busses.getMasterMix(), n);
                    const bool heard =
                        std::any_of (lane.begin(), lane.end(), [] (double v) { return v != 0.0; });
                    if (started)
                        (heard ? audibleBlocks : silentBlocks).fetch_add (1);
                    started = true;
                }
                blocks.fetch_add (1);
                std::this_thread::yield();
            }
        });

    juce::Array<SoundSetup*> added;
    const auto deadline = juce::Time::getMillisecondCounter() + 900;
    int round = 0;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        switch (round % 6)
        {
            case 0:
                if (g.getNumColumns() < 6)
                    g.setGridSize (g.getNumColumns() + 1,
                                   juce::jmin (3, g.getNumRowsValue() + (round % 12 == 0)));
                break;
            case 1:
                busy.setMuted (!busy.isMuted());
                break;
            case 2:
                steady.setSoloed (!steady.isSoloed());
                break;
            case 3:
            {
                added.add (&addLayerTo (busy, (round % 4) * 16, 2000, shot, &busyGroup, sounds[round % 4]));
                break;
            }
            case 4:
                if (round % 12 == 4 && !added.isEmpty())
                {
                    // A sounding layer moves to another pad and is deleted from there later.
                    if (auto* other = g.getVornPad (g.getNumColumns() - 1, 0);
                        other != nullptr && other != &busy)
                        added.getFirst()->moveToList (&other->getLayers(), -1, nullptr);
                    added.move (0, added.size() - 1);
                }
                else if (auto* layer = added.removeAndReturn (0))
                {
                    layer->moveToList (nullptr, -1, nullptr);
                    DeferredDeleter::deleteWhenUnused (layer);
                }
                break;
            default:
                if (auto* extra = g.getVornPad (g.getNumColumns() - 1, 0))
                    extra->setMuted (!extra->isMuted());
                break;
        }
        ++round;
        pumpMessages (2);
    }

    stop.store (true);
    audio.join();

    EXPECT_GT (blocks.load(), 50);
    EXPECT_GT (round, 30);
    EXPECT_EQ (silentBlocks.load(), 0) << "the pad that stays audible went missing in a block";
    EXPECT_GT (audibleBlocks.load(), 0);
    EXPECT_EQ (g.getNumColumns(), 6);
    EXPECT_EQ (g.getShownPads().size(), g.getNumColumns() * g.getNumRowsValue());

    // Once the messages are in, the compensation matches the layers that are left.
    int total = 0;
    for (auto* pad : g.getVornPads())
        total += pad->getBus().getLatencySamples() + pad->getLayers().getMaxLayerLatency();
    EXPECT_TRUE (pumpUntil ([&] { return g.getAlignmentLatency() == total; }, 5000))
        << g.getAlignmentLatency() << " for " << total;
    for (auto* pad : g.getVornPads())
        for (auto* layer : pad->getLayers().getTypedItems())
            EXPECT_EQ (layer->getCompensationDelay() + layer->getLayerFX().getLatencySamples() +
                           pad->getBus().getLatencySamples(),
                       total);

    // Every pad's active array holds only its own audible layers.
    for (auto* pad : g.getVornPads())
        for (auto* layer : pad->getLayers().getActiveItems())
            EXPECT_TRUE (pad->getLayers().getTypedItems().contains (layer));
}
