#pragma once

#include "OwnedModulationSourceList.h"

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/core/TargetChannelParameter.h"
#include "Orbolib/frame/EnvelopeTimebase.h"

/**
    The settings of an envelope follower: attack, release, gain and the input channel, with the two
    smoothing coefficients kept up to date. Nothing feeds it audio yet, so nothing renders it and
    its connections are not processed.
*/
class EnvelopeFollowerModulationSource : public ModulationSource, public ParamaterRecalculator
{
    ORBO_XMLABLE (EnvelopeFollowerModulationSource)

public:
    EnvelopeFollowerModulationSource();
    ~EnvelopeFollowerModulationSource() override;

    /** Sizes and zeroes its buffers, takes the rate and recomputes both coefficients. */
    void prepare (int blockSize, double sampleRate) override;
    void recalculate (Parameter& parameter) override;
    void recalculate();

    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override;
    ModulationSourceRenderer* createRenderer() override { return nullptr; }

    /** The row with attack, release and gain. */
    juce::Component* createGUI() override;

    juce::String getIconName() const override { return "envelopefollower"; }
    juce::String getBaseTypeName() const override { return "envelopefollower"; }

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    PercentageParameter& getAttack() { return attack; }
    PercentageParameter& getRelease() { return release; }
    DBParameter& getGain() { return gain; }
    TargetChannelParameter& getChannel() { return channel; }
    const SSE2Buffer& getInputFrame() const { return inputFrame; }

    double getAttackCoefficient() const { return attackCoefficient; }
    double getReleaseCoefficient() const { return releaseCoefficient; }
    double getSampleRate() const { return timebase.getSampleRate(); }

private:
    PercentageParameter attack{"attack", 0.01, 0.0, 1.0};
    PercentageParameter release{"release", 0.2, 0.0, 3.0};
    DBParameter gain{"gain", -48.0, 48.0, 0.0};
    SSE2Buffer inputFrame{1};
    TargetChannelParameter channel;
    EnvelopeTimebase timebase;
    double attackCoefficient = 1.0;
    double releaseCoefficient = 1.0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EnvelopeFollowerModulationSource)
};

/** The followers, "input" in the modulation menu. */
class EnvelopeFollowerModulationSourceList : public OwnedModulationSourceList
{
    ORBO_XMLABLE (EnvelopeFollowerModulationSourceList)

public:
    explicit EnvelopeFollowerModulationSourceList (juce::ChangeBroadcaster* owner = nullptr);

    AudioItem* createNewItem (const juce::XmlElement*) override
    {
        return new EnvelopeFollowerModulationSource();
    }
    ModulationSource* createSourceFromXml (const juce::XmlElement* element, juce::UndoManager* um) override;
    juce::String getIconName() const override { return "envelopefollower"; }
    using OwnedModulationSourceList::getIconName;
    juce::String getNewSourceName() { return "input"; }
    juce::String getMenuName() override { return getNewSourceName(); }
};
