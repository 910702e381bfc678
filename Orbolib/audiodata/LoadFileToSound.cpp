#include "LoadFileToSound.h"
#include "AudioDataClient.h"

LoadFileToSound::LoadFileToSound (const juce::File& file, AudioDataClient* c)
    : client (c)
    , previousFile (c != nullptr ? c->getLoadedFile() : juce::File())
    , newFile (file)
{
}

bool LoadFileToSound::perform()
{
    if (auto* c = client.get())
        c->setFile (newFile, true, false);

    return true;
}

bool LoadFileToSound::undo()
{
    if (auto* c = client.get())
        c->setFile (previousFile, true, false);

    return true;
}
