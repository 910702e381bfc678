#pragma once

#include "AudioItemEditor.h"

/** The editor of a list's last selected item, or "nothing selected". */
class AudioItemListEditorComp : public AudioItemEditor
{
public:
    AudioItemListEditorComp (ListReadInterface* list, bool followWidth, bool followHeight);
    ~AudioItemListEditorComp() override;

    /** Follows the new list's selection instead of the old one's. */
    void setList (ListReadInterface* newList);

    AudioItem* getItemToEdit() override;

    void paintOverChildren (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemListEditorComp)
};
