#pragma once

#include "Orbolib/core/GuardedReader.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/** What the fuzz targets check beside the sanitizers: a broken promise stops the run like a crash,
    so libFuzzer keeps the input. */
namespace fuzzChecks
{
inline void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

/** The bytes as text, when they are well-formed UTF-8 as the reader defines it: a juce::String
    holding anything else (JUCE's own check lets overlong forms through) is already broken, so only
    the byte overloads get such input. */
inline std::optional<juce::String> asValidText (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max() || GuardedReader::findInvalidUtf8 (data, size) != size)
        return std::nullopt;

    return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
}

/** The deepest element nesting of a tree (the root is level 1, text adds none), counted without
    recursion so that a tree too deep for the stack is still measured. */
inline int elementDepth (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };

    while (! pending.empty())
    {
        const auto [element, level] = pending.back();
        pending.pop_back();
        deepest = juce::jmax (deepest, level);

        for (auto* child : element->getChildIterator())
            if (! child->isTextElement())
                pending.emplace_back (child, level + 1);
    }

    return deepest;
}

/** The deepest array and object nesting of a value ("[[]]" is 2), counted without recursion. */
inline int valueDepth (const juce::var& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::var*, int>> pending { { &root, 0 } };

    while (! pending.empty())
    {
        const auto [value, outerLevels] = pending.back();
        pending.pop_back();
        const auto level = outerLevels + 1;

        if (auto* array = value->getArray())
        {
            deepest = juce::jmax (deepest, level);
            for (auto& item : *array)
                pending.emplace_back (&item, level);
        }
        else if (auto* object = value->getDynamicObject())
        {
            deepest = juce::jmax (deepest, level);
            for (auto& property : object->getProperties())
                pending.emplace_back (&property.value, level);
        }
    }

    return deepest;
}

/** The tree in one canonical form, as writing it and reading it back keeps it: adjacent text
    joined, text that is only whitespace left out. Built without recursion and without JUCE's
    writer, which some trees crash (a text followed by an element with children, written in one
    line). */
inline juce::String canonical (const juce::XmlElement& root, bool normaliseWhitespace = false)
{
    // XML's own rules, which expat follows and JUCE's parser does not: raw tabs and line ends in
    // an attribute value read as spaces, and a carriage return in text as a line feed. The
    // system's writer escapes all of these, so only hand-written files differ.
    const auto attribute = [normaliseWhitespace] (const juce::String& v)
    { return normaliseWhitespace ? v.replace ("\r\n", "\n").replaceCharacters ("\t\r\n", "   ") : v; };
    const auto text = [normaliseWhitespace] (const juce::String& v)
    { return normaliseWhitespace ? v.replace ("\r\n", "\n").replaceCharacter ('\r', '\n') : v; };

    struct Step
    {
        const juce::XmlElement* element;
        juce::String text;
        bool closes;
    };

    const auto quoted = [] (const juce::String& s) { return "[" + juce::String (s.length()) + ":" + s + "]"; };

    juce::MemoryOutputStream out;
    std::vector<Step> pending { { &root, {}, false } };

    while (! pending.empty())
    {
        const auto step = pending.back();
        pending.pop_back();

        if (step.element == nullptr)
        {
            out << "text" << quoted (step.text);
            continue;
        }

        if (step.closes)
        {
            out << "</" << step.element->getTagName() << ">";
            continue;
        }

        out << "<" << step.element->getTagName();
        for (int i = 0; i < step.element->getNumAttributes(); ++i)
            out << " " << step.element->getAttributeName (i) << "=" << quoted (attribute (step.element->getAttributeValue (i)));
        out << ">";

        std::vector<Step> children;
        juce::String run;
        const auto endRun = [&]
        {
            if (run.containsNonWhitespaceChars())
                children.push_back ({ nullptr, run, false });
            run.clear();
        };

        for (auto* child : step.element->getChildIterator())
        {
            if (child->isTextElement())
            {
                run += text (child->getText());
            }
            else
            {
                endRun();
                children.push_back ({ child, {}, false });
            }
        }

        endRun();
        pending.push_back ({ step.element, {}, true });
        pending.insert (pending.end(), children.rbegin(), children.rend());
    }

    return out.toString();
}

/** What every guarded XML read promises: a reason with every refusal, never a tree deeper than
    the limit. */
inline void requireGuardedXml (const juce::XmlElement* element, const juce::String& error)
{
    if (element == nullptr)
        require (error.isNotEmpty(), "a refused XML document gives no reason");
    else
        require (elementDepth (*element) <= GuardedReader::maxDepth, "an XML tree deeper than the limit was read");
}

/** The bytes through the guarded reader, with its promises checked; null when it refuses them. */
inline std::unique_ptr<juce::XmlElement> readGuardedXml (const uint8_t* data, size_t size)
{
    juce::String error;
    auto element = GuardedReader::parseXml (data, size, &error);
    requireGuardedXml (element.get(), error);
    return element;
}

/** A tree that was read is written as presets are saved and read back unchanged. */
inline void requireXmlRoundTrip (const juce::XmlElement& element)
{
    juce::String error;
    const auto again = GuardedReader::parseXml (element.toString(), &error);
    require (again != nullptr, "a tree that was read cannot be read back once written");
    require (canonical (*again) == canonical (element), "a tree that was read changes when written and read back");
}

/** What every guarded JSON read promises: a void result and a reason with every refusal, never a
    value deeper than the limit. */
inline void requireGuardedJson (const juce::Result& result, const juce::var& value)
{
    if (result.failed())
    {
        require (value.isVoid(), "a refused JSON document leaves a value");
        require (result.getErrorMessage().isNotEmpty(), "a refused JSON document gives no reason");
    }
    else
    {
        require (valueDepth (value) <= GuardedReader::maxDepth, "a JSON value deeper than the limit was read");
    }
}
} // namespace fuzzChecks
