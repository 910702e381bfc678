/*
 * Renders the groups in the active set and keeps a flag in each listed group telling whether it is
 * among them. Changes to the items or the active set run under the callback lock, and a new active
 * set is copied into those flags, which can then be read without the lock.
 */
#include "instrument/VoiceGroupList.h"

VoiceGroups::VoiceGroups()
{
    setMinimumItemCount (1);
}

VoiceGroups::~VoiceGroups()
{
    masterReference.clear();
}

void VoiceGroups::renderVoiceGroups (int startOffset, int numSamples,
                                     const juce::AudioPlayHead::PositionInfo& transport, bool lastSlice)
{
    const auto& active = getActiveItems();
    // The two numbers swap places here: this method takes the offset first, the group takes the
    // sample count first.
    for (int i = active.size(); --i >= 0;)
        active.getUnchecked (i)->renderVoiceGroup (numSamples, startOffset, transport, lastSlice);
}

VoiceGroup* VoiceGroups::createNewItem (const juce::XmlElement*)
{
    return new VoiceGroup();
}

bool VoiceGroups::anyVoiceActive() const
{
    // Looks at inactive groups too, through their atomic counts, so it takes no group's lock.
    for (auto* group : getTypedItems())
        if (group->getActiveVoiceCount() > 0)
            return true;

    return false;
}


// The callback lock before the list's own: the mute/solo set recomputes inside an insertion.
void VoiceGroups::addItem (ListItem* item, int index)
{
    const juce::ScopedLock sl (*callbackLock);
    TypedAudioItemList<VoiceGroup>::addItem (item, index);
}

void VoiceGroups::removeItem (ListItem* item)
{
    const juce::ScopedLock sl (*callbackLock);
    TypedAudioItemList<VoiceGroup>::removeItem (item);
    // publishRendered walks the listed groups, so a group that has left the list must have its
    // flag cleared here.
    if (auto* group = dynamic_cast<VoiceGroup*> (item))
        group->setRendered (false);
}

void VoiceGroups::updateActive (AudioItem* item, bool remove)
{
    const juce::ScopedLock sl (*callbackLock);
    TypedAudioItemList<VoiceGroup>::updateActive (item, remove);
    publishRendered();
}

void VoiceGroups::setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems)
{
    const juce::ScopedLock sl (*callbackLock);
    TypedAudioItemList<VoiceGroup>::setActiveItems (audibleItems);
    publishRendered();
}

void VoiceGroups::publishRendered()
{
    for (auto* group : getTypedItems())
        group->setRendered (getActiveItems().contains (group));
}
