#pragma once

/** The per-block samples that a modulation node or connection offers to its readers. */
struct ModulationBuffer
{
    ModulationBuffer() = default;
    ~ModulationBuffer();

    /** Makes room for n samples (growing only) and marks n of them valid; the samples are not cleared. */
    void ensure (int numSamples);

    /** Makes room for n samples without marking any valid: size and lastIndex stay as they are. */
    void reserve (int numSamples);

    /** Gives the storage back: no samples, no room. Not while a block reads the buffer. */
    void release();

    float lastIndex = -1.0f;
    int size = 0;
    double* data = nullptr;
    int capacity = 0;
    double* storage = nullptr;

    ModulationBuffer (const ModulationBuffer&) = delete;
    ModulationBuffer& operator= (const ModulationBuffer&) = delete;
};
