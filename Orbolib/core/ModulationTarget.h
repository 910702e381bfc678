#pragma once

#include "ModulationNode.h"
#include "XmlAble.h"

#include <atomic>

class ModulationSource;

/**
    A node that receives modulation; every parameter is one. It keeps the single-precision copy of
    the value that DSP and per-block modulation read, and stores its connections inside its own XML
    element as a <modulations> child.
*/
class ModulationTarget : public ModulationNode, public virtual XmlAble
{
    ORBO_XMLABLE (ModulationTarget)

public:
    ModulationTarget();
    ~ModulationTarget() override;

    /** Appends the <modulations> child with one element per connection, last connection first. */
    void writeXml (juce::XmlElement* element, int flags) override;

    /** Keeps a copy of the element's <modulations> child until its connections can be resolved. */
    void readXml (const juce::XmlElement* element, int flags, juce::UndoManager* undoManager) override;

    juce::String getName() const override { return SimpleNamableObject::getName(); }

    /** Contributions are added (true) or multiplied (false), for the base part and the connections alike. */
    void setAdditive (bool additive);
    void setCombination (bool baseIsAdditive, bool connectionsAreAdditive);

    bool isBaseAdditive() const { return baseAdditive; }
    bool areConnectionsAdditive() const { return connectionsAdditive; }

    /** The range and the default of the depth of new connections. */
    void setDepthRange (float minimum, float maximum, float defaultDepth);
    float getDepthMin() const { return depthMin; }
    float getDepthMax() const { return depthMax; }
    float getDepthDefault() const { return depthDefault; }

    /** The value DSP reads; any thread. */
    float getAudioValue() const noexcept { return audioValue.load (std::memory_order_relaxed); }

    /** The <modulations> element of the last load that is not resolved yet, or null. */
    const juce::XmlElement* getPendingModulations() const { return pendingModulations.get(); }

protected:
    void storeAudioValue (float v) noexcept { audioValue.store (v, std::memory_order_relaxed); }

    juce::Array<ModulationSource*> excludedSources;
    juce::Array<ModulationConnection*> voiceConstantConnections;
    juce::Array<ModulationConnection*> sampleConnections;
    bool allowsVoiceConstant = true;
    bool allowsPerSample = true;

private:
    // Read by the audio thread while the message thread writes; a relaxed store is a plain move.
    std::atomic<float> audioValue{0.0f};
    static_assert (std::atomic<float>::is_always_lock_free);

    float depthMin = -1.0f;
    float depthMax = 1.0f;
    float depthDefault = 1.0f;
    std::unique_ptr<juce::XmlElement> pendingModulations;
    bool connectionsAdditive = true;
    bool baseAdditive = true;
};
