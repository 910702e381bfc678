#pragma once

#include "Part.h"
#include "Tempo.h"

/** A part measured in beats at a tempo, snapping to a grid of beat divisions. Subclasses give the length. */
class Sequence : public virtual Part, public virtual juce::ChangeBroadcaster
{
public:
    Sequence() = default;
    ~Sequence() override = default;

    /** With snapping on, the nearest multiple of 1 / divisions (halves to even); otherwise unchanged. */
    double snap (double positionInBeats) override;

    bool isSnapping() const noexcept { return snapping; }
    void setSnapping (bool shouldSnap) noexcept { snapping = shouldSnap; }

    int getSnapDivisions() const noexcept { return snapDivisions; }

    /** The length in beats at the tempo's bpm. */
    double getLengthInSeconds() const;

    Tempo& getTempo() noexcept { return tempo; }
    const Tempo& getTempo() const noexcept { return tempo; }

private:
    Tempo tempo;
    bool snapping = true;
    int snapDivisions = 4;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Sequence)
};
