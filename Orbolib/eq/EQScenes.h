#pragma once

#include "Dependency.h"
#include "EQSceneHolder.h"
#include "SideChainSource.h"
#include "SpectralTransformer.h"

#include "Orbolib/analyser/omnilensIO.h"
#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParameterListener.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/SimpleColorableObject.h"
#include "Orbolib/core/SteppedParameter.h"
#include "Orbolib/fx/Meter.h"
#include "Orbolib/fx/MultiFXChainElement.h"
#include "Orbolib/fx/MultiFXChainElementFactory.h"

#include <memory>

class EQScenesChildren;

/**
    The dynamic EQ as one chain element ("Mirvalde"): one scene between two saturation stages,
    the "pre" and "post" taps, the references to other instances, a parent link and the settings
    the editor uses as defaults. An element made by its factory registers in EQInstanceList.

    Locks, outermost first, on every path: the realtime and the offline oversampler lock, the
    element lock, the scene's band-list lock, a band's engine locks. Message-thread edits that
    reach what blocks read (readXml, Alt-edits of shared settings, a new engine order) take them
    in the same order.

    Side chains: a registered element copies its processed frames into its own reference-counted
    source after each scene block; bands of other instances hold that source, resolved by name on
    the message thread (registry changes, loads). The audio thread never reads the registry.
*/
class EQScenes : public MultiFXChainElement,
                 public SpectralTransformer::Source,
                 public SimpleColorableObject,
                 public Dependency,
                 public DependecyNode,
                 public LockSource,
                 public ParameterListener
{
public:
    class Factory : public MultiFXChainElementFactory
    {
    public:
        Factory()
            : MultiFXChainElementFactory ("Mirvalde")
        {
        }

        /** A registered instance. */
        XmlAbleFactoryProduct* createInstance (const juce::XmlElement*) override
        {
            return new EQScenes (true);
        }
        juce::String getDisplayName() const override { return "Mirvalde"; }
    };

    /** A registered instance is found by the others; a private one resolves references to itself. */
    explicit EQScenes (bool registered);

    /** Leaves the registry first (its listeners still see every member), then marks its source gone. */
    ~EQScenes() override;

    //==============================================================================
    // Persistence: "eqscenes" with "type" "eqscenes".
    static const juce::String& getXmlClassName();
    void addToXml (juce::XmlElement* parent, int xmlFlags) override;

    /** Takes the child's "id" only for a full state (flags 0); readXml then renews a taken one. */
    void loadFromXml (const juce::XmlElement* parent, int xmlFlags, juce::UndoManager* undoManager) override;
    std::unique_ptr<juce::XmlElement> createXml() override;
    juce::String getTagName() const override;
    juce::XmlElement* findXml (const juce::XmlElement* parent) const override;
    juce::String getTypeName() const override;

    /** References, element base, scene, the settings, taps, lock, "parent", "color", "name". */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /**
        Full state (0): identity, name, base, scene, settings, taps, parent, references, colour.
        Any other flags: only the scene and the five defaults. Reads a copy: the caller's element
        stays as it was. With an undo manager the read is one step that holds this instance weakly.
    */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    //==============================================================================
    // Element contract
    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override {}

    /** Re-prepares scene, bands, stages, taps, tap buffer and side-chain source under the locks. */
    void processingRateChanged (double rate) override;

    /** The oversampler's latency plus the scene's over the factor (integer division). */
    int getLatencySamples() override;

    /** The scene's latency in processing-rate frames: the dry through waits for the wet as long. */
    int getExtraLatency() override { return getScene().getLatencySamples(); }

    /** Pre tap, scene, side-chain copy, gain, post tap, listen. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** The base's routing block (always), then the meter; a muted registration clears. Audio thread. */
    void processRoutingBlock (juce::AudioBuffer<float>& buffer) override;
    void beginRoutingBlock (juce::AudioBuffer<float>& buffer) override;
    void endRoutingBlock (juce::AudioBuffer<float>& buffer) override;

    /** The editor without its border, in the element's frame. */
    juce::Component* createEditor() override;
    juce::Component* createCustomEditor() override;
    juce::Component* createGenericEditor (juce::Component* previous) override;
    /** The context is a MultiFxProduct::ToolbarContext; without a living product, null. */
    juce::Component* createToolbar (void* context) override;
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    //==============================================================================
    /** The element lock. */
    juce::CriticalSection& getLock() override { return elementLock; }

    /** The unique-name rule: name, else name + the first free counter from 1. */
    void setName (const juce::String& newName, bool force) override;
    using SimpleNamableObject::setName;

    /** Under the element lock: the element-level engine takes the scene's spectrum (it filters nothing). */
    void updateSpectralPath();

    // SpectralTransformer::Source: the static linear-phase bands' product per channel.
    void fillSpectrum (SSE2Buffer& leftRight, SSE2Buffer& midSide) override;

    //==============================================================================
    // Instances
    bool isRegistered() const { return registered; }

    /** The parent: the cached one while it lives, else the last other registered instance of the stored id.
     */
    EQScenes* getParentScenes();
    const juce::Uuid& getParentId() const { return parentId; }
    void setParentScenes (EQScenes* newParent);

    /** The scene's bands that are dependencies (last first), then the instances whose parents reach this. */
    juce::Array<Dependency*> getDependencies() const override;

    /** Whether the node is one of the dependencies or one of them depends on it; ends on cycles. */
    bool dependsOn (const DependecyNode& node) const override;

    /** Published under the element lock, so a block never sees the array change. */
    void setChildInstances (const juce::Array<EQScenes*>& children);
    juce::Array<EQScenes*> getChildInstances() const;

    /** The source this instance fills (null for a private one). */
    SideChainSource::Ptr getOwnSideChainSource() const { return sideChainSource; }

    /** The source of the registered instance of that name (null: none, or this one). Message thread. */
    SideChainSource::Ptr findSideChainSource (const juce::String& instanceName) const;

    /** Every band asks again for its named source. Message thread. */
    void refreshSideChainSources();

    /** The element base's second channel-pair buffer, only when this block filled it. Audio thread. */
    const SSE2Buffer* getSecondPairBuffer() const;

    /** The colour the editor draws an instance in for a channel (-1 all). */
    juce::Colour getDisplayColour (int channel);

    /** The channel's default colour (-1 all) while the owner has no reference selected and empty
        curve and analyser selections, else the target's colour (the default without a target). */
    static juce::Colour getDisplayColour (EQScenes* owner, int channel, EQScenes* target);

    /** Runs an edit under this instance's own locks, taken as its blocks take them; an editor of
        another instance edits this one only so. Message thread. */
    void performLocked (const std::function<void()>& edit);

    /** Input saturation type, output saturation type, dotScale, the two oversamplers' four settings each. */
    const juce::Array<Parameter*>& getSharedSettings() const { return sharedSettings; }

    /** Changes made while Alt is held reach every registered instance, each as its own undo step. */
    void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) override;

    /** The registry changed: bands resolve their sources again. Message thread. */
    void registryChanged();

    /** The scene's bands changed in a way that may move its latency; a changed one is announced
        to the chain at the next poll on the message thread. Any thread, under any lock. */
    void sceneLatencyMayHaveChanged() noexcept { latencyCheck.requestNotification(); }

    //==============================================================================
    EQScene& getScene() { return holder.getScene(); }
    EQSceneHolder& getHolder() { return holder; }
    omnilensIO& getTaps() { return *taps; }
    EQScenesChildren& getReferences() { return *references; }
    SpectralTransformer& getSpectralEngine() { return spectralEngine; }
    Meter& getInputMeter() { return inputMeter; }
    MuteSoloItem* getRegistrationItem() const { return registrationItem.get(); }
    double getProcessingRateValue() const { return processingRate; }

    OnOffParameter& getBandlist() { return bandlist; }
    OnOffParameter& getLinPhase() { return linPhase; }
    OnOffParameter& getInvertQWheel() { return invertQWheel; }
    OnOffParameter& getIsMaster() { return isMaster; }
    OnOffParameter& getMonitorFollowChannel() { return monitorFollowChannel; }
    OnOffParameter& getMonitorLegacyMode() { return monitorLegacyMode; }
    PercentageParameter& getGridContrast() { return gridContrast; }
    PercentageParameter& getGainQInteraction() { return gainQInteraction; }
    BiquadWidthParameter& getDefaultQ() { return defaultQ; }
    BoostRatioParameter& getBoostRatio() { return boostRatio; }
    PercentageParameter& getDotScale() { return dotScale; }
    OnOffParameter& getShowPopUps() { return showPopUps; }
    OnOffParameter& getChooseOnCreate() { return chooseOnCreate; }
    SteppedParameter& getReferenceGroup() { return referenceGroup; }
    OnOffParameter& getLinearPhase() { return linearPhase; }
    OnOffParameter& getLockParameter() { return lock; }

private:
    class SharedSettingChange;
    class StateChange;

    void registerInstance();
    void chooseRandomColour();
    void sendRegistryChange();
    void prepareForRate (double rate);
    void pushTap (omnilens& tap, const SSE2Buffer& frames, int numFrames, double gain) noexcept;
    void writeBack (SSE2Buffer& frames, int numFrames) noexcept;
    bool dependsOn (const DependecyNode& node, juce::Array<const EQScenes*>& visited) const;
    void announceLatencyIfChanged();

    OnOffParameter bandlist{"bandlist", false};
    OnOffParameter linPhase{"linPhase", false};
    OnOffParameter invertQWheel{"invertQWheel", false};
    OnOffParameter isMaster{"isMaster", false};
    OnOffParameter monitorFollowChannel{"monitorFollowChannel", false};
    OnOffParameter monitorLegacyMode{"monitorLegacyMode", false};
    PercentageParameter gridContrast{"gridContrast", 0.2, 0.0, 1.0};
    PercentageParameter gainQInteraction{"gainQInteraction", 0.0, 0.0, 2.0};
    BiquadWidthParameter defaultQ{nullptr};
    BoostRatioParameter boostRatio;
    PercentageParameter dotScale{"dotScale", 1.0, 0.0, 2.0};
    juce::Array<Parameter*> sharedSettings;
    OnOffParameter showPopUps{"showPopUps", false};
    OnOffParameter chooseOnCreate{"chooseOnCreate", false};
    SteppedParameter referenceGroup;
    OnOffParameter linearPhase{"linearPhase", false};
    OnOffParameter lock{"lock", false};
    SpectralTransformer spectralEngine{13};
    Meter inputMeter;
    std::unique_ptr<MuteSoloItem> registrationItem;
    juce::WeakReference<EQScenes> parent;
    juce::Uuid parentId{juce::Uuid::null()};
    double processingRate = 0.0;
    juce::AudioBuffer<float> tapBuffer{2, 0};
    juce::CriticalSection elementLock;
    std::unique_ptr<omnilensIO> taps;
    SideChainSource::Ptr sideChainSource;
    juce::Array<EQScenes*> childInstances; // element lock
    EQSceneHolder holder;
    const bool registered;
    bool inRoutingBlock = false; // between begin and end of a routing block; element lock

    struct RegistryListener : juce::ChangeListener
    {
        explicit RegistryListener (EQScenes& e)
            : owner (e)
        {
        }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { owner.registryChanged(); }
        EQScenes& owner;
    };
    RegistryListener registryListener{*this};

    int announcedLatency = -1;
    AsyncNotifier::Call latencyCheck{[this] { announceLatencyIfChanged(); }};

    // Destroyed first: it leaves the registry and the band lists while scene and taps still live.
    std::unique_ptr<EQScenesChildren> references;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQScenes)
    JUCE_DECLARE_NON_COPYABLE (EQScenes)
};
