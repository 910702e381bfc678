/*
 * Passes names both ways between an object and its label. An edit reaches the object through
 * textWasEdited and labelTextChanged; the object's change message brings the stored name and lock
 * back through changeListenerCallback.
 */
#include "NamableObject.h"

void NamableObject::labelTextChanged (juce::Label* label)
{
    if (label != nullptr)
        setName (label->getText());
}

void SimpleNamableObject::setName (const juce::String& newName, bool force)
{
    const bool differs = newName != name;
    name = newName;

    if (differs || force)
        nameChanged();
}

void SimpleNamableObject::setNameLocked (bool locked)
{
    nameLocked = locked;
    sendChangeMessage();
}

NamableObjectLabel::NamableObjectLabel (NamableObject& o, juce::ChangeBroadcaster* b)
    : juce::Label ("name", o.getName())
    , broadcaster (b)
    , object (&o)
{
    if (broadcaster != nullptr)
        broadcaster->addChangeListener (this);
    else
        o.addChangeListener (this);

    // Runs the handler once by hand, so the label takes over the name lock before any message
    // arrives.
    changeListenerCallback (&o);
}

NamableObjectLabel::~NamableObjectLabel()
{
    // The broadcaster is a plain pointer and must outlive the label; the object may go first.
    if (broadcaster != nullptr)
        broadcaster->removeChangeListener (this);
    else if (auto* o = object.get())
        o->removeChangeListener (this);
}

void NamableObjectLabel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* o = object.get();
    if (o == nullptr || source != static_cast<juce::ChangeBroadcaster*> (o))
        return;

    // No edit on single click, edit on double click unless locked; losing focus keeps the typed
    // text.
    setEditable (false, ! o->isNameLocked(), false);

    if (getText() != o->getName())
        setText (o->getName(), juce::dontSendNotification);
}

void NamableObjectLabel::visibilityChanged()
{
    juce::Label::visibilityChanged();

    auto* o = object.get();
    if (o == nullptr || ! o->isEditRequested() || ! isVisible())
        return;

    grabKeyboardFocus();
    showEditor();
    // Cleared so that only one label answers the request.
    o->clearEditRequest();
}

void NamableObjectLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (object.get() != nullptr)
        juce::Label::mouseDoubleClick (e);
}

void NamableObjectLabel::textWasEdited()
{
    if (auto* o = object.get())
        o->labelTextChanged (this);
}
