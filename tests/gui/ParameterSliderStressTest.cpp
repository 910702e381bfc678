#include "SliderTestPanel.h"
#include "modulation/ModulationTestTypes.h"

#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Drops on a toolbar slider connect sources while an audio thread walks the target's connection
// arrays under the same processing lock, as per-block modulation does.
TEST (ParameterSliderStress, dropsConnectUnderTheLockTheAudioThreadReadsThemWith)
{
    EditorPanel panel;
    ModulationRig rig;
    // As in a product: the connections' own later updates take the editor's processing lock too.
    rig.list.setProcessingLock (&panel.lock);
    auto target = rig.makeParameter ("cutoff");
    ToolbarSlider slider (1, target.get(), {}, false);
    panel.addAndMakeVisible (slider);
    slider.setBounds (10, 10, 200, 24);

    constexpr int drops = 40;
    juce::Array<ModulationSource*> sources;
    for (int i = 0; i < drops; ++i)
        sources.add (rig.lfos.addLfo());
    pumpMessages();

    std::atomic<bool> stop{false};
    std::atomic<int> lastCount{0};
    std::atomic<bool> shrank{false};

    std::thread audio (
        [&]
        {
            int last = 0;
            while (!stop.load())
            {
                const juce::ScopedLock sl (panel.lock);
                int n = 0;
                for (auto* c : target->getSampleConnections())
                    n += c != nullptr ? 1 : 0;
                for (auto* c : target->getVoiceConstantConnections())
                    n += c != nullptr ? 1 : 0;
                shrank = shrank.load() || n < last;
                last = n;
                lastCount = n;
            }
        });

    for (int i = 0; i < drops; ++i)
    {
        auto& payload = *TallmarkTreeItemDragAndDropComponent::beginNewDrag();
        payload.addDraggable<DraggableObject> (sources[i]);
        slider.payloadDropped (0, 0, payload);
    }

    const bool audioSawAll = pumpUntil ([&] { return lastCount.load() == drops; }, 5000);
    stop = true;
    audio.join();

    EXPECT_TRUE (audioSawAll) << lastCount.load();
    EXPECT_FALSE (shrank.load());
    EXPECT_EQ (target->getConnections().size(), drops);
    EXPECT_FALSE (panel.isLockHeldElsewhere());
}

// Host automation sets a slider's parameter on its own thread; the slider hears of it on the
// message thread through the notifier and ends up showing the last value.
TEST (ParameterSliderStress, hostAutomationOnAnotherThreadReachesTheSlider)
{
    EditorPanel panel;
    SimpleParameter gain ("gain", 0.0, 1.0, 0.0);
    ParameterSlider slider (1, &gain, {}, true);
    panel.addAndMakeVisible (slider);
    slider.setBounds (10, 10, 200, 24);

    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            for (int i = 1; i <= 4000; ++i)
                gain.setValue (0.75 * (double)i / 4000.0);
            done = true;
        });

    // The slider repaints and reads meanwhile, as an open editor does.
    const bool finished = pumpUntil (
        [&]
        {
            snapshot (slider);
            return done.load();
        },
        10000);
    host.join();

    EXPECT_TRUE (finished);
    EXPECT_TRUE (pumpUntil ([&] { return slider.getText() == gain.getText(); }, 2000)) << slider.getText();
    EXPECT_EQ (gain.getValue(), 0.75);
    EXPECT_EQ (slider.getShownText(), "0.75");
}
