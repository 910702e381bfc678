/*
 * Keeps the ratio and pitch correction between a sample's own rate and the playback rate,
 * recomputing both when data is accepted and when playback is prepared. The data part is requested
 * and released through the client base class, and the blocks delivered are silent.
 */
#include "AudioPart.h"
#include "AudioDataPart.h"

#include <cmath>

AudioPart::AudioPart()
    : AudioDataClient (false, nullptr)
{
}

AudioPart::~AudioPart() = default;

std::unique_ptr<juce::XmlElement> AudioPart::createAudioLoopXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("audioloop");
    // The parent element takes ownership of the released child.
    element->addChildElement (createClientXml().release());
    return element;
}

void AudioPart::restoreFromXml (const juce::XmlElement& audioLoop)
{
    if (auto* client = audioLoop.getChildByName ("audiodataclient"))
        AudioDataClient::restoreFromXml (*client);
}

bool AudioPart::acceptResource (AudioDataPart* data)
{
    updateRatio (data);
    return true;
}

void AudioPart::updateRatio (AudioDataPart* data)
{
    const auto rate = data != nullptr ? data->getSampleRate() : 0.0;

    // Without a rate on either side there is nothing to correct; log2 (0) would give -inf.
    if (! (std::isfinite (rate) && rate > 0.0 && std::isfinite (playbackRate) && playbackRate > 0.0))
    {
        rateRatio = 1.0;
        pitchCorrection = 0.0;
        return;
    }

    // A 96000 Hz sample played at 48000 Hz gives a ratio of 2 and a correction of 12 semitones.
    const auto ratio = rate / playbackRate;
    rateRatio = ratio;
    pitchCorrection = 12.0 * std::log2 (ratio);
}

void AudioPart::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    if (! hasAudioDataPart())
        requestResource (true);

    blockSize = samplesPerBlockExpected;
    playbackRate = newSampleRate;
    // Comes last, because the calculation reads the playbackRate stored just above.
    updateRatio (getAudioDataPart());
}

void AudioPart::releaseResources()
{
    releaseResource();
}

void AudioPart::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    info.clearActiveBufferRegion();
}

juce::int64 AudioPart::getTotalLength() const
{
    return (juce::int64) getNumSamples();
}
