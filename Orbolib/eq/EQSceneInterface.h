#pragma once

#include "SideChainSource.h"

#include "Orbolib/core/SSE2Buffer.h"

#include <juce_data_structures/juce_data_structures.h>

class EQSceneBand;
class ParameterListener;

/**
    What a band asks of the scene that holds it and of the EQ element around that scene: bounds,
    scale, switches, its band list and processing array, the band-list lock, and the element's
    block size, oversampling, second input pair and side-chain sources.
*/
class EQSceneInterface
{
public:
    virtual ~EQSceneInterface() { masterReference.clear(); }

    //==============================================================================
    // The scene
    virtual double getMinFrequency() const = 0;
    virtual double getMaxFrequency() const = 0;

    /** The scale in dB: the gain range of every band. */
    virtual double getGainRange() const = 0;

    /** "scaleQ", -1..1. */
    virtual double getScaleQ() const = 0;

    /** Held by the audio thread while it runs the bands. */
    virtual juce::CriticalSection& getBandListLock() = 0;

    virtual int getNumBands() const = 0;
    virtual EQSceneBand* getBand (int index) const = 0;
    virtual bool isInBandList (const EQSceneBand& band) const = 0;
    virtual bool isInProcessingArray (const EQSceneBand& band) const = 0;

    /** Removes every occurrence from the processing array. Message thread. */
    virtual void removeFromProcessingArray (EQSceneBand& band) = 0;

    /** Moves a band into the scene's trash at index 0. Message thread. */
    virtual void moveToTrash (EQSceneBand& band, juce::UndoManager* undoManager) = 0;

    /** The "proc" and "view" switch of a channel (0 all, 1 left, 2 right, 3 mid, 4 side). */
    virtual bool isChannelProcessed (int channel) const = 0;
    virtual bool isChannelShown (int channel) const = 0;

    /** The "bypass" switch on (processing) and "bypassEq" off. */
    virtual bool isEqProcessing() const = 0;

    /** The persistence flags of the load in progress (7 idle). */
    virtual int getPersistenceFlags() const = 0;

    /** Rebuilds the processing array. Message thread. */
    virtual void updateActiveBands() = 0;

    /** Decides the heads of the runs of static linear-phase bands. Message thread. */
    virtual void regroupLinearPhaseBands() = 0;

    virtual double positionToFrequency (double x) const = 0;
    virtual double gainToPosition (double decibels) const = 0;

    /** Hears every parameter of every band. */
    virtual ParameterListener* getBandParameterListener() = 0;

    //==============================================================================
    // The element
    virtual double getElementSampleRate() const = 0;
    virtual int getElementBlockSize() const = 0;
    virtual int getOversamplingFactor() const = 0;

    /** The oversampler's stage count, 0..6. */
    virtual int getOversamplingStages() const = 0;

    /** The element's order of its linear-phase engine, 10..16. */
    virtual int getEngineOrder() const = 0;
    virtual int getEngineLatencyOffset() const = 0;

    /** The buffer of the element's second input pair, or null unless this block filled it. Audio thread. */
    virtual const SSE2Buffer* getSecondPairBuffer() const = 0;

    /** The source of the instance of that name, or null. Message thread. */
    virtual SideChainSource::Ptr getSideChainSource (const juce::String& instanceName) = 0;

    virtual void resetRenderers() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (EQSceneInterface)
};
