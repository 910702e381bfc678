#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    The one entry point for XML and JSON from outside (host state, presets, templates, dropped
    files...). Bytes are checked as UTF-8 before they become text, and nothing is read beyond the
    bytes given; a zero byte ends the text, as it ends a juce::String.

    XML never reaches JUCE's parser, which recurses once per nesting level: XmlTreeBuilder reads
    it with expat into the tree juce::parseXML would build from the same text, and refuses a
    document nested deeper than maxDepth levels, holding a DOCTYPE or with an element of more
    than maxAttributes attributes. JSON goes to JUCE's parser only after a bounded scan has found
    it no deeper than maxDepth levels.

    Only UTF-8 is read (a UTF-8 byte order mark is skipped); UTF-16 text is refused.
*/
struct GuardedReader
{
    static constexpr int maxDepth = 256;

    /** JUCE adds an attribute by walking the element's list, so a hostile element with very
        many attributes would take quadratic time. */
    static constexpr int maxAttributes = 1024;

    /** Parses a whole XML document (or only its outer element with its attributes) from UTF-8 bytes;
        null with an error text on failure. */
    static std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t size, juce::String* error = nullptr,
                                                       bool outerElementOnly = false);

    /** Parses XML from a text, as its UTF-8 bytes. */
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, juce::String* error = nullptr,
                                                       bool outerElementOnly = false);

    /** Parses XML from a file's bytes; the error names the file when it cannot be read. */
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::File& file, juce::String* error = nullptr,
                                                       bool outerElementOnly = false);

    /** Parses XML from a block of UTF-8 bytes. */
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::MemoryBlock& data, juce::String* error = nullptr,
                                                       bool outerElementOnly = false);

    /** Parses JSON from UTF-8 bytes into result; the result is void on failure. */
    static juce::Result parseJson (const void* data, size_t size, juce::var& result);

    /** Parses JSON from a text, as its UTF-8 bytes. */
    static juce::Result parseJson (const juce::String& text, juce::var& result);

    /** Parses JSON from a file's bytes. */
    static juce::Result parseJson (const juce::File& file, juce::var& result);

    /** Parses JSON from a block of UTF-8 bytes. */
    static juce::Result parseJson (const juce::MemoryBlock& data, juce::var& result);

    /** The deepest array and object nesting of a JSON text, never fewer levels than JUCE's parser
        would recurse; reads the given bytes only and stops once the depth passes stopAbove. */
    static int scanJsonDepth (const void* data, size_t size, int stopAbove = maxDepth);

    /** The error text for a document nested deeper than maxDepth levels. */
    static juce::String tooDeepError();

    /** The offset of the first byte that is not part of a well-formed UTF-8 sequence, or size when
        all are (overlong forms, surrogates and values above U+10FFFF are not well-formed). */
    static size_t findInvalidUtf8 (const void* data, size_t size);
};
