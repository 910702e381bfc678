/*
 * Lets the user pick what feeds a band's side chain: another instance, the external input or
 * nothing. The label text is derived from the band's state on each change message, while the menu
 * is built from the instance list and its result written back to the band. buildMenu must run
 * before applyMenu, because it fills the table that turns a menu id into an instance.
 */
#include "SideChainSourceChooser.h"

#include "EQBandEditLock.h"
#include "EQInstanceEdit.h"
#include "EQInstanceList.h"
#include "EQSceneBand.h"
#include "EQScenes.h"

SideChainSourceChooser::SideChainSourceChooser (EQSceneBand* b)
    : band (b)
{
    if (b != nullptr)
        b->addChangeListener (this);
    // Sets the first text without waiting for the band to change.
    changeListenerCallback (nullptr);
}

SideChainSourceChooser::~SideChainSourceChooser()
{
    if (auto* b = band.get())
        b->removeChangeListener (this);
}

void SideChainSourceChooser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* b = band.get();
    if (b == nullptr)
        return;

    auto* registry = EQInstanceList::getInstance();
    // The band stores a name, not a pointer, so a source that can't be found shows as "-" unless
    // the external input is in use.
    auto* source = b->hasSideChainSource() ? registry->findByName (b->getSideChainSourceName()) : nullptr;

    if (source != nullptr)
        setText (source->getName(), juce::dontSendNotification);
    else if (b->usesExternalSideChain())
        setText ("external", juce::dontSendNotification);
    else
        setText ("-", juce::dontSendNotification);
}

void SideChainSourceChooser::buildMenu (juce::PopupMenu& menu)
{
    listed.clear();
    auto* b = band.get();
    if (b == nullptr)
        return;

    auto* own = instanceOfBand (b);
    auto* registry = EQInstanceList::getInstance();
    auto* current = b->hasSideChainSource() ? registry->findByName (b->getSideChainSourceName()) : nullptr;

    if (own != nullptr && own->getParentScenes() != nullptr)
    {
        for (int n = registry->size(); --n >= 0;)
        {
            auto* other = registry->getInstanceAt (n);
            if (other == nullptr || other == own)
                continue;

            // Ids start at 1 because a result of 0 means the menu was dismissed: index 0 becomes
            // id 1.
            listed[n + 1] = other;
            // An instance that already depends on this one is greyed out, since choosing it would
            // close a dependency loop.
            menu.addItem (n + 1, other->getName(), !other->dependsOn (*own), other == current);
        }
        menu.addSeparator();
    }

    // Offered only with inputs to spare: 4 in and 2 out qualifies, 2 in and 2 out does not.
    if (own != nullptr && own->getNumInputs() > own->getNumOutputs())
    {
        menu.addItem (externalId, "external", true, b->usesExternalSideChain());
        menu.addSeparator();
    }

    menu.addItem (noneId, "none", true, current == nullptr && !b->usesExternalSideChain());
}

void SideChainSourceChooser::applyMenu (int result)
{
    auto* b = band.get();
    if (b == nullptr || result == 0)
        return;

    juce::String sourceName;
    bool external = false;

    if (result == externalId)
    {
        external = true;
    }
    else if (result != noneId)
    {
        const auto found = listed.find (result);
        auto* target = found != listed.end() ? found->second.get() : nullptr;
        // The id was not listed or its instance went away while the menu was open, so the band
        // keeps its current source.
        if (target == nullptr)
            return;
        sourceName = target->getName();
    }

    performBandEdit (b, this,
                     [b, &sourceName, external]
                     {
                         // Both values are set in one edit, so choosing either kind of source
                         // clears the other, and "none" clears both.
                         b->setSideChainSource (sourceName);
                         b->setExternalSideChain (external);
                     });
}
