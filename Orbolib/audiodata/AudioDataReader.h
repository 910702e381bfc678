#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class AudioDataPart;

/**
    The loaded samples of a part as an audio source, so that a format writer can pull them block by
    block. Every block advances the position by its length; reads past the end give silence.
*/
class AudioDataReader : public juce::PositionableAudioSource
{
public:
    explicit AudioDataReader (AudioDataPart& part);

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}

    /** Fills the output channels that exist: 0 from the part's channel 0, 1 from its channel 1 (0 for
        a mono part), c >= 2 from its channel c, silence where the part has none. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override { return false; }

private:
    int position = 0;
    AudioDataPart& part;

    JUCE_DECLARE_NON_COPYABLE (AudioDataReader)
};
