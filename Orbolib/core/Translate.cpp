/*
 * Keeps one translation table behind a lock and looks texts up in it by section and key. getText
 * works on the var that getTable returns, so the lock is not held during the lookup or the
 * replacements. An absent entry and an empty one both end in the marker from missingText.
 */
#include "Translate.h"

JUCE_IMPLEMENT_SINGLETON (Translate)

Translate::~Translate()
{
    // The singleton pointer must not outlive the object it points to.
    clearSingletonInstance();
}

void Translate::setTable (const juce::var& newTable)
{
    const juce::ScopedLock sl (lock);
    table = newTable;
}

juce::var Translate::getTable() const
{
    const juce::ScopedLock sl (lock);
    return table;
}

juce::String Translate::getText (const juce::String& section, const juce::String& key,
                                 const juce::StringPairArray& placeholders) const
{
    juce::String text;

    // An Identifier cannot be made from an empty string.
    if (section.isNotEmpty() && key.isNotEmpty())
    {
        const auto t = getTable();
        const auto entry = t[juce::Identifier (section)][juce::Identifier (key)];

        if (! entry.isVoid() && ! entry.isObject() && ! entry.isArray())
            text = entry.toString();
    }

    if (text.isEmpty())
        return missingText (section, key);

    const auto& names = placeholders.getAllKeys();
    const auto& values = placeholders.getAllValues();
    // Replacements run in order on the growing text, so a value containing a later "$name$" has
    // that expanded too.
    for (int i = 0; i < names.size(); ++i)
        text = text.replace ("$" + names[i] + "$", values[i]);

    return text;
}

juce::String Translate::translate (const juce::String& section, const juce::String& key,
                                   const juce::StringPairArray& placeholders)
{
    if (auto* instance = getInstance())
        return instance->getText (section, key, placeholders);

    return missingText (section, key);
}

juce::String Translate::missingText (const juce::String& section, const juce::String& key)
{
    return "!! " + section + "." + key + " !!";
}
