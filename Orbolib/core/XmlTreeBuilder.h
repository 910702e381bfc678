#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/**
    Reads XML with expat into the juce::XmlElement tree that juce::XmlDocument would build from
    the same text, without recursion. A document nested deeper than GuardedReader::maxDepth
    levels, one holding a DOCTYPE and one with an element of more than
    GuardedReader::maxAttributes attributes are refused. GuardedReader checks the bytes first.
*/
class XmlTreeBuilder
{
public:
    /** Parses the UTF-8 text from begin to end (or only its outer element with its attributes);
        null with the reason on failure. */
    static std::unique_ptr<juce::XmlElement> parse (const char* begin, const char* end, bool outerElementOnly,
                                                    juce::String& error);
};
