// The guarded reader (expat building the juce::XmlElement tree) against JUCE's own parser on the
// same text, in the same run, alternating. JUCE's parser is the floor: the guarded reader does what
// it does plus the UTF-8 check and the depth count. "ratio" is our time over JUCE's (at or below
// 1: no slower), "speedup" its inverse.

#include "BenchHelpers.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/frame/AudioProcessorLight.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int documentBytes = 1 << 20;

// A preset as the system writes it, grown to about a megabyte: layers of parameters with
// numbers, names that need escaping, paths beyond ASCII, loops and a little text.
std::unique_ptr<juce::XmlElement> presetLikeDocument()
{
    juce::Random random (17);
    auto preset = std::make_unique<juce::XmlElement> ("Testprod");
    preset->setAttribute ("type", "sound");
    preset->setAttribute ("version", 1.8);
    preset->setAttribute ("presetName", "Warm & <Wide> Pads");

    for (int layerIndex = 0; layerIndex % 64 != 0 || preset->toString().length() < documentBytes; ++layerIndex)
    {
        auto* layer = preset->createNewChildElement ("layer");
        layer->setAttribute ("id", juce::Uuid().toString());
        layer->setAttribute ("name", "Layer " + juce::String (layerIndex) + " \"soft\"");
        layer->setAttribute ("path", juce::String::fromUTF8 ("/home/m\xc3\xbcller/Samples/pad ") + juce::String (layerIndex) + ".wav");
        layer->setAttribute ("gain", random.nextDouble());

        auto* parameters = layer->createNewChildElement ("parameters");
        for (int p = 0; p < 24; ++p)
        {
            auto* parameter = parameters->createNewChildElement ("parameter");
            parameter->setAttribute ("name", "p" + juce::String (p));
            parameter->setAttribute ("value", random.nextDouble());
            parameter->setAttribute ("locked", random.nextBool());
        }

        auto* loop = layer->createNewChildElement ("automationloop");
        for (int n = 0; n < 8; ++n)
        {
            auto* node = loop->createNewChildElement ("automationnode");
            node->setAttribute ("pos", n / 8.0);
            node->setAttribute ("value", random.nextFloat());
        }

        layer->createNewChildElement ("notes")->addTextElement ("recorded at 48 kHz; edit < 3 dB");
    }

    return preset;
}

template <typename Ours, typename Reference>
void compare (benchmark::State& state, Ours&& ours, Reference&& reference)
{
    bench::versus (state, 1, 1, ours, reference, { "ours documents/s", "juce documents/s" });
    const auto speedup = state.counters["speedup"].value;
    state.counters["ratio"] = speedup > 0.0 ? 1.0 / speedup : 0.0;
}

void parseXmlPresetVsJuce (benchmark::State& state)
{
    const auto text = presetLikeDocument()->toString();
    state.SetLabel (juce::String (text.getNumBytesAsUTF8() / 1024).toStdString() + " KB preset");

    compare (
        state, [&] { benchmark::DoNotOptimize (GuardedReader::parseXml (text)); },
        [&] { benchmark::DoNotOptimize (juce::parseXML (text)); });
}

void parseXmlHostStateVsJuce (benchmark::State& state)
{
    // The form copyXmlToBinary writes; JUCE's own reader makes a string of it and parses that.
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*presetLikeDocument(), data);
    state.SetLabel (juce::String ((int) data.getSize() / 1024).toStdString() + " KB state");

    compare (
        state, [&] { benchmark::DoNotOptimize (AudioProcessorLight::parseStateData (data.getData(), (int) data.getSize())); },
        [&]
        {
            const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data.getData(), 4));
            benchmark::DoNotOptimize (juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data.getData()) + 8, length)));
        });
}

} // namespace

BENCHMARK (parseXmlPresetVsJuce)->UseManualTime()->Unit (benchmark::kMillisecond)->Repetitions (15)->ComputeStatistics ("min", bench::minimum);
BENCHMARK (parseXmlHostStateVsJuce)->UseManualTime()->Unit (benchmark::kMillisecond)->Repetitions (15)->ComputeStatistics ("min", bench::minimum);
