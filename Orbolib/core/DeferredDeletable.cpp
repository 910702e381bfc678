#include "DeferredDeletable.h"

DeferredDeletable::~DeferredDeletable()
{
    // Deleted while a voice still reads it: the deletion did not go through DeferredDeleter.
    jassert (!isUsedByAudio());
}

void DeferredDeletable::releaseFromAudio() noexcept
{
    // Release ordering: the reader's last accesses happen before the sweep sees 0 and deletes.
    const auto previous = audioUsers.fetch_sub (1, std::memory_order_release);
    jassert (previous > 0);
    juce::ignoreUnused (previous);
}
