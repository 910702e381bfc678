/*
 * Shows peaks raised by audio processing as a gauge that falls back over time. Each timer call
 * first writes the reading chosen by the mode to the parameters and then decays all three pairs,
 * so a new peak is shown before it starts to fall.
 */
#include "Peakmeter.h"

#include <cmath>

Peakmeter::Peakmeter()
{
    meterMode.setIntegerMode (true);
    meterMode.addOption (new ParameterOption ("In", juce::String(), inputMode));
    meterMode.addOption (new ParameterOption ("Gr", juce::String(), gainReductionMode));
    meterMode.addOption (new ParameterOption ("Out", juce::String(), outputMode));
    meterMode.setRecalculator (this);
}

Peakmeter::~Peakmeter()
{
    meterMode.setRecalculator (nullptr);
}

void Peakmeter::recalculate (Parameter&)
{
    mode = (int) meterMode.getValue();
}

// A level of 1 (0 dB) sits at 18 / 24 = 0.75.
double Peakmeter::levelPosition (double level)
{
    // -18 dB to +6 dB over the span; silence (log of 0) clamps to the bottom.
    return juce::jlimit (0.0, 1.0, (20.0 * std::log10 (level) + 18.0) / 24.0);
}

void Peakmeter::timerCallback()
{
    switch (mode)
    {
        case inputMode:
            reduction.setNormalisedValue (nullptr, levelPosition (input.get (0)));
            break;

        case gainReductionMode:
        {
            // Adding 1 keeps the log finite and puts a stored 0 at position 0; a stored 1 gives
            // about 0.25.
            const double position = 20.0 * std::log10 (gainReduction.get (0) + 1.0) / 24.0;
            reduction.setNormalisedValue (nullptr, position);
            reduction2.setNormalisedValue (nullptr, position);
            break;
        }

        case outputMode:
            reduction.setNormalisedValue (nullptr, levelPosition (output.get (0)));
            break;

        case rawGainReductionMode:
            reduction.setValue (gainReduction.get (0));
            reduction2.setValue (gainReduction.get (1));
            break;

        default:
            break;
    }

    for (auto* pair : {&gainReduction, &input, &output})
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            // Without a new raise, 1.0 reaches 0 on the 88th call.
            const double v = pair->get (lane) * 0.9;
            pair->set (lane, v > 0.0001 ? v : 0.0);
        }
    }
}
