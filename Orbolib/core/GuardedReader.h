#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    The one entry point for XML and JSON from outside (host state, presets, templates, dropped
    files...). JUCE's parsers recurse once per nesting level, so a document nested deeply enough
    would overflow the stack: a cheap scan without recursion refuses anything deeper than
    maxDepth levels before JUCE parses it.
*/
struct GuardedReader
{
    static constexpr int maxDepth = 256;

    /** Parses a whole XML document (or only its outer element); null with an error text on failure. */
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, juce::String* error = nullptr,
                                                       bool outerElementOnly = false);
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::File& file, juce::String* error = nullptr,
                                                       bool outerElementOnly = false);
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::MemoryBlock& data, juce::String* error = nullptr,
                                                       bool outerElementOnly = false);

    /** Parses JSON into result; the result is void on failure. */
    static juce::Result parseJson (const juce::String& text, juce::var& result);
    static juce::Result parseJson (const juce::File& file, juce::var& result);
    static juce::Result parseJson (const juce::MemoryBlock& data, juce::var& result);

    /** The deepest element nesting of an XML text; never fewer levels than JUCE's parser would recurse. */
    static int scanXmlDepth (const juce::String& text, int stopAbove = maxDepth);

    /** The deepest array and object nesting of a JSON text. */
    static int scanJsonDepth (const juce::String& text, int stopAbove = maxDepth);
};
