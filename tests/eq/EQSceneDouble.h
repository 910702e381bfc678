/*
 * Lets tests run bands without a full scene: the scene interface is answered from plain members
 * that a test can set directly. addBand puts a band in the owning array and its raw pointer in the
 * band list and the processing array; process walks the processing array, and updateActiveBands
 * rebuilds it from the list. Removing or trashing a band touches raw pointers alone, so the object
 * lives until the double is destroyed. Changes to those arrays take the lock that process holds
 * for the whole block.
 */
#pragma once

#include "Orbolib/core/MuteSoloSet.h"
#include "Orbolib/core/ParameterListener.h"
#include "Orbolib/eq/EQSceneBand.h"

#include <map>

/**
    A scene and element as a band sees them: bands in a list and a processing array, switches,
    scale, the band-list lock, the element's block size and oversampling, a second input pair and
    side-chain sources by name. Bands are processed in list order under the band-list lock.
*/
struct EQSceneDouble : public EQSceneInterface, public ParameterListener
{
    EQSceneDouble (double rateToUse = 44100.0, int blockSizeToUse = 512)
        : rate (rateToUse)
        , blockSize (blockSizeToUse)
    {
    }

    ~EQSceneDouble() override
    {
        /* Bands hold pointers to this scene and its mute/solo set, so both links are cut before
           deletion; a band's destructor then has no half-destroyed scene to call back. */
        for (int i = owned.size(); --i >= 0;)
        {
            owned.getUnchecked (i)->setScene (nullptr);
            owned.getUnchecked (i)->setMuteSoloSet (nullptr);
        }
        owned.clear();
        trash.clear();
    }

    /** A band made as the factory makes it (with detector), reset, attached and prepared. */
    EQSceneBand& addBand (bool withDetector = true)
    {
        auto* b = new EQSceneBand (withDetector);
        b->setMuteSoloSet (&muteSolo);
        b->setScene (this);
        owned.add (b);
        {
            /* The inner scope makes a running block finish before the arrays change, and frees the
               lock again before the band is prepared. */
            const juce::ScopedLock sl (lock);
            bands.add (b);
            processing.add (b);
        }
        b->processingRateChanged (rate * factor);
        return *b;
    }

    /** The scene's block: every band of the processing array in order. Audio thread. */
    void process (SSE2Buffer& block)
    {
        const juce::ScopedLock sl (lock);
        for (auto* b : processing)
            b->process (block);
    }

    /** A new rate for every band, as the element's prepare. */
    void prepare (double newRate)
    {
        /* Walks owned rather than bands, so trashed bands get the new rate too. They run at the
           oversampled rate: 48000 with factor 2 reaches them as 96000. Changing factor alone tells
           them nothing until the next call. */
        rate = newRate;
        for (auto* b : owned)
            b->processingRateChanged (rate * factor);
    }

    double getMinFrequency() const override { return 20.0; }
    double getMaxFrequency() const override { return 20000.0; }
    double getGainRange() const override { return scale; }
    double getScaleQ() const override { return scaleQ; }
    juce::CriticalSection& getBandListLock() override { return lock; }
    int getNumBands() const override { return bands.size(); }
    EQSceneBand* getBand (int index) const override { return bands[index]; }
    bool isInBandList (const EQSceneBand& b) const override { return bands.contains (const_cast<EQSceneBand*> (&b)); }
    bool isInProcessingArray (const EQSceneBand& b) const override
    {
        return processing.contains (const_cast<EQSceneBand*> (&b));
    }
    void removeFromProcessingArray (EQSceneBand& b) override
    {
        /* The band stays in the list, so the next updateActiveBands puts it back if it is audible. */
        const juce::ScopedLock sl (lock);
        processing.removeAllInstancesOf (&b);
    }
    void moveToTrash (EQSceneBand& b, juce::UndoManager*) override
    {
        const juce::ScopedLock sl (lock);
        bands.removeAllInstancesOf (&b);
        trashed.add (&b);
    }
    /* Out-of-range channels are clamped: -1 reads entry 0 and 7 reads entry 4. */
    bool isChannelProcessed (int channel) const override { return proc[juce::jlimit (0, 4, channel)]; }
    bool isChannelShown (int channel) const override { return shown[juce::jlimit (0, 4, channel)]; }
    bool isEqProcessing() const override { return eqProcessing; }
    int getPersistenceFlags() const override { return flags; }
    void updateActiveBands() override
    {
        ++activeUpdates;
        const juce::ScopedLock sl (lock);
        processing.clearQuick();
        for (auto* b : bands)
            if (b->isAudible())
                processing.add (b);
    }
    void regroupLinearPhaseBands() override
    {
        ++regroups;
        EQSceneBand::regroupLinearPhaseBands (*this);
    }
    /* Logarithmic over three decades: 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives 20000 Hz, which
       agrees with the two limits above. */
    double positionToFrequency (double x) const override { return 20.0 * std::pow (1000.0, x); }
    /* Higher gain lies nearer 0: with scale 15, +15 dB gives 0.25 and -15 dB gives 0.75. The scale
       must not be zero. */
    double gainToPosition (double dB) const override { return 0.5 - dB / (4.0 * scale); }
    ParameterListener* getBandParameterListener() override { return this; }
    void parameterChanged (Parameter&, juce::UndoManager*) override {}

    double getElementSampleRate() const override { return rate; }
    int getElementBlockSize() const override { return blockSize; }
    int getOversamplingFactor() const override { return factor; }
    int getOversamplingStages() const override { return stages; }
    int getEngineOrder() const override { return engineOrder; }
    int getEngineLatencyOffset() const override { return blockSize; }
    const SSE2Buffer* getSecondPairBuffer() const override { return second; }
    SideChainSource::Ptr getSideChainSource (const juce::String& name) override
    {
        /* Uses find instead of operator[], so an unknown name returns null without adding an
           entry. */
        auto it = sources.find (name);
        return it != sources.end() ? it->second : nullptr;
    }
    void resetRenderers() override { ++rendererResets; }

    juce::CriticalSection lock;
    MuteSoloSet muteSolo;
    juce::OwnedArray<EQSceneBand> owned;
    juce::OwnedArray<EQSceneBand> trash;
    juce::Array<EQSceneBand*> bands, processing, trashed;
    double rate;
    int blockSize;
    int factor = 1;
    int stages = 0;
    int engineOrder = 13;
    double scale = 15.0;
    double scaleQ = 0.0;
    bool proc[5] = {true, true, true, true, true};
    bool shown[5] = {true, true, true, true, true};
    bool eqProcessing = true;
    int flags = 7;
    /* Not owned: the test must keep the buffer alive while bands may read it. */
    const SSE2Buffer* second = nullptr;
    std::map<juce::String, SideChainSource::Ptr> sources;
    int regroups = 0, activeUpdates = 0, rendererResets = 0;
};
