#pragma once

#include "TestHelpers.h"

#include <vector>

/** A document built to overflow a recursive XML parser's stack, and how it must be answered. */
struct HostileXml
{
    const char* name;
    juce::String text;
    bool accepted;
    const char* errorPart; // a part of the error text when refused
};

/** The ways a scan that guessed where JUCE's parser recurses was fooled (each followed by 200000
    nested elements), then plain nesting at the limit and one past it; the outer element is the
    one the reader expects (a preset's or a state's root). */
inline std::vector<HostileXml> hostileXmlDocuments (const juce::String& outerOpen, const juce::String& outerClose)
{
    constexpr int deep = 200000;
    const auto nest = [] (int levels) { return nestedXmlText ("a", levels); };

    return {
        { "strayQuoteInStartTag", outerOpen + "<b '>" + nest (deep) + "</b>" + outerClose, false, "not well-formed" },
        { "quotedCommentInStartTag", outerOpen + "<a <!--'-->>" + nest (deep) + "</a>" + outerClose, false,
          "not well-formed" },
        { "doctypeWithQuote", "<!DOCTYPE r '>" + outerOpen + nest (deep) + outerClose, false, "DOCTYPE" },
        { "doctypeWithBracket", "<!DOCTYPE r [>" + outerOpen + nest (deep) + outerClose, false, "DOCTYPE" },
        { "entityHoldingTheNesting", "<!DOCTYPE r [<!ENTITY e \"" + nest (deep) + "\">]>" + outerOpen + "&e;" + outerClose,
          false, "DOCTYPE" },
        { "quoteInsideAValue", outerOpen + "<b v=\"'\">" + nest (deep) + "</b>" + outerClose, false, "256" },
        { "quoteInsideAComment", outerOpen + "<!--'-->" + nest (deep) + outerClose, false, "256" },
        { "nested256", outerOpen + nest (255) + outerClose, true, "" },
        { "nested257", outerOpen + nest (256) + outerClose, false, "256" },
    };
}

inline void PrintTo (const HostileXml& c, std::ostream* os)
{
    *os << c.name;
}
