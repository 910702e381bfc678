#pragma once

#include "CompressorCurveComp.h"

/** The compressor follower's answer to a step: 100 steps per column at the unit's rate, the
    input released once the squared envelope reaches 0.9; each column shows the squared envelope. */
class FollowComp : public CompressorCurveComp
{
public:
    explicit FollowComp (CompressorH& unit);

    std::vector<double> columnValues (const CompressorH& unit, int width) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FollowComp)
};
