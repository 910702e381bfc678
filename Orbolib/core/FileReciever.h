#pragma once

#include <juce_core/juce_core.h>

/** An object that takes a file: a sample reference, a managed file, the browser's database. */
class FileReciever
{
public:
    virtual bool acceptsFile (const juce::File& file) { juce::ignoreUnused (file); return true; }
    virtual void receiveFile (const juce::File& file) { juce::ignoreUnused (file); }
    virtual juce::File getFile() const { return {}; }
    virtual ~FileReciever() = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (FileReciever)
};
