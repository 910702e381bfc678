#pragma once

#include "../TestDataFolders.h"
#include "../fx/NestedChainTypes.h"
#include "PadFakes.h"
#include "PlainPadGrid.h"
#include "VoiceFixtures.h"

#include "instrument/PadGrid.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/core/ContextEditorManager.h"

namespace gridFixtures
{
/** The instrument of product pads on real sounds, busses, groups and an editor manager. */
class GridInstrument : public PadInstrumentHost
{
public:
    InstrumentResources& getResources() override { return resources; }
    MidiSender* getMidiSender() override { return &hub; }
    int getMidiChannel() const noexcept override { return 0; }
    bool isMidiSelectOn() const noexcept override { return false; }
    double getSampleRate() const noexcept override { return 44100.0; }
    int getLatencySamples() const noexcept override { return 0; }
    ContextEditorManager* getContextEditorManager() override { return &editors; }

    std::unique_ptr<SoundSetups> createLayerList() override
    {
        return std::make_unique<TestLayerList> (resources);
    }

    ContextEditorManager editors;
    voiceFixtures::VoiceInstrument resources;
    MidiSender hub;
};

/** What the master mix holds after a block, one lane. */
inline std::vector<double> masterLane (SSE2TransportBuffer& master, int n)
{
    std::vector<double> lane ((size_t)n, 0.0);
    auto& b = master.getCurrentBuffer();
    for (int k = 0; k < juce::jmin (n, master.writeMark); ++k)
        lane[(size_t)k] = soundFixtures::secondLane (b[k]);
    return lane;
}

/** A product grid on its instrument in fresh data folders, prepared, with sounds of ramps. */
class ProductGridTest : public voiceFixtures::PadOfLayersTest
{
protected:
    void TearDown() override
    {
        if (grid != nullptr)
            silenceAll();
        if (grid != nullptr)
            for (auto* p : grid->getVornPads())
                for (auto* layer : p->getLayers().getTypedItems())
                    for (auto* parameter : layer->getProvider().getParameters())
                        parameter->removeAllConnections (nullptr);
        grid.reset();
        product.resources.soundPool.clear (nullptr);
        // Layers and sounds that voices still held go once the deleter's sweep finds them free.
        pumpUntil ([] { return DeferredDeleter::getInstance()->getNumPending() == 0; }, 5000);
        PadOfLayersTest::TearDown();
    }

    VornPadGrid& makeGrid (int cols = 4, int rows = 4)
    {
        grid = std::make_unique<VornPadGrid> (product, cols, rows);
        product.resources.prepareAll (blockSize, 44100.0);
        grid->prepare (blockSize, 44100.0);
        return *grid;
    }

    /** A layer of a ramp sound on the pad, mixing into its bus, with the chain latency given; in
        the instrument's first group unless another is given. */
    SoundSetup& addLayerTo (VornPad& pad, int latency = 0, int frames = 2000, int mode = shot,
                            VoiceGroup* group = nullptr, BriskoSound* sound = nullptr)
    {
        auto* layer = new SoundSetup (product.resources);
        layer->getVoiceGroupLink().setItem (group != nullptr ? group : &product.resources.group(), nullptr);
        layer->setSound (sound != nullptr ? sound : addSoundTo (product.resources, frames, mode), nullptr);
        layer->moveToList (&pad.getLayers(), -1, nullptr);
        {
            // The voices read the walked outputs under the callback lock.
            const juce::ScopedLock sl (product.resources.callbackLock);
            product.resources.walked.removeAllInstancesOf (layer->getPort());
        }
        if (latency > 0)
            addLatency (layer->getLayerFX(), latency);
        return *layer;
    }

    static void addLatency (Bus& bus, int latency)
    {
        auto* element = new FixedLatencyElement (latency);
        element->moveToList (&bus, -1, nullptr);
    }

    /** Chokes every voice and renders until none is left: a sounding voice keeps its layer. */
    void silenceAll()
    {
        const auto anyActive = [&]
        {
            for (auto* g : product.resources.groups.getTypedItems())
                if (g->getActiveVoiceCount() > 0)
                    return true;
            return false;
        };

        for (int i = 0; i < 64 && anyActive(); ++i)
        {
            {
                const juce::ScopedLock sl (product.resources.callbackLock);
                for (auto* g : product.resources.groups.getTypedItems())
                    g->chokeAll();
            }
            block();
        }
    }

    /** Until every pool of the pads and their layers is full. */
    bool fillPools()
    {
        return fillPadPools (grid->getVornPads());
    }

    /** One block as the instrument runs it: busses begun, voices, pads into the master. */
    std::vector<double> block (int n = blockSize)
    {
        const juce::ScopedLock sl (product.resources.callbackLock);
        product.resources.busses.beginBlock (n);
        grid->beginPadBusses (n);
        product.resources.groups.renderVoiceGroups (0, n, run.transport, true);
        grid->renderPads (n, &product.resources.busses.getMasterMix());
        return masterLane (product.resources.busses.getMasterMix(), n);
    }

    /** Hits the pad and answers the frame of the first sound at the master over a few blocks
        (-1 for none); then lets every voice end. */
    int onsetOf (VornPad& pad)
    {
        return onsetThrough (pad, [&] { return block(); });
    }

    /** The same on an output pair (pair 0 holds the master), with every bus rendered. */
    int outputOnsetOf (VornPad& pad, int pair)
    {
        MultiClientAudioSampleBuffer<float> outputs;
        outputs.prepare (8, blockSize);
        return onsetThrough (pad,
                             [&]
                             {
                                 for (int ch = 0; ch < outputs.getNumChannels(); ++ch)
                                     juce::FloatVectorOperations::clear (outputs.getChannelData (ch),
                                                                         blockSize);
                                 block();
                                 const juce::ScopedLock sl (product.resources.callbackLock);
                                 product.resources.busses.renderBusses (blockSize, &outputs);
                                 const auto* data = outputs.getChannelData (2 * pair);
                                 return std::vector<double> (data, data + blockSize);
                             });
    }

    /** Hits the pad and answers the first frame where the rendered blocks are not 0 (-1 for none);
        then lets every voice end. */
    int onsetThrough (VornPad& pad, const std::function<std::vector<double>()>& render)
    {
        if (pad.getNoteNumber() < 0)
            pad.setNoteNumber (60 + grid->getVornPads().indexOf (&pad));

        {
            const juce::ScopedLock sl (product.resources.callbackLock);
            pad.trigger (127, 1);
        }

        int onset = -1;
        for (int b = 0; b < 4; ++b)
        {
            const auto lane = render();
            for (int k = 0; k < blockSize && onset < 0; ++k)
                if (lane[(size_t)k] != 0.0)
                    onset = b * blockSize + k;
        }

        {
            const juce::ScopedLock sl (product.resources.callbackLock);
            pad.release();
            product.resources.group().chokeAll();
        }
        for (int b = 0; b < 16; ++b)
            render();
        return onset;
    }

    static constexpr int blockSize = 512;

    TestDataFolders folders;
    GridInstrument product;
    std::unique_ptr<VornPadGrid> grid;
};
} // namespace gridFixtures
