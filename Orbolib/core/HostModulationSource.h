#pragma once

#include "ModulationSource.h"

/**
    A source driven by one host-automatable parameter. It is block-rate: its value reaches its one
    connection as that connection's value, and it has no per-block work of its own.
*/
class HostModulationSource : public ModulationSource
{
public:
    explicit HostModulationSource (NamableObject* owner = nullptr);
    ~HostModulationSource() override;
};
