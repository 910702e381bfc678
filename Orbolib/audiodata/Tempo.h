#pragma once

#include "CopyableObject.h"

#include <juce_core/juce_core.h>

/**
    A tempo in beats per minute with the per-sample ratios at a sample rate. Tempos can be linked
    into a group under one master: every tempo of the group reads the master's bpm, while the ratios
    come from the tempo's own bpm.
*/
class Tempo : public CopyableObject<Tempo>
{
public:
    Tempo();
    ~Tempo() override;

    /** Links this tempo, and every tempo that follows it, to the new master's group. */
    void setMaster (Tempo* newMaster);
    Tempo* getMaster() const noexcept { return master; }

    /** The bpm that everyone reads: the master's. */
    double getBpm() const noexcept { return master->bpm; }

    /** The tempo's own bpm, which its ratios follow. */
    double getOwnBpm() const noexcept { return bpm; }

    /** Stores an own bpm above 0 and recomputes the ratios; other values are ignored. */
    void setBpm (double newBpm);

    void setSampleRate (double rate);
    double getSampleRate() const noexcept { return sampleRate; }
    double getBeatsPerSample() const noexcept { return beatsPerSample; }
    double getSamplesPerBeat() const noexcept { return samplesPerBeat; }

    /** Takes the other's own bpm. */
    void copyFrom (const Tempo& other) override;

    double beatsFromSeconds (double seconds) const noexcept { return seconds * (1.0 / 60.0) * getBpm(); }

    /** The tempos whose master is this one (this one too while it is its own master). */
    const juce::Array<Tempo*>& getLinkedTempos() const noexcept { return linked; }

private:
    void updateRatios();

    double bpm = 120.0;
    double beatsPerSample = 0.0;
    double samplesPerBeat = 0.0;
    double sampleRate = 0.0;
    Tempo* master;
    juce::Array<Tempo*> linked;

    JUCE_DECLARE_NON_COPYABLE (Tempo)
};
