#pragma once

#include <functional>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <memory>

/**
    The peak file that caches a source's waveform overview beside it: a 16-bit WAV of the minimum
    and the maximum of every 256 frames and channel, named after the source's whole file name
    ("kick.wav.wpk"), whose "pkst" chunk records the source's byte size and modification time and
    the source frames that the peaks cover. A peak file that does not match its source is stale.

    Peak files are outside bytes like any other: reading checks every field before it allocates,
    and allocates no more than the file's bytes hold.
*/
class PeakFile
{
public:
    /** Source frames per peak block. */
    static constexpr int framesPerBlock = 256;

    /** What a look at a peak file found. */
    enum class State
    {
        absent, ///< none yet: written once computed
        reused, ///< ours and matching its source: read instead of computing
        stale,  ///< ours but not matching its source: computed and replaced
        foreign ///< no WAV reader opens it: someone else's, left untouched
    };

    /** The identity of a source file as a peak file records it. */
    struct SourceStamp
    {
        juce::int64 size = 0;     ///< bytes
        juce::int64 modified = 0; ///< milliseconds since 1970

        /** The stamp of a file as it is now. */
        static SourceStamp of (const juce::File& source);

        bool operator== (const SourceStamp& other) const noexcept
        {
            return size == other.size && modified == other.modified;
        }
    };

    /** The peak frames (two per block) of a length in source frames. */
    static juce::int64 getNumPeakFrames (juce::int64 sourceFrames) noexcept
    {
        return sourceFrames <= 0 ? 0 : 2 * ((sourceFrames + framesPerBlock - 1) / framesPerBlock);
    }

    /** The peak file of a source: beside it, named after its whole file name. */
    static juce::File fileFor (const juce::File& source);

    /** Reads a peak file's bytes (null data: absent). Reused only when it records this source, has
        numChannels channels and the peak frames of its recorded source frames, which lie from 1 to
        maxSourceFrames; then peaks holds them and sourceFrames the recorded source frames. */
    static State read (std::unique_ptr<juce::InputStream> data, const SourceStamp& source, int numChannels,
                       juce::int64 maxSourceFrames, juce::AudioBuffer<float>& peaks,
                       juce::int64& sourceFrames);

    /** Writes the peaks of sourceFrames source frames (the first getNumPeakFrames of the buffer) as
        a peak file; false when the stream failed or the sizes do not fit. */
    static bool write (juce::OutputStream& out, const SourceStamp& source, juce::int64 sourceFrames,
                       double sampleRate, const juce::AudioBuffer<float>& peaks);

    /** Writes a peak file beside target and renames it into place unless keep, asked just before,
        says no; false when nothing was replaced. */
    static bool writeFile (const juce::File& target, const SourceStamp& source, juce::int64 sourceFrames,
                           double sampleRate, const juce::AudioBuffer<float>& peaks,
                           const std::function<bool()>& keep = {});
};
