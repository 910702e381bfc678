#pragma once

#include "instrument/VoiceGroup.h"

#include "Orbolib/core/TypedAudioItemList.h"

/**
    The instrument's voice groups. Pads and layers refer to its groups; the block render renders
    the active groups once per sub-block. It never stays empty once a reference needs a group.
*/
class VoiceGroups : public TypedAudioItemList<VoiceGroup>
{
    ORBO_XMLABLE (VoiceGroups)

public:
    VoiceGroups();
    ~VoiceGroups() override;

    /** Renders every active group, last first. Audio thread, inside the render lock. */
    void renderVoiceGroups (int startOffset, int numSamples, const juce::AudioPlayHead::PositionInfo& transport,
                            bool lastSlice);

    /** A new group; the list reads the element afterwards. */
    VoiceGroup* createNewItem (const juce::XmlElement* element) override;

    /** True when any group has an active voice. */
    bool anyVoiceActive() const;

    /** The lock the block render holds; the active groups change only under it. */
    void setCallbackLock (juce::CriticalSection* lock) { callbackLock = lock; }

    void addItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;
    void updateActive (AudioItem* item, bool remove) override;
    void setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems) override;

private:
    void publishRendered();

    juce::CriticalSection ownLock;
    juce::CriticalSection* callbackLock = &ownLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VoiceGroups)
    JUCE_DECLARE_NON_COPYABLE (VoiceGroups)
};
