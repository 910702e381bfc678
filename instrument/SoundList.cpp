/*
 * Guards the set of active sounds: the overrides that add, remove or change them take the
 * processing lock and then call the base class. Locks and modulation context may be set before or
 * after a sound joins, so the setters pass them to the sounds already listed, while addItem() and
 * itemAdded() pass them to a newcomer. The two audio walks take no lock themselves and rely on the
 * caller holding it.
 */
#include "SoundList.h"

#include "Orbolib/core/LockSource.h"

SoundList::SoundList() = default;

SoundList::~SoundList() = default;

void SoundList::setLocks (juce::CriticalSection* newProcessingLock, juce::CriticalSection* newCallbackLock)
{
    processingLock = newProcessingLock;
    callbackLock = newCallbackLock;

    for (auto* sound : getTypedItems())
        sound->setLocks (processingLock, callbackLock);
}

juce::CriticalSection& SoundList::getProcessingLock() const
{
    // The same fallback applies until setLocks() has run, so callers can lock without a null
    // check.
    return processingLock != nullptr ? *processingLock : getDefaultLock();
}

// An item that is not a BriskoSound is ignored and stays with the caller. A sound already in the
// list is not prepared again, but still goes on to the base class.
void SoundList::addItem (ListItem* item, int index)
{
    auto* sound = dynamic_cast<BriskoSound*> (item);

    if (sound == nullptr)
        return;

    // The sound reads under the list's locks before it is prepared; it is prepared (and its
    // sample loaded) before the lock is taken, so audio never waits for a file.
    sound->setLocks (processingLock, callbackLock);

    if (!getTypedItems().contains (sound))
        sound->prepare (getBlockSize(), getSampleRate());

    const juce::ScopedLock pl (getProcessingLock());
    TypedAudioItemList<BriskoSound>::addItem (item, index);
}

void SoundList::removeItem (ListItem* item)
{
    const juce::ScopedLock pl (getProcessingLock());
    TypedAudioItemList<BriskoSound>::removeItem (item);
}

void SoundList::updateActive (AudioItem* item, bool remove)
{
    const juce::ScopedLock pl (getProcessingLock());
    TypedAudioItemList<BriskoSound>::updateActive (item, remove);
}

void SoundList::setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems)
{
    const juce::ScopedLock pl (getProcessingLock());
    TypedAudioItemList<BriskoSound>::setActiveItems (audibleItems);
}

AudioItem* SoundList::createNewItem (const juce::XmlElement*)
{
    return new BriskoSound();
}

// Null only clears the stored context; the sounds keep the info they were given earlier.
void SoundList::setModulationInfo (ModulationInfo* info)
{
    context = info;

    if (info != nullptr)
        for (auto* sound : getTypedItems())
            sound->setModulationInfo (*info);
}

void SoundList::itemAdded (BriskoSound* sound)
{
    sound->setLocks (processingLock, callbackLock);

    // A sound read before it joined resolves its stored connections here.
    if (auto* info = context.get())
        sound->setModulationInfo (*info);
}

void SoundList::renderScratchBuffers (int numFrames) noexcept
{
    // getUnchecked() tests no bounds, so the array must not change during the walk.
    const auto& active = getActiveItems();

    for (int i = active.size(); --i >= 0;)
        active.getUnchecked (i)->renderScratch (numFrames);
}

void SoundList::audioBlockFinished() noexcept
{
    for (auto* sound : getActiveItems())
        sound->audioBlockFinished();
}

juce::Array<BriskoSound*> createSoundsFromFiles (const juce::StringArray& files, SoundList& soundList,
                                                 juce::UndoManager* undoManager)
{
    juce::Array<BriskoSound*> sounds;

    for (int i = files.size(); --i >= 0;)
    {
        // A path that is not absolute gives an empty File, yet still adds a sound, so the result
        // has one entry per path. For paths a, b, c the sounds are made and returned as c, b, a.
        const juce::File file (juce::File::isAbsolutePath (files[i]) ? juce::File (files[i]) : juce::File());
        auto* sound = new BriskoSound (file);
        sound->moveToList (&soundList, -1, undoManager);
        sounds.add (sound);
    }

    return sounds;
}
