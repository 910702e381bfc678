#include "SoundFixtures.h"

#include "instrument/SamplerResources.h"

#include "Orbolib/frame/OrboFrame.h"

#include <atomic>
#include <thread>

using namespace soundFixtures;

namespace
{
juce::AudioPlayHead::PositionInfo transport()
{
    juce::AudioPlayHead::PositionInfo p;
    p.setBpm (120.0);
    p.setPpqPosition (2.0);
    return p;
}
} // namespace

// The block render's slices run under the render lock while the editor adds and removes sounds
// and connections under the locks those edits take: every slice sees whole active arrays and
// every connection ends where the edits left it.
TEST (SamplerResourcesStress, slicesRunWhileSoundsAndConnectionsChange)
{
    OrboFrame frame;
    auto resources = std::make_unique<SamplerResources> (&frame);
    auto& r = *resources;
    auto* lfo = dynamic_cast<ModulationSource*> (r.getLFOList().createNewItem (nullptr));
    lfo->moveToList (&r.getLFOList(), -1, nullptr);
    r.prepare (256, 44100.0);

    std::atomic<bool> stop{false};
    std::atomic<int> slices{0}, badSlices{0};

    std::thread audio (
        [&]
        {
            const auto position = transport();
            while (!stop.load())
            {
                {
                    const juce::ScopedLock rl (r.getRenderLock());
                    const int n = 64 + (slices.load() % 3) * 96;
                    r.processSlice (n, position);

                    // Every active sound in scratch mode has just rendered exactly this slice.
                    for (auto* sound : r.getSoundList().getActiveItems())
                        if (sound->getMode().getMode() == PlayMode::scratch && sound->getScratchFrames() != n)
                            badSlices.fetch_add (1);
                }
                slices.fetch_add (1);
                std::this_thread::yield();
            }
        });

    juce::Array<BriskoSound*> kept;
    const auto deadline = juce::Time::getMillisecondCounter() + 600;
    int round = 0;

    while (juce::Time::getMillisecondCounter() < deadline || round < 20)
    {
        // The sound list takes the render lock itself; connection edits take it as editors do.
        auto* sound = new BriskoSound();
        sound->getMode().setValue (3.0);
        sound->moveToList (&r.getSoundList(), -1, nullptr);
        {
            const juce::ScopedLock rl (r.getRenderLock());
            ASSERT_NE (sound->getVoiceParameters().getPitch().createConnection (lfo, 0, nullptr), nullptr);
        }
        kept.add (sound);

        // Every other round the oldest sound loses its connection, every third it leaves.
        if (round % 2 == 1)
        {
            const juce::ScopedLock rl (r.getRenderLock());
            kept.getFirst()->getVoiceParameters().getPitch().removeAllConnections (nullptr);
        }

        if (round % 3 == 2)
        {
            auto* leaving = kept.removeAndReturn (0);
            {
                const juce::ScopedLock rl (r.getRenderLock());
                leaving->getVoiceParameters().getPitch().removeAllConnections (nullptr);
            }
            leaving->moveToList (nullptr, -1, nullptr);
            DeferredDeleter::deleteWhenUnused (leaving);
        }

        ++round;
    }

    const int seen = slices.load();
    EXPECT_TRUE (pumpUntil ([&] { return slices.load() > seen + 5; }, 5000)) << "the audio thread stalled";
    stop = true;
    audio.join();

    EXPECT_EQ (badSlices.load(), 0);
    EXPECT_GT (slices.load(), 20);
    EXPECT_EQ (r.getSoundList().getTypedItems(), kept);

    int live = 0;
    for (auto* sound : kept)
        live += sound->getVoiceParameters().getPitch().getConnections().size();
    EXPECT_EQ (r.getSoundModulationList().getTypedItems().size(), live);
    EXPECT_EQ (lfo->getConnections().size(), live);

    r.releaseResources();
    resources.reset();
    DeferredDeleter::getInstance()->sweep();
}
