/*
 * Maps indices to four shared parameters and strips their modulations, after which an unshared
 * sound can go to the trash.
 */
#include "instrument/SoundSourceProvider.h"

#include "Orbolib/core/AudioItem.h"

SoundSourceProvider::~SoundSourceProvider()
{
    masterReference.clear();
}

Parameter* SoundSourceProvider::getParameter (int index)
{
    switch (index)
    {
        case 0: return &getSampleStart();
        case 1: return &getVolume();
        case 2: return &getPan();
        case 3: return &getTune();
        default: return nullptr;
    }
}

void SoundSourceProvider::removeAllModulations (juce::UndoManager* undoManager)
{
    for (int i = getNumParameters(); --i >= 0;)
        if (auto* p = getParameter (i))
            p->removeAllConnections (undoManager);

    // A sound with other clients stays, as does any sound when there is no undo manager.
    auto& link = getSoundLink();
    if (undoManager != nullptr && link.getItem() != nullptr && link.isOnlyClientOfItem())
        link.getItem()->removeToTrash (undoManager);
}
