#pragma once

#include "instrument/Sound.h"
#include "instrument/SoundSourceProvider.h"

#include "Orbolib/core/AudioItemClientListener.h"
#include "Orbolib/core/AudioItemClientTyped.h"
#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/PanParameter.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/TunParameter.h"
#include "Orbolib/core/UISource.h"

#include <atomic>
#include <memory>

class ModulationInfo;
class SamplerResources;
class SamplerSoundSource;

/**
    A layer's sampler settings: which sound of the instrument's sound pool it plays, the four
    per-layer playback parameters ("vol", "pan", "tun", "sampleStart") with their modulation, and
    "locked", which keeps the sound when a preset is applied. Each voice of the layer plays
    through a SamplerSoundSource made here.
*/
class SamplerSoundSourceProvider : public SoundSourceProvider,
                                   public UISource,
                                   public ModulationList::Listener,
                                   public AudioItemClientListener
{
    ORBO_XMLABLE (SamplerSoundSourceProvider)

public:
    /** On the sound pool of the shared resources; no sound yet. */
    explicit SamplerSoundSourceProvider (SamplerResources& resources);

    /** On the given sound pool; no sound yet. */
    explicit SamplerSoundSourceProvider (AudioItemList& soundPool);

    ~SamplerSoundSourceProvider() override;

    //==============================================================================
    /** 0 "vol", 1 "pan", 2 tune, 3 "sampleStart"; null for any other index. */
    Parameter* getParameter (int index) override;
    int getNumParameters() override { return 4; }

    AudioItemClient& getSoundLink() override { return soundClient; }
    OnOffParameter& getSoundLock() override { return locked; }
    Parameter& getSampleStart() override { return sampleStart; }
    Parameter& getVolume() override { return vol; }
    Parameter& getPan() override { return pan; }
    Parameter& getTune() override { return tune; }

    /** The referenced sound, or null. */
    BriskoSound* getSound() const { return soundClient.getTypedItem(); }
    AudioItemClientTyped<BriskoSound>& getSoundClient() { return soundClient; }

    /** A new player reading this provider and its current sound. Message thread. */
    std::unique_ptr<SamplerSoundSource> createSoundSource();

    /** A new player, started with the parameters (may be null). Message thread. */
    std::unique_ptr<SamplerSoundSource> createSource (const VoiceParameterSet* parameters);

    /** "pan", "vol", tune and "sampleStart" leave their context and take this one. */
    void setModulationInfo (ModulationInfo& info);

    /** Selects the referenced sound in its list. */
    void showSelection();

    /** The longest slice the players are sized for (block size times oversampling factor);
        players made afterwards, and those prepared again, allocate nothing below it. */
    void setMaximumSliceFrames (int frames);
    int getMaximumSliceFrames() const noexcept { return maxSliceFrames.load (std::memory_order_relaxed); }

    /** The settings row with the sound's waveform. */
    juce::Component* createUI() override;

    void modulationsChanged (ModulationList*) override {}
    void audioItemClientChanged (AudioItemClient* client, AudioItem* newItem) override;

    /** "vol", "pan", "sampleStart", tune, then the sound reference; "locked" is not written. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** The parameters; then with flags 3 the sound takes the embedded settings and keeps its
        sample and name, otherwise the reference is read unless "locked" is on. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

private:
    void applySoundSettings (const juce::XmlElement* element, juce::UndoManager* undoManager);

    AudioItemClientTyped<BriskoSound> soundClient;
    SimpleParameter sampleStart{"sampleStart", 0.0, 1.0, 0.0};
    TunParameter tune;
    DBParameter vol{"vol", -128.0, 128.0, 0.0};
    PanParameter pan{"pan"};
    OnOffParameter locked{"locked", false};
    std::atomic<int> maxSliceFrames{512};

    JUCE_DECLARE_WEAK_REFERENCEABLE (SamplerSoundSourceProvider)
    JUCE_DECLARE_NON_COPYABLE (SamplerSoundSourceProvider)
};
