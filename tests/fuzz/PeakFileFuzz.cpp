// Peak files beside outside samples (".wav.wpk"): anyone can put any bytes there.
#include "FuzzChecks.h"
#include "Orbolib/audiodata/PeakFile.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
// The seeds in seeds/PeakFile record this source, so that runs start on the path that reads peaks.
const PeakFile::SourceStamp seedSource{4096, 1700000000000};

// Like the overview's bound: the frames a source may have at all.
constexpr juce::int64 maxSourceFrames = 1 << 22;

void readAs (const uint8_t* data, size_t size, int numChannels)
{
    juce::AudioBuffer<float> peaks;
    juce::int64 sourceFrames = -1;
    const auto state = PeakFile::read (std::make_unique<juce::MemoryInputStream> (data, size, false),
                                       seedSource, numChannels, maxSourceFrames, peaks, sourceFrames);

    if (state != PeakFile::State::reused)
    {
        require (peaks.getNumSamples() == 0 && sourceFrames == -1,
                 "a peak file that was not reused gave peaks");
        return;
    }

    require (sourceFrames >= 1 && sourceFrames <= maxSourceFrames,
             "reused peaks cover a length out of bounds");
    require (peaks.getNumChannels() == numChannels, "reused peaks have another channel count");
    require (peaks.getNumSamples() == PeakFile::getNumPeakFrames (sourceFrames),
             "reused peaks do not match the source frames they record");
    require ((size_t)peaks.getNumSamples() * (size_t)numChannels * 2 <= size,
             "reused peaks hold more than the file's bytes");

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < peaks.getNumSamples(); ++i)
            require (std::isfinite (peaks.getSample (c, i)) && std::abs (peaks.getSample (c, i)) <= 1.0f,
                     "a reused peak lies outside -1 to 1");

    // What was reused, written again, is reused again with the same peaks to within one 16-bit step.
    juce::MemoryBlock written;
    {
        juce::MemoryOutputStream out (written, false);
        require (PeakFile::write (out, seedSource, sourceFrames, 44100.0, peaks),
                 "reused peaks cannot be written");
    }

    juce::AudioBuffer<float> again;
    juce::int64 againFrames = -1;
    require (PeakFile::read (std::make_unique<juce::MemoryInputStream> (written, false), seedSource,
                             numChannels, maxSourceFrames, again, againFrames) == PeakFile::State::reused,
             "written peaks are not reused");
    require (againFrames == sourceFrames && again.getNumSamples() == peaks.getNumSamples(),
             "written peaks read back with another length");

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < peaks.getNumSamples(); ++i)
            require (std::abs (again.getSample (c, i) - peaks.getSample (c, i)) <= 1.0f / 16384.0f,
                     "written peaks read back differently");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    for (int numChannels : {1, 2})
        readAs (data, size, numChannels);

    return 0;
}
