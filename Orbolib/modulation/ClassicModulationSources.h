#pragma once

#include "EnvelopeFollowerModulationSource.h"
#include "EnvelopeList.h"
#include "HostModulationSources.h"
#include "LFO.h"
#include "MidiRemoteHub.h"

#include "Orbolib/core/ModulationInfo.h"
#include "Orbolib/core/ModulationList.h"

#include <memory>

class OrboFrame;
class OrboHistory;

/**
    The one set of modulation sources an instrument owns: host automation, MIDI, LFOs, envelopes
    and followers, the list of every connection, and the context through which parameters find
    those sources. It renders the sources once per slice of the instrument's block.
*/
class ClassicModulationSources : public ModulationSourceList,
                                 public virtual XmlAble,
                                 public virtual SimpleNamableObject
{
    ORBO_XMLABLE (ClassicModulationSources)

public:
    explicit ClassicModulationSources (OrboFrame* frame);
    ~ClassicModulationSources() override;

    /** Completes the context; the owner calls it once right after construction. */
    void registerSourceLists();

    void prepare (int blockSize, double sampleRate);
    void releaseResources();

    /** The per-slice render: LFO and envelope buffers sized, MIDI connections, LFOs, envelopes.
        Audio thread, under the connection list's processing lock. */
    void processBlock (int numSamples, const juce::AudioPlayHead::PositionInfo& position);

    /** MIDI sources, LFOs and envelopes leave; host sources and followers stay. */
    void clearSources (juce::UndoManager* undoManager);

    HostModulationSources& getHostModulationSources() { return *hostSources; }
    MidiRemoteHub& getMidiRemoteHub() { return *hub; }
    EnvelopeList& getEnvelopeList() { return *envelopes; }
    LFOList& getLFOList() { return *lfos; }
    EnvelopeFollowerModulationSourceList& getFollowerList() { return *followers; }
    ModulationInfo& getModulationInfo() { return *context; }
    virtual ModulationList& getModulationList() { return *connections; }
    OrboFrame* getFrame() const;

    juce::String getName() const override { return SimpleNamableObject::getName(); }

    /** The LFOs, then the envelopes. */
    int getNumSources() override;
    ModulationSource* getSource (int index) override;

    /** The MIDI sources, LFOs, envelopes and followers edit in this history (may be null). */
    void setHistory (OrboHistory* history);

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

protected:
    /**
        The new list takes the old one's place in both of its holders (the context and the
        envelope list's copy of it) before the old one is deleted: both hold it weakly, so a holder
        left behind would silently drop every connection made through it. Message thread, while
        no connection exists yet.
    */
    void replaceModulationList (std::unique_ptr<ModulationList> newList);

    /** The source lists read their elements; pending targets are the caller's to resolve. */
    void readSources (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager);

private:
    juce::WeakReference<OrboFrame> frame;
    std::unique_ptr<ModulationList> connections;
    std::unique_ptr<HostModulationSources> hostSources;
    std::unique_ptr<MidiRemoteHub> hub;
    std::unique_ptr<LFOList> lfos;
    std::unique_ptr<EnvelopeList> envelopes;
    std::unique_ptr<EnvelopeFollowerModulationSourceList> followers;
    std::unique_ptr<ModulationInfo> context;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ClassicModulationSources)
};
