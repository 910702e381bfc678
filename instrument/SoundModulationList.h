#pragma once

#include "Orbolib/core/ModulationList.h"

/** The instrument's modulation connection list; a plain ModulationList under its own tag. */
class BriskoSoundModulationList : public ModulationList
{
    ORBO_XMLABLE (BriskoSoundModulationList)

public:
    BriskoSoundModulationList();
    ~BriskoSoundModulationList() override;

private:
    JUCE_DECLARE_NON_COPYABLE (BriskoSoundModulationList)
};
