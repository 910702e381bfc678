#pragma once

#include "Orbolib/core/AudioItemClient.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParameterSource.h"
#include "Orbolib/core/XmlAble.h"

/**
    A layer's sound-source settings: the "sound" link, the "locked" switch that keeps the sound
    when a preset is applied, sample start, volume, pan and tune. The layer writes them into its
    own element and reads them from it, and hears their change messages.
*/
class SoundSourceProvider : public virtual XmlAble, public ParameterSource
{
public:
    SoundSourceProvider() = default;
    ~SoundSourceProvider() override;

    /** The link to the layer's sound in the instrument's sound list. */
    virtual AudioItemClient& getSoundLink() = 0;

    /** "locked" (label "lock"): while on, an applied preset keeps the sound. */
    virtual OnOffParameter& getSoundLock() = 0;

    virtual Parameter& getSampleStart() = 0;
    virtual Parameter& getVolume() = 0;
    virtual Parameter& getPan() = 0;
    virtual Parameter& getTune() = 0;

    /** Follows a change of the linked sound. */
    virtual void update() {}

    /**
        Every connection of every parameter removed, last parameter first (undoably with an undo
        manager); then a sound that only this link uses goes to the trash (only with an undo
        manager, so undo brings it back).
    */
    virtual void removeAllModulations (juce::UndoManager* undoManager);

    int getNumParameters() override { return 4; }
    Parameter* getParameter (int index) override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SoundSourceProvider)
};
