#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

/**
    The process-wide table of translated help texts: an object of sections, each an object of
    entries keyed by name or number. The product fills it from its language file.
*/
class Translate : public juce::DeletedAtShutdown
{
public:
    ~Translate() override;

    JUCE_DECLARE_SINGLETON (Translate, false)

    /** Replaces the whole table. */
    void setTable (const juce::var& newTable);
    juce::var getTable() const;

    /**
        The entry of the section with every "$" + name + "$" replaced by its value; a missing entry
        gives "!! " + section + "." + key + " !!", so that it shows on screen.
    */
    juce::String getText (const juce::String& section, const juce::String& key,
                          const juce::StringPairArray& placeholders = {}) const;

    /** The same lookup through the instance; the missing-entry text while none can be had. */
    static juce::String translate (const juce::String& section, const juce::String& key,
                                   const juce::StringPairArray& placeholders = {});

    static juce::String missingText (const juce::String& section, const juce::String& key);

private:
    Translate() = default;

    juce::CriticalSection lock;
    juce::var table;

    JUCE_DECLARE_NON_COPYABLE (Translate)
};
