#pragma once

#include "ClassicMidiModulationSources.h"
#include "MidiSender.h"

#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/ModulationSourceList.h"

#include <utility>

class EnvelopeList;
class MidiModulationConnectionCreator;

/**
    The instrument's "MIDI" source list: it owns the MIDI sources, hands every block's raw MIDI to
    the listeners that listen, keeps the editor's MIDI queue, and offers "controller" (learn) as a
    new source.
*/
class MidiRemoteHub : public MidiSender,
                      public ModulationSourceList,
                      public ModulationSourceListDescript,
                      public ModulationSourceFactory,
                      public virtual SimpleNamableObject
{
public:
    MidiRemoteHub();
    ~MidiRemoteHub() override;

    juce::String getIconName() const override { return "midi"; }
    juce::String getName() const override { return SimpleNamableObject::getName(); }
    using SimpleNamableObject::setName;

    int getNumSources() override { return sources.getTypedItems().size(); }
    ModulationSource* getSource (int index) override { return sources.getTypedItems()[index]; }

    /** Choice 0 opens the learner for the target (through showLearner); never a source. */
    ModulationSource* create (int choice, ModulationTarget* target, juce::Component* component) override;
    ModulationSource* createSource (int choice, ModulationTarget* target, juce::Component* component)
    {
        return create (choice, target, component);
    }
    juce::String getMenuName() override { return getFactoryName(); }
    juce::String getFactoryName() { return "controller"; }
    juce::String getFactoryIconName() { return std::as_const (*this).getIconName(); }
    juce::String getIconName() override { return getFactoryIconName(); }

    /** Receives the new learner; the dialog slot comes with the widget kit. Tests override it. */
    virtual void showLearner (std::unique_ptr<MidiModulationConnectionCreator> learner,
                              juce::Component* component);

    /** Adds the editor's queued MIDI to the block at offset 0 and empties the queue. Audio thread,
        under the render lock. */
    void takePendingMidi (juce::MidiBuffer& blockMidi, int numSamples)
    {
        stats.takePending (blockMidi, numSamples);
    }

    /**
        One event of the block, applied to the sources: a note-on sets "key" then "velocity" and
        restarts the mono envelopes, a note-off (or silent note-on) releases them, the wheel sets the
        bends, a controller its source's connections. Controllers 120 and 123 and the pads are the
        instrument's. Audio thread, under the processing lock.
    */
    void applyEvent (const juce::MidiMessage& message, EnvelopeList* envelopes = nullptr);

    /** The history of the MIDI sources and of the learners the hub opens; held weakly. */
    void setHistory (OrboHistory* history) { sources.setHistory (history); }
    OrboHistory* getHistory() const { return sources.getHistory(); }

    ClassicMidiModulationSources& getMidiSourceSet() { return sources; }
    MidiStats& getStats() { return stats; }
    MidiSender& getSender() { return *this; }

private:
    ClassicMidiModulationSources sources;
    MidiStats stats;
    std::unique_ptr<MidiModulationConnectionCreator> openLearner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiRemoteHub)
};
