/*
 * Exercises a manager that owns registered factories, offers them in a popup menu and makes
 * products from a menu choice or an XML element. Menu ids tie these steps together: an id is the
 * base passed to addToMenu plus the factory's one-based place in the order of registration, and
 * createFromMenuResult expects ids made with base 1. The tests flatten the menu into rows to check
 * texts, ids and order.
 */
#include "Orbolib/core/XmlAbleFactoryManager.h"

#include <gtest/gtest.h>

namespace
{
class Product : public XmlAbleFactoryProduct, public SimpleNamableObject
{
    ORBO_XMLABLE (Product)

public:
    void readXml (const juce::XmlElement* e, int, juce::UndoManager*) override
    {
        setName (e->getStringAttribute ("name"));
    }
    void writeXml (juce::XmlElement* e, int) override { e->setAttribute ("name", getName()); }
};

struct TestFactory : XmlAbleFactoryT<Product>
{
    TestFactory (const juce::String& name, bool available = true, int* deletions = nullptr)
        : XmlAbleFactoryT<Product> (name), availableInMenus (available), deleted (deletions)
    {
    }
    ~TestFactory() override
    {
        if (deleted != nullptr)
            ++*deleted;
    }

    bool isAvailable (int) override { return availableInMenus; }
    // Ignores the element, so a product made from XML lacks its stored name until readXml runs.
    XmlAbleFactoryProduct* createInstance (const juce::XmlElement*) override { return new Product(); }
    juce::String getIconName() const override { return "gear"; }

    bool availableInMenus;
    int* deleted;
};

// One row of a flattened menu. A submenu's heading has id 0 and no subMenu; its items follow with
// the heading's text as theirs.
struct MenuEntry
{
    juce::String text;
    int id;
    juce::String subMenu;
};

// Walks the menu depth first, so that a heading directly precedes its items. The recursion passes
// the heading's text down to them.
std::vector<MenuEntry> entries (const juce::PopupMenu& menu, const juce::String& subMenu = {})
{
    std::vector<MenuEntry> result;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            result.push_back ({ item.text, 0, {} });
            for (auto& e : entries (*item.subMenu, item.text))
                result.push_back (e);
        }
        else
            result.push_back ({ item.text, item.itemID, subMenu });
    }
    return result;
}
} // namespace

TEST (XmlAbleFactoryManager, oneGroupLeavesAGapForAnUnavailableFactory)
{
    XmlAbleFactoryManager manager;
    manager.registerFactory (new TestFactory ("one"), "fx");
    manager.registerFactory (new TestFactory ("two", false), "fx");
    manager.registerFactory (new TestFactory ("three"), "fx");

    juce::PopupMenu menu;
    manager.addToMenu (menu, 10, 0);
    auto items = entries (menu);

    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "one");
    // A single group goes straight into the menu, with no heading row. Ids count unavailable
    // factories too: with base 10, one gets 10 + 1 and three gets 10 + 3, while 12 stays unused.
    EXPECT_EQ (items[0].id, 11);
    EXPECT_EQ (items[1].text, "three");
    EXPECT_EQ (items[1].id, 13);
}

TEST (XmlAbleFactoryManager, groupsBecomeSubmenusInReverseOrder)
{
    XmlAbleFactoryManager manager;
    manager.registerFactory (new TestFactory ("eq"), "filters");
    manager.registerFactory (new TestFactory ("hidden", false), "hidden group");
    manager.registerFactory (new TestFactory ("comp"), "dynamics");
    manager.registerFactory (new TestFactory ("svf"), "filters");

    juce::PopupMenu menu;
    manager.addToMenu (menu, 1, 0);
    auto items = entries (menu);

    // Two headings and three items. The group whose sole factory is unavailable gets no submenu,
    // yet that factory still takes id 3, which is why comp has 4. Groups run backwards from their
    // first registration, but the factories within filters keep their order, 2 then 5.
    ASSERT_EQ (items.size(), 5u);
    EXPECT_EQ (items[0].text, "dynamics");
    EXPECT_EQ (items[1].text, "comp");
    EXPECT_EQ (items[1].id, 4);
    EXPECT_EQ (items[2].text, "filters");
    EXPECT_EQ (items[3].text, "eq");
    EXPECT_EQ (items[3].id, 2);
    EXPECT_EQ (items[4].text, "svf");
    EXPECT_EQ (items[4].id, 5);
}

TEST (XmlAbleFactoryManager, emptyManagerLeavesTheMenuUnchanged)
{
    XmlAbleFactoryManager manager;
    juce::PopupMenu menu;
    menu.addItem (99, "existing");
    manager.addToMenu (menu, 1, 0);
    EXPECT_EQ (menu.getNumItems(), 1);
}

TEST (XmlAbleFactoryManager, laterRegistrationWinsForAnElementBothAccept)
{
    XmlAbleFactoryManager manager;
    auto* first = new TestFactory ("same");
    auto* second = new TestFactory ("same");
    manager.registerFactory (first, "fx");
    manager.registerFactory (second, "fx");
    EXPECT_EQ (manager.getNumFactories(), 2);

    juce::XmlElement element ("PRODUCT");
    element.setAttribute ("name", "stored");
    std::unique_ptr<XmlAbleFactoryProduct> product (manager.createFromXml (&element));
    ASSERT_NE (product, nullptr);
    // Both factories accept this element, whatever the case of its tag, so the newest registration
    // has to take precedence.
    EXPECT_EQ (product->getFactory(), second);
    EXPECT_EQ (product->getName(), "") << "with an element the name is left to readXml";

    juce::XmlElement other ("somethingelse");
    EXPECT_EQ (manager.createFromXml (&other), nullptr);
    EXPECT_EQ (manager.createFromXml (nullptr), nullptr);
}

TEST (XmlAbleFactoryManager, menuResultsMapToFactories)
{
    XmlAbleFactoryManager manager;
    auto* a = new TestFactory ("a");
    auto* b = new TestFactory ("b");
    manager.registerFactory (a, "fx");
    manager.registerFactory (b, "fx");

    // With two factories the valid results are 2 and 3. juce::PopupMenu reports 0 for a dismissed
    // menu; the others lie outside the range as well.
    for (int result : { 0, 1, 4, -3 })
        EXPECT_EQ (manager.createFromMenuResult (result), nullptr) << result;

    std::unique_ptr<XmlAbleFactoryProduct> product (manager.createFromMenuResult (3));
    ASSERT_NE (product, nullptr);
    EXPECT_EQ (product->getFactory(), b);
    EXPECT_EQ (product->getName(), "b") << "a menu-made product takes the menu name";
    EXPECT_EQ (product->getIconName(), "gear");
}

TEST (XmlAbleFactoryManager, registeringTwiceChangesNothingAndDeletesOnce)
{
    int deletions = 0;
    {
        XmlAbleFactoryManager manager;
        auto* shared = new TestFactory ("shared", true, &deletions);
        // Repeating the pointer in group one adds nothing. Naming it in group two adds a menu
        // entry but no second factory, so the manager counts 2 and must delete shared just once.
        manager.registerFactory (shared, "one");
        manager.registerFactory (shared, "one");
        manager.registerFactory (shared, "two");
        manager.registerFactory (new TestFactory ("alone", true, &deletions), "two");
        EXPECT_EQ (manager.getNumFactories(), 2);

        juce::PopupMenu menu;
        manager.addToMenu (menu, 1, 0);
        auto items = entries (menu);
        ASSERT_EQ (items.size(), 5u);
        EXPECT_EQ (items[0].text, "two");
        // The id belongs to the factory, not to its place in the menu: shared has id 2 here and
        // again in group one.
        EXPECT_EQ (items[1].id, 2);
        EXPECT_EQ (items[2].id, 3);
        EXPECT_EQ (items[3].text, "one");
        EXPECT_EQ (items[4].id, 2);
    }
    EXPECT_EQ (deletions, 2);
}

TEST (XmlAbleFactoryProduct, iconIsStarWithoutAFactory)
{
    // Declared outside the manager's scope, so the product outlives the factory that made it.
    // Deleting the factory must clear the product's pointer to it, or getIconName would reach
    // freed memory.
    std::unique_ptr<XmlAbleFactoryProduct> product;
    {
        XmlAbleFactoryManager manager;
        manager.registerFactory (new TestFactory ("f"), "fx");
        product.reset (manager.createFromMenuResult (2));
        EXPECT_EQ (product->getIconName(), "gear");
    }
    EXPECT_EQ (product->getFactory(), nullptr);
    EXPECT_EQ (product->getIconName(), "star");

    Product unmade;
    EXPECT_EQ (unmade.getIconName(), "star");
}

TEST (XmlAbleFactoryManagerT, processWideInstanceIsMadeOnceAndCreatesTypedProducts)
{
    auto& manager = XmlAbleFactoryManagerT<Product>::getInstance();
    EXPECT_EQ (&manager, &XmlAbleFactoryManagerT<Product>::getInstance());

    // The instance lasts as long as the process, so this check keeps a repeated run of the test
    // from registering another factory.
    if (manager.getNumFactories() == 0)
        manager.registerFactory (new TestFactory ("typed"), "fx");

    juce::XmlElement element ("product");
    std::unique_ptr<Product> product (manager.createTypedFromXml (&element));
    EXPECT_NE (product, nullptr);
}
