#pragma once

#include "Orbolib/core/ParameterListener.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <memory>

class AudioItem;
class AudioItemList;
class AudioPort;
class BusList;
class ModulationInfo;
class ModulationList;
class PortList;
class SoundSourceProvider;
class VoiceGroups;

/**
    What a layer needs of its instrument and the shared resources: the locks, the voice groups,
    the bus list, the modulation list and context, the envelope, LFO and sound lists, the
    instrument node's output ports, and the makers of sound settings and of sounds from files.
    Layers hold it weakly; it hears the layer busses, the layer lists and every layer's
    "predelay", and recomputes the instrument's latency on request.

    Lock order on every thread: callback lock, render lock, a list's lock, a group's lock, a
    pool's lock.
*/
class InstrumentResources : public juce::ChangeListener, public ParameterListener
{
public:
    ~InstrumentResources() override;

    /** The frame's callback lock, which the audio thread holds for a whole block. */
    virtual juce::CriticalSection& getCallbackLock() = 0;

    /** The shared-resources render lock, taken inside the callback lock. */
    virtual juce::CriticalSection& getRenderLock() = 0;

    virtual VoiceGroups* getVoiceGroups() = 0;
    virtual BusList* getBusList() = 0;
    virtual ModulationList* getModulationList() = 0;
    virtual ModulationInfo* getModulationContext() = 0;
    virtual AudioItemList* getEnvelopeList() = 0;
    virtual AudioItemList* getLfoList() = 0;
    virtual AudioItemList* getSoundList() = 0;

    /** The node's output port list, in which a port joins when made; null once the node is gone. */
    virtual PortList* getOutputPortList() = 0;

    /** The output array block processing walks; changed only under the callback lock. */
    virtual juce::Array<AudioPort*>* getWalkedOutputs() = 0;

    /** The samples the instrument delays what reaches this output of its node, for the start
        delay of a layer writing there. Audio thread: no lock, no allocation. */
    virtual int getOutputTargetLatency (const AudioPort& port)
    {
        juce::ignoreUnused (port);
        return 0;
    }

    /** Recomputes the instrument's latency after the active layers changed. */
    virtual void updateLatency() = 0;

    /** New sound settings for a layer. */
    virtual std::unique_ptr<SoundSourceProvider> createSoundSourceProvider() = 0;

    /** New sounds for the files at the end of the sound list, in reverse file order. */
    virtual juce::Array<AudioItem*> createSoundsFromFiles (const juce::StringArray& files,
                                                           juce::UndoManager* undoManager) = 0;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void parameterChanged (Parameter&, juce::UndoManager*) override {}

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (InstrumentResources)
};

/** Both locks in their order for message-thread edits that audio must not see half done. */
class ScopedInstrumentLock
{
public:
    explicit ScopedInstrumentLock (InstrumentResources* resources);
    ~ScopedInstrumentLock();

private:
    juce::CriticalSection* callback = nullptr;
    juce::CriticalSection* render = nullptr;
    JUCE_DECLARE_NON_COPYABLE (ScopedInstrumentLock)
};
