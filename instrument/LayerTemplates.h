#pragma once

#include "Orbolib/core/PresetList.h"

/**
    The process-wide layer templates: the layer presets of the user and factory folders
    ("soundsetup" of the product "Vorn"), which new layers are made from.
*/
class SoundSetupTemplates : public PresetList<Preset>, public juce::DeletedAtShutdown
{
public:
    /** Made on first use under a lock. */
    static SoundSetupTemplates* getInstance();

    /** A later getInstance makes a new list. */
    ~SoundSetupTemplates() override;

private:
    SoundSetupTemplates();

    JUCE_DECLARE_NON_COPYABLE (SoundSetupTemplates)
};
