#pragma once

#include "MultiOverSampler.h"

#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/ChangeTransporter.h"
#include "Orbolib/core/ModulationInfo.h"
#include "Orbolib/core/ModulationSourceProvider.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParameterList.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/PresetList.h"
#include "Orbolib/core/PropertySource.h"
#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/gui/ShownItems.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class MultiFXChain;
class MultiFXChainElementFactory;
class ModulationConnection;
class ModulationSnapshot;
class ModulationTarget;
template <typename> class MultiClientAudioSampleBuffer;

/**
    The base of every effect that sits in an effect chain. It owns the three base parameters
    ("mono", "dry", "wet"), the effect's parameter list, a realtime and an offline oversampler with
    one renderer per channel pair, the buffers of the signal path, a state block for the effect's
    DSP and one modulation record per parameter. A concrete effect supplies its parameters, its DSP
    (processStereoFrames at the processing rate), initState and its factory.

    Before the DSP runs, the curve (its target's buffer) of every parameter that has per-sample
    connections, or that the effect reads per frame (modulatedParameters, curveParameters), holds
    one value per frame the DSP sees: f x n values for a base-rate block of n frames at
    oversampling factor f. The effect reads every other parameter's value once per block.
*/
class MultiFXChainElement : public AudioItem,
                            public ModulationInfo,
                            public MultiOverSampler::Listener,
                            public PropertySource,
                            public ModulationConnectionSource
{
    ORBO_XMLABLE (MultiFXChainElement)

public:
    /** Held per parameter: what combining with the value leaves it unchanged (0 additive, 1 multiplicative).
     */
    struct ModulationRecord
    {
        float modulationOffset = 0.0f;
        float neutral = 0.0f;
    };

    explicit MultiFXChainElement (int stateSize);
    ~MultiFXChainElement() override;

    //==============================================================================
    // XML
    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    // AudioItem
    void listChanged (List* newList) override;
    void detachClients (juce::UndoManager* undoManager) override;

    /** Mutes an element a voice chain may not run, then records, state, voice flags and buffers. */
    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override {}
    juce::String getBaseTypeName() const override { return "routingnode"; }
    juce::String getIconName() const override;
    juce::Component* createEditor() override;
    juce::Component* createComponent() override;
    bool isInterestedInDrag (DragPayload* payload) override;
    void replaceFromDrop (int x, int y, DragPayload* payload) override;

    /** An empty, named component, for views of a kind not built yet. */
    juce::Component* createPlaceholder (const juce::String& what);

    /** The chain element among the dragged objects (the last one dragged), or null. */
    static MultiFXChainElement* getDraggedElement (DragPayload* payload);

    //==============================================================================
    // The element's own slots, in order.
    void addPropertiesTo (juce::PropertyPanel& panel) override;
    virtual void propagateModulationContext();
    virtual int getLatencySamples();
    virtual juce::Array<Parameter*> getMainParameters();
    virtual void sendModulationChange() { sendChangeMessage(); }
    virtual void allocateChannelBuffers();
    virtual juce::Array<ModulationConnection*> getModulationConnections();
    virtual void beginRoutingBlock (juce::AudioBuffer<float>& buffer);
    virtual void endRoutingBlock (juce::AudioBuffer<float>& buffer);
    virtual void resetRenderers();

    /** Sets stateSize pairs at the given address to zero. */
    virtual void initState (__m128d* state);
    virtual bool processesStereo();
    virtual bool hasEvenOutputCount() { return numOutputs % 2 == 0; }

    /** Stores a different configuration and calls channelConfigurationChanged; buffers follow at prepare. */
    virtual void setChannelConfiguration (int newNumInputs, int newNumOutputs);
    virtual juce::Component* createToolbar (void* contextObject)
    {
        juce::ignoreUnused (contextObject);
        return nullptr;
    }
    virtual void channelConfigurationChanged() {}
    virtual juce::Array<MultiFXChain*> getNestedChains() { return {}; }
    juce::String getPropertySectionName() override;
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;
    virtual void* getOptionalObject() { return nullptr; }

    /**
        The effect's own delay of its processed signal in processing-rate frames; delays the dry
        copy. The dry ring is sized for it when the processing rate changes and in latencyChanged.
    */
    virtual int getExtraLatency() { return 0; }

    /**
        An effect calls this off the audio thread after what getExtraLatency or getLatencySamples
        answers changed without a change of the processing rate: the dry ring is sized under the
        oversampler locks before the next block, and the chain re-announces its latency.
    */
    void latencyChanged();

    virtual int getNumInputs() { return numInputs; }
    virtual int getNumOutputs() { return numOutputs; }
    virtual void beforeWriteXml (juce::XmlElement* element, int xmlFlags)
    {
        juce::ignoreUnused (element, xmlFlags);
    }
    virtual void extensionHook() {}

    /** The routing-graph path: channel pairs by the configuration, no curves. Audio thread. */
    virtual void processRoutingBlock (juce::AudioBuffer<float>& buffer);

    /** The effect's DSP on frames at the processing rate; state points to stateSize pairs. Audio thread. */
    virtual void processStereoFrames (SSE2Buffer& frames, __m128d* state)
    {
        juce::ignoreUnused (frames, state);
    }

    /** Channels 0 and 1 to pairs, oversampling, effect, back; no dry/wet, no curves. */
    virtual void processFloatBlock (MultiClientAudioSampleBuffer<float>& buffer, __m128d* state);

    /** Curves for the buffer's sample count, then processFloatBlock with the element's state. */
    virtual void processFloatBlockModulated (MultiClientAudioSampleBuffer<float>& buffer);

    /** The realtime path, in place on a base-rate block: curves, oversampling, effect, dry/wet. Audio thread.
     */
    virtual void processDoubleBlock (SSE2Buffer& block);

    virtual juce::Array<Parameter*> getParameters() { return parameters.getParameters(); }
    virtual juce::Array<Parameter*> getToolbarParameters() { return {}; }
    /** A named run of parameters an editor shows together. */
    struct ParameterGroupInfo
    {
        juce::String name;
        juce::Array<Parameter*> parameters;
    };

    /** One group with an empty name holding getParameters. */
    virtual juce::Array<ParameterGroupInfo> getParameterGroups();
    virtual juce::Component* createGenericEditor (juce::Component* previous);
    virtual juce::Component* createCustomEditor() { return nullptr; }

    /** Told factor x base rate whenever the active oversampler changes; empty in the base. */
    void processingRateChanged (double rate) override { juce::ignoreUnused (rate); }

    //==============================================================================
    // ModulationInfo: a new context reaches the modulated parameters.
    void contextChanged (ModulationInfo& other) override;

    /** A change of the context's modulation list that changed this element's connections is
        announced through sendModulationChange, so that the views of its connections follow. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // ModulationConnectionSource
    juce::Array<ModulationConnection*> getConnections() override { return getModulationConnections(); }

    //==============================================================================
    MultiOverSampler& getActiveOverSampler();
    double getProcessingRate();
    double getSampleRate() const { return sampleRate; }
    int getBlockSize() const { return blockSize; }

    /** Under both oversampler locks, rebinds the renderers and the element's listening. */
    void setOffline (bool shouldBeOffline);
    bool isOffline() const { return offline; }

    MultiFXChain* getChain() const;
    void setChain (MultiFXChain* newChain);
    void listenToParameters();
    bool isAvailableInVoiceChain() const;
    MultiFXChainElementFactory* getElementFactory() const;
    PresetList<Preset>* getPresetList();
    bool isSettingsShown() const { return settingsShown; }
    void toggleSettingsShown();

    /** Records for new parameters, the state block sized to stateSize pairs and initState on it. */
    void allocateState();

    /** Empties the state block and deletes the modulation records (a chain's release). */
    void releaseState();

    int getStateSize() const { return stateSize; }
    SSE2Buffer& getStateBlock() { return stateBlock; }
    ParameterList& getParameterList() { return parameters; }
    const juce::Array<Parameter*>& getModulatedParameters() const { return modulatedParameters; }
    int getNumModulationRecords() const { return modulationRecords.size(); }
    const ModulationRecord& getModulationRecord (int index) const
    {
        return modulationRecords.getReference (index);
    }
    ChangeTransporter& getChangeRelay() { return changeRelay; }

    OnOffParameter& getMono() { return mono; }
    PercentageParameter& getDry() { return *dry; }
    PercentageParameter& getWet() { return *wet; }
    MultiOverSampler& getRealtimeOverSampler() { return realtimeOverSampler; }
    MultiOverSampler& getOfflineOverSampler() { return offlineOverSampler; }
    int getNumRenderers() const { return renderers.size(); }
    int getNumChannelPairBuffers() const { return channelPairBuffers.size(); }
    int getNumInputPairBuffers() const { return inputPairBuffers.size(); }

    /** How many channel-pair buffers the block in progress filled: 1 on the double and float paths. */
    int getNumFilledPairBuffers() const noexcept { return filledPairBuffers; }
    const SSE2Buffer& getDryDelayRing() const { return dryDelayRing; }
    const SSE2Buffer& getWorkBuffer() const { return workBuffer; }

    //==============================================================================
    /**
        Fills the curve of one parameter for numFrames frames: every value the base, then the
        target's per-sample connections. Audio thread; allocates only for a block longer than any
        prepared one.
    */
    static void fillCurve (ModulationTarget& target, float base, int numFrames) noexcept;

    /**
        The one place that reads connection values: adds (or multiplies in) every per-sample
        connection of the target, last to first. A value buffer of S values is read stretched over
        the N curve values (entry k reads s[k S / N]), so a base-rate buffer repeats each value f
        times and nothing is read past its end; a muted source or an empty buffer counts as none.
    */
    static void applyConnections (ModulationTarget& target, double* curve, int numFrames) noexcept;

    /** The same rule over connections a caller copied (a voice keeps its own for a note), combined
        additively or multiplied in against the depth range's maximum. */
    static void applyConnections (ModulationConnection* const* connections, int numConnections, bool additive,
                                  float depthRange, double* curve, int numFrames) noexcept;

    /** The snapshot the calling thread renders with (ModulationSnapshot::ScopedUse), or null. */
    static const ModulationSnapshot* getThreadSnapshot() noexcept;

    /** The realtime curve of every parameter of the list for numFrames frames (last to first). */
    void fillRealtimeCurves (int numFrames) noexcept;

    /**
        The realtime curves a block needs, for numFrames frames: those of parameters with per-sample
        connections and those the effect reads per frame. Audio thread.
    */
    void fillNeededCurves (int numFrames) noexcept;

    /**
        The per-voice path's curves of the parameters of the list outside modulatedParameters,
        filled as in the realtime path, so units that read them find numFrames values.
    */
    void fillUnmodulatedCurves (int numFrames) noexcept;

private:
    /** The curve of the list's parameter i: its audio value with its snapshot offset. */
    void fillListedCurve (int i, int numFrames) noexcept;

protected:
    /** The wet gain, then the dry copy (delayed by getExtraLatency) added to at most the frames. */
    void applyWetDry (SSE2Buffer& frames);

    /** Hears a chain the element holds: its change message (an element in or out, a latency it
        announces) may move the element's latency, which the element then announces in turn. */
    struct NestedChainListener : juce::ChangeListener
    {
        explicit NestedChainListener (MultiFXChainElement& e)
            : element (e)
        {
        }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { element.latencyChanged(); }
        MultiFXChainElement& element;
    };

    ChangeTransporter changeRelay;
    // The connections last announced; the list also changes for other elements' connections.
    ShownItems announcedConnections;
    std::unique_ptr<PercentageParameter> dry;
    std::unique_ptr<PercentageParameter> wet;
    OnOffParameter mono{"mono", false};
    ParameterList parameters;
    juce::Array<Parameter*> modulatedParameters;

    /** Parameters beyond modulatedParameters whose curves processStereoFrames reads per frame. */
    juce::Array<Parameter*> curveParameters;
    juce::Array<XmlAble*> persistentParts;
    juce::OwnedArray<MultiOverSampler::Renderer> renderers;
    SSE2Buffer stateBlock;
    juce::Array<ModulationRecord> modulationRecords;

    /** Objects with a reset operation; resetRenderers resets them, last first. */
    struct Resettable
    {
        virtual ~Resettable() = default;
        virtual void reset() = 0;
    };
    juce::Array<Resettable*> resetList;

    juce::OwnedArray<SSE2Buffer> channelPairBuffers;
    std::unique_ptr<PresetList<Preset>> presetList;
    int numInputs = 0;
    int numOutputs = 0;
    MultiOverSampler realtimeOverSampler{overSamplerLatency};
    MultiOverSampler offlineOverSampler{overSamplerLatency};
    SSE2Buffer dryDelayRing;
    int dryDelayIndex = 0;
    juce::OwnedArray<SSE2Buffer> inputPairBuffers;
    SSE2Buffer dryBuffer;
    SSE2Buffer workBuffer;
    SSE2Buffer floatInputBuffer;
    const int stateSize;

    // Set by each processing path before the DSP runs; buffers past it hold an earlier block.
    int filledPairBuffers = 0;

private:
    static constexpr int overSamplerLatency = 48;

    // Sizes the buffers whenever the processing rate changes; registered after the element, so it
    // runs also for effects whose processingRateChanged does not call the base, and sees what
    // their handler set.
    struct BufferSizer : public MultiOverSampler::Listener
    {
        explicit BufferSizer (MultiFXChainElement& e)
            : owner (e)
        {
        }
        void processingRateChanged (double) override { owner.processingRateApplied(); }
        MultiFXChainElement& owner;
    };

    /** Curves, work, dry, float-input and pair buffers for B x f frames, the ring, the renderers. */
    void sizeBuffers();

    /** The sizer's turn, after the element's own handler: buffers, then a changed latency to the chain. */
    void processingRateApplied();

    void applyWetDry (SSE2Buffer& frames, double wetGain, double dryGain) noexcept;
    void takeDryCopy (const SSE2Buffer& source, double dryGain);
    bool isInVoiceChain() const;
    void rebuildUnmodulatedIndices();

    juce::WeakReference<MultiFXChain> chain;
    bool offline = false;
    bool settingsShown = false;
    double sampleRate = 0.0;
    int blockSize = 0;
    BufferSizer sizer{*this};

    // The latency last told to the chain; changed only under the realtime oversampler's lock.
    int lastLatency = 0;

    // "dry" and "wet" of the routing block in progress, read once at its beginning.
    double routingDryGain = 0.0;
    double routingWetGain = 1.0;

    // Indices into the parameter list of the parameters outside modulatedParameters.
    juce::Array<int> unmodulatedIndices;

    // Per index into the parameter list: the effect reads its curve per frame.
    juce::Array<bool> readsCurve;

    friend class VoiceChainState;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiFXChainElement)
    JUCE_DECLARE_NON_COPYABLE (MultiFXChainElement)
};
