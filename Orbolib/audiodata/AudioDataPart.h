#pragma once

#include "PaddedAudioBuffer.h"
#include "Part.h"
#include "Resource.h"

#include <atomic>
#include <juce_core/juce_core.h>

#include "AudioDataOverviewImage.h"

/**
    The shared, loaded samples of one file: a padded float buffer with the file's rate, channel
    count and length. It is the cache's resource for an AudioDataClient and a Part of the time line
    in sample frames, snapping to zero crossings. Loading runs on the thread that requests it; the
    thread object only supplies the exit flag the read loop checks.
*/
class AudioDataPart : public Part, public Resource, public juce::Thread
{
public:
    /** Joins the manager's resource list (the process-wide manager when none is given). */
    explicit AudioDataPart (const juce::File& file, ResourceManager* resourceManager = nullptr);
    ~AudioDataPart() override;

    const juce::File& getFile() const noexcept { return file; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return channels; }
    int getBitsPerSample() const noexcept { return bitsPerSample; }
    const juce::Uuid& getUid() const noexcept { return uid; }

    /** The loaded samples; null before loading, after a failed load and for an overview-only part. */
    juce::AudioBuffer<float>* getBuffer() const noexcept { return buffer.load (std::memory_order_acquire); }

    /** Held while the buffer pointer changes and by readers that copy from the buffer. */
    juce::CriticalSection& getBufferLock() const noexcept { return bufferLock; }

    /** Frames read so far. */
    int getLoadedSamples() const noexcept { return loaded.load(); }

    /** The waveform overview made at the last load; null before. */
    AudioDataOverviewImage* getOverviewImage() const noexcept { return overview.get(); }

    /** The buffer's frames when it exists; else what the overview found the file to hold once it
        knows, and until then the header's length cut to the decoded-size ceiling. */
    double getLength() const override;

    /** The nearest frame at which every channel touches or crosses zero, the backward one on a tie;
        -1 when there is none. The frame is clamped to the data first. */
    int findZeroCrossing (int frame) const;

    /** The nearest zero crossing of the position in frames, or Part::noSnap. */
    double snap (double position) override;

    bool canBeKept() const override { return true; }
    bool isKept() const override { return kept; }

    /** Stores true, or false while the file exists: a part without a file on disk stays kept. */
    void setKept (bool shouldBeKept) override;

    /** The stored name, else the file's full path. */
    juce::String getName() const override;

    /** A "wavedata" element holding the samples as a WAV in JUCE's base-64 text; null without samples. */
    std::unique_ptr<juce::XmlElement> createXml() override;

    /** Loads when the file exists; progress is 1 afterwards, however it ends. */
    void startLoading() override;

    /** Draws every channel's whole overview in an equal band of the area, from the top down. */
    void paintPreview (juce::Graphics& g, juce::Rectangle<int> area) override;

    double getProgress() const override { return progress.load(); }

    /** Loads the samples (or, when every client wants only the overview, just the header). */
    void load();

    /** The read loop, on the calling thread: the whole file through the checked loader. */
    void run() override;

private:
    void refreshClients();
    void makeOverview();

    std::atomic<int> loaded{0};
    std::atomic<double> progress{0.0};
    int length = 0;
    int channels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    const juce::Uuid uid;
    const juce::File file;
    mutable juce::CriticalSection bufferLock;
    std::atomic<juce::AudioBuffer<float>*> buffer{nullptr};
    std::unique_ptr<PaddedAudioBuffer> padded;
    std::unique_ptr<AudioDataOverviewImage> overview;
    bool kept = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDataPart)
    JUCE_DECLARE_NON_COPYABLE (AudioDataPart)
};
