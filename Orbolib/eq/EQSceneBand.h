#pragma once

#include "Dependency.h"
#include "EQSceneInterface.h"
#include "SideChainSource.h"
#include "SpectralTransformer.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParameterTextReader.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/fx/BandFilterState.h"
#include "Orbolib/fx/EQBand.h"
#include "Orbolib/fx/StripComp.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Dsp
{
class ButterworthFilter;
}

class EQSceneBandFactory;

/** The boost ratio: a width without owner that carries its own name. */
class BoostRatioParameter : public BiquadWidthParameter
{
public:
    BoostRatioParameter()
        : BiquadWidthParameter (nullptr)
    {
    }

    juce::String getName() const override { return "boostRatio"; }
};

/**
    One band of an EQ scene: a smoothed biquad (or, for the steep pass types, a smoothed Butterworth
    design) that can run through its own linear-phase engine and be faded in or out by the level of
    a side chain (its own input, the element's second input pair or another instance's block).

    Threads: the audio thread runs process under the scene's band-list lock. Parameter changes may
    come from any thread (host automation on the audio thread): the coefficients follow at once,
    while the structural steps (design rebuild, engine spectrum and state, delays, enabled flags,
    change messages) run on the message thread, deferred through the notifier when needed.
*/
class EQSceneBand : public EQBand,
                    public ParameterTextReader,
                    public Dependency,
                    public SpectralTransformer::Source,
                    private AsyncNotifier::Receiver
{
public:
    /** The engine order every band starts with. */
    static constexpr int defaultEngineOrder = 13;

    explicit EQSceneBand (bool withDetector = true);
    ~EQSceneBand() override;

    /** Copies a default band's state into the band (preset flags, with undo). */
    static void resetToDefaults (EQSceneBand& band, juce::UndoManager* undoManager);

    /**
        Decides the runs of a scene's bands: the first processed static linear-phase band after the
        start or a processed dynamic band heads a run and filters it with its engine; the others of
        the run keep theirs off. A linear-phase dynamic band runs its own engine. Every head and
        every such dynamic band takes a fresh spectrum. Message thread.
    */
    static void regroupLinearPhaseBands (EQSceneInterface& scene);

    //==============================================================================
    void setScene (EQSceneInterface* scene);
    EQSceneInterface* getScene() const { return scene.get(); }

    void setBandPassDetector (bool on);
    bool hasBandPassDetector() const { return detector != nullptr; }
    EQSceneBand* getBandPassDetector() const { return detector.get(); }

    void setExternalSideChain (bool on);
    bool usesExternalSideChain() const { return externalSideChain.load(); }

    /** Stores the name and takes the instance's source from the scene (none for an empty name). Message thread. */
    void setSideChainSource (const juce::String& instanceName);
    const juce::String& getSideChainSourceName() const { return sideChainSourceName; }
    bool hasSideChainSource() const { return sideChainSourceName.isNotEmpty(); }

    /** Asks the scene again for the named source (the registry changed). Message thread. */
    void refreshSideChainSource();

    /** The source in use, or null. Message thread. */
    SideChainSource::Ptr getSideChainSource() const;

    void setPopupState (juce::uint8 state) { popupState = state; }
    juce::uint8 getPopupState() const { return popupState; }
    void setListenBand (juce::uint8 mark);
    bool isListenBand() const { return listenBand != 0; }

    bool isLinearPhase() const;
    bool isDynamic() const;
    bool usesOwnSpectralPath() const;
    bool isInTransition() const { return transition.load(); }

    /** Whether the band heads a run of static linear-phase bands (regroupLinearPhaseBands). */
    bool isRunHead() const { return runHead.load(); }

    /** The engine's delay while the band reports it, else 0. */
    int getEngineLatency() const;

    /** The engine order asked is above what the engine runs. */
    bool isOrderLimited() const { return engine.isOrderLimited(); }

    SpectralTransformer& getEngine() { return engine; }
    StripComp& getDetector() { return comp; }

    /** The first mix value of the last block, for the graph. Any thread. */
    float getFirstMixValue() const { return firstMix.load (std::memory_order_relaxed); }

    double getProcessingRateValue() const { return processingRate.load(); }

    //==============================================================================
    // Parameters
    SimpleParameter& getLinearPhase() { return linearPhase; }
    OnOffParameter& getBypassDynamics() { return bypassDynamics; }
    PercentageParameter& getRatio() { return ratio; }
    BoostRatioParameter& getBoostRatio() { return boostRatio; }
    DBParameter& getRange() { return range; }

    //==============================================================================
    // Limited uses of restored values
    int getChannelIndex() const;
    int getLimitedBandType() const;
    double getRatioValue() const;
    double getRangeDecibels() const;
    double getBoostRatioWidth() const;

    //==============================================================================
    // EQBand / BiquadPeakEQCoeffs
    void processingRateChanged (double rate) override;
    void recalculate (Parameter* changed) override;
    using EQBand::recalculate;
    double getGainRange() const override;
    double getGainDecibels() const override;
    double getMinFrequency() const override;
    double getMaxFrequency() const override;
    double getMagnitudeForFrequency (double f) const override;

    /** Off the message thread the icons follow with the deferred steps (setting one sends a message). */
    void updateIconNames() override;

    /** The Q the coefficients use: see the band type and the scene's scaleQ. */
    double getEffectiveQ() const { return widthFor (getLimitedBandType()); }

    bool isShownInGraph() const;
    bool isProcessed() const;

    /** The graph's y (0..1) of position x, with the dynamics' current fade when asked. */
    double getResponseY (double x, bool withDynamics) const;

    /** The typed dB over the scene's scale. */
    double textToValue (Parameter& parameter, const juce::String& text) override;
    double textToGain (Parameter& parameter, const juce::String& text) { return textToValue (parameter, text); }

    // Dependency
    bool dependsOn (const DependecyNode& node) const override;

    // SpectralTransformer::Source
    void fillSpectrum (SSE2Buffer& leftRight, SSE2Buffer& midSide) override;

    /** Detaches the clients and moves the band into the scene's trash; a linear-phase band runs out its engine. */
    void removeToTrash (juce::UndoManager* undoManager) override;

    // MuteSoloItem
    void audibleChanged() override;

    // XML
    void beforeWriteXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** The band's row in the band list. */
    juce::Component* createComponent() override;
    /** The band's one-row editor. */
    juce::Component* createEditorComponent() override;

    //==============================================================================
    /** The band's block processing in place. Audio thread, band-list lock held. */
    void process (SSE2Buffer& block) noexcept;

    /** Sizes the block buffers for blocks of that many frames. Message thread. */
    void prepareBuffers (int frames);

    /** Runs the deferred structural steps now when some are waiting. Message thread. */
    void handleNotification() override;

protected:
    double widthFor (int t) const override;
    void publish (const Derived& derived, std::uint32_t generation) override;

private:
    /** What the audio thread reads of a recalculation, swapped under the coefficient lock. */
    struct Targets
    {
        double amplitude = 1.0;
        double angularFrequency = 0.0;
        double width = 1.0;
        int type = 0;
        int channel = 0;
        Coefficients coefficients;
    };

    enum Step : int
    {
        stepStructure = 1,
        stepTypeChanged = 2,
        stepLinearPhaseChanged = 4,
        stepChangeMessage = 8,
        stepRegroup = 16
    };

    // Message thread: the steps after the coefficients.
    void runStructuralSteps (int steps);
    void rebuildDesign();
    void pushDesignParameters();
    void resizeDelays();
    void updateEnabledStates();
    void prepareDetector();
    juce::CriticalSection& getBandListLock() const;
    void swapSideChainSource (SideChainSource::Ptr newSource);

    // Audio thread
    void staticFilter (SSE2Buffer& block) noexcept;
    void minimumPhaseFilter (SSE2Buffer& block) noexcept;
    void linearPhaseFilter (SSE2Buffer& block) noexcept;
    void smoothedBiquad (SSE2Buffer& frames, const Targets& t) noexcept;
    void fillSideChain (const SSE2Buffer& block, int n) noexcept;
    static void exchangeWithRing (SSE2Buffer& frames, int n, SSE2Buffer& ring, int& position) noexcept;

    SimpleParameter linearPhase{"linearPhase", 0.0, 1.0, 0.0};
    OnOffParameter bypassDynamics{"bypassDynamics", false};
    PercentageParameter ratio{"ratio", 0.0, -1.0, 1.0};
    BoostRatioParameter boostRatio;
    DBParameter range{"range", -50.0, 50.0, 0.0};

    StripComp comp;
    SpectralTransformer engine{defaultEngineOrder};
    std::unique_ptr<Dsp::ButterworthFilter> design;

    juce::uint8 popupState = 1;
    juce::uint8 listenBand = 0;
    std::atomic<bool> transition{false};
    std::atomic<bool> runHead{false};

    SSE2Buffer sideChainDelay;
    int sideChainDelayPosition = 0;
    SSE2Buffer dryDelay;
    int dryDelayPosition = 0;

    std::atomic<bool> externalSideChain{false};
    juce::String sideChainSourceName;
    SideChainSource::Ptr sideChainSource; // swapped under the band-list lock
    std::uint64_t lastSideChainSequence = 0;

    std::atomic<double> processingRate{0.0};
    std::unique_ptr<EQSceneBand> detector;

    SSE2Buffer work, detectorOutput, mixBuffer{1}, sideChainBuffer;
    std::atomic<float> firstMix{1.0f};
    BandFilterState filterState{this};
    Targets targets;

    juce::WeakReference<EQSceneInterface> scene;
    juce::CriticalSection ownLock; // the band-list lock while the band has no scene
    std::atomic<int> pendingSteps{0};

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQSceneBand)
    JUCE_DECLARE_NON_COPYABLE (EQSceneBand)
};

/** Makes scene bands (with a band-pass detector); made from the menu it asks for the band type first. */
class EQSceneBandFactory : public MultiFXChainElementFactoryT<EQSceneBand>
{
public:
    EQSceneBandFactory();

    XmlAbleFactoryProduct* createInstance (const juce::XmlElement* element) override;
};
