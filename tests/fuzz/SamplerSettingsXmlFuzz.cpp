// A layer's sampler settings read from outside XML (a state, a layer preset, a template applied
// with flags 3): the parameters and the sound they reference act clamped when a voice plays.
#include "FuzzSoundFiles.h"

#include "instrument/SamplerSoundSource.h"
#include "instrument/SamplerSoundSourceProvider.h"
#include "instrument/SoundList.h"

#include <cmath>
#include <vector>

using namespace fuzzChecks;

namespace
{
// Also runs with no sound: a document can leave the provider without one, and the player must then
// still be created and render finite values.
void checkPlayer (SamplerSoundSourceProvider& provider)
{
    auto* sound = provider.getSound();
    // The sound is prepared before a player is created from it.
    if (sound != nullptr)
        sound->prepare (64, 44100.0);

    auto player = provider.createSource (nullptr);
    require (std::abs (player->getConstant (SamplerSoundSource::tuneCurve)) <= 48.0f,
             "the tune acts unclamped");
    require (std::abs (player->getConstant (SamplerSoundSource::panCurve)) <= 1.0f, "the pan acts unclamped");
    require (player->getConstant (SamplerSoundSource::sampleStartCurve) >= 0.0f &&
                 player->getConstant (SamplerSoundSource::sampleStartCurve) <= 1.0f,
             "the sample start acts unclamped");
    // A gain of +128 dB is 10^(128/20), about 2.51e6, so 2.6e6 leaves a small margin for rounding.
    require (player->getConstant (SamplerSoundSource::volumeCurve) <= 2.6e6f, "the volume acts unclamped");

    if (sound != nullptr && player->isPlaying())
    {
        // Positions count from 0, so with 100 frames the last one allowed is 99.
        const auto record = sound->getPlayRecord();
        if (record.hasData())
            require (player->getPosition() >= 0.0 && player->getPosition() <= record.totalFrames - 1.0,
                     "a voice starts outside the data");
    }

    // Both gains at +128 dB, pan doubling and the cubic's overshoot, over samples within -1..1.
    const double limit = 2.0 * 1.2 * 2.6e6 * 2.6e6;
    SSE2Buffer out (64);

    // Eight blocks of 64 make 512 frames from one player, so its position and any fades carry over
    // between blocks.
    for (int block = 0; block < 8; ++block)
    {
        player->render (out.getData(), 64);

        for (int k = 0; k < 64; ++k)
        {
            // Each output frame packs two doubles in one SSE2 register. The unaligned store lets
            // them go into a plain array.
            double v[2];
            _mm_storeu_pd (v, out[k]);
            require (std::isfinite (v[0]) && std::isfinite (v[1]) && std::abs (v[0]) <= limit &&
                         std::abs (v[1]) <= limit,
                     "the player leaves the sample's values");
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& root = testRoot();
    auto element = readConfinedXml (data, size);
    if (element == nullptr)
        return 0;
    static constexpr int flagsOf[] = {XmlFlags::fullState, XmlFlags::preset, XmlFlags::soundSetupPreset};
    // The remainder by 3 picks the flags and the quotient's parity the sound lock below, so the
    // two vary independently. Sizes 0 to 5 already give all six pairs: 4 bytes mean a preset with
    // the lock at 1, 2 bytes a sound setup with it at 0.
    const int flags = flagsOf[size % 3];

    {
        SoundList pool;
        pool.prepare (64, 44100.0);
        auto* sound = new BriskoSound (root.folder.getChildFile ("a.wav"));
        // The sound goes into the pool before the provider refers to it.
        sound->moveToList (&pool, -1, nullptr);

        // Declared after the pool it refers to, so it is destroyed first.
        SamplerSoundSourceProvider provider (pool);
        provider.getSoundClient().setItem (sound, nullptr);
        provider.getSoundLock().setValue ((size / 3) % 2 == 0 ? 0.0 : 1.0);
        // The sound and the lock are set beforehand, so the document is read over a provider
        // already in use.
        provider.readXml (element.get(), flags, nullptr);

        for (int i = 0; i < provider.getNumParameters(); ++i)
            require (provider.getParameter (i) != nullptr, "a parameter went missing");

        checkPlayer (provider);

        // Written as a full state whichever flags were used for reading.
        auto written = std::make_unique<juce::XmlElement> ("soundsetup");
        provider.writeXml (written.get(), XmlFlags::fullState);
        require (written->getChildByName ("volparameter") != nullptr &&
                     written->getChildByName ("tunparameter") != nullptr,
                 "a parameter lost its name");

        // Empties the pool while the provider still exists, so removing a sound it may refer to is
        // exercised as well.
        pool.clear (nullptr);
    }

    finishSoundRun();
    return 0;
}
