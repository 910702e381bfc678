#include "HelpTitleLookup.h"

#include <atomic>

namespace
{
// Host parameter names are asked from any thread, so the hook is swapped atomically.
std::atomic<HelpTitleLookup::Function> installedLookup{nullptr};
} // namespace

void HelpTitleLookup::install (Function lookup) noexcept
{
    installedLookup.store (lookup, std::memory_order_release);
}

juce::String HelpTitleLookup::getTitle (const juce::String& key)
{
    if (auto lookup = installedLookup.load (std::memory_order_acquire))
        return lookup (key);

    return {};
}
