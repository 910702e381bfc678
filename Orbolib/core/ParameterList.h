#pragma once

#include "NamableObject.h"
#include "Parameter.h"
#include "ParameterSource.h"

/**
    The ordered, name-keyed parameters of one object, written and read as one "parameters" element.
    The n-th key belongs to the n-th parameter. The list owns what it holds; owners whose parameters
    are members call clear() before the list goes.
*/
class ParameterList : public juce::HashMap<juce::String, Parameter*>,
                      public juce::StringArray,
                      public juce::OwnedArray<Parameter>,
                      public juce::ChangeListener,
                      public ParameterSource,
                      public virtual juce::ChangeBroadcaster,
                      public SimpleNamableObject
{
public:
    ParameterList();
    ~ParameterList() override;

    /** Appends and owns the parameter under the key (its display name when empty). */
    void addParameter (Parameter* parameter, const juce::String& key = {});

    /** As addParameter, at the index; an index out of range appends. */
    void insertParameter (int index, Parameter* parameter, const juce::String& key = {});

    /** Replaces the parameter at the index (appends beyond the end); its key is its display name. */
    void setParameter (int index, Parameter* parameter, bool deleteOld);

    /** Removes the parameter under the key; sends no change message. */
    void removeParameter (const juce::String& key, bool deleteObject);

    /** Forgets every parameter without deleting it, and stops listening to them. */
    void clear();

    int getCount() const { return juce::OwnedArray<Parameter>::size(); }
    int getNumParameters() override { return getCount(); }

    /** The parameter at the index, or null out of range. */
    Parameter* getParameter (int index) override { return juce::OwnedArray<Parameter>::operator[] (index); }

    int indexOf (const Parameter* parameter) const
    {
        return juce::OwnedArray<Parameter>::indexOf (parameter);
    }
    juce::Array<Parameter*> getParameters() const;

    /** The display name of the parameter at the index; empty out of range. */
    juce::String getParameterName (int index);

    /** Writes a "parameters" element named after the list, its parameters last first. */
    void writeToXml (juce::XmlElement& parent, int flags);

    /** Restores every parameter from the list's "parameters" child, or from the element itself. */
    void restoreFromXml (const juce::XmlElement& element, int flags, juce::UndoManager* undoManager);

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    using Keys = juce::StringArray;
    using Parameters = juce::OwnedArray<Parameter>;
    using Map = juce::HashMap<juce::String, Parameter*>;

    void forget (Parameter& parameter);

    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterList)
    JUCE_DECLARE_NON_COPYABLE (ParameterList)
};
