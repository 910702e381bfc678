#include "ChainTestTypes.h"
#include "gui/SliderTestPanel.h"

#include "Orbolib/fx/MultiFxRenderThread.h"
#include "Orbolib/fx/MultiFxRenderThreadProgressComp.h"

#include <gtest/gtest.h>

// Bars paint the progress while renders run, and their threads are deleted in the middle of a
// render: a bar follows the progress up to its thread's end and then draws nothing.
TEST (MultiFxRenderThreadProgressCompStress, barsFollowRendersAndOutliveTheirThreads)
{
    ModulationRig modulation;
    juce::CriticalSection processingLock;
    MultiClientAudioSampleBuffer<float> input;
    input.setSize (2, 512 * 64);

    MultiFXChain chain (0);
    chain.prepare (512, 44100.0);
    static_cast<ModulationInfo&> (chain).setFrom (modulation.context);
    for (int i = 0; i < 4; ++i)
        makeElement ("TestCurve")->moveToList (&chain, -1, nullptr);

    EditorPanel panel;

    for (int round = 0; round < 12; ++round)
    {
        auto thread = std::make_unique<MultiFxRenderThread> (&input, &chain, processingLock);
        MultiFxRenderThreadProgressComp bar (thread.get());
        panel.addAndMakeVisible (bar);
        bar.setBounds (0, 0, 200, 10);

        thread->startRender();

        // The bar never shows more than the render has done, and what it shows only grows.
        int shown = 0;
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                const int now = bar.getFilledArea().getWidth();
                EXPECT_GE (now, shown);
                shown = now;
                paintComponent (bar);
                return thread->getProgress() > 0.1 * (round % 5) || !thread->isThreadRunning();
            },
            20000, 1));

        EXPECT_LE (shown, (int)(thread->getProgress() * 200));
        thread.reset(); // stops the render in the middle, or after its end
        pumpMessages (2);

        EXPECT_TRUE (bar.getFilledArea().isEmpty());
        EXPECT_TRUE (paintedBounds (paintComponent (bar)).isEmpty());
    }
}
