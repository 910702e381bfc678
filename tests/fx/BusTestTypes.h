#pragma once

#include "ChainTestTypes.h"

#include "Orbolib/frame/MultiClientAudioSampleBuffer.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/fx/Sends.h"

#include <functional>

// An effect that really delays its block by the frames it reports as its latency.
class DelayElement : public MultiFXChainElement
{
public:
    explicit DelayElement (int frames)
        : MultiFXChainElement (0)
        , latency (frames)
        , ring (std::max (1, frames))
    {
        for (int k = 0; k < ring.getSize(); ++k)
            ring[k] = _mm_setzero_pd();
    }

    int getLatencySamples() override { return latency; }

    void processDoubleBlock (SSE2Buffer& block) override
    {
        if (latency == 0)
            return;
        for (int k = 0; k < block.getSize(); ++k)
        {
            std::swap (block[k], ring[position]);
            position = (position + 1) % latency;
        }
    }

    int latency;
    SSE2Buffer ring;
    int position = 0;
};

// The list with the effect menu replaced: a test answers it (none by default).
class TestBusList : public BusList
{
public:
    MultiFXChainElement* chooseEffect() override { return effectChoice ? effectChoice() : nullptr; }

    Bus* addBus() { return dynamic_cast<Bus*> (addNewItem (nullptr)); }

    std::function<MultiFXChainElement*()> effectChoice;
};

// The instrument's 32 output channels.
struct WorkBuffer
{
    explicit WorkBuffer (int n, int channels = 32)
        : frames (n)
    {
        buffer.prepare (channels, n);
        clear();
    }

    void clear()
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            std::fill (buffer.getChannelData (c), buffer.getChannelData (c) + buffer.getChannelLength (c),
                       0.0f);
    }

    float at (int channel, int frame) { return buffer.getChannelData (channel)[frame]; }

    // The channels holding anything but silence.
    juce::Array<int> soundingChannels()
    {
        juce::Array<int> result;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getChannelLength (c); ++i)
                if (at (c, i) != 0.0f)
                {
                    result.add (c);
                    break;
                }
        return result;
    }

    int frames;
    MultiClientAudioSampleBuffer<float> buffer;
};

// Frame `at` holds (first, second), every other frame silence.
inline SSE2Buffer impulseBlock (int n, int at, double first, double second)
{
    SSE2Buffer b (n);
    for (int k = 0; k < n; ++k)
        b[k] = k == at ? _mm_set_pd (second, first) : _mm_setzero_pd();
    return b;
}

// A pad's bus: outside the list, its sends attached and registered.
inline std::unique_ptr<Bus> makePadBus (BusList& list, const juce::String& name = "pad")
{
    auto pad = std::make_unique<Bus> (&list);
    pad->setName (name);
    pad->attachSendsToBusList (nullptr);
    pad->getSends().registerWithBusList (true);
    pad->getSends().setSourceName ("pad");
    return pad;
}
