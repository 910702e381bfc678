#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The one "error" alert of the model (a file that could not be read or written). It shows a
    synchronous alert window unless a handler is installed; tests install one so that no dialog
    ever opens. Message thread only.
*/
struct ErrorAlert
{
    using Handler = std::function<void (const juce::String& message)>;

    /** Replaces the alert window; an empty handler brings the window back. Returns the handler
        that was installed, so that a temporary one can put it back. */
    static Handler setHandler (Handler handler);

    static void show (const juce::String& message);
};
