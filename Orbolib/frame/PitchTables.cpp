#include "PitchTables.h"

#include <mutex>

namespace
{
// Static storage: 9.6 MB shared by every frame of the process for its whole life.
float risingTable[PitchTables::size];
float fallingTable[PitchTables::size];
std::atomic<bool> tablesFilled{false};
std::mutex fillMutex;

void fillTable (float* table, float step)
{
    // The exponent is the single-precision product, not the exact i / 12000.
    for (int i = 0; i < PitchTables::size; ++i)
        table[i] = (float)std::exp2 ((double)((float)i * step));
}
} // namespace

const float* PitchTables::getRising() noexcept
{
    return risingTable;
}

const float* PitchTables::getFalling() noexcept
{
    return fallingTable;
}

bool PitchTables::isFilled() noexcept
{
    return tablesFilled.load (std::memory_order_acquire);
}

bool fillPitchTables()
{
    if (PitchTables::isFilled())
        return false;

    const std::lock_guard<std::mutex> lock (fillMutex);

    if (PitchTables::isFilled())
        return false;

    fillTable (risingTable, 8.333333244e-05f);
    fillTable (fallingTable, -8.333333244e-05f);
    tablesFilled.store (true, std::memory_order_release);
    return true;
}
