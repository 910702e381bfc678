#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/**
    Holds the place of the macOS system decoder ("CoreAudio supported file") in the format table.
    That decoder does not exist on Linux, so this format claims no extension and reads or writes
    nothing; tables that name the type keep working and simply match no file.
*/
class CoreAudioFormatStandIn : public juce::AudioFormat
{
public:
    CoreAudioFormatStandIn();

    bool canHandleFile (const juce::File&) override { return false; }
    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return false; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    using juce::AudioFormat::createWriterFor;
};
