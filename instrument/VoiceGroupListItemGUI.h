#pragma once

#include "instrument/VoiceRead.h"

#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/ToolbarSlider.h"

class VoiceGroup;

/**
    The row of one voice group: the kit's mute, solo, name and delete, then the voice meter (which
    also sets the limit) and the choke-fade slider, each a square of the row's height. It does not
    follow the group's change messages; it is made again when it has to show more. Message thread.
*/
class VoiceGroupListItemGUI : public AudioItemComp, public juce::Label::Listener
{
public:
    static constexpr int rowHeight = 30;

    explicit VoiceGroupListItemGUI (VoiceGroup& group);
    ~VoiceGroupListItemGUI() override;

    VoiceRead& getMeter() { return meter; }
    ToolbarSlider& getFadeSlider() { return fade; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void childBoundsChanged (juce::Component*) override {}
    void labelTextChanged (juce::Label*) override {}

private:
    juce::WeakReference<VoiceGroup> group;
    ToolbarSlider fade;
    VoiceRead meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceGroupListItemGUI)
};
