#pragma once

#include "CheckedAudioFormatReader.h"
#include "PeakFile.h"
#include "Resource.h"

#include "Orbolib/core/ClassMessageBroadcaster.h"

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <memory>

class AudioDataPart;

/**
    The waveform overview of one audio source: per block of 256 frames and per channel the minimum
    and the maximum sample. It is computed on its own thread, cached beside the audio file as a
    peak file (see PeakFile), and draws any stretch of one channel into a rectangle. It reads no
    more of a file than the decoded-size ceiling allows (AudioFormatManagerEx::getFrameLimit);
    a file beyond it, or one that delivers no frame, gets no peaks and a reported error.

    The thread fills the peak buffer while the message thread paints it; the counters are stored
    after the values they cover, and only peak frames below "peaks written" are drawn.
*/
class AudioDataOverviewImage : public juce::Thread,
                               public juce::ChangeBroadcaster,
                               public ClassMessageBroadcaster,
                               public Resource
{
public:
    /** Source frames per peak block. */
    static constexpr int framesPerBlock = PeakFile::framesPerBlock;

    /** The lowest and highest sample rate of a source that gets peaks. */
    static constexpr double minimumSampleRate = 1.0;
    static constexpr double maximumSampleRate = 768000.0;

    /** An overview that loads nothing until setSource. */
    AudioDataOverviewImage();

    /** The overview of a part over its loaded samples (or none), computed at once. */
    AudioDataOverviewImage (AudioDataPart& owner, juce::AudioBuffer<float>* sampleBuffer);

    /** Ends the computation (signal, then wait), tells the class listeners with message 0. */
    ~AudioDataOverviewImage() override;

    /** Computes the peaks of a file (or, when it is no file, of the sample buffer); nothing when both
        are unchanged. A running computation is ended first. Message thread. */
    void setSource (const juce::File& file, juce::AudioBuffer<float>* sampleBuffer);

    /** True when peaks exist and all are written; the peak frame count goes to numPeakFrames. */
    bool isComplete (int* numPeakFrames = nullptr) const;

    /** The source file's channel count; 0 without a source file. */
    int getNumChannels() const;

    /** The source's frames once known: at once for WAV, AIFF and samples in memory, once the
        computation has found the end (or read its peak file) for a decoder's claim; 0 for a file
        that delivered none; -1 before. Any thread. */
    juce::int64 getKnownLength() const noexcept { return knownLength.load (std::memory_order_acquire); }

    /** Draws one channel of the stretch from start to end (fractions of the whole source). */
    void paint (juce::Graphics& g, int x, int y, int width, int height, double start, double end,
                int channel);

    juce::String getName() const override { return "Overview Image"; }

    /** The part this overview belongs to; null for the player's, or once the part is gone. */
    AudioDataPart* getPart() const noexcept { return part.get(); }

    /** The exact number of peak blocks of a length: (frames + 255) / 256. */
    static juce::int64 getNumBlocks (juce::int64 frames) noexcept
    {
        return PeakFile::getNumPeakFrames (frames) / 2;
    }

    /** The peak file the source caches its peaks in (empty without a source file). */
    const juce::File& getPeakFile() const noexcept { return peakFile; }

    /** The peaks (channels x 2 per block: minimum, then maximum); null before any source. Read
        it once the computation has ended. */
    const juce::AudioBuffer<float>* getPeaks() const noexcept { return peaks.get(); }

    juce::int64 getProcessed() const noexcept { return processed.load (std::memory_order_acquire); }
    int getPeaksWritten() const noexcept { return peaksWritten.load (std::memory_order_acquire); }

private:
    // Peak blocks that a source of unknown length starts with (a million frames of audio).
    static constexpr int initialBlocks = 4096;

    void run() override;
    void runFileMode();
    void runMemoryMode();

    /** Writes the minimum and maximum of n frames of each channel from start as the next peak
        pair, then advances and publishes written and position. */
    void appendPeakPair (const juce::AudioBuffer<float>& source, int start, int n, int channels, int& written,
                         juce::int64& position);
    PeakFile::State loadPeakFile();
    void stopComputation();
    void dropPeaks();
    void refuse (const juce::String& reason);
    juce::int64 getTotalFrames() const { return totalFrames.load (std::memory_order_acquire); }
    void replacePeaks (int numFrames, int framesToKeep);

    juce::WeakReference<AudioDataPart> part;
    std::unique_ptr<juce::AudioBuffer<float>> peaks;
    std::unique_ptr<CheckedAudioFormatReader> reader;
    juce::AudioBuffer<float>* samples = nullptr;
    std::atomic<juce::int64> processed{0};
    std::atomic<juce::int64> totalFrames{0};
    std::atomic<bool> computing{false};
    bool lengthKnown = true; // false while a decoder's claimed length is all there is
    juce::int64 expectedPeakFrames = 0;
    juce::int64 claimedFrames = 0; // the decoder's claim, which may lie beyond the ceiling
    juce::int64 frameLimit = 0;    // the decoded-size ceiling in frames when the source was set
    std::atomic<juce::int64> knownLength{-1};
    PeakFile::SourceStamp sourceStamp;
    juce::CriticalSection peakLock; // held by paint, and by the thread while it swaps a grown peak buffer
    std::atomic<int> peaksWritten{0};
    juce::File sourceFile, peakFile;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDataOverviewImage)
    JUCE_DECLARE_NON_COPYABLE (AudioDataOverviewImage)
};
