#pragma once

#include "instrument/InstrumentResources.h"
#include "instrument/SoundList.h"
#include "instrument/SoundModulationList.h"
#include "instrument/VoiceGroupList.h"

#include "Orbolib/modulation/ClassicModulationSources.h"

#include <memory>

class OrboHistory;
class SoundSourceProvider;

/** Holds the render lock; a base before the sources so the lock outlives the connection list. */
class SamplerRenderLockHolder
{
protected:
    juce::CriticalSection renderLock;
};

/**
    The pool every pad and layer of the instrument shares: the sounds, the voice groups, every
    modulation source and the connection list, whose lock is the render lock.

    Lock order: the frame's callback lock, the render lock, a list's lock, a group's lock, a
    pool's lock. XML, setHistory, prepare and release run on the message thread while audio is
    suspended; processSlice runs on the audio thread under the render lock.
*/
class SamplerResources : private SamplerRenderLockHolder, public ClassicModulationSources
{
    ORBO_XMLABLE (SamplerResources)

public:
    explicit SamplerResources (OrboFrame* frame);
    ~SamplerResources() override;

    void prepare (int blockSize, double sampleRate);
    void releaseResources();

    /** Sounds, voice groups (one stays) and modulation sources, in the history. Message thread. */
    void clear (juce::UndoManager* undoManager);

    /** Host and modulation sources for the slice, then the sounds' scratch outputs. Audio thread,
        under the render lock; allocates nothing once prepared. */
    void processSlice (int numFrames, const juce::AudioPlayHead::PositionInfo& transport);

    /** The undo history of the MIDI sources, LFOs, envelopes, sounds and voice groups. */
    void setHistory (OrboHistory* history);
    OrboHistory* getHistory() const;

    VoiceGroups& getVoiceGroups() { return *voiceGroups; }
    SoundList& getSoundList() { return *soundList; }
    MidiRemoteHub& getMidiSources() { return getMidiRemoteHub(); }

    /** The sound modulation list, which replaced the base's list at construction. */
    ModulationList& getModulationList() override;
    BriskoSoundModulationList& getSoundModulationList();

    /** The sound modulation list's lock. */
    juce::CriticalSection& getRenderLock() { return renderLock; }

    /** New sampler settings for a layer. */
    std::unique_ptr<SoundSourceProvider> createSoundSourceProvider();

    /** New sounds for the files at the end of the sound list, in reverse file order. */
    juce::Array<AudioItem*> createSoundsFromFiles (const juce::StringArray& files,
                                                   juce::UndoManager* undoManager);

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

private:
    std::unique_ptr<VoiceGroups> voiceGroups;
    std::unique_ptr<SoundList> soundList;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SamplerResources)
    JUCE_DECLARE_NON_COPYABLE (SamplerResources)
};

/**
    The layers' resources seam served by the shared resources: groups, connections, context,
    source and sound lists, the render lock and the makers. The frame's parts (callback lock,
    bus list, output ports, latency) are the instrument node's, which derives from this.
*/
class SamplerInstrumentResources : public InstrumentResources
{
public:
    explicit SamplerInstrumentResources (SamplerResources& resources);
    ~SamplerInstrumentResources() override;

    SamplerResources& getSamplerResources() { return resources; }

    juce::CriticalSection& getRenderLock() override;
    VoiceGroups* getVoiceGroups() override;
    ModulationList* getModulationList() override;
    ModulationInfo* getModulationContext() override;
    AudioItemList* getEnvelopeList() override;
    AudioItemList* getLfoList() override;
    AudioItemList* getSoundList() override;
    std::unique_ptr<SoundSourceProvider> createSoundSourceProvider() override;
    juce::Array<AudioItem*> createSoundsFromFiles (const juce::StringArray& files,
                                                   juce::UndoManager* undoManager) override;

private:
    SamplerResources& resources;
};
