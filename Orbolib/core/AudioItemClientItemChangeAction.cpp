/*
 * Applies and reverts a change of reference through setItemNow, which records nothing itself, so
 * the undo manager can replay it.
 */
#include "AudioItemClientItemChangeAction.h"
#include "AudioItem.h"
#include "AudioItemClient.h"

AudioItemClientItemChangeAction::AudioItemClientItemChangeAction (AudioItemClient& c, AudioItem* n)
    : client (&c)
    , oldItem (c.getItem())
    , newItem (n)
{
}

bool AudioItemClientItemChangeAction::perform()
{
    return apply (newItem);
}

bool AudioItemClientItemChangeAction::undo()
{
    return apply (oldItem);
}

bool AudioItemClientItemChangeAction::apply (const juce::WeakReference<AudioItem>& target)
{
    auto* c = client.get();
    // On undo or redo, false makes juce::UndoManager clear its history.
    if (c == nullptr)
        return false;

    c->setItemNow (target.get());
    return true;
}
