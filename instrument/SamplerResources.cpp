#include "instrument/SamplerResources.h"

#include "instrument/SamplerSoundSourceProvider.h"

#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/frame/OrboFrame.h"

SamplerResources::SamplerResources (OrboFrame* owningFrame)
    : ClassicModulationSources (owningFrame)
{
    registerSourceLists();

    soundList = std::make_unique<SoundList>();
    voiceGroups = std::make_unique<VoiceGroups>();

    auto sounds = std::make_unique<BriskoSoundModulationList>();
    sounds->setProcessingLock (&renderLock);
    replaceModulationList (std::move (sounds));

    // The block render holds the callback lock and inside it the render lock, so the sounds it
    // scratches change under the render lock and the groups under the callback lock, each taken
    // before the list's own; effect renders of sounds take the frame's lock.
    auto* callbackLock = owningFrame != nullptr ? &owningFrame->getCallbackLock() : nullptr;
    soundList->setLocks (&renderLock, callbackLock);
    soundList->setModulationInfo (&getModulationInfo());
    voiceGroups->setCallbackLock (callbackLock != nullptr ? callbackLock : &renderLock);
    voiceGroups->ensureMinimumItems();
}

SamplerResources::~SamplerResources()
{
    masterReference.clear();

    // Sounds first: their connections join the sources, which the base deletes last.
    soundList.reset();
    voiceGroups.reset();
}

void SamplerResources::prepare (int blockSize, double sampleRate)
{
    ClassicModulationSources::prepare (blockSize, sampleRate);
    voiceGroups->prepare (blockSize, sampleRate);
    soundList->prepare (blockSize, sampleRate);
}

void SamplerResources::releaseResources()
{
    ClassicModulationSources::releaseResources();
    voiceGroups->releaseResources();
    soundList->releaseResources();
}

void SamplerResources::clear (juce::UndoManager* undoManager)
{
    soundList->clear (undoManager);
    voiceGroups->clear (undoManager);
    // The pads' layers need a group to play in.
    voiceGroups->ensureMinimumItems();
    clearSources (undoManager);
}

void SamplerResources::processSlice (int numFrames,
                                     const juce::AudioPlayHead::PositionInfo& transport) // audio thread
{
    if (numFrames <= 0)
        return;

    getHostModulationSources().processBlock();
    processBlock (numFrames, transport);
    soundList->renderScratchBuffers (numFrames);
}

void SamplerResources::setHistory (OrboHistory* history)
{
    ClassicModulationSources::setHistory (history);
    soundList->setHistory (history);
    voiceGroups->setHistory (history);
}

OrboHistory* SamplerResources::getHistory() const
{
    return soundList->getHistory();
}

ModulationList& SamplerResources::getModulationList()
{
    return ClassicModulationSources::getModulationList();
}

BriskoSoundModulationList& SamplerResources::getSoundModulationList()
{
    return static_cast<BriskoSoundModulationList&> (ClassicModulationSources::getModulationList());
}

std::unique_ptr<SoundSourceProvider> SamplerResources::createSoundSourceProvider()
{
    // Its parameters modulate through the shared context, so their connections join the list.
    auto provider = std::make_unique<SamplerSoundSourceProvider> (*this);
    provider->setModulationInfo (getModulationInfo());
    return provider;
}

juce::Array<AudioItem*> SamplerResources::createSoundsFromFiles (const juce::StringArray& files,
                                                                 juce::UndoManager* undoManager)
{
    juce::Array<AudioItem*> made;
    for (auto* sound : ::createSoundsFromFiles (files, *soundList, undoManager))
        made.add (sound);

    return made;
}

void SamplerResources::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    ClassicModulationSources::writeXml (element, xmlFlags);
    voiceGroups->addToXml (element, xmlFlags);
    soundList->addToXml (element, xmlFlags);
}

void SamplerResources::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // Sources first: sounds read before them would join the sources being replaced (same ids
    // when a state is read again, or the owned copies a preset embeds) and lose the connection.
    readSources (element, xmlFlags, undoManager);
    soundList->loadFromXml (element, xmlFlags, undoManager);
    voiceGroups->loadFromXml (element, xmlFlags, undoManager);

    // Layers and pads link a group; a state listing none leaves the default one.
    voiceGroups->ensureMinimumItems();
    getModulationList().resolvePendingTargets (xmlFlags, undoManager);

    // The replaced sounds' connections lost both ends: sources first, then their targets.
    getModulationList().removeDeadConnections();
}

//==============================================================================
SamplerInstrumentResources::SamplerInstrumentResources (SamplerResources& r)
    : resources (r)
{
}

SamplerInstrumentResources::~SamplerInstrumentResources() = default;

juce::CriticalSection& SamplerInstrumentResources::getRenderLock()
{
    return resources.getRenderLock();
}

VoiceGroups* SamplerInstrumentResources::getVoiceGroups()
{
    return &resources.getVoiceGroups();
}

ModulationList* SamplerInstrumentResources::getModulationList()
{
    return &resources.getModulationList();
}

ModulationInfo* SamplerInstrumentResources::getModulationContext()
{
    return &resources.getModulationInfo();
}

AudioItemList* SamplerInstrumentResources::getEnvelopeList()
{
    return &resources.getEnvelopeList();
}

AudioItemList* SamplerInstrumentResources::getLfoList()
{
    return &resources.getLFOList();
}

AudioItemList* SamplerInstrumentResources::getSoundList()
{
    return &resources.getSoundList();
}

std::unique_ptr<SoundSourceProvider> SamplerInstrumentResources::createSoundSourceProvider()
{
    return resources.createSoundSourceProvider();
}

juce::Array<AudioItem*> SamplerInstrumentResources::createSoundsFromFiles (const juce::StringArray& files,
                                                                           juce::UndoManager* undoManager)
{
    return resources.createSoundsFromFiles (files, undoManager);
}
