#pragma once

#include "MonoPhonicMultiFXChain.h"
#include "MultiFXChainElement.h"
#include "MultiFXChainElementFactory.h"

#include "Orbolib/core/LayoutStore.h"
#include "Orbolib/core/MuteSoloSet.h"
#include "Orbolib/core/SimpleParameter.h"

#include <memory>

/**
    An effect element that splits its frames into two signals, runs each through a branch chain of
    its own and joins the results. "type" chooses how: "x2" (both get the whole signal, the outputs
    add), "L/R" (left and right) or "M/S" (mid and side). The branches solo exclusively against
    each other.
*/
class SplitChain : public MultiFXChainElement, public LayoutStore
{
    ORBO_XMLABLE (SplitChain)

public:
    class Factory : public MultiFXChainElementFactory
    {
    public:
        Factory()
            : MultiFXChainElementFactory ("SplitChain")
        {
        }

        XmlAbleFactoryProduct* createInstance (const juce::XmlElement*) override { return new SplitChain(); }
        juce::String getIconName() const override { return "splitChain"; }
        bool isAvailableInVoiceChain() const override { return false; }
        juce::String getDisplayName() const override { return "SplitChain"; }
    };

    static constexpr int x2Mode = 0;
    static constexpr int leftRightMode = 1;
    static constexpr int midSideMode = 2;

    SplitChain();
    ~SplitChain() override;

    MonoPhonicMultiFXChain& getBranchA() { return *branchA; }
    MonoPhonicMultiFXChain& getBranchB() { return *branchB; }
    SimpleParameter& getType() { return *type; }
    MuteSoloSet& getBranchSet() { return branchSet; }

    bool isPinned() const { return pinned; }

    /** Sends the element's change message when the value changes; no undo. */
    void setPinned (bool shouldBePinned);

    //==============================================================================
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** The element's, then branch A and branch B are cleared with the undo manager. */
    void detachClients (juce::UndoManager* undoManager) override;
    void releaseResources() override;
    juce::Component* createComponent() override;

    /** The larger branch latency over the factor, plus the element's own; the branches are not aligned. */
    int getLatencySamples() override;

    /** "type" alone. */
    juce::Array<Parameter*> getMainParameters() override { return {type}; }

    /** Branch A and what it nests, then branch B and what it nests (each listed under its lock). */
    juce::Array<MultiFXChain*> getNestedChains() override;
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override { return {}; }

    /** Split, branches, join; a mode outside 0..2 leaves the frames as they came. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** Both branches prepared for the element's block size times the factor (A first), and the scratch. */
    void processingRateChanged (double rate) override;

    // ModulationInfo: both branches share the element's context.
    using XmlAble::copyFrom;
    void copyFrom (ModulationInfo& other) override;
    void detachFrom (ModulationInfo& other) override;

    /** Frames the branch-B scratch holds without growing. */
    int getScratchCapacity() const { return scratch.getCapacity(); }

private:
    bool pinned = false;
    std::unique_ptr<MonoPhonicMultiFXChain> branchA;
    std::unique_ptr<MonoPhonicMultiFXChain> branchB;
    SimpleParameter* type = nullptr;
    MuteSoloSet branchSet;

    // Branch B's frames; sized off the audio thread under the oversampler mutex.
    SSE2Buffer scratch;

    NestedChainListener branchListener{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE (SplitChain)
    JUCE_DECLARE_NON_COPYABLE (SplitChain)
};
