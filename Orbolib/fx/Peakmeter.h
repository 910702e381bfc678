#pragma once

#include "AtomicPair.h"
#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/SimpleParameter.h"

#include <juce_events/juce_events.h>

/**
    The gain-reduction gauge of the compressors: the unit raises three value pairs (gain
    reduction, input level, output level) from its audio processing, and the timer shows the one
    chosen by "MeterMode" on the parameters "Reduction" and "Reduction2". The owner starts the timer.
*/
class Peakmeter : public juce::Timer, public ParamaterRecalculator
{
public:
    /** The modes of "MeterMode"; the timer also knows a raw mode 4 that no option offers. */
    enum Mode
    {
        inputMode = 1,
        gainReductionMode = 2,
        outputMode = 3,
        rawGainReductionMode = 4
    };

    Peakmeter();
    ~Peakmeter() override;

    /** Keep the larger of the stored and the given values per lane. Audio thread. */
    void raiseGainReduction (__m128d values) noexcept { gainReduction.raise (values); }
    void raiseInput (__m128d values) noexcept { input.raise (values); }
    void raiseOutput (__m128d values) noexcept { output.raise (values); }

    /** Takes the mode from "MeterMode", truncated. */
    void recalculate (Parameter& parameter) override;

    /** Shows the mode's reading, then lets every value fall by 10 percent (to 0 below 0.0001). */
    void timerCallback() override;

    int getMode() const { return mode; }
    double getGainReduction (int lane) const noexcept { return gainReduction.get (lane); }
    double getInput (int lane) const noexcept { return input.get (lane); }
    double getOutput (int lane) const noexcept { return output.get (lane); }

    SimpleParameter& getMeterMode() { return meterMode; }
    DBParameter& getReduction() { return reduction; }
    DBParameter& getReduction2() { return reduction2; }

private:
    static double levelPosition (double level);

    SimpleParameter meterMode{"MeterMode", 1.0, 3.0, 2.0};
    DBParameter reduction{"Reduction", -128.0, 128.0, 0.0};
    DBParameter reduction2{"Reduction2", -128.0, 128.0, 0.0};
    AtomicPair gainReduction;
    AtomicPair input;
    AtomicPair output;
    int mode = gainReductionMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Peakmeter)
};
