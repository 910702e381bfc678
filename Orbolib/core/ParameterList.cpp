#include "ParameterList.h"

ParameterList::ParameterList()
    : Map (101)
{
}

ParameterList::~ParameterList()
{
    Parameters::clear (true);
}

void ParameterList::addParameter (Parameter* parameter, const juce::String& key)
{
    insertParameter (-1, parameter, key);
}

void ParameterList::insertParameter (int index, Parameter* parameter, const juce::String& key)
{
    if (parameter == nullptr)
        return;

    if (! juce::isPositiveAndBelow (index, getCount()))
        index = getCount();

    const auto k = key.isEmpty() ? parameter->getDisplayName() : key;
    Parameters::insert (index, parameter);
    Keys::insert (index, k);
    Map::set (k, parameter);
    parameter->addChangeListener (this);
    sendChangeMessage();
}

void ParameterList::setParameter (int index, Parameter* parameter, bool deleteOld)
{
    // Below 0 nothing is taken over, so the caller still owns the parameter.
    if (index < 0 || parameter == nullptr)
        return;

    if (index >= getCount())
        return addParameter (parameter);

    auto* old = Parameters::getUnchecked (index);
    old->removeChangeListener (this);
    // Every key that led to the old parameter goes: one left behind would point at a deleted object.
    Map::removeValue (old);

    const auto k = parameter->getDisplayName();
    parameter->addChangeListener (this);
    Map::set (k, parameter);
    Keys::set (index, k);
    Parameters::set (index, parameter, deleteOld);
    sendChangeMessage();
}

void ParameterList::removeParameter (const juce::String& key, bool deleteObject)
{
    if (! Map::contains (key))
        return;

    auto* parameter = Map::operator[] (key);
    Map::remove (key);

    const auto index = indexOf (parameter);
    if (index < 0)
        return;

    parameter->removeChangeListener (this);
    Map::removeValue (parameter);

    // Only this parameter's key goes, so the keys stay in step with the parameters; an earlier
    // parameter added under the same key is found under it again.
    Keys::remove (index);
    Parameters::remove (index, deleteObject);

    for (int i = Keys::size(); --i >= 0;)
    {
        if (Keys::getReference (i) == key)
        {
            Map::set (key, Parameters::getUnchecked (i));
            break;
        }
    }
}

void ParameterList::clear()
{
    // A member parameter that outlives the list must not call it with its next change message.
    for (auto* parameter : static_cast<Parameters&> (*this))
        parameter->removeChangeListener (this);

    Parameters::clear (false);
    Keys::clear();
    Map::clear();
}

juce::Array<Parameter*> ParameterList::getParameters() const
{
    juce::Array<Parameter*> result;
    for (auto* parameter : static_cast<const Parameters&> (*this))
        result.add (parameter);

    return result;
}

juce::String ParameterList::getParameterName (int index)
{
    if (auto* parameter = getParameter (index))
        return parameter->getDisplayName();

    return {};
}

void ParameterList::writeToXml (juce::XmlElement& parent, int flags)
{
    auto element = std::make_unique<juce::XmlElement> ("parameters");
    element->setAttribute ("name", getName());

    for (int i = getCount(); --i >= 0;)
        getParameter (i)->addToParentXml (*element, flags);

    parent.addChildElement (element.release());
}

void ParameterList::restoreFromXml (const juce::XmlElement& element, int flags,
                                    juce::UndoManager* undoManager)
{
    const auto* source = &element;

    for (auto* child : element.getChildWithTagNameIterator ("parameters"))
    {
        if (! child->hasAttribute ("name") || child->getStringAttribute ("name") == getName())
        {
            source = child;
            break;
        }
    }

    for (int i = getCount(); --i >= 0;)
        if (auto* parameter = getParameter (i))
            parameter->restoreFromParentXml (*source, flags, undoManager);
}
