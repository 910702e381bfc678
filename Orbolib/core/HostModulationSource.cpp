#include "HostModulationSource.h"

HostModulationSource::HostModulationSource (NamableObject* o)
    : ModulationSource (o)
{
    blockRate = true;
}

HostModulationSource::~HostModulationSource() = default;
