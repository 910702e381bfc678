#include "ChainTestTypes.h"

#include "Orbolib/fx/EQBand.h"
#include "Orbolib/fx/MultiFxRenderThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
using Buffer = MultiClientAudioSampleBuffer<float>;

constexpr int frames = 512 * 12;

std::unique_ptr<Buffer> makeInput()
{
    auto b = std::make_unique<Buffer>();
    b->setSize (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < frames; ++k)
            b->getChannelData (c)[k] = 0.7f * (float)std::sin (0.031 * k + c);
    return b;
}

// What the chain is set to: a gain element, an EQ band and, when present, a second gain element.
struct Settings
{
    double gain = 1.0;
    double bandGain = 0.0, bandFrequency = 0.5;
    bool second = false;
    double secondGain = 0.5;
};

// A chain rendered offline, as the owner of a sound's chain wires it.
struct Renderer
{
    explicit Renderer (const Settings& s)
        : input (makeInput())
    {
        chain.prepare (512, 44100.0);
        static_cast<ModulationInfo&> (chain).setFrom (modulation.context);

        gain = new CurveElement (0, false);
        gain->gain->setValue (s.gain);
        gain->moveToList (&chain, -1, nullptr);

        band = new EQBand();
        band->setFrequency (s.bandFrequency);
        band->setGain (s.bandGain);
        band->moveToList (&chain, -1, nullptr);

        second = std::make_unique<CurveElement> (0, false);
        second->gain->setValue (s.secondGain);
        if (s.second)
            addSecond();

        chain.getChangeRelay().addChangeListener (&thread);
        chain.addChangeListener (&thread);
    }

    ~Renderer()
    {
        chain.getChangeRelay().removeChangeListener (&thread);
        chain.removeChangeListener (&thread);
        thread.stopRender();
        if (second != nullptr && second->getChain() == &chain)
            second.release();
    }

    void addSecond() { second->moveToList (&chain, -1, nullptr); }
    void removeSecond() { second->moveToList (nullptr, -1, nullptr); }
    bool hasSecond() const { return second->getChain() == &chain; }

    bool isIdleAndComplete() const { return !thread.isThreadRunning() && thread.getProgress() == 1.0; }

    ModulationRig modulation;
    juce::CriticalSection processingLock;
    std::unique_ptr<Buffer> input;
    MultiFXChain chain{0};
    MultiFxRenderThread thread{input.get(), &chain, processingLock};
    CurveElement* gain = nullptr;
    EQBand* band = nullptr;
    std::unique_ptr<CurveElement> second;
};
} // namespace

TEST (MultiFxRenderThreadStress, editsWhileRenderingEndInARenderOfTheLastSettings)
{
    Settings s;
    Renderer edited (s);
    edited.thread.startRender();

    // The message thread edits while renders run; every edit writes a value not seen before, and
    // messages are delivered between edits, so renders restart and are given up mid-way.
    const auto start = juce::Time::getMillisecondCounter();
    int edit = 0;
    for (; edit < 4000 && juce::Time::getMillisecondCounter() - start < 700; ++edit)
    {
        switch (edit % 4)
        {
            case 0:
                s.gain = 1.0 + 1e-4 * edit;
                edited.gain->gain->setValue (s.gain);
                break;
            case 1:
                s.bandGain = -0.5 + 1e-4 * edit;
                edited.band->setGain (s.bandGain);
                break;
            case 2:
                s.bandFrequency = 0.2 + 1e-4 * edit;
                edited.band->setFrequency (s.bandFrequency);
                break;
            default:
                s.second = !s.second;
                if (s.second)
                    edited.addSecond();
                else
                    edited.removeSecond();
                break;
        }

        pumpMessages (1);
    }

    // The last edit is one of a value. Every render started before it is of other settings, so
    // one more must start; a render that completed just before the edit's message is not the end.
    const int rendersBeforeLastEdit = edited.thread.getNumRendersStarted();
    s.gain = 1.0 + 1e-4 * edit;
    edited.gain->gain->setValue (s.gain);

    ASSERT_TRUE (pumpUntil (
        [&] { return edited.thread.getNumRendersStarted() > rendersBeforeLastEdit && edited.isIdleAndComplete(); },
        20000));

    // Settled: no further render starts while messages keep being delivered.
    const int renders = edited.thread.getNumRendersStarted();
    pumpMessages (100);
    EXPECT_EQ (edited.thread.getNumRendersStarted(), renders);
    EXPECT_GT (renders, 2);
    EXPECT_TRUE (edited.isIdleAndComplete());
    EXPECT_EQ (edited.hasSecond(), s.second);

    // A chain set up at once with the last settings renders the same.
    Renderer reference (s);
    reference.thread.startRender();
    ASSERT_TRUE (pumpUntil ([&] { return reference.isIdleAndComplete(); }, 20000));

    const auto* got = edited.thread.getPublishedOutput();
    const auto* want = reference.thread.getPublishedOutput();
    ASSERT_NE (got, nullptr);
    ASSERT_NE (want, nullptr);
    ASSERT_EQ (got->getNumSamples(), want->getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < want->getNumSamples(); ++k)
            ASSERT_EQ (got->getChannelData (c)[k], want->getChannelData (c)[k])
                << "channel " << c << " frame " << k;
}
