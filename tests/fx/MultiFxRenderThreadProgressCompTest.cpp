/*
 * Checks what a progress bar paints when its render is half done, complete, or gone with its
 * thread. A render of two 512-frame chunks is blocked on its own thread inside the second chunk,
 * which keeps progress steady at 0.5 while the message thread paints and compares. A test that
 * needs the half state must see startAndHoldHalfway succeed first; finish then opens the gate and
 * waits for the thread to end.
 */
#include "ChainTestTypes.h"
#include "gui/SliderTestPanel.h"

#include "Orbolib/fx/MultiFxRenderThread.h"
#include "Orbolib/fx/MultiFxRenderThreadProgressComp.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Buffer = MultiClientAudioSampleBuffer<float>;

// Holds the render in its second chunk until the test lets it on.
class GateElement : public CurveElement
{
public:
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override
    {
        // The count is never reset, so the second call is the only one that waits, even if the
        // chain is rendered again.
        if (++calls == 2)
        {
            reached.signal();
            gate.wait (10000);
        }
        CurveElement::processStereoFrames (frames, state);
    }

    std::atomic<int> calls{0};
    juce::WaitableEvent reached, gate;
};

// Keeps the progress its bar showed at every paint.
class RecordingBar : public MultiFxRenderThreadProgressComp
{
public:
    using MultiFxRenderThreadProgressComp::MultiFxRenderThreadProgressComp;

    void paint (juce::Graphics& g) override
    {
        MultiFxRenderThreadProgressComp::paint (g);
        painted.push_back (getFilledArea());
    }

    bool hasPainted (juce::Rectangle<int> area) const
    {
        return std::find (painted.begin(), painted.end(), area) != painted.end();
    }

    // Written by paint and read by hasPainted, both on the message thread, so it needs no lock.
    std::vector<juce::Rectangle<int>> painted;
};

// A sound's render of 1024 frames in two chunks through one element that can hold it halfway.
struct HalfwayRender
{
    HalfwayRender()
    {
        input.setSize (2, 1024);
        chain.prepare (512, 44100.0);
        static_cast<ModulationInfo&> (chain).setFrom (modulation.context);
        gate = new GateElement();
        gate->moveToList (&chain, -1, nullptr);
    }

    ~HalfwayRender()
    {
        // Opened before the thread is deleted, so a render still held in its second chunk can end
        // without sitting out the 10-second wait.
        gate->gate.signal();
        thread.reset();
    }

    /** Starts the render and waits until it holds after its first chunk. */
    bool startAndHoldHalfway()
    {
        thread->startRender();
        // The exact comparison holds because 512 / 1024 is exactly 0.5 in a double.
        return gate->reached.wait (10000) && thread->getProgress() == 0.5;
    }

    bool finish()
    {
        // The signal may come before the second chunk reaches the gate; the event stays set until
        // a wait takes it, so that chunk then passes straight through.
        gate->gate.signal();
        return thread->waitForThreadToExit (20000) && thread->getProgress() == 1.0;
    }

    ModulationRig modulation;
    juce::CriticalSection processingLock;
    Buffer input;
    MultiFXChain chain{0};
    GateElement* gate = nullptr;
    std::unique_ptr<MultiFxRenderThread> thread =
        std::make_unique<MultiFxRenderThread> (&input, &chain, processingLock);
};
} // namespace

TEST (MultiFxRenderThreadProgressComp, fillsAlongTheLongerSideToTheProgressInAccent)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> filled;
    };

    HalfwayRender render;
    ASSERT_TRUE (render.startAndHoldHalfway());

    // At 0.5 the 100 x 10 bar fills 50 across and the 10 x 100 bar 50 down from the top; the
    // square counts as horizontal and fills 5 across.
    for (const auto& c :
         {Case{100, 10, {0, 0, 50, 10}}, Case{10, 100, {0, 0, 10, 50}}, Case{10, 10, {0, 0, 5, 10}}})
    {
        MultiFxRenderThreadProgressComp bar (render.thread.get());
        bar.setSize (c.width, c.height);

        const auto image = paintComponent (bar);
        EXPECT_EQ (paintedBounds (image), c.filled) << c.width << " x " << c.height;
        EXPECT_EQ (countPixelsNear (image, look().accentColour, c.filled, 0),
                   c.filled.getWidth() * c.filled.getHeight());
    }

    EXPECT_TRUE (render.finish());
}

TEST (MultiFxRenderThreadProgressComp, repaintsAfterEveryChunk)
{
    HalfwayRender render;
    EditorPanel panel;
    RecordingBar bar (render.thread.get());
    panel.addAndMakeVisible (bar);
    bar.setBounds (0, 0, 100, 10);

    ASSERT_TRUE (render.startAndHoldHalfway());
    // Awaited before the gate opens, since progress could otherwise reach 1.0 before a paint
    // records the half.
    EXPECT_TRUE (pumpUntil ([&] { return bar.hasPainted (juce::Rectangle<int> (0, 0, 50, 10)); }, 5000));

    ASSERT_TRUE (render.finish());
    EXPECT_TRUE (pumpUntil ([&] { return bar.hasPainted (juce::Rectangle<int> (0, 0, 100, 10)); }, 5000));
}

TEST (MultiFxRenderThreadProgressComp, aBarWhoseThreadIsDeletedDrawsNothing)
{
    HalfwayRender render;
    EditorPanel panel;
    MultiFxRenderThreadProgressComp bar (render.thread.get());
    panel.addAndMakeVisible (bar);
    bar.setBounds (0, 0, 100, 10);
    render.thread->startRender();
    ASSERT_TRUE (render.finish());
    // Shows the bar did draw, so the empty paint below comes from the thread's deletion.
    EXPECT_FALSE (paintedBounds (paintComponent (bar)).isEmpty());

    paintAndClickAfter (bar, [&] { render.thread.reset(); });
    EXPECT_TRUE (paintedBounds (paintComponent (bar)).isEmpty());
    EXPECT_TRUE (bar.getFilledArea().isEmpty());
}
