/*
 * Stores a step table as text in an XML element, reads it back, and lets an undo action swap the
 * whole table. Writing and reading mirror each other: each double passes through a 64-bit integer
 * in little-endian order, so the text means the same on every machine. The undo action holds two
 * full copies of the steps and a weak reference to the map, and both directions go through one
 * apply step.
 */
#include "DrawableMap.h"

#include <cstring>

std::unique_ptr<juce::XmlElement> DrawableMap::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("drawablemap");
    element->setAttribute ("numsteps", steps.size());

    // Sized once: growing it per step reallocated thousands of times for every state written.
    juce::MemoryBlock block ((size_t)steps.size() * sizeof (juce::uint64));
    auto* out = static_cast<char*> (block.getData());
    for (auto s : steps)
    {
        // The copy into an integer keeps the exact bit pattern, so the byte swap cannot alter a
        // value on its way through a floating-point register.
        juce::uint64 bits;
        std::memcpy (&bits, &s, sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (out, &bits, sizeof (bits));
        out += sizeof (bits);
    }

    element->addTextElement (block.toBase64Encoding());
    return element;
}

void DrawableMap::readXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    auto* text = element->getFirstChildElement();
    if (text == nullptr || !text->isTextElement())
        return;

    const int stored = element->getIntAttribute ("numsteps", 0);
    if (stored < 0)
        return;

    juce::MemoryBlock block;
    // Text that fails to decode leaves an empty block, so the count below becomes 0 and the steps
    // are cleared, not kept.
    if (!block.fromBase64Encoding (text->getText()))
        block.reset();

    // The count is not trusted: a text shorter than it claims would be read past its end.
    const int count = (int)juce::jmin ((size_t)stored, block.getSize() / sizeof (double));
    steps.resize (count);

    for (int i = 0; i < count; ++i)
    {
        juce::uint64 bits;
        std::memcpy (&bits, static_cast<const char*> (block.getData()) + (size_t)i * sizeof (bits),
                     sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        double v;
        std::memcpy (&v, &bits, sizeof (v));
        steps.setUnchecked (i, v);
    }
}

DrawableMap::UndoableChange::UndoableChange (DrawableMap& m, const juce::Array<double>& b,
                                             const juce::Array<double>& a)
    : map (&m)
    , before (b)
    , after (a)
{
}

bool DrawableMap::UndoableChange::apply (const juce::Array<double>& state)
{
    auto* m = map.get();
    // False tells the undo manager that the action failed, here because the map was deleted while
    // the action was still in the history.
    if (m == nullptr)
        return false;

    m->steps = state;
    m->sendChangeMessage();
    return true;
}
