/*
 * Ties a list entry to one analyser by listening to both the analyser and its name source. Their
 * messages arrive in changeListenerCallback(), which copies the name, keeps the stored id current
 * and passes the news to the owning list. Names travel the other way through nameChanged().
 */
#include "AnalyserReference.h"

#include "Analyser.h"
#include "AnalyserReferenceGUI.h"
#include "AnalyserReferences.h"

AnalyserReference::AnalyserReference() = default;

AnalyserReference::~AnalyserReference()
{
    stopListening();
}

void AnalyserReference::stopListening()
{
    if (auto* source = listenedNameSource.get())
        source->removeChangeListener (this);
    if (auto* a = listenedAnalyser.get())
        a->removeChangeListener (this);

    listenedNameSource = nullptr;
    listenedAnalyser = nullptr;
}

void AnalyserReference::setAnalyser (Analyser* a)
{
    // Ends the recursion when the owner's update(), started from the callback below, calls this
    // method again with the same analyser.
    if (a == analyser.get() && a == listenedAnalyser.get())
        return;

    stopListening();
    analyser = a;

    if (a == nullptr)
        return;

    auto* source = a->getNameSource();
    source->addChangeListener (this);
    a->addChangeListener (this);
    listenedNameSource = source;
    listenedAnalyser = a;

    // Called directly so that name and id are taken over now, without waiting for a first message.
    changeListenerCallback (a);
}

void AnalyserReference::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* a = analyser.get();
    if (a == nullptr)
        return;

    SimpleNamableObject::setName (a->getNameSource()->getName(), false);

    if (source == static_cast<juce::ChangeBroadcaster*> (a))
    {
        const auto analyserId = a->getId().toString();
        // An analyser message with an unchanged id stops here; one from a separate name source
        // skips this test and reaches the owner.
        if (storedId == analyserId)
            return;
        // Stored before the owner is told, because its update() looks entries up by this id.
        storedId = analyserId;
    }

    if (auto* o = owner.get())
        o->changeListenerCallback (source);
}

juce::Component* AnalyserReference::createGUI()
{
    return new AnalyserReferenceGUI (*this);
}

void AnalyserReference::nameChanged()
{
    if (auto* a = analyser.get())
        a->getNameSource()->setName (getName());

    sendChangeMessage();
}

bool AnalyserReference::isOwnReference() const
{
    auto* o = owner.get();
    return o != nullptr && analyser.get() != nullptr && o->getOwnAnalyser() == analyser.get();
}

void AnalyserReference::setOwner (AnalyserReferences* newOwner)
{
    owner = newOwner;
}

AnalyserReferences* AnalyserReference::getOwner() const
{
    return owner.get();
}

Analyser* AnalyserReference::getAnalyser() const
{
    return analyser.get();
}
