// Writes the kits the host tests hand to the plug-in: the click samples and the processor states
// (the bytes getStateInformation gives) that the product's own classes make of them.
//   KitWriter <folder>
// Files: kit-x1.state, kit-x2-linear.state, kit-x2-polyphase.state (pads A, B and C) and
// kit-idle.state (16 pads, each on a bus to its own output pair), beside the samples.
#include "KitNames.h"

#include "product/VornStandalone.h"

#include "instrument/Layer.h"
#include "instrument/LayerList.h"
#include "instrument/SamplerInstrumentModule.h"
#include "instrument/SamplerResources.h"
#include "instrument/VornPad.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/fx/Bus.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/fx/MultiOverSampler.h"
#include "Orbolib/frame/OrboStudioFrame.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int sampleFrames = 512;

/** A click on its first frame, then silence: its start is where it sounds first. */
bool writeClick (const juce::File& file)
{
    juce::AudioBuffer<float> click (2, sampleFrames);
    click.clear();
    click.setSample (0, 0, 0.5f);
    click.setSample (1, 0, 0.5f);

    juce::WavAudioFormat wav;
    file.deleteFile();
    auto* out = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out, sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
    {
        delete out;
        return false;
    }
    return writer->writeFromAudioSampleBuffer (click, 0, sampleFrames);
}

struct PadPlan
{
    int note;
    int out;          // the output pair of the pad's bus; 0: the master
    double predelay;
};

struct KitPlan
{
    const char* file;
    int ratio, mode;
    std::vector<PadPlan> pads;
};

std::vector<PadPlan> threePads()
{
    return {{kitNames::noteA, 0, 0.0}, {kitNames::noteB, 2, 0.0}, {kitNames::noteC, 16, -0.1}};
}

std::vector<PadPlan> sixteenPads()
{
    std::vector<PadPlan> pads;
    for (int p = 0; p < 16; ++p)
        pads.push_back ({kitNames::noteA + p, p + 1, 0.0});
    return pads;
}

/** The kit on a product of its own; an empty text when it was written. */
juce::String writeKit (const KitPlan& plan, const juce::File& folder)
{
    OrboStudioFrame frame;
    auto* product = new VornStandalone (&frame, false); // the frame owns it
    auto& instrument = product->getInstrument();
    auto& resources = instrument.getLayerResources();
    auto& busses = *instrument.getBusList();

    auto& os = product->getOverSampler();
    os.getType().setValue (plan.mode);
    os.getRatio().setValue (plan.ratio);

    const auto pads = instrument.getPadGrid().getVornPads();
    if (pads.size() < (int)plan.pads.size())
        return "the grid has " + juce::String (pads.size()) + " pads";

    for (size_t p = 0; p < plan.pads.size(); ++p)
    {
        const auto& want = plan.pads[p];
        auto* pad = pads[(int)p];

        const auto sample = folder.getChildFile ("click" + juce::String ((int)p + 1) + ".wav");
        if (!sample.existsAsFile() && !writeClick (sample))
            return "cannot write " + sample.getFullPathName();

        const auto sounds = resources.createSoundsFromFiles ({sample.getFullPathName()}, nullptr);
        auto* sound = sounds.size() == 1 ? dynamic_cast<BriskoSound*> (sounds.getFirst()) : nullptr;
        if (sound == nullptr)
            return "no sound of " + sample.getFullPathName();

        auto* layer = new SoundSetup (resources);
        layer->getVoiceGroupLink().setItem (pad->getVoiceGroup(), nullptr);
        layer->setSound (sound, nullptr);
        layer->moveToList (&pad->getLayers(), -1, nullptr);

        pad->setNoteNumber (want.note);
        pad->getPredelay().setValue (want.predelay);
        if (want.out > 0)
        {
            auto* bus = new Bus (&busses);
            bus->moveToList (&busses, -1, nullptr);
            bus->getOut().setValue (want.out);
            pad->getBus().getTarget().setItem (bus, nullptr);
        }
    }

    juce::MemoryBlock state;
    frame.getStateInformation (state);
    if (state.getSize() == 0)
        return "an empty state";
    const auto file = folder.getChildFile (plan.file);
    return file.replaceWithData (state.getData(), state.getSize()) ? juce::String()
                                                                   : "cannot write " + file.getFullPathName();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: KitWriter <folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (!folder.createDirectory())
    {
        std::cerr << "cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }

    const KitPlan kits[] = {
        {kitNames::x1, 0, MultiOverSampler::linearPhaseMode, threePads()},
        {kitNames::x2Linear, 1, MultiOverSampler::linearPhaseMode, threePads()},
        {kitNames::x2Polyphase, 1, MultiOverSampler::polyphaseMode, threePads()},
        {kitNames::idle, 0, MultiOverSampler::linearPhaseMode, sixteenPads()},
    };
    for (const auto& kit : kits)
    {
        const auto error = writeKit (kit, folder);
        if (error.isNotEmpty())
        {
            std::cerr << kit.file << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
}
