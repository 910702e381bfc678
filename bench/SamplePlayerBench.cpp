// The sample kernel of a voice (curves, walk, crossfade, Hermite reading, pan and volume) for 1,
// 16 and 128 voices, next to a bare linear-interpolation loop over the same data at the same
// rates into double pairs.
#include "BenchHelpers.h"

#include "instrument/SamplerSoundSource.h"
#include "instrument/SamplerSoundSourceProvider.h"
#include "instrument/SoundList.h"

#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/modulation/OwnedModulationSourceList.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace
{
constexpr int blockFrames = 512;
constexpr double rate = 48000.0;
// Ten seconds at 48 kHz make 480000 frames of noise.
constexpr int sampleFrames = 10 * (int)rate;
constexpr double tune = 0.37; // a fractional rate

// A per-sample source whose buffers hold one value, as a voice's renderer would leave them.
class ConstantSource : public ModulationSource
{
public:
    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override
    {
        return new ModulationConnection (this, target, targetIndex);
    }
    // There is no renderer to fill the buffers, so the values that connect writes once stay in
    // place for every block.
    ModulationSourceRenderer* createRenderer() override { return nullptr; }
};

class ConstantSources : public OwnedModulationSourceList
{
public:
    AudioItem* createNewItem (const juce::XmlElement*) override { return new ConstantSource(); }
};

// All players read one looped sound, and both sides write to the same outputs. The constructor
// loads the sound, connects the modulation, then creates the players and notes where each one
// stands, so that the linear loop begins at the same frames.
struct PlayerFixture
{
    explicit PlayerFixture (int numVoices)
    {
        // The file has to exist before the sound is constructed on it.
        bench::writeNoiseWav (file.getFile(), sampleFrames, rate, 5);

        context.setModulationList (&list);
        context.addSourceList (&sources);
        pool.prepare (blockFrames, rate);

        auto* sound = new BriskoSound (file.getFile());
        sound->moveToList (&pool, -1, nullptr);
        sound->prepare (blockFrames, rate);
        // The loop runs from 0.05 to 0.05 + 0.9 = 0.95 of a region of length 1, which leaves 0.05
        // on either side of it, as much as the crossfade value.
        auto loop = juce::parseXML (
            "<briskosound loopmode=\"1\"><region start=\"0\" length=\"1\"/><loop start=\"0.05\" "
            "length=\"0.9\"/><parameter name=\"x-fadecrossfade\" value=\"0.05\"/></briskosound>");
        sound->readXml (loop.get(), XmlFlags::soundSetupPreset, nullptr);

        provider.setModulationInfo (context);
        provider.getSoundClient().setItem (sound, nullptr);
        provider.getTune().setValue (tune);
        connect (provider.getTune(), 0.0, 1.0);
        connect (provider.getPan(), 0.1, 1.0);
        connect (provider.getVolume(), 0.9, 1.0);

        // Taken after readXml, so that the range renderLinear wraps in is the loop set above.
        record = sound->getPlayRecord();

        for (int v = 0; v < numVoices; ++v)
        {
            auto player = provider.createSource (nullptr);
            // Voices at different positions: each has played a different stretch already.
            SSE2Buffer skip (4096);
            // Voice 0 skips nothing, voice 1 skips 37117 frames (nine chunks of 4096, then 253),
            // and voice 7 skips 259819 % 240000 = 19819. The modulo keeps the skip below half the
            // sample's length.
            for (int done = 0, n = (v * 37117) % (sampleFrames / 2); done < n; done += 4096)
                player->render (skip.getData(), juce::jmin (4096, n - done));

            positions.push_back (player->getPosition());
            players.push_back (std::move (player));
            outputs.emplace_back (blockFrames);
        }

        // The step comes from the same tune value as the players' parameter, so both sides move
        // through the data at one rate.
        step = SamplerSoundSource::rateOf (tune);
    }

    ~PlayerFixture()
    {
        // The players go first, while the parameters, connections and sound they were created with
        // still exist. The connections are removed next, before the pool is cleared.
        players.clear();
        for (auto* p : provider.getParameters())
            p->removeAllConnections (nullptr);
        pool.clear (nullptr);
        context.detachFrom (context);
    }

    void connect (Parameter& target, double value, double depth)
    {
        auto* source = dynamic_cast<ConstantSource*> (sources.createNewItem (nullptr));
        source->moveToList (&sources, -1, nullptr);
        // Both buffers get a full block of the value, so the source reads the same whichever of
        // the two is used.
        for (auto* b : {&source->buffer, &source->polyBuffer})
        {
            b->ensure (blockFrames);
            std::fill (b->data, b->data + blockFrames, value);
        }

        if (auto* c = target.createConnection (source, 0, nullptr))
        {
            c->getDepth().setValue (depth);
            // Called after the depth is set, so that the evaluation sees the new depth.
            c->reevaluate();
        }
    }

    void renderPlayers()
    {
        for (size_t v = 0; v < players.size(); ++v)
            players[v]->render (outputs[v].getData(), blockFrames);
    }

    /** The floor: linear interpolation over the same loop at the same rate, into double pairs. */
    void renderLinear()
    {
        // The pointers and loop bounds are copied to locals once, outside the loops over voices
        // and frames.
        const float* first = record.primary;
        const float* second = record.secondary;
        const double start = record.firstFrame, end = record.lastFrame;

        for (size_t v = 0; v < players.size(); ++v)
        {
            double p = positions[v];
            auto* out = outputs[v].getData();

            for (int k = 0; k < blockFrames; ++k)
            {
                // Positions are not negative, so the cast rounds down and t lies in 0 to 1. Frame
                // i + 1 is read too, so the data must be readable up to the loop's end.
                const int i = (int)p;
                const double t = p - i;
                // _mm_set_pd takes the high lane first, so the secondary channel lands in the high
                // half and the primary in the low half.
                out[k] = _mm_set_pd (second[i] + t * (second[i + 1] - second[i]),
                                     first[i] + t * (first[i + 1] - first[i]));
                p += step;
                // Subtracting the loop length keeps the fraction: with start 100 and end 1000,
                // 1000.4 becomes 100.4. One subtraction is enough while the step is shorter than
                // the loop.
                if (p >= end)
                    p -= end - start;
            }

            // Stored so that the next block continues where this one stopped.
            positions[v] = p;
        }
    }

    juce::TemporaryFile file{".wav"};
    ModulationList list;
    ConstantSources sources;
    ModulationInfo context;
    SoundList pool;
    // Built from the pool, so it must be declared after it; members are destroyed in reverse
    // order, which also ends the provider before the pool.
    SamplerSoundSourceProvider provider{pool};
    PlaybackRange record;
    std::vector<std::unique_ptr<SamplerSoundSource>> players;
    std::vector<SSE2Buffer> outputs;
    std::vector<double> positions;
    double step = 1.0;
};

void samplePlayerVoices (benchmark::State& state)
{
    const int voices = (int)state.range (0);
    PlayerFixture fixture (voices);

    // One voice gets 64 calls per batch and 16 voices get 4, both 32768 voice-samples. For 128
    // voices the division gives 0, so jmax raises it to one call of 65536.
    bench::versus (
        state, juce::jmax (1, 64 / voices), voices * blockFrames, [&] { fixture.renderPlayers(); },
        [&] { fixture.renderLinear(); }, {"player voice-samples/s", "linear voice-samples/s"});

    // The rates exist only once versus has returned. A rate of 1e8 voice-samples/s becomes 10 ns,
    // and a player/linear above 1 means the player is slower than the floor.
    const double ours = 1e9 / state.counters["player voice-samples/s"].value;
    const double linear = 1e9 / state.counters["linear voice-samples/s"].value;
    state.counters["player ns/voice-sample"] = ours;
    state.counters["linear ns/voice-sample"] = linear;
    state.counters["player/linear"] = ours / linear;
}
} // namespace

BENCHMARK (samplePlayerVoices)
    ->Arg (1)
    ->Arg (16)
    ->Arg (128)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15);
