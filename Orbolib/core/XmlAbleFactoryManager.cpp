/*
 * Keeps every factory in one flat array and, beside it, in named groups. The flat array's
 * positions define the menu ids and the order in which factories are asked about an element; the
 * groups only shape the menu. addToMenu turns positions into ids, and createFromMenuResult turns
 * the chosen id back into a position.
 */
#include "XmlAbleFactoryManager.h"
#include "MenuIcons.h"

#include <set>

XmlAbleFactoryManager::~XmlAbleFactoryManager()
{
    // Groups last to first, factories last to first, but each factory once: one that sits in two
    // groups must not be deleted twice.
    std::set<XmlAbleFactory*> deleted;

    for (int g = groups.size(); --g >= 0;)
    {
        auto& groupFactories = groups.getUnchecked (g)->factories;
        for (int f = groupFactories.size(); --f >= 0;)
        {
            auto* factory = groupFactories.getUnchecked (f);
            if (deleted.insert (factory).second)
                delete factory;
        }
    }

    // Groups hold plain pointers, so clearing them deletes no factory again.
    groups.clear();
    factories.clear();
}

void XmlAbleFactoryManager::registerFactory (XmlAbleFactory* factory, const juce::String& groupName)
{
    if (factory == nullptr)
        return;

    // A factory registered again keeps its first position, and so its menu id.
    factories.addIfNotAlreadyThere (factory);

    for (int g = groups.size(); --g >= 0;)
    {
        auto* group = groups.getUnchecked (g);
        if (group->name == groupName)
        {
            group->factories.addIfNotAlreadyThere (factory);
            return;
        }
    }

    auto* group = groups.add (new Group());
    group->name = groupName;
    group->factories.add (factory);
}

void XmlAbleFactoryManager::addItem (juce::PopupMenu& menu, XmlAbleFactory& factory, int firstId)
{
    juce::PopupMenu::Item item (factory.getMenuName());
    // The index is the one in the flat array, so a factory left out as unavailable still uses up
    // its id. With firstId 1, the factory at index 2 gets id 4.
    item.itemID = firstId + 1 + factories.indexOf (&factory);
    item.image = MenuIcons::create (factory.getIconName());
    menu.addItem (item);
}

void XmlAbleFactoryManager::addToMenu (juce::PopupMenu& menu, int firstId, int menuFlags)
{
    if (groups.size() == 1)
    {
        for (auto* factory : factories)
            if (factory->isAvailable (menuFlags))
                addItem (menu, *factory, firstId);
        return;
    }

    // Submenus appear with the newest group first, while factories inside each keep their
    // registration order.
    for (int g = groups.size(); --g >= 0;)
    {
        auto* group = groups.getUnchecked (g);
        juce::PopupMenu subMenu;

        for (auto* factory : group->factories)
            if (factory->isAvailable (menuFlags))
                addItem (subMenu, *factory, firstId);

        if (subMenu.getNumItems() > 0)
            menu.addSubMenu (group->name, subMenu, true);
    }
}

std::function<int (juce::PopupMenu&)> XmlAbleFactoryManager::menuHook;

XmlAbleFactoryProduct* XmlAbleFactoryManager::chooseAndCreate (int menuFlags)
{
    juce::PopupMenu menu;
    // The first id must stay 1, because createFromMenuResult subtracts 2.
    addToMenu (menu, 1, menuFlags);
    if (menuHook)
        return createFromMenuResult (menuHook (menu));
   #if JUCE_MODAL_LOOPS_PERMITTED
    return createFromMenuResult (menu.show());
   #else
    return nullptr;
   #endif
}

XmlAbleFactoryProduct* XmlAbleFactoryManager::createFromMenuResult (int result)
{
    const int index = result - 2;
    // 0 means the menu was dismissed; a result of 1 gives index -1 and is refused as well.
    if (result == 0 || ! juce::isPositiveAndBelow (index, factories.size()))
        return nullptr;

    return factories.getUnchecked (index)->create (nullptr);
}

XmlAbleFactoryProduct* XmlAbleFactoryManager::createFromXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;

    // The first acceptance ends the search: if that factory's create() returns null, earlier ones
    // are not asked.
    for (int i = factories.size(); --i >= 0;)
        if (factories.getUnchecked (i)->canCreate (element))
            return factories.getUnchecked (i)->create (element);

    return nullptr;
}
