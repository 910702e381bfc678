// The scratch render of a sound (eight smoothing stages and a 4-point interpolation per frame)
// next to JUCE's Catmull-Rom resampler reading the same window.
#include "BenchHelpers.h"

#include "instrument/Sound.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr int sliceFrames = 512;
constexpr double rate = 44100.0;

// A noise sample of two seconds in a temporary file, as a sound would load it.
struct ScratchFixture
{
    ScratchFixture()
    {
        bench::writeNoiseWav (file.getFile(), 2 * (int)rate, rate, 3);

        sound = std::make_unique<BriskoSound> (file.getFile());
        sound->prepare (sliceFrames, rate);
        sound->getMode().setValue (3.0);
        sound->getScratchMarker().setPosition (true, 0.5);
        sound->getCrossfade().setValue (0.1);

        // The reference reads the very window the sound scratches, as float channels.
        const auto& window = sound->getScratchWindow();
        const int n = window.getSize();
        left.resize ((size_t)n);
        right.resize ((size_t)n);

        for (int k = 0; k < n; ++k)
        {
            right[(size_t)k] = (float)window.getDoubles()[2 * k];
            left[(size_t)k] = (float)window.getDoubles()[2 * k + 1];
        }
    }

    juce::TemporaryFile file{".wav"};
    std::unique_ptr<BriskoSound> sound;
    std::vector<float> left, right;
};

void scratchSlices (benchmark::State& state)
{
    ScratchFixture fixture;
    auto& sound = *fixture.sound;
    const int windowFrames = (int)fixture.left.size();

    juce::CatmullRomInterpolator leftInterpolator, rightInterpolator;
    std::vector<float> leftOut (sliceFrames), rightOut (sliceFrames);
    int readPosition = 0;
    int slice = 0;

    bench::versus (
        state, 32, sliceFrames,
        [&]
        {
            // The wheel sweeps the window back and forth, as a scratch does.
            sound.setScratchPosition (0.5 + 0.5 * std::sin (0.05 * slice++));
            sound.renderScratch (sliceFrames);
            benchmark::DoNotOptimize (sound.getScratchOutput().getData());
        },
        [&]
        {
            // The same count of interpolated stereo frames, wrapping before the window ends.
            const double speed = 0.9;
            if (readPosition + (int)(sliceFrames * speed) + 8 >= windowFrames)
            {
                readPosition = 0;
                leftInterpolator.reset();
                rightInterpolator.reset();
            }

            const int start = readPosition;
            readPosition +=
                leftInterpolator.process (speed, fixture.left.data() + start, leftOut.data(), sliceFrames);
            rightInterpolator.process (speed, fixture.right.data() + start, rightOut.data(), sliceFrames);
            benchmark::DoNotOptimize (leftOut.data());
            benchmark::DoNotOptimize (rightOut.data());
        },
        {"scratch frames/s", "catmull-rom frames/s"});
}
} // namespace

BENCHMARK (scratchSlices)->UseManualTime()->Unit (benchmark::kMicrosecond)->Repetitions (15);
