/*
 * Holds a layer's link to a sound and its four playback parameters, and makes the players that
 * read them. A player takes the linked sound when it is made but keeps using the parameters in
 * place, so the two must not be separated while a note can play. Saving and loading go through the
 * same parameters and link, with a separate path for a preset that changes the sound's settings
 * but not its sample. A change of the linked sound is passed on as a change message.
 */
#include "instrument/SamplerSoundSourceProvider.h"
#include "instrument/SamplerResources.h"
#include "instrument/SamplerSoundSource.h"
#include "instrument/SamplerSoundSourceProviderUI.h"

#include "Orbolib/core/ModulationInfo.h"

namespace
{
// Gives the four different parameter classes one pointer type, without which the braced lists in
// the loops below would not compile.
Parameter* asParameter (Parameter* p)
{
    return p;
}
} // namespace

SamplerSoundSourceProvider::SamplerSoundSourceProvider (SamplerResources& resources)
    : SamplerSoundSourceProvider (static_cast<AudioItemList&> (resources.getSoundList()))
{
}

SamplerSoundSourceProvider::SamplerSoundSourceProvider (AudioItemList& soundPool)
    : soundClient (soundPool, nullptr)
{
    sampleStart.setIconName ("phase");
    locked.setIconName ("lock");

    // Base and connection flags: per-sample modulation of the start adds (it feeds no curve),
    // voice-constant modulation scales it.
    sampleStart.setCombination (true, false);
    sampleStart.setDepthRange (0.0f, 1.0f, 1.0f);
    tune.setAdditive (true);
    tune.setDepthRange (-127.0f, 127.0f, 12.0f);
    vol.setAdditive (false);
    pan.setAdditive (true);

    for (auto* p : {asParameter (&sampleStart), asParameter (&tune), asParameter (&vol), asParameter (&pan)})
        p->setPolyphonic (true);

    soundClient.addListener (this);
}

SamplerSoundSourceProvider::~SamplerSoundSourceProvider()
{
    // Weak references turn null before anything is torn down, and the listener goes while
    // soundClient still exists.
    masterReference.clear();
    soundClient.removeListener (this);
}

Parameter* SamplerSoundSourceProvider::getParameter (int index)
{
    // The order of these indices differs from the order used for writing, and the number of cases
    // has to match getNumParameters.
    switch (index)
    {
        case 0:
            return &vol;
        case 1:
            return &pan;
        case 2:
            return &tune;
        case 3:
            return &sampleStart;
        default:
            return nullptr;
    }
}

std::unique_ptr<SamplerSoundSource> SamplerSoundSourceProvider::createSoundSource()
{
    // The new player keeps the sound linked at this moment; linking another sound later does not
    // reach it, so a new player is needed then.
    return std::make_unique<SamplerSoundSource> (*this);
}

std::unique_ptr<SamplerSoundSource>
SamplerSoundSourceProvider::createSource (const VoiceParameterSet* parameters)
{
    auto source = createSoundSource();
    // The result is never null, but it is not playing if no sound is linked or the sound is not in
    // the pool.
    source->start (parameters);
    return source;
}

void SamplerSoundSourceProvider::setModulationInfo (ModulationInfo& info)
{
    for (auto* p : {asParameter (&pan), asParameter (&vol), asParameter (&tune), asParameter (&sampleStart)})
        p->setFrom (info);
}

void SamplerSoundSourceProvider::showSelection()
{
    if (soundClient.getItem() != nullptr)
        soundClient.selectItemInList();
}

juce::Component* SamplerSoundSourceProvider::createUI()
{
    return new SamplerSoundSourceProviderUI (*this);
}

void SamplerSoundSourceProvider::setMaximumSliceFrames (int frames)
{
    // Limited to 1..1048576, so 0 is stored as 1. Relaxed order is enough because the number
    // stands alone and announces no other data. Players already made keep their buffers until they
    // are prepared again or meet a longer slice.
    maxSliceFrames.store (juce::jlimit (1, 1 << 20, frames), std::memory_order_relaxed);
}

void SamplerSoundSourceProvider::audioItemClientChanged (AudioItemClient*, AudioItem*)
{
    sendChangeMessage();
}

//==============================================================================
void SamplerSoundSourceProvider::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    for (auto* p : {asParameter (&vol), asParameter (&pan), asParameter (&sampleStart), asParameter (&tune)})
        p->addToXml (element, xmlFlags);

    soundClient.addToXml (element, xmlFlags);
}

void SamplerSoundSourceProvider::readXml (const juce::XmlElement* element, int xmlFlags,
                                          juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    // The names are the parameters' identities (and their tags): a damaged child without one
    // must not rename them.
    for (auto* p : {asParameter (&sampleStart), asParameter (&tune), asParameter (&vol), asParameter (&pan)})
    {
        const auto name = p->getName();
        p->loadFromXml (element, xmlFlags, undoManager);
        p->setName (name, true);
    }

    // This path returns before the link is read and does not look at the lock, since the sound
    // itself stays linked.
    if (xmlFlags == XmlFlags::soundSetupPreset)
    {
        applySoundSettings (element, undoManager);
        return;
    }

    // Without a stored reference in the element the current sound stays, instead of being cleared.
    if (!locked.isOn() && soundClient.findXml (element) != nullptr)
        soundClient.loadFromXml (element, xmlFlags, undoManager);
}

void SamplerSoundSourceProvider::applySoundSettings (const juce::XmlElement* element,
                                                     juce::UndoManager* undoManager)
{
    auto* sound = getSound();
    if (sound == nullptr)
        return;

    // Both are copies, taken before the read below can overwrite them in the sound.
    const auto file = sound->getSample().getFile();
    const auto name = sound->getName();

    soundClient.readItemInPlace (element, XmlFlags::soundSetupPreset, undoManager);
    // Renewed after the read, so the id the sound ends up with is not one that came in with the
    // settings. The kept file is loaded next, and the name is set last so that neither the read
    // nor the load decides it.
    sound->renewId();
    sound->loadFile (file, undoManager);
    sound->setName (name, true);
}
