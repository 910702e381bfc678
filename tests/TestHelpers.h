#pragma once

#include <juce_events/juce_events.h>

/** An XML text with the given element nested the given number of levels deep, inside an
    optional outer element (JUCE's String grows by what each append needs, so the text is built
    in one go). */
inline juce::String nestedXmlText (const juce::String& tag, int levels, const juce::String& outerOpen = {},
                                   const juce::String& outerClose = {})
{
    return outerOpen + juce::String::repeatedString ("<" + tag + ">", levels) +
           juce::String::repeatedString ("</" + tag + ">", levels) + outerClose;
}

/** The binary form that copyXmlToBinary writes, around any text: what a host hands back. */
inline juce::MemoryBlock binaryState (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int)text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

/** The attribute names of an element, in order. */
inline juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

/** The tags of an element's children, in order; with names, "tag:name" where a child has a "name". */
inline juce::StringArray childTags (const juce::XmlElement& element, bool withNames = false)
{
    juce::StringArray tags;
    for (auto* c : element.getChildIterator())
        tags.add (c->getTagName() +
                  (withNames && c->hasAttribute ("name") ? ":" + c->getStringAttribute ("name") : ""));
    return tags;
}

/** Delivers pending change messages and async updates for a bounded time. */
inline void pumpMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Delivers messages until the condition holds; false when it still does not after the timeout. */
template <typename Condition>
bool pumpUntil (Condition&& condition, int timeoutMs = 20000, int sliceMs = 2)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        pumpMessages (sliceMs);
    }

    return true;
}

/** Counts change messages of one broadcaster. */
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& b)
        : broadcaster (b)
    {
        broadcaster.addChangeListener (this);
    }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** Delivers what is pending and answers how many messages arrived since the last call. */
    int take()
    {
        pumpMessages();
        return std::exchange (count, 0);
    }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

#include <juce_gui_basics/juce_gui_basics.h>

/** A synthetic mouse event on a component, for calling mouse handlers directly. */
inline juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position = {},
                                        juce::ModifierKeys mods = {}, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &component, &component, now, position, now, clicks, dragged);
}
