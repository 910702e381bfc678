/*
 * Refuses each stream it is asked to read, deleting it first when the caller hands over that duty.
 */
#include "CoreAudioFormatStandIn.h"

CoreAudioFormatStandIn::CoreAudioFormatStandIn()
    : juce::AudioFormat ("CoreAudio supported file", juce::StringArray())
{
}

juce::AudioFormatReader* CoreAudioFormatStandIn::createReaderFor (juce::InputStream* sourceStream,
                                                                  bool deleteStreamIfOpeningFails)
{
    if (deleteStreamIfOpeningFails)
        delete sourceStream;

    return nullptr;
}
