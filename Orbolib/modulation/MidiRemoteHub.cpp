#include "MidiRemoteHub.h"
#include "EnvelopeList.h"
#include "MidiLearner.h"
#include "MidiModulationConnection.h"

MidiRemoteHub::MidiRemoteHub()
{
    setName ("MIDI");
    setListName ("MIDI");
}

MidiRemoteHub::~MidiRemoteHub()
{
    openLearner.reset();
}

ModulationSource* MidiRemoteHub::create (int choice, ModulationTarget* target, juce::Component* component)
{
    if (choice != 0)
        return nullptr;

    auto learner = std::make_unique<MidiModulationConnectionCreator> (this, target);

    // The learned source and connection land in the instrument's history, under the lock audio
    // reads the connections with.
    if (auto* history = getHistory())
    {
        auto* list = target != nullptr ? target->getModulationList() : nullptr;
        learner->setHistory (history, list != nullptr ? &list->getProcessingLock() : nullptr);
    }

    showLearner (std::move (learner), component);
    return nullptr;
}

void MidiRemoteHub::showLearner (std::unique_ptr<MidiModulationConnectionCreator> learner, juce::Component*)
{
    openLearner = std::move (learner);
}

void MidiRemoteHub::applyEvent (const juce::MidiMessage& m, EnvelopeList* envelopes)
{
    if (m.isNoteOn())
    {
        if (auto* key = sources.getKey())
            key->setIndex (m.getNoteNumber());

        if (auto* velocity = sources.getVelocity())
            velocity->setIndex (m.getVelocity());

        if (envelopes != nullptr)
            envelopes->triggerMonoEnvelopes();

        return;
    }

    if (m.isNoteOff (true))
    {
        if (envelopes != nullptr)
            envelopes->releaseMonoEnvelopes();

        return;
    }

    if (m.isPitchWheel())
    {
        const int w = m.getPitchWheelValue();
        if (w <= 8192)
            if (auto* down = sources.getBendDown())
                down->setIndex (8192 - w);

        if (w >= 8192)
            if (auto* up = sources.getBendUp())
                up->setIndex (w - 8192);

        return;
    }

    if (!m.isController())
        return;

    const int n = m.getControllerNumber();
    if (n == 120 || n == 123)
        return;

    auto* c = sources.findController (n);
    if (c == nullptr)
        return;

    c->applyControllerValue (m.getControllerValue());
}
