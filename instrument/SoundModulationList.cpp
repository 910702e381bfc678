/*
 * Defines the defaulted constructor and destructor; behaviour comes from ModulationList.
 */
#include "SoundModulationList.h"

BriskoSoundModulationList::BriskoSoundModulationList() = default;

BriskoSoundModulationList::~BriskoSoundModulationList() = default;
