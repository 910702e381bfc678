/*
 * Supplies the shared parts of XML persistence: copying state between objects, building and
 * finding elements, storing ids, and an undo action that swaps whole states. Both copyFrom and the
 * undo action go through the virtual writeXml and readXml, so a subclass's overrides take part.
 */
#include "XmlAble.h"

XmlAble::XmlAble (const juce::String& p) : prefix (p) {}

XmlAble::~XmlAble() = default;

void XmlAble::copyFrom (XmlAble& source, juce::UndoManager* undoManager, int copyFlags)
{
    juce::XmlElement temporary ("a");
    source.writeXml (&temporary, copyFlags);
    // Classes whose readXml reads "id" (items do) would otherwise take the source's identity.
    temporary.removeAttribute ("id");
    readXml (&temporary, copyFlags, undoManager);
}

std::unique_ptr<juce::XmlElement> XmlAble::makeElement (const juce::String& tagName, const juce::String& typeName)
{
    auto element = std::make_unique<juce::XmlElement> (tagName);
    element->setAttribute ("type", typeName);
    return element;
}

juce::XmlElement* XmlAble::findChild (const juce::XmlElement* parent, const juce::String& tagName)
{
    return parent != nullptr ? parent->getChildByName (tagName) : nullptr;
}

void XmlAble::writeIdTo (juce::XmlElement& element) const
{
    element.setAttribute ("id", getId().toString());
}

void XmlAble::readIdFrom (const juce::XmlElement& element)
{
    // Without an "id" attribute the object's current id is the fallback, so it keeps its identity.
    setId (juce::Uuid (element.getStringAttribute ("id", getId().toString())));
}

XmlAbleUndoableAction::XmlAbleUndoableAction (XmlAble& t, const juce::XmlElement& state, int f)
    : target (&t)
    , oldState (t.createXml())
    , newState (std::make_unique<juce::XmlElement> (state))
    , flags (f)
{
    // The snapshot uses the same flags that apply later reads with, so undo gets the state in the
    // form it was written.
    t.writeXml (oldState.get(), flags);
}

bool XmlAbleUndoableAction::perform()
{
    return apply (*newState);
}

bool XmlAbleUndoableAction::undo()
{
    return apply (*oldState);
}

bool XmlAbleUndoableAction::apply (const juce::XmlElement& state)
{
    auto* t = target.get();
    if (t == nullptr)
        return false;

    t->readXml (&state, flags, nullptr);
    return true;
}
