#pragma once

#include "AudioDataClient.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <limits>

/**
    The sample slot of a sound: a sample reference that the sound prepares and releases like an
    audio source, with the rate ratio and the pitch correction that play the data at its own rate.
    Stored inside the sound's element as "audioloop".
*/
class AudioPart : public AudioDataClient, public juce::PositionableAudioSource
{
public:
    AudioPart();
    ~AudioPart() override;

    /** A new "audioloop" element holding the client's element. */
    std::unique_ptr<juce::XmlElement> createAudioLoopXml() const;

    /** Restores the client from the "audiodataclient" child of an "audioloop" element; requests nothing. */
    void restoreFromXml (const juce::XmlElement& audioLoop) override;

    /** Data without a usable rate counts as none (ratio 1, correction 0). */
    bool acceptResource (AudioDataPart* data) override;

    double getSampleRate() const { return AudioDataClient::getSampleRate(); }

    /** Loads the data, waiting for it, when none is held; then stores the values and the ratio. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;

    /** Gives the data back; it stays cached until a purge. */
    void releaseResources() override;

    /** The sound renders from the buffer itself; this only clears. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    void setNextReadPosition (juce::int64) override {}
    juce::int64 getNextReadPosition() const override { return 0; }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override { return false; }

    /** The data's rate over the playback rate. */
    double getRateRatio() const noexcept { return rateRatio.load (std::memory_order_relaxed); }

    /** 12 x log2 of the rate ratio, in semitones. */
    double getPitchCorrection() const noexcept { return pitchCorrection.load (std::memory_order_relaxed); }

    double getPlaybackRate() const noexcept { return playbackRate; }
    int getBlockSize() const noexcept { return blockSize; }

private:
    void updateRatio (AudioDataPart* data);

    // Voices read these when they start, while a new file may be arriving on the message thread.
    std::atomic<double> rateRatio{0.0};
    std::atomic<double> pitchCorrection{-std::numeric_limits<double>::infinity()};
    double playbackRate = 0.0;
    int blockSize = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioPart)
    JUCE_DECLARE_NON_COPYABLE (AudioPart)
};
