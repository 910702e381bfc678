/*
 * Links parameters so that changing one with Command held and Shift up sets the other live members
 * to the opposite on/off state. The group listens to its members to learn of changes, and its
 * destructor detaches it from those still alive.
 */
#include "ParameterRadioGroup.h"
#include "HeldModifiers.h"
#include "HistoryReplay.h"

#include <juce_events/juce_events.h>

ParameterRadioGroup::~ParameterRadioGroup()
{
    for (auto& m : members)
        if (auto* p = m.get())
            p->removeParameterListener (this);
}

void ParameterRadioGroup::add (SimpleParameter* parameter)
{
    if (parameter == nullptr)
        return;

    for (auto& m : members)
        if (m.get() == parameter)
            return;

    members.add (parameter);
    parameter->addParameterListener (this);
}

juce::Array<SimpleParameter*> ParameterRadioGroup::getMembers() const
{
    juce::Array<SimpleParameter*> live;
    // Deleted members are left out, so an index here need not match one in the group's own list.
    for (auto& m : members)
        if (auto* p = dynamic_cast<SimpleParameter*> (m.get()))
            live.add (p);
    return live;
}

void ParameterRadioGroup::parameterChanged (Parameter& changed, juce::UndoManager* undoManager)
{
    // Off the message thread the listener lists and the undo manager are not ours to touch.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || !mm->isThisTheMessageThread())
        return;

    // An undo restores every member itself, with Command often still held (Ctrl+Z).
    if (HistoryReplay::isActive())
        return;

    const auto keys = HeldModifiers::now();
    if (!keys.command || keys.shift)
        return;

    const auto v = changed.getValue();

    for (int i = members.size(); --i >= 0;)
    {
        auto* other = juce::WeakReference<Parameter> (members[i]).get();
        if (other == nullptr || other == &changed)
            continue;

        // Detached during the set, or the member's own change would re-enter this method and flip
        // the rest, the changed one included. A changed value of 0.0 gives the others 1.0; 0.7
        // gives them 0.0.
        other->removeParameterListener (this);
        other->setValue (v == 0.0 ? 1.0 : 0.0, undoManager, {});
        other->addParameterListener (this);
    }
}
