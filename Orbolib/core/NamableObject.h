#pragma once

#include "NamedObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** An object that can also take a new name, for instance from a label the user edits. */
class NamableObject : public juce::Label::Listener, public virtual NamedObject
{
public:
    ~NamableObject() override = default;

    /** Renames the object to the label's text. */
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override {}

    virtual void setName (const juce::String& newName) = 0;
    virtual bool isNameLocked() const { return false; }

    /** Asks the next label of this object that becomes visible to open its editor. */
    void requestEdit() { editRequested = true; }
    bool isEditRequested() const { return editRequested; }
    void clearEditRequest() { editRequested = false; }

private:
    bool editRequested = false;
    JUCE_DECLARE_WEAK_REFERENCEABLE (NamableObject)
};

/** A namable object that stores its name and a name lock itself. */
class SimpleNamableObject : public virtual NamableObject
{
public:
    /** Assigns the name; calls nameChanged when it differs or when forced. */
    virtual void setName (const juce::String& newName, bool force);
    void setName (const juce::String& newName) override { setName (newName, false); }
    juce::String getName() const override { return name; }

    /** Stores the lock and always sends a change message. */
    virtual void setNameLocked (bool locked);
    bool isNameLocked() const override { return nameLocked; }

    /** Sends a change message; subclasses react to renames here. */
    virtual void nameChanged() { sendChangeMessage(); }

    ~SimpleNamableObject() override = default;

private:
    bool nameLocked = false;
    juce::String name;
};

/** A label that shows an object's name, follows its changes and renames it on double click. */
class NamableObjectLabel : public juce::Label, public juce::ChangeListener
{
public:
    /** Listens to the given broadcaster, or to the object itself when there is none. */
    explicit NamableObjectLabel (NamableObject& object, juce::ChangeBroadcaster* broadcaster = nullptr);
    ~NamableObjectLabel() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void visibilityChanged() override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

protected:
    // A finished edit is forwarded only while the object lives, so a label that outlives its
    // object never calls freed memory.
    void textWasEdited() override;

private:
    juce::ChangeBroadcaster* broadcaster;
    juce::WeakReference<NamableObject> object;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NamableObjectLabel)
};
