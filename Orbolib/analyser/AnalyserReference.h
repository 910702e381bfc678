#pragma once

#include "Orbolib/core/ListItem.h"
#include "Orbolib/core/NamableObject.h"

class Analyser;
class AnalyserReferences;
class AnalyzerClient;

/**
    One entry of an analyser's reference list: another analyser of the group (or the own one),
    matched by id. Its name mirrors the referenced instance's name; renaming the entry renames
    the instance. The entry remembers what it listens to and leaves it before listening to
    another analyser and when it is destroyed.
*/
class AnalyserReference : public juce::ChangeListener, public ListItem, public SimpleNamableObject
{
public:
    AnalyserReference();
    ~AnalyserReference() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Leaves what it listened to, then listens to the analyser and its name source. */
    virtual void setAnalyser (Analyser* analyser);

    /** A new row component, owned by the caller. */
    virtual juce::Component* createGUI();

    /** The display clients of the shown channels, last channel first; empty without analyser. */
    virtual juce::Array<AnalyzerClient*> getShownChannels() = 0;

    /** Renames the referenced instance, then sends a change message. */
    void nameChanged() override;

    virtual void readState (const juce::XmlElement& element) { juce::ignoreUnused (element); }
    virtual void writeState (juce::XmlElement& element) { juce::ignoreUnused (element); }

    /** The owner lives and its own analyser is this entry's analyser. */
    bool isOwnReference() const;

    void setOwner (AnalyserReferences* newOwner);
    AnalyserReferences* getOwner() const;
    Analyser* getAnalyser() const;

    const juce::String& getStoredId() const { return storedId; }
    void setStoredId (const juce::String& id) { storedId = id; }

    juce::String getName() const override { return SimpleNamableObject::getName(); }
    void setName (const juce::String& newName) override { SimpleNamableObject::setName (newName); }
    using SimpleNamableObject::setName;

private:
    void stopListening();

    juce::WeakReference<AnalyserReferences> owner;
    juce::String storedId;
    juce::WeakReference<Analyser> analyser;
    // What the entry listens to, so that it can leave even after the analyser's name source changed.
    juce::WeakReference<Analyser> listenedAnalyser;
    juce::WeakReference<NamableObject> listenedNameSource;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalyserReference)
    JUCE_DECLARE_NON_COPYABLE (AnalyserReference)
};
