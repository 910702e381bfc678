/*
 * Starts, limits, renders and finishes the voices of one polyphony domain. A start takes a voice
 * from its source's pool, appends it to the active list and may choke older ones. The render walks
 * a copy of that list, and a voice that ends goes through finishVoice, which clears its slot,
 * drops it from the list and returns it to the pool. The list stays in start order, which the
 * limit relies on to find the oldest. The lock is re-entrant, so a voice may finish inside a
 * start, choke or render that holds it.
 */
#include "instrument/VoiceGroup.h"
#include "instrument/VoiceGroupListItemGUI.h"
#include "instrument/VoicePool.h"

#include <algorithm>
#include <cmath>

VoiceGroup::VoiceGroup()
{
    setName ("voices", false);
    chktime.setIconName ("xfade");
    chktime.setRecalculator (this);

    activeVoices.reserve ((size_t)maxActiveVoices);
    snapshot.reserve ((size_t)maxActiveVoices);
    chokeCopy.reserve ((size_t)maxActiveVoices);
    computeChokeFade();
}

VoiceGroup::~VoiceGroup()
{
    finishAllVoices();
    masterReference.clear();
}

//==============================================================================
Voice* VoiceGroup::getVoiceOnSlot (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, numNoteSlots) ? noteSlots[(size_t)slot] : nullptr;
}

bool VoiceGroup::isVoiceActive (const Voice* voice) const
{
    const juce::ScopedLock sl (lock);
    return std::find (activeVoices.begin(), activeVoices.end(), voice) != activeVoices.end();
}

void VoiceGroup::startVoiceOnNoteSlot (int slot, const VoiceParameterSet* trigger, VoiceSource& source)
{
    // Slot 128 would read past the table; a pad without a note has none.
    if (!juce::isPositiveAndBelow (slot, numNoteSlots))
        return;

    const juce::ScopedLock sl (lock);

    auto* voice = startVoice (source);
    if (voice == nullptr)
        return;

    voice->noteSlot = slot;

    // Read after startVoice: a choke in there can finish the voice on this very slot and clear the
    // entry.
    auto& entry = noteSlots[(size_t)slot];
    if (auto* previous = entry)
    {
        previous->slotEntry = nullptr;
        // The old note keeps its length: with a start delay of 480 samples and 300 left, 180 have
        // passed since its start, so it is released after 180 samples of sounding.
        previous->release (previous->getElapsedDelay());
    }

    entry = voice;
    voice->slotEntry = &entry;
    voice->start (trigger);
}

void VoiceGroup::releaseNoteSlot (int slot)
{
    if (!juce::isPositiveAndBelow (slot, numNoteSlots))
        return;

    const juce::ScopedLock sl (lock);

    auto& entry = noteSlots[(size_t)slot];
    if (auto* voice = entry)
    {
        entry = nullptr;
        voice->slotEntry = nullptr;
        voice->release (voice->getElapsedDelay());
    }
}

Voice* VoiceGroup::startVoice (VoiceSource& source)
{
    const juce::ScopedLock sl (lock);

    // The vectors were reserved for this many pointers; past it, push_back would allocate on the
    // audio thread.
    if ((int)activeVoices.size() >= maxActiveVoices)
        return nullptr;

    auto* voice = source.obtainVoice();
    if (voice == nullptr)
        return nullptr;

    voice->group = this;
    voice->voiceId = nextVoiceId++;
    activeVoices.push_back (voice);
    activeCount.store ((int)activeVoices.size(), std::memory_order_relaxed);

    releaseExcessVoices (getVoiceLimit());
    return voice;
}

int VoiceGroup::takeSnapshot()
{
    // Voices may finish (and leave activeVoices) while the loops run over the copy.
    snapshot.clear();
    snapshot.insert (snapshot.end(), activeVoices.begin(), activeVoices.end());
    return (int)snapshot.size();
}

// With a limit of 4 and 6 active voices the excess is 2, so the two oldest are looked at; if one
// of them is already fading, just the other is choked. The copy is needed because a voice still in
// its start delay finishes inside choke and leaves activeVoices.
void VoiceGroup::releaseExcessVoices (int limit)
{
    // A limit of 0 (before prepare) acts as 1: every voice but the new one is examined.
    const auto excess = (int)activeVoices.size() - juce::jmax (1, limit);
    if (excess <= 0)
        return;

    // Only the oldest stretch is examined; fading or slotless voices in it are not made up for.
    chokeCopy.assign (activeVoices.begin(), activeVoices.begin() + excess);
    for (auto* v : chokeCopy)
        if (v->isOnNoteSlot() && !v->isFading())
            v->choke();
}

void VoiceGroup::renderVoiceGroup (int numSamples, int startOffset,
                                   const juce::AudioPlayHead::PositionInfo& transport, bool lastSlice)
{
    const juce::ScopedLock sl (lock);

    // Reserved in prepare for the block size; a sub-block is never longer.
    workBuffer.setSize (juce::jmax (0, numSamples));

    // The render's own copy, kept apart from the one voice limits use: voices finish during it.
    const auto n = takeSnapshot();
    for (int i = n; --i >= 0;)
        snapshot[(size_t)i]->render (numSamples, startOffset, transport, lastSlice);
}

void VoiceGroup::removeActiveVoice (Voice& voice)
{
    // Erasing keeps the start order of the rest; going backwards, an erase does not shift the
    // entries still to be checked.
    for (auto i = activeVoices.size(); i-- > 0;)
        if (activeVoices[i] == &voice)
            activeVoices.erase (activeVoices.begin() + (std::ptrdiff_t)i);

    activeCount.store ((int)activeVoices.size(), std::memory_order_relaxed);
}

void VoiceGroup::chokeAll()
{
    const juce::ScopedLock sl (lock);

    chokeCopy.assign (activeVoices.begin(), activeVoices.end());
    for (auto i = chokeCopy.size(); i-- > 0;)
        chokeCopy[i]->choke();
}

void VoiceGroup::setVoiceLimit (int limit, bool keepStored)
{
    if (!keepStored)
        numVoices = limit;

    const juce::ScopedLock sl (lock);
    // The excess is measured against the old limit, before the new one is stored, so lowering it
    // from 16 to 4 chokes nothing extra here; the next start applies the 4.
    releaseExcessVoices (getVoiceLimit());
    // A damaged "voices" is used clamped; the stored value stays as read.
    voiceLimit.store (juce::jlimit (1, maxVoiceLimit, limit), std::memory_order_relaxed);
}

void VoiceGroup::computeChokeFade()
{
    auto seconds = chktime.getValue();
    if (!std::isfinite (seconds))
        seconds = 0.0;

    // A restored "chktime" outside 0..1 is used clamped.
    seconds = juce::jlimit (0.0, 1.0, seconds);
    // At 44100 Hz, 0.01 s gives 441 samples and a step of 1/441; a time of 0 gives length 1 and
    // step 1, so the division below never meets zero.
    const auto length = (int)juce::jmax (1.0, seconds * sampleRate);
    fadeLength.store (length, std::memory_order_relaxed);
    fadeStep.store (1.0f / (float)length, std::memory_order_relaxed);
}

void VoiceGroup::recalculate (Parameter& parameter)
{
    if (&parameter == &chktime)
        computeChokeFade();
}

void VoiceGroup::prepare (int blockSize, double newSampleRate)
{
    {
        const juce::ScopedLock sl (lock);
        if (newSampleRate > 0.0)
            sampleRate = newSampleRate;

        workBufferLength = juce::jmax (blockSize, getFadeLength());

        for (auto& entry : noteSlots)
        {
            if (entry != nullptr)
                entry->slotEntry = nullptr;
            entry = nullptr;
        }

        computeChokeFade();
        releaseExcessVoices (getVoiceLimit());
        voiceLimit.store (getClampedVoiceCount(), std::memory_order_relaxed);
        workBuffer.reserve (juce::jmax (1, workBufferLength));
    }
}

void VoiceGroup::finishAllVoices()
{
    // The list is read afresh each round because finishVoice takes the voice out of it, which is
    // also what ends the loop.
    for (;;)
    {
        Voice* newest = nullptr;
        {
            const juce::ScopedLock sl (lock);
            if (activeVoices.empty())
                break;
            newest = activeVoices.back();
        }
        finishVoice (*newest);
    }
}

void VoiceGroup::releaseResources()
{
    finishAllVoices();

    const juce::ScopedLock sl (lock);
    voiceLimit.store (0, std::memory_order_relaxed);
    workBuffer.setSize (0);
    chktime.buffer.release();
}

//==============================================================================
void VoiceGroup::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    AudioItem::writeXml (element, xmlFlags);
    chktime.addToParentXml (*element, xmlFlags);
    element->setAttribute ("voices", numVoices);
}

void VoiceGroup::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    AudioItem::readXml (element, xmlFlags, undoManager);
    // Without a "voices" attribute the limit is 8, not the 64 of a new group; a value of 500 is
    // kept and written back as 500, while 128 is in force.
    setVoiceLimit (element->getIntAttribute ("voices", missingVoices), false);
    chktime.restoreFromParentXml (*element, xmlFlags, undoManager);
    computeChokeFade();
}

//==============================================================================
void finishVoice (Voice& voice)
{
    if (auto* group = voice.group)
    {
        const juce::ScopedLock sl (group->lock);

        // The entry may belong to a newer voice by now, so it is cleared only while it still
        // points here.
        if (voice.slotEntry != nullptr && *voice.slotEntry == &voice)
            *voice.slotEntry = nullptr;

        voice.slotEntry = nullptr;
        group->removeActiveVoice (voice);
    }

    voice.noteSlot = -1;
    voice.group = nullptr;
    // Runs after the voice has left its group and before it is back in the pool, where the next
    // start could take it at once.
    voice.reset();

    if (auto* source = voice.source)
        source->returnVoice (voice);
}

juce::Component* VoiceGroup::createComponent()
{
    return new VoiceGroupListItemGUI (*this);
}
