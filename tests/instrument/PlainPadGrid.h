#pragma once

#include "PadFakes.h"

#include "instrument/PadGrid.h"

namespace gridFixtures
{
/** The lock and hub a plain grid's pads use; a base, so that they outlive the pads. */
struct PlainGridParts
{
    juce::CriticalSection padLock;
    MidiSender padHub;
};

/** A grid of counting pads; with a budget it stops making pads once that many exist. */
class PlainPadGrid : private PlainGridParts, public PadGrid
{
public:
    explicit PlainPadGrid (int padBudget = -1)
        : PadGrid (&padHub, padLock)
        , budget (padBudget)
    {
    }

    Pad* createPad() override
    {
        if (budget >= 0 && made >= budget)
            return nullptr;
        ++made;
        return new CountingPad (getHub());
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    CountingPad* counting (int c, int r) const { return dynamic_cast<CountingPad*> (getPad (c, r)); }

    int budget;
    int made = 0;
};

} // namespace gridFixtures
