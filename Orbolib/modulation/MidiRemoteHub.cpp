/*
 * Applies incoming MIDI events to the modulation sources, keeps an atomic picture of the held
 * notes and starts controller learning. applyEvent() runs one event through a chain of checks, and
 * the first kind that matches ends it; a controller has an effect only if a source for its number
 * exists. The note state is separate: applyEvent() doesn't touch it, so noteOn() and noteOff()
 * need calls of their own. create() hands back no source, because the learner adds it later.
 */
#include "MidiRemoteHub.h"
#include "EnvelopeList.h"
#include "MidiLearner.h"
#include "MidiLearnerPanel.h"
#include "MidiModulationConnection.h"

#include "Orbolib/core/LayoutSlotProvider.h"

MidiNoteState::MidiNoteState()
{
    reset();
}

void MidiNoteState::noteOn (int note, int velocity) noexcept
{
    // The unsigned cast catches both ends in one test: -1 turns into a huge value, so it is
    // rejected just as 128 is.
    if (static_cast<unsigned> (note) >= static_cast<unsigned> (numNotes))
        return;

    lastNote.store (note, std::memory_order_relaxed);
    // Counts note-ons, not distinct notes: the same note struck twice without a note-off adds 2.
    held.fetch_add (1, std::memory_order_relaxed);
    velocities[static_cast<size_t> (note)].store (juce::jlimit (0, 127, velocity), std::memory_order_relaxed);
}

void MidiNoteState::noteOff (int note) noexcept
{
    if (static_cast<unsigned> (note) >= static_cast<unsigned> (numNotes))
        return;

    // A note-off without its note-on (the note started before a reset or before the plug-in ran)
    // must not drive the count below 0.
    int current = held.load (std::memory_order_relaxed);
    // A failed exchange reloads current, so the test for a count above 0 is made on the fresh
    // value each time; at 0 the count isn't written.
    while (current > 0 && !held.compare_exchange_weak (current, current - 1, std::memory_order_relaxed))
    {
    }

    velocities[static_cast<size_t> (note)].store (0, std::memory_order_relaxed);
}

void MidiNoteState::reset() noexcept
{
    held.store (0, std::memory_order_relaxed);
    lastNote.store (-1, std::memory_order_relaxed);
    for (auto& v : velocities)
        v.store (0, std::memory_order_relaxed);
}

int MidiNoteState::getVelocity (int note) const noexcept
{
    return static_cast<unsigned> (note) < static_cast<unsigned> (numNotes)
               ? velocities[static_cast<size_t> (note)].load (std::memory_order_relaxed)
               : 0;
}

void MidiNoteState::sendChange() noexcept
{
    // Also false when no message manager exists, in which case the relay takes the request.
    if (juce::MessageManager::existsAndIsCurrentThread())
        broadcaster.sendChangeMessage();
    else
        relay.requestNotification();
}

//==============================================================================
MidiRemoteHub::MidiRemoteHub()
{
    setName ("MIDI");
    setListName ("MIDI");
}

MidiRemoteHub::~MidiRemoteHub() = default;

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
        // Without a target or its list, the learner gets the history but no lock.
        learner->setHistory (history, list != nullptr ? &list->getProcessingLock() : nullptr);
    }

    showLearner (std::move (learner), component);
    return nullptr;
}

void MidiRemoteHub::showLearner (std::unique_ptr<MidiModulationConnectionCreator> learner,
                                 juce::Component* component)
{
    // Without a modal slot the learner goes with this call.
    auto* provider = LayoutSlotProvider::findProvider (component);
    if (provider == nullptr)
        return;

    auto* panel = new MidiLearnerPanel (std::move (learner));
    provider->showInSlot (panel, panel, {}, {});
}

void MidiRemoteHub::applyEvent (const juce::MidiMessage& m, EnvelopeList* envelopes)
{
    // JUCE doesn't count a note-on with velocity 0 as a note-on; it falls through to the note-off
    // test below, so it leaves the key and velocity sources unchanged.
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
        // The centre, 8192, meets both tests and sets both bends to 0. A wheel at 10000 sets the
        // upper one to 1808, and one at 0 sets the lower one to 8192.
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
