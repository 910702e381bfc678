/*
 * Shows the parent's name and offers the other registered instances as parents. The registry's
 * change messages refresh the text; buildMenu records which instance each id stands for, and
 * applyMenu reads that record.
 */
#include "ParentChooser.h"

#include "EQInstanceList.h"
#include "EQScenes.h"

ParentChooser::ParentChooser (EQScenes* i)
    : instance (i)
{
    EQInstanceList::getInstance()->addChangeListener (this);
    changeListenerCallback (nullptr);
}

ParentChooser::~ParentChooser()
{
    // Fetched without creating, so a late destructor does not bring the registry back to life.
    if (auto* registry = EQInstanceList::getInstanceWithoutCreating())
        registry->removeChangeListener (this);
}

void ParentChooser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* i = instance.get();
    if (i == nullptr)
        return;

    auto* parent = i->getParentScenes();
    setText (parent != nullptr ? parent->getName() : juce::String ("-"), juce::dontSendNotification);
}

void ParentChooser::buildMenu (juce::PopupMenu& menu)
{
    listed.clear();
    auto* i = instance.get();
    if (i == nullptr)
        return;

    auto* registry = EQInstanceList::getInstance();
    auto* parent = i->getParentScenes();

    for (int n = registry->size(); --n >= 0;)
    {
        auto* other = registry->getInstanceAt (n);
        if (other == nullptr || other == i)
            continue;

        // Index 0 becomes id 2, which keeps clear of 0 for a dismissed menu and 1 for "none". An
        // instance that already depends on this one is listed but disabled, which prevents a
        // cycle.
        listed[n + 2] = other;
        menu.addItem (n + 2, other->getName(), !i->dependsOn (*other), other == parent);
    }

    menu.addSeparator();
    menu.addItem (noneId, "none", true, parent == nullptr);
}

void ParentChooser::applyMenu (int result)
{
    auto* i = instance.get();
    if (i == nullptr || result == 0)
        return;

    if (result == noneId)
    {
        i->setParentScenes (nullptr);
        return;
    }

    const auto found = listed.find (result);
    if (auto* target = found != listed.end() ? found->second.get() : nullptr)
        i->setParentScenes (target);
}
