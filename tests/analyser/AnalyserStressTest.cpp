// The audio thread pushes blocks into a tap while the message thread adds, removes and deletes
// renderers, changes the order, clears the ring and paints.
#include "AnalyserTestHelpers.h"

#include "Orbolib/analyser/StereoAnalyzerClientChannel.h"
#include "Orbolib/analyser/omnilensIO.h"

#include "../gui/PaintHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace analyserTest;

namespace
{
/** A listener that notices being called after it left the analyser. */
struct TrackingListener : StereoAnalyzerListener
{
    void samplesArrived() override
    {
        if (removed.load())
            calledAfterRemoval.store (true);
        ++calls;
    }

    std::atomic<bool> removed{false};
    std::atomic<bool> calledAfterRemoval{false};
    std::atomic<int> calls{0};
};
} // namespace

TEST (AnalyserStress, renderersComeAndGoWhileTheAudioThreadPushes)
{
    omnilensIO pair;
    pair.prepare (512);
    auto& settings = pair.getSettings().getAnalyserSettings();
    settings.setSampleRate (44100.0);
    settings.getOrderParameter().setValue (9.0);
    auto& tap = pair.getPost();
    auto& analyser = tap.getAnalyser();

    std::atomic<bool> stop{false};
    std::atomic<int> pushes{0};
    std::thread audio ([&] {
        const auto block = stereoBlock (512, tone (7, 512), tone (11, 512, 0.5));
        while (! stop.load())
        {
            tap.pushAudio (block);
            ++pushes;
        }
    });

    std::vector<std::unique_ptr<StereoAnalyzerRenderer>> renderers;
    std::vector<std::unique_ptr<TrackingListener>> live, left;
    StereoAnalyzerRenderer display (&analyser, &settings);
    StereoAnalyzerClientChannel channel (2, &display, "post");
    channel.getEnableParameter().setValue (1.0);
    const double orders[] = {9.0, 11.0, 8.0, 10.0};
    int wrongSizes = 0, transforms = 0;

    for (int round = 0; round < 150; ++round)
    {
        live.push_back (std::make_unique<TrackingListener>());
        analyser.addListener (live.back().get());
        if (live.size() > 3)
        {
            analyser.removeListener (live.front().get());
            live.front()->removed.store (true);
            left.push_back (std::move (live.front()));
            live.erase (live.begin());
        }

        // Renderers join and leave, and are deleted at once: a call into one would be a use after free.
        renderers.push_back (std::make_unique<StereoAnalyzerRenderer> (&analyser, &settings));
        if (renderers.size() > 3)
            renderers.erase (renderers.begin());
        if (round % 5 == 0)
            renderers.back()->setAnalyzer (nullptr);

        if (round % 10 == 0)
            settings.getOrderParameter().setValue (orders[(round / 10) % 4]);
        if (round % 7 == 0)
            analyser.clearRing();

        for (auto& r : renderers)
        {
            const bool fresh = r->hasNewSamples() && r->getAnalyzer() != nullptr;
            const int n = r->getSpectra().getNumSamples();
            if (fresh)
            {
                ++transforms;
                wrongSizes += n != settings.getDftSize() ? 1 : 0;
            }
        }

        paintWith (300, 80, [&] (juce::Graphics& g) { channel.draw (g, 300, 80, juce::Colours::white); });
        pumpMessages (1);
    }

    EXPECT_TRUE (pumpUntil ([&] { return pushes.load() > 20; }, 20000));
    stop.store (true);
    audio.join();

    EXPECT_EQ (wrongSizes, 0);
    EXPECT_GT (transforms, 0);
    int calls = 0;
    for (auto& l : left)
    {
        EXPECT_FALSE (l->calledAfterRemoval.load());
        calls += l->calls.load();
    }
    EXPECT_GT (calls, 0);
    int attached = 0;
    for (auto& r : renderers)
        attached += r->getAnalyzer() != nullptr ? 1 : 0;
    EXPECT_EQ (analyser.getNumListeners(), (int) live.size() + attached + 1);
}
