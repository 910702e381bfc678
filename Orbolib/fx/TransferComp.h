#pragma once

#include "CompressorCurveComp.h"

/** The compressor's static transfer curve: output level over envelope level, both 0..2 with the
    driven threshold at 1, from the limited values the DSP uses. */
class TransferComp : public CompressorCurveComp
{
public:
    explicit TransferComp (CompressorH& unit);

    std::vector<double> columnValues (const CompressorH& unit, int width) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransferComp)
};
