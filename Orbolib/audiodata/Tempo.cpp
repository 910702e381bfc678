#include "Tempo.h"

#include <cmath>

Tempo::Tempo()
    : master (this)
{
    setMaster (this);
}

Tempo::~Tempo()
{
    const auto followers = linked;
    auto* newMasterOfFollowers = master == this ? nullptr : master;

    for (int i = followers.size(); --i >= 0;)
    {
        auto* follower = followers.getUnchecked (i);

        if (follower != this)
            follower->setMaster (newMasterOfFollowers != nullptr ? newMasterOfFollowers : follower);
    }

    // Left in the master's list, a destroyed follower would be called by the master's next
    // setMaster or by its destructor.
    if (master != this)
        master->linked.removeAllInstancesOf (this);
}

void Tempo::setMaster (Tempo* newMaster)
{
    if (newMaster == nullptr)
        newMaster = this;

    master->linked.removeAllInstancesOf (this);
    master = newMaster;
    master->linked.addIfNotAlreadyThere (this);

    // The group below this tempo follows it; each call changes only the list it is made on.
    const auto followers = linked;

    for (int i = followers.size(); --i >= 0;)
        if (auto* follower = followers.getUnchecked (i); follower != this)
            follower->setMaster (master);
}

void Tempo::setBpm (double newBpm)
{
    if (! (std::isfinite (newBpm) && newBpm > 0.0))
        return;

    bpm = newBpm;
    updateRatios();
}

void Tempo::setSampleRate (double rate)
{
    sampleRate = rate;
    updateRatios();
}

void Tempo::copyFrom (const Tempo& other)
{
    bpm = other.bpm;
    updateRatios();
}

void Tempo::updateRatios()
{
    // Until a usable rate arrives there are no samples to count.
    if (std::isfinite (sampleRate) && sampleRate > 0.0)
    {
        beatsPerSample = bpm / (sampleRate * 60.0);
        samplesPerBeat = sampleRate * 60.0 / bpm;
    }
    else
    {
        beatsPerSample = 0.0;
        samplesPerBeat = 0.0;
    }
}
