#include "ActivitySource.h"

ActivitySource::ActivitySource() = default;

ActivitySource::~ActivitySource() = default;

void ActivitySource::signalActivity (float level) noexcept
{
    activityLevel.store (level, std::memory_order_release);
    // The audio thread may not post messages: the notifier's poll delivers it.
    relay.requestNotification();
}
