#pragma once

#include <juce_core/juce_core.h>

/**
    The help database's title lookup, seen from the core. The help database installs its lookup
    when it exists; until then every title is empty, so the core never depends on it.
*/
class HelpTitleLookup
{
public:
    /** Answers the title stored under a key, or an empty string. */
    using Function = juce::String (*) (const juce::String& key);

    /** Installs the lookup; null removes it. Any thread. */
    static void install (Function lookup) noexcept;

    /** The title stored under the key; empty when there is none or no lookup is installed. */
    static juce::String getTitle (const juce::String& key);
};
