#pragma once

#include "MonoPhonicMultiFXChain.h"
#include "MultiFXChainElement.h"
#include "MultiFXChainElementFactory.h"

#include <memory>

/**
    An effect element whose effect is a whole chain: it runs its nested chain on its own frames at
    its processing rate, so a group of elements gets its own oversampling, dry/wet and mute and
    moves as one piece.
*/
class MultiFXSubChain : public MultiFXChainElement
{
    ORBO_XMLABLE (MultiFXSubChain)

public:
    class Factory : public MultiFXChainElementFactory
    {
    public:
        Factory()
            : MultiFXChainElementFactory ("MultiFxChain")
        {
        }

        juce::String getMenuName() const override { return "SubChain"; }
        XmlAbleFactoryProduct* createInstance (const juce::XmlElement*) override
        {
            return new MultiFXSubChain();
        }
        juce::String getIconName() const override { return "subChain"; }
        bool isAvailableInVoiceChain() const override { return false; }
        juce::String getDisplayName() const override { return "MultiFxChain"; }
    };

    MultiFXSubChain();
    ~MultiFXSubChain() override;

    MonoPhonicMultiFXChain& getNestedChain() { return *nested; }

    /** The sub-chain editor's bar width as a fraction of its width; read back only from the full state. */
    double barwidth = 0.25;

    //==============================================================================
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** The element's, then the nested chain is cleared with the undo manager (its elements go to the trash).
     */
    void detachClients (juce::UndoManager* undoManager) override;
    void releaseResources() override;
    juce::Component* createEditor() override;
    juce::Component* createComponent() override;

    /** The nested chain's latency at the processing rate over the factor, plus the element's own. */
    int getLatencySamples() override;
    juce::Array<Parameter*> getMainParameters() override { return {}; }

    /** The nested chain, then what it nests (listed under its lock). */
    juce::Array<MultiFXChain*> getNestedChains() override;
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override { return {}; }

    /** The nested chain on the frames, in place. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;
    juce::Component* createCustomEditor() override;

    /** Prepares the nested chain for the element's block size times the factor, at the rate. */
    void processingRateChanged (double rate) override;

    // ModulationInfo: the nested chain shares the element's context.
    using XmlAble::copyFrom;
    void copyFrom (ModulationInfo& other) override;
    void detachFrom (ModulationInfo& other) override;

private:
    std::unique_ptr<MonoPhonicMultiFXChain> nested;
    NestedChainListener nestedListener{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiFXSubChain)
    JUCE_DECLARE_NON_COPYABLE (MultiFXSubChain)
};
