#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Runs an edit under the locks of the object it changes (another plug-in's element has its own
    audio thread, which the lock found from the view does not guard). */
using EditLocker = std::function<void (const std::function<void()>& edit)>;

/** The edit under the locker when one is set, else under the lock found from the view. */
void runEditLocked (const EditLocker& locker, const juce::Component* view, const std::function<void()>& edit);
