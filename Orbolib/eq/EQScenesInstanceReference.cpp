/*
 * Links an owner EQ instance to a target instance, identified by id and looked up in the registry
 * on each request. update compares that lookup with the instance it is attached to and, when they
 * differ, moves its listeners, name, colour and the analysers behind its pre and post renderers to
 * the new target. Code that reads or changes the target goes through getTarget, so it follows the
 * registry even before the next update. While nothing resolves, the reference falls back on its
 * last name, its own colour and a stored copy of the state.
 */
#include "EQScenesInstanceReference.h"

#include "EQSceneReferenceGUI.h"
#include "EQScenes.h"
#include "EQInstanceList.h"
#include "EQScenesChildren.h"
#include "ReferenceGUI.h"

#include "Orbolib/core/HeldModifiers.h"

namespace
{
bool sameGroup (EQScenes& a, EQScenes& b)
{
    return a.getReferenceGroup().getValue() == b.getReferenceGroup().getValue();
}
} // namespace

EQScenesInstanceReference::EQScenesInstanceReference (const juce::Uuid& targetId, EQScenes* o)
    : owner (o)
{
    // The order matters: update uses the renderers and channels that build creates, and finds the
    // target by the id set in between.
    build();
    setId (targetId);
    update();
}

EQScenesInstanceReference::EQScenesInstanceReference (EQScenes& t, EQScenes* o)
    : EQScenesInstanceReference (t.getId(), o)
{
}

EQScenesInstanceReference::~EQScenesInstanceReference()
{
    detachFromTarget();
    // Turns weak references to this object null before its members are destroyed.
    masterReference.clear();
}

void EQScenesInstanceReference::build()
{
    auto* settings = getOwnerSettings();
    preRenderer = std::make_unique<StereoAnalyzerRenderer> (nullptr, settings);
    postRenderer = std::make_unique<StereoAnalyzerRenderer> (nullptr, settings);

    for (int channel = 0; channel < numClientChannels / 2; ++channel)
    {
        // Pre and post alternate, so channel 1 has its pre client at index 2 and its post client
        // at index 3. The index of the initially shown channel counts in this order.
        channels.add (new StereoAnalyzerClientChannel (channel, preRenderer.get(), "pre"));
        channels.add (new StereoAnalyzerClientChannel (channel, postRenderer.get(), "post"));
    }

    // Switched on before the group listens, so no held key can spread it.
    channels[initiallyShownChannel]->getEnableParameter().setValue (1.0);

    for (auto* c : channels)
        radioGroup.add (&c->getEnableParameter());
}

AnalyserSettings* EQScenesInstanceReference::getOwnerSettings() const
{
    if (auto* o = owner.get())
        return &o->getTaps().getSettings().getAnalyserSettings();

    return nullptr;
}

EQScenes* EQScenesInstanceReference::getOwner() const
{
    return owner.get();
}

EQScenes* EQScenesInstanceReference::getTarget() const
{
    auto* o = owner.get();
    if (o == nullptr)
        return nullptr;

    // As long as the owner is not registered, the reference resolves to the owner itself, whatever
    // id it carries.
    if (!o->isRegistered())
        return o;

    // Never creates the registry: a reference may resolve while the process shuts down.
    auto* registry = EQInstanceList::getInstanceWithoutCreating();
    if (registry == nullptr)
        return nullptr;

    auto* found = registry->findById (getId());
    // An instance that is registered but in another reference group counts as unresolved, so
    // changing a group value can make a reference lose or regain its target.
    if (found == nullptr || !sameGroup (*found, *o))
        return nullptr;

    return found;
}

void EQScenesInstanceReference::detachFromTarget()
{
    // Both pointers are weak: a target that is already gone needs no listener removed, but the
    // renderers must still let go of its analysers.
    if (auto* old = listened.get())
    {
        old->removeChangeListener (this);
        old->removeColorListener (this);
    }

    listened = nullptr;
    target = nullptr;
    preRenderer->setAnalyzer (nullptr);
    postRenderer->setAnalyzer (nullptr);
}

void EQScenesInstanceReference::update()
{
    auto* t = getTarget();

    if (t != target.get() || t != listened.get())
    {
        detachFromTarget();

        if (t != nullptr)
        {
            target = t;
            listened = t;
            // The colour is copied before the colour listener is added. setColour also writes to
            // the target, and with the listener in place that write could come back to this
            // reference.
            setColour (t->getColour());
            t->addColorListener (this);
            refreshName();
            t->addChangeListener (this);
            notifyOwnerList();
            preRenderer->setAnalyzer (&t->getTaps().getPre().getAnalyser());
            postRenderer->setAnalyzer (&t->getTaps().getPost().getAnalyser());
        }
    }

    // Sent even when the target stayed the same, so listeners can refresh after every update.
    sendChangeMessage();
}

void EQScenesInstanceReference::notifyOwnerList()
{
    if (auto* o = owner.get())
        o->getReferences().sendChangeMessage();
}

void EQScenesInstanceReference::setShowCurve (int value)
{
    // The owner's list and this reference have separate listeners, so both are told, even when the
    // value is unchanged.
    curve = value;
    notifyOwnerList();
    sendChangeMessage();
}

void EQScenesInstanceReference::setShowAnalyser (int value)
{
    analyser = value;
    notifyOwnerList();
    sendChangeMessage();
}

void EQScenesInstanceReference::refreshName()
{
    // Without a target the last known name stays, so a stored reference can still be shown and
    // found by name.
    if (auto* t = getTarget())
    {
        targetName = t->getName();
        SimpleNamableObject::setName (targetName, false);
    }
}

void EQScenesInstanceReference::setColour (juce::Colour newColour)
{
    for (auto* c : channels)
        c->setColour (newColour);

    // Recolours the target instance itself, not just this view of it. The copy kept below is what
    // getColour returns once the target no longer resolves.
    if (auto* t = getTarget())
        t->setColour (newColour);

    SimpleColorableObject::setColour (newColour);
}

juce::Colour EQScenesInstanceReference::getColour()
{
    if (auto* t = getTarget())
        return t->getColour();

    return SimpleColorableObject::getColour();
}

std::unique_ptr<juce::XmlElement> EQScenesInstanceReference::getState()
{
    if (auto* t = getTarget())
    {
        auto state = std::make_unique<juce::XmlElement> ("state");
        t->writeXml (state.get(), XmlFlags::preset);
        return state;
    }

    // The caller gets its own copy, so changing the result leaves the stored state intact. Null
    // means there is neither a target nor a stored state.
    if (storedState != nullptr)
        return std::make_unique<juce::XmlElement> (*storedState);

    return nullptr;
}

void EQScenesInstanceReference::applyState (const juce::XmlElement& element, juce::UndoManager* undoManager)
{
    auto* t = getTarget();
    if (t == nullptr)
    {
        // Kept for getState, replacing any earlier stored state; the undo manager is used only
        // when there is a live target.
        storedState = std::make_unique<juce::XmlElement> (element);
        return;
    }

    // A locked target ignores the state completely: it is neither applied nor stored.
    if (t->getLockParameter().isOn())
        return;

    t->readXml (&element, XmlFlags::preset, undoManager);
}

juce::Array<AnalyzerClient*> EQScenesInstanceReference::getClientChannels()
{
    juce::Array<AnalyzerClient*> result;
    for (auto* c : channels)
        result.add (c);
    return result;
}

void EQScenesInstanceReference::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    for (int i = channels.size(); --i >= 0;)
        channels[i]->getEnableParameter().addToParentXml (*element, xmlFlags);

    element->setAttribute ("analyser", analyser);
    element->setAttribute ("curve", curve);
    AudioItem::writeXml (element, xmlFlags);
}

void EQScenesInstanceReference::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    AudioItem::readXml (element, xmlFlags, undoManager);
    // A missing attribute keeps the current value. The target is not resolved again here; the
    // owning list synchronises after it has read its references.
    analyser = element->getIntAttribute ("analyser", analyser);
    curve = element->getIntAttribute ("curve", curve);

    // Stored switches are taken as stored: Ctrl held during a load (Ctrl+Z, a shortcut) must not
    // let the radio group turn the others over one by one.
    const HeldModifiers::Override noKeys ({});
    for (int i = channels.size(); --i >= 0;)
        channels[i]->getEnableParameter().restoreFromParentXml (*element, xmlFlags, undoManager);
}

juce::Component* EQScenesInstanceReference::createComponent()
{
    return new ReferenceGUI (*this);
}

juce::Component* EQScenesInstanceReference::createReferenceGUI()
{
    return new EQSceneReferenceGUI (this, getOwnerSettings());
}

void EQScenesInstanceReference::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The null test stops a null source from matching a target that has gone. Other broadcasters
    // do not touch the name.
    if (source != nullptr && source == static_cast<juce::ChangeBroadcaster*> (listened.get()))
        refreshName();
}
