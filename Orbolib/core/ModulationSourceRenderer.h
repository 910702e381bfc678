#pragma once

/** A per-voice renderer of a modulation source, owned by the voice that asked for it. */
class ModulationSourceRenderer
{
public:
    virtual ~ModulationSourceRenderer() = default;
};
