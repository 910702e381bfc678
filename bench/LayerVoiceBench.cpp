// The layer-voice path (predelay, one envelope renderer, the sample kernel, an empty voice chain,
// the choke-fade test and the mix into the layer bus) for 16 and 128 sounding voices, next to the
// kernel alone on the same sound, envelope and settings.
#include "BenchHelpers.h"

#include "../tests/instrument/NodeStandIn.h"

#include "instrument/Layer.h"
#include "instrument/LayerList.h"
#include "instrument/LayerVoice.h"
#include "instrument/SamplerResources.h"
#include "instrument/SamplerSoundSource.h"
#include "instrument/SamplerSoundSourceProvider.h"
#include "instrument/VoiceParameterSet.h"

#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/frame/PortList.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/modulation/EnvelopeList.h"
#include "Orbolib/modulation/FlexibleEnvelope.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace
{
constexpr int blockFrames = 512;
constexpr double rate = 48000.0;
// Ten seconds at 48 kHz is 480 000 frames, a little over 937 blocks of 512, so a single pass
// through the file is short compared with a long run; the fixture therefore sets up a loop.
constexpr int sampleFrames = 10 * (int)rate;

// Holds both sides of the comparison: the layer's voices, rendered through their voice group, and
// as many bare players from the same provider. The constructor leaves everything sounding, so the
// two render methods can be called at once and in either order.
struct LayerVoiceFixture
{
    explicit LayerVoiceFixture (int numVoices)
    {
        bench::writeNoiseWav (file.getFile(), sampleFrames, rate, 5);

        resources.prepare (blockFrames, rate);
        auto* sound = new BriskoSound (file.getFile());
        sound->moveToList (&resources.getSoundList(), -1, nullptr);
        sound->prepare (blockFrames, rate);
        // The loop starts at 0.05 and is 0.9 long, so it ends at 0.95, inside the region that runs
        // from 0 to 1.
        auto loop = juce::parseXML (
            "<briskosound loopmode=\"1\"><region start=\"0\" length=\"1\"/><loop start=\"0.05\" "
            "length=\"0.9\"/><parameter name=\"x-fadecrossfade\" value=\"0.05\"/></briskosound>");
        sound->readXml (loop.get(), XmlFlags::soundSetupPreset, nullptr);

        resources.getVoiceGroups().ensureMinimumItems();
        group = resources.getVoiceGroups().getTypedItems()[0];
        // The limit equals the number of triggers below, so with 128 triggers the group may hold
        // 128 voices at once.
        group->setVoiceLimit (numVoices, false);

        layer = new SoundSetup (node);
        layer->getVoiceGroupLink().setItem (group, nullptr);
        layer->setSound (sound, nullptr);
        layer->moveToList (&layers, -1, nullptr);

        // One envelope on the volume, sustaining while the notes are held.
        auto& envelopes = resources.getEnvelopeList();
        envelope = dynamic_cast<FlexibleEnvelope*> (envelopes.createNewItem (nullptr));
        envelope->moveToList (&envelopes, -1, nullptr);
        envelope->prepare (blockFrames, rate);
        for (auto position : {0.25f, 0.5f, 0.75f, 1.0f})
            envelope->addNode (false, nullptr, 1.0f, position);
        envelope->getSegment (1)->setSustainStart (true); // held notes loop and never end
        envelope->getSegment (3)->setSustainEnd (true);
        envelope->loopChanged();
        // The bare players are made by this same provider further down, so the tune and the volume
        // connection set here apply to both sides.
        auto& provider = layer->getProvider();
        provider.getTune().setValue (0.37);
        if (auto* c = provider.getVolume().createConnection (envelope, 0, nullptr))
            c->reevaluate();

        // Runs the message loop for 50 ms, so messages already queued by the setup are delivered
        // before the layers, groups and busses are prepared.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        layers.prepare (blockFrames, rate);
        resources.getVoiceGroups().prepare (blockFrames, rate);
        node.busses.prepare (blockFrames, rate);
        layer->refillVoices();

        for (int v = 0; v < numVoices; ++v)
            layer->triggerLayer (v, &parameters);

        // The kernel alone: as many players on the same settings, started the same way.
        auto* sampler = dynamic_cast<SamplerSoundSourceProvider*> (&provider);
        for (int v = 0; v < numVoices; ++v)
        {
            players.push_back (sampler->createSoundSource());
            players.back()->prepare (blockFrames);
            players.back()->start (&parameters);
            // One block per player, so no player overwrites another's output within a round; 128
            // players fill 128 buffers of 512 frames.
            outputs.emplace_back (blockFrames);
        }

        transport.setBpm (120.0);
    }

    // Takes things down from user to used: first the players and the group's resources, then the
    // connections, while the envelope they read still exists, then the layers, and last the
    // envelopes and sounds that the layers refer to.
    ~LayerVoiceFixture()
    {
        players.clear();
        group->releaseResources();
        for (auto* p : layer->getProvider().getParameters())
            p->removeAllConnections (nullptr);
        layers.clear (nullptr);
        resources.getEnvelopeList().clear (nullptr);
        resources.getSoundList().clear (nullptr);
    }

    // Renders one block of all voices. The render lock is held throughout, so taking it counts in
    // the measured time, and the busses and the layer's effects begin their block before the
    // voices mix into them.
    void renderVoices()
    {
        const juce::ScopedLock sl (resources.getRenderLock());
        node.busses.beginBlock (blockFrames);
        layer->getLayerFX().beginBlock (blockFrames);
        group->renderVoiceGroup (blockFrames, 0, transport, true);
    }

    // Renders the same number of voice-samples as renderVoices, but with no lock, bus or mixing,
    // so the difference between the two is what the voice path adds.
    void renderKernel()
    {
        for (size_t v = 0; v < players.size(); ++v)
            players[v]->render (outputs[v].getData(), blockFrames);
    }

    // Members are destroyed in reverse order, so the temporary file is deleted last, after the
    // resources and players that use it. The frame likewise outlives the resources, and both
    // outlive the node and the layers built on them.
    juce::TemporaryFile file{".wav"};
    OrboFrame frame;
    SamplerResources resources{&frame};
    NodeStandIn node{resources, frame};
    SoundSetups layers{node};
    // These three point at objects that sit in the lists; the fixture never deletes them itself.
    SoundSetup* layer = nullptr;
    VoiceGroup* group = nullptr;
    FlexibleEnvelope* envelope = nullptr;
    VoiceParameterSet parameters;
    juce::AudioPlayHead::PositionInfo transport;
    std::vector<std::unique_ptr<SamplerSoundSource>> players;
    std::vector<SSE2Buffer> outputs;
};

void layerVoices (benchmark::State& state)
{
    const int voices = (int)state.range (0);
    LayerVoiceFixture fixture (voices);

    // The batch shrinks as the voices grow: 16 voices give 64 / 16 = 4 calls of 8192
    // voice-samples, while 128 give 64 / 128 = 0, which jmax raises to one call of 65 536.
    bench::versus (
        state, juce::jmax (1, 64 / voices), voices * blockFrames, [&] { fixture.renderVoices(); },
        [&] { fixture.renderKernel(); }, {"voice voice-samples/s", "kernel voice-samples/s"});

    // Turns a rate into nanoseconds per item: 200 million voice-samples a second would be 1e9 /
    // 2e8 = 5 ns. The ratio below is thus the voice path's cost in units of the kernel's.
    const double ours = 1e9 / state.counters["voice voice-samples/s"].value;
    const double kernel = 1e9 / state.counters["kernel voice-samples/s"].value;
    state.counters["voice ns/voice-sample"] = ours;
    state.counters["kernel ns/voice-sample"] = kernel;
    state.counters["voice/kernel"] = ours / kernel;
    // Every voice must still sound at the end, or the figure would time silence.
    state.counters["sounding"] = fixture.group->getActiveVoiceCount();
}
} // namespace

BENCHMARK (layerVoices)->Arg (16)->Arg (128)->UseManualTime()->Unit (benchmark::kMicrosecond)->Repetitions (15);
