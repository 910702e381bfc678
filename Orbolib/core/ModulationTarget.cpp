#include "ModulationTarget.h"
#include "DeferredDeleter.h"
#include "HistorySource.h"
#include "LockSource.h"
#include "MenuIcons.h"
#include "ModulationConnection.h"
#include "ModulationList.h"
#include "ModulationSource.h"
#include "ModulationSourceList.h"
#include "OrboHistory.h"
#include "XmlElementFunctions.h"

namespace
{
/**
    A connection edit from a menu. With a locker (a target of another plug-in's element), the list's
    own processing lock (its frame's, which its blocks take outside the element's) and then the
    locker; else the lock found from the component.
*/
void runConnectionEdit (ModulationList* list, const EditLocker& locker, const juce::Component* component,
                        const std::function<void()>& edit)
{
    if (locker && list != nullptr)
    {
        const juce::ScopedLock sl (list->getProcessingLock());
        locker (edit);
        return;
    }

    runEditLocked (locker, component, edit);
}
} // namespace

ModulationTarget::ModulationTarget()
{
    voiceCapable = true;
}

ModulationTarget::~ModulationTarget()
{
    disconnectAll();

    if (auto* list = getModulationList())
        list->unqueueTarget (this);
}

void ModulationTarget::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    auto* modulations = element->createNewChildElement ("modulations");

    for (int i = connections.size(); --i >= 0;)
    {
        auto* c = connections.getUnchecked (i);

        // A connection whose source is gone has no "sourceid" to give.
        if (c->getSource() != nullptr)
            modulations->addChildElement (c->createXml (xmlFlags).release());
    }
}

void ModulationTarget::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    removeAllConnections (undoManager);

    // Without the child the target keeps no connections and the earlier copy stays.
    auto* modulations = element->getChildByName ("modulations");
    if (modulations == nullptr)
        return;

    if (auto* list = getModulationList())
        list->resolvePendingTargets (xmlFlags, undoManager);

    pendingModulations = std::make_unique<juce::XmlElement> (*modulations);
    pendingFlags = xmlFlags;
    resolveModulations (xmlFlags, undoManager);
}

void ModulationTarget::setAdditive (bool additive)
{
    setCombination (additive, additive);
}

void ModulationTarget::setCombination (bool baseIsAdditive, bool connectionsAreAdditive)
{
    baseAdditive = baseIsAdditive;
    connectionsAdditive = connectionsAreAdditive;
}

void ModulationTarget::setPolyphonic (bool shouldBePolyphonic)
{
    setPolyphonicFlag (shouldBePolyphonic);

    const auto all = connections;
    for (int i = all.size(); --i >= 0;)
        if (connections.contains (all.getUnchecked (i)))
            all.getUnchecked (i)->setPoly (shouldBePolyphonic);
}

void ModulationTarget::reserveRegistrations()
{
    voiceConstantConnections.reserve (getNumConnections());
    sampleConnections.reserve (getNumConnections());
}

void ModulationTarget::setDepthRange (float minimum, float maximum, float defaultDepth)
{
    depthMin = minimum;
    depthMax = maximum;
    depthDefault = defaultDepth;
}

ModulationConnection* ModulationTarget::findConnection (ModulationSource* source, int targetIndex) const
{
    auto* list = getModulationList();
    if (list == nullptr)
        return nullptr;

    const auto& items = list->getTypedItems();
    for (int i = items.size(); --i >= 0;)
    {
        auto* c = items.getUnchecked (i);
        if (c->getSource() == source && c->getTarget() == this &&
            (targetIndex == -1 || c->getTargetIndex() == targetIndex))
            return c;
    }

    return nullptr;
}

ModulationList* ModulationTarget::listIfCanConnect (ModulationSource* source) const
{
    auto* list = getModulationList();
    if (list != nullptr && list->canConnect (source, const_cast<ModulationTarget*> (this)))
        return list;

    return nullptr;
}

bool ModulationTarget::canConnect (ModulationSource* source)
{
    return listIfCanConnect (source) != nullptr;
}

bool ModulationTarget::canConnectAll (const juce::Array<ModulationSource*>& sources, bool requireAll)
{
    for (int i = sources.size(); --i >= 0;)
    {
        const bool can = canConnect (sources.getUnchecked (i));

        if (requireAll && !can)
            return false;

        if (!requireAll && can)
            return true;
    }

    return requireAll;
}

ModulationConnection* ModulationTarget::createConnection (ModulationSource* source, int targetIndex,
                                                          juce::UndoManager* um)
{
    auto* list = getModulationList();
    if (list == nullptr || source == nullptr || findConnection (source, targetIndex) != nullptr)
        return nullptr;

    // Asked before the source makes anything: a host connection writes its slot's value as it is made.
    if (!list->canConnect (source, this))
        return nullptr;

    auto* connection = source->createConnection (this, targetIndex);
    if (connection == nullptr)
    {
        if (um != nullptr)
            um->undoCurrentTransactionOnly();

        return nullptr;
    }

    connection->moveToList (list, -1, um);
    return connection;
}

juce::Array<ModulationConnection*>
ModulationTarget::createConnections (const juce::Array<ModulationSource*>& sources, int targetIndex,
                                     juce::UndoManager* um)
{
    juce::Array<ModulationConnection*> made;

    for (int i = sources.size(); --i >= 0;)
        if (auto* c = createConnection (sources.getUnchecked (i), targetIndex, um))
            made.add (c);

    return made;
}

void ModulationTarget::removeAllConnections (juce::UndoManager* um)
{
    // Only the history has a trash; any other undo manager removes as without one.
    auto* history = dynamic_cast<OrboHistory*> (um);

    while (!connections.isEmpty())
    {
        auto* c = connections.getLast();

        if (history != nullptr)
            c->removeToTrash (history);

        if (connections.getLast() != c)
            continue;

        c->moveToList (nullptr, -1, nullptr);
        connections.removeAllInstancesOf (c);
        DeferredDeleter::deleteWhenUnused (c);
    }
}

void ModulationTarget::resolveModulations (int xmlFlags, juce::UndoManager* um)
{
    auto* list = getModulationList();
    if (pendingModulations == nullptr || list == nullptr || sourceLists.isEmpty())
        return;

    // A source made here reads itself and may flush the queue, this target included, while the
    // entry that makes it is still pending; resolving again then would make it again, endlessly.
    if (resolving)
    {
        list->queueTarget (this);
        return;
    }

    const juce::ScopedValueSetter<bool> guard (resolving, true);
    const bool embeds = xmlFlags != XmlFlags::fullState && xmlFlags != XmlFlags::productPreset;

    for (int i = pendingModulations->getNumChildElements(); --i >= 0;)
    {
        auto* c = pendingModulations->getChildElement (i);
        if (c == nullptr)
            continue;

        const auto sourceId = c->getStringAttribute ("sourceid");
        ModulationSource* source = nullptr;
        bool madeSource = false;

        if (embeds)
        {
            if (auto* holder = c->getChildByName ("source"))
            {
                if (auto* x = holder->getFirstChildElement())
                {
                    // The copy gets a fresh id before it reads itself, so that what modulates the
                    // source from inside (itself, or sources embedded in it) follows the copy,
                    // not the original or nothing.
                    juce::XmlElement renewed (*x);
                    const auto storedId = x->getStringAttribute ("id");
                    if (storedId.isNotEmpty())
                        renewIds (renewed, {storedId});

                    for (int l = sourceLists.size(); --l >= 0 && source == nullptr;)
                        source = sourceLists.getUnchecked (l)->createSourceFromXml (&renewed, um);

                    if (source != nullptr)
                    {
                        if (storedId.isEmpty())
                            source->renewId();

                        source->setOwned (true);
                        madeSource = true;
                    }
                }
            }
        }

        // No list makes a source of the element (host and MIDI sources are never made): the stored
        // id still finds a source with a fixed id, such as a host slot.
        for (int l = sourceLists.size(); --l >= 0 && source == nullptr;)
            source = sourceLists.getUnchecked (l)->findSourceById (sourceId);

        if (source == nullptr)
        {
            list->queueTarget (this);
            continue;
        }

        if (auto* connection = createConnection (source, 0, um))
        {
            connection->readXml (c, xmlFlags, um);
            pendingModulations->removeChildElement (c, true);
        }
        else if (madeSource)
        {
            // A source made for a connection that cannot be made would be left with nothing to drive.
            if (dynamic_cast<OrboHistory*> (um) != nullptr)
                source->removeToTrash (um);
            else
            {
                source->moveToList (nullptr, -1, nullptr);
                DeferredDeleter::deleteWhenUnused (source);
            }
        }
    }
}

void ModulationTarget::contextChanged (ModulationInfo&)
{
    // A chain element gets its context only after it has read itself.
    if (pendingModulations != nullptr && getModulationList() != nullptr && !sourceLists.isEmpty())
        resolveModulations (pendingFlags, nullptr);
}

void ModulationTarget::addModulationMenuItems (juce::PopupMenu& menu, int targetIndex)
{
    if (getModulationList() != nullptr && !sourceLists.isEmpty())
    {
        menu.addSectionHeader ("modulation");

        for (int i = 0; i < juce::jmin (sourceLists.size(), MenuIds::maxLists); ++i)
        {
            auto* list = sourceLists.getUnchecked (i);
            if (list == nullptr || list->getNumSources() < 1)
                continue;

            juce::PopupMenu sources;
            list->addSourcesToMenu (sources, i, this, targetIndex);
            menu.addSubMenu (list->getName(), sources, true, MenuIcons::create (list->getIconName()));
        }
    }

    for (int j = 0; j < juce::jmin (factories.size(), MenuIds::maxFactories); ++j)
    {
        if (j == 0)
            menu.addSectionHeader ("create new source");

        if (auto* factory = factories.getUnchecked (j))
            menu.addItem ((j + 1) * MenuIds::factoryStep, factory->getMenuName(), true, false,
                          factory->getIcon());
    }
}

bool ModulationTarget::handleModulationMenuResult (int chosen, juce::Component* component, int targetIndex,
                                                   const EditLocker& locker)
{
    if (chosen < MenuIds::firstSource || chosen >= MenuIds::callerAgain)
        return false;

    if (chosen < MenuIds::firstFactory)
    {
        const int listIndex = chosen / MenuIds::listStep - 1;
        if (auto* list = sourceLists[listIndex])
            connectFromMenu (*list, chosen % MenuIds::listStep, component, targetIndex, locker);
    }
    else if (getModulationList() != nullptr)
    {
        if (auto* factory = factories[chosen / MenuIds::factoryStep - 1])
            createFromMenu (*factory, chosen % MenuIds::factoryStep, component, targetIndex, locker);
    }

    return true;
}

void ModulationTarget::connectFromMenu (ModulationSourceList& list, int sourceIndex,
                                        juce::Component* component, int targetIndex, const EditLocker& locker)
{
    auto* source = list.getSource (sourceIndex);
    if (source == nullptr)
        return;

    // Only a connection at this index was offered for removal; one at another index stays.
    if (auto* existing = findConnection (source, targetIndex))
    {
        auto* history = beginTransaction ("remove modulation", component);
        runConnectionEdit (getModulationList(), locker, component,
                           [&] { existing->removeToTrash (history); });
        return;
    }

    auto* history = beginTransaction ("add modulation", component);
    ModulationConnection* made = nullptr;
    runConnectionEdit (getModulationList(), locker, component,
                       [&] { made = createConnection (source, targetIndex, history); });

    if (made != nullptr)
        connectedFromMenu();
    else if (history != nullptr)
        history->undoCurrentTransactionOnly();
}

void ModulationTarget::createFromMenu (ModulationSourceFactory& factory, int choice,
                                       juce::Component* component, int targetIndex, const EditLocker& locker)
{
    // Held weakly: the factory may ask the user which kind to make, and meanwhile the editor,
    // this target or the editor's history can go.
    juce::WeakReference<OrboHistory> history (beginTransaction ("add modulation", component));
    juce::WeakReference<ModulationTarget> self (this);
    juce::Component::SafePointer<juce::Component> from (component);
    auto* source = factory.create (choice, this, component);
    if (source == nullptr)
        return;

    // A closed editor's lock would be the default one, which audio does not hold: no connection.
    // The history's undo takes the lock the history was given.
    if (self == nullptr || (component != nullptr && from == nullptr))
    {
        if (auto* h = history.get())
        {
            const juce::ScopedLock sl (h->getLock());
            h->undoCurrentTransactionOnly();
        }
        return;
    }

    source->setOwned (true);

    // Taking the source back changes the list audio walks, so it happens under the lock too;
    // without a history nothing else would take it back.
    auto takeBack = [&]
    {
        if (auto* h = history.get())
            h->undoCurrentTransactionOnly();
        else
        {
            source->moveToList (nullptr, -1, nullptr);
            DeferredDeleter::deleteWhenUnused (source);
        }
    };

    ModulationConnection* made = nullptr;
    bool connecting = false;
    runConnectionEdit (getModulationList(), locker, component,
                       [&]
                       {
                           connecting = true;
                           made = createConnection (source, targetIndex, history.get());
                           if (made == nullptr)
                               takeBack();
                       });

    // A locker whose object went meanwhile runs nothing: the source still goes back, under the
    // lock its list is walked under.
    if (!connecting)
        runConnectionEdit (
            getModulationList(), [] (const std::function<void()>& edit) { edit(); }, component, takeBack);

    if (made != nullptr)
        connectedFromMenu();
}

void ModulationTarget::connectedFromMenu()
{
    if (auto* list = getModulationList())
        list->showConnectionsOf (this);

    sendChangeMessage();
}
