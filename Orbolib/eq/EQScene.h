#pragma once

#include "EQSceneBand.h"
#include "EQSceneInterface.h"

#include "Orbolib/analyser/ChannelSwitches.h"
#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/ChangeTransporter.h"
#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/ParameterListener.h"
#include "Orbolib/core/ParameterSource.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/SimpleOwnedList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/TypedAudioItemList.h"
#include "Orbolib/fx/Saturation.h"

#include <memory>

class EQScenes;

/**
    One EQ curve: the ordered list of its bands, the scene-wide parameters, the "proc", "view" and
    "listen" switches, an input and an output saturation stage, a private listen band, and the
    mapping between the frequency/gain graph and band values.

    Locks: the band list's lock is the scene lock. process holds it for the whole block on the
    audio thread; the element around the scene holds its own lock outside it. Restored "scale",
    "scaleQ" and "gain" are used limited to their ranges.
*/
class EQScene : public AudioItem,
                public ParamaterRecalculator,
                public TypedAudioItemList<EQSceneBand>,
                public EQSceneInterface,
                public ParameterSource,
                public ParameterListener
{
    ORBO_XMLABLE (EQScene)

public:
    static constexpr double maxFrequency = 22000.0;
    static constexpr double minFrequency = 10.0;

    /** The owner gives the band defaults, the display frequency ratio and the element's sizes. */
    explicit EQScene (EQScenes* owner);
    ~EQScene() override;

    //==============================================================================
    /** Input stage, bands of the processing array, output stage, listen band, in place. Audio thread. */
    void process (SSE2Buffer& block) noexcept;

    /**
        Prepares bands, stages and listen band for blocks of up to maximumFrames frames at the
        (processing) rate and rebuilds the processing array. Message thread.
    */
    void prepare (int maximumFrames, double rate) override;
    void releaseResources() override;

    /** The sum of the latencies of the bands of the processing array, at the processing rate. */
    int getLatencySamples() const;

    /** With true: a band uses its own spectral path; with false: one does while it is not dynamic. */
    bool hasDynamicOrLinearBands (bool withDynamic) const;

    /** An active band has "linearPhase" off. */
    bool hasMinimumPhaseBands() const;

    //==============================================================================
    /**
        A new band of the (clamped) type at the frequency and normalised gain, with the owner's
        defaults; with Ctrl held (and "choose filter type on create" off) the type comes from the
        band type's menu, applied through applyTypeMenuChoice. Callers that chose the type (and
        may hold a lock) pass typeMenu false: no menu then, Shift still flips linear phase.
    */
    EQSceneBand* addBand (juce::UndoManager* undoManager, int type, double frequency, double gain,
                          bool typeMenu = true);

    /** Shows addBand's type menu; tests replace it, as they never run a modal loop. */
    std::function<int (juce::PopupMenu&)> showTypeMenu;

    /** The band type menu addBand shows (ids from 1). */
    static void fillTypeMenu (juce::PopupMenu& menu, EQSceneBand& band);

    /** Applies a result of fillTypeMenu's menu; 0 does nothing. */
    static void applyTypeMenuChoice (int result, EQSceneBand& band);

    /** A reused band from the trash, or a new one from the factory, attached and left in the trash. */
    EQSceneBand* createNewBand (const juce::XmlElement* element);

    /** A band read from the element (undoably with an undo manager) and moved to the end of the list. */
    EQSceneBand* createBandFromXml (juce::UndoManager* undoManager, const juce::XmlElement* element,
                                    int flags);

    /** Removes the bands, last first, through their own removal. */
    void clearBands (juce::UndoManager* undoManager);

    /** The list reader's items as bands, last first (null where an item is not one). */
    static juce::Array<EQSceneBand*> getBandArray (ListReadInterface& listReader);

    //==============================================================================
    // Graph mapping
    double positionToFrequency (double x) const override;
    double gainToPosition (double decibels) const override;
    std::pair<double, double> positionToFrequencyAndGain (double x, double y) const;
    double getFrequencyRatio() const;
    void addScaleListener (juce::ChangeListener* listener) { scale.addChangeListener (listener); }
    void removeScaleListener (juce::ChangeListener* listener) { scale.removeChangeListener (listener); }

    //==============================================================================
    // Parameters and parts
    PercentageParameter& getDrive() { return drive; }
    OnOffParameter& getSaturation() { return saturation; }
    OnOffParameter& getBypassEq() { return bypassEq; }
    OnOffParameter& getBypass() { return bypass; }
    SimpleParameter& getGaining() { return gaining; }
    DBParameter& getGain() { return gain; }
    DBParameter& getScale() { return scale; }
    SimpleParameter& getScaleQParameter() { return scaleQ; }
    ChannelSwitches& getProc() { return proc; }
    ChannelSwitches& getView() { return view; }
    ChannelSwitches& getListen() { return listen; }
    ChangeTransporter& getChanges() { return changes; }
    Saturation& getInputStage() { return inputStage; }
    Saturation& getOutputStage() { return outputStage; }
    EQSceneBand& getListenBand() { return *listenBand; }
    SimpleOwnedList& getTrashList() { return trashList; }
    const juce::Array<Parameter*>& getMasterParameters() const { return masterParameters; }
    EQScenes* getOwner() const;
    void setOwner (EQScenes* newOwner) { owner = newOwner; }

    /** The scene gain as a linear factor: "gain" limited to -60..60 dB, -inf as 0. Any thread. */
    double getLinearGain() const noexcept;

    /** A copy of the processing array. Message thread. */
    juce::Array<EQSceneBand*> getProcessingBands();

    //==============================================================================
    // EQSceneInterface: the scene
    double getMinFrequency() const override { return minFrequency; }
    double getMaxFrequency() const override { return maxFrequency; }
    double getGainRange() const override;
    double getScaleQ() const override;
    juce::CriticalSection& getBandListLock() override { return getLock(); }
    int getNumBands() const override;
    EQSceneBand* getBand (int index) const override;
    bool isInBandList (const EQSceneBand& band) const override;
    bool isInProcessingArray (const EQSceneBand& band) const override;
    void removeFromProcessingArray (EQSceneBand& band) override;
    void moveToTrash (EQSceneBand& band, juce::UndoManager* undoManager) override;
    bool isChannelProcessed (int channel) const override;
    bool isChannelShown (int channel) const override;
    bool isEqProcessing() const override;
    int getPersistenceFlags() const override { return getFlags(); }
    void updateActiveBands() override;
    void regroupLinearPhaseBands() override;
    ParameterListener* getBandParameterListener() override { return nullptr; }

    // EQSceneInterface: the element around the scene (neutral values without one)
    double getElementSampleRate() const override;
    int getElementBlockSize() const override;
    int getOversamplingFactor() const override;
    int getOversamplingStages() const override;
    int getEngineOrder() const override;
    int getEngineLatencyOffset() const override;
    const SSE2Buffer* getSecondPairBuffer() const override;
    SideChainSource::Ptr getSideChainSource (const juce::String& instanceName) override;
    void resetRenderers() override;

    //==============================================================================
    // Item, list and parameter hooks
    juce::String getName() const override { return "EQBand"; }
    void recalculate (Parameter& parameter) override;
    void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) override;
    int getNumParameters() override;
    Parameter* getParameter (int index) override;
    EQSceneBand* createNewItem (const juce::XmlElement* element) override { return createNewBand (element); }
    EQSceneBand* createItemFromXml (juce::UndoManager* undoManager, const juce::XmlElement* element,
                                    int readFlags) override;
    void itemAdded (EQSceneBand* band) override;
    void itemRemoved (EQSceneBand* band) override;
    void detachClients (juce::UndoManager* undoManager) override;
    juce::Component* createComponent() override;

    // Nothing is dropped onto a scene or its band list.
    bool isInterestedInDrag (DragPayload*) override { return false; }
    void itemDropped (int, int, DragPayload*) override {}
    bool canLoadDroppedPresets (DragPayload*) override { return false; }
    void loadDroppedPresets (int, int, DragPayload*) override {}
    juce::String getIconName() const override { return AudioItem::getIconName(); }
    bool canHandleTaggedItem (TaggedItemBase& item) override
    {
        return AudioItemList::canHandleTaggedItem (item);
    }
    void taggedItemHandled (TaggedItemBase&) override {}

    // XML
    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

private:
    void updateEnabledStates();

    juce::WeakReference<EQScenes> owner;
    PercentageParameter drive{"drive", 0.0, 0.0, 1.0};
    OnOffParameter saturation{"saturation", false};
    OnOffParameter bypassEq{"bypassEq", false};
    OnOffParameter bypass{"bypass", true};
    SimpleParameter gaining{"gaining", 0.0, 1.0, 1.0};
    DBParameter gain{"gain", -60.0, 60.0, 0.0};
    DBParameter scale{"scale", 0.0, 48.0, 15.0};
    SimpleParameter scaleQ{"scaleQ", -1.0, 1.0, 0.0};
    ChannelSwitches proc{"proc", true, false};
    ChannelSwitches view{"view", true, false};
    ChannelSwitches listen{"listen", false, true};
    ChangeTransporter changes;
    juce::Array<EQSceneBand*> processingBands; // band-list lock
    juce::Array<Parameter*> masterParameters;
    Saturation inputStage;
    Saturation outputStage;
    EQSceneBandFactory bandFactory;
    std::unique_ptr<EQSceneBand> listenBand;
    SimpleOwnedList trashList;
    bool movingToTrash = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQScene)
    JUCE_DECLARE_NON_COPYABLE (EQScene)
};
