/*
 * Tests the reference that a client holds to an item in a list: how it is written and read, chosen
 * from a menu, undone, and emptied when the item goes. The fixture fills a list with three items,
 * a, b and c, and the tests create clients on it as local objects, so these are destroyed before
 * the list. Most tests check both ends of a link, the client's item and the item's list of
 * clients, which have to agree after each step. The last test repeats the round trip for a
 * reference bound to one item type.
 */
#include "AudioItemTestTypes.h"
#include "Orbolib/core/AudioItemClientTyped.h"
#include "TestHelpers.h"
#include "TestListTypes.h"

#include <gtest/gtest.h>

namespace
{
// The item type of a typed reference; internal to this file, so it never meets a real Bus.
class Bus : public AudioItem
{
    ORBO_XMLABLE (Bus)

public:
    void prepare (int, double) override {}
    void releaseResources() override {}
};

class BusList : public TypedAudioItemList<Bus>
{
    ORBO_XMLABLE (BusList)

public:
    // Without an element a plain new item is wanted; with one, the tag decides, and a foreign tag
    // gives null so that it is not read as a bus.
    Bus* createNewItem (const juce::XmlElement* element) override
    {
        if (element != nullptr && !element->hasTagName ("bus"))
            return nullptr;
        return new Bus();
    }
};

// Counts the calls as well as the last item, because null is also a valid item to be told about
// and could not be told apart from no call.
struct ClientListener : AudioItemClientListener
{
    void audioItemClientChanged (AudioItemClient*, AudioItem* newItem) override
    {
        ++calls;
        last = newItem;
    }
    int calls = 0;
    AudioItem* last = nullptr;
};

// Replaces the menu on screen by a preset answer, so chooseFromMenu runs to its end without
// waiting for a user. The default 0 means that nothing was chosen.
struct TestClient : AudioItemClient
{
    using AudioItemClient::AudioItemClient;
    int showMenu (juce::PopupMenu&) override { return menuAnswer; }
    int menuAnswer = 0;
};

struct ClientFixture : ::testing::Test
{
    ClientFixture()
    {
        a = addAudioItem (list, "a");
        b = addAudioItem (list, "b");
        c = addAudioItem (list, "c");
    }

    // Returns the reference as an element of its own, which a test can change before another
    // client reads it.
    std::unique_ptr<juce::XmlElement> written (AudioItemClient& reference, int flags = XmlFlags::fullState)
    {
        auto element = std::make_unique<juce::XmlElement> ("ref");
        reference.writeXml (element.get(), flags);
        return element;
    }

    OrboHistory history;
    TestAudioItemList list;
    TestAudioItem owner{"owner"};
    // The list owns these items; the pointers are no longer valid once a test has cleared it.
    TestAudioItem *a, *b, *c;
};

// Turns a menu into text such as "3:c 2:b", in the order shown. Separators are left out because
// they have no id worth comparing.
juce::String menuIds (const juce::PopupMenu& menu)
{
    juce::StringArray ids;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            ids.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text);
    return ids.joinIntoString (" ");
}
} // namespace

TEST_F (ClientFixture, aReferenceWithoutAnItemWritesNothingAndReadsBackEmpty)
{
    TestClient reference (list, &owner);
    auto element = written (reference);
    EXPECT_FALSE (element->hasAttribute ("refid"));
    EXPECT_EQ (element->getNumChildElements(), 0);

    TestClient restored (list, &owner);
    restored.readXml (element.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (restored.getItem(), nullptr);
    // Reading an empty reference must not create an item to fill it.
    EXPECT_EQ (list.size(), 3);
}

// In a full-state read the id comes first: the item is still in the list, so the embedded element
// is not used even though it was written.
TEST_F (ClientFixture, aFullStateReadReconnectsByRefidAndCreatesNothing)
{
    TestClient reference (list, &owner);
    reference.setItem (b, nullptr);
    auto element = written (reference);
    EXPECT_EQ (element->getStringAttribute ("refid"), b->getId().toString());
    ASSERT_NE (element->getChildByName ("audioitem"), nullptr);

    TestClient restored (list, &owner);
    restored.readXml (element.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (restored.getItem(), b);
    EXPECT_EQ (namesOf (list), "a b c");
    // The two clients are the original reference and the restored one.
    EXPECT_EQ (b->getClients().size(), 2);
}

TEST_F (ClientFixture, aPresetReadRebuildsACopyFromTheEmbeddedElementWithANewId)
{
    TestClient reference (list, &owner);
    reference.setItem (b, nullptr);
    // Differs from the state of a new item, so the copy can only have it from the embedded
    // element.
    b->setMuted (true);
    auto element = written (reference);

    TestClient restored (list, &owner);
    restored.readXml (element.get(), XmlFlags::preset, nullptr);
    auto* copy = restored.getItem();
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy, b);
    // The copy is appended and keeps the name but gets an id of its own; with the same id, a later
    // read by refid could not tell the two apart.
    EXPECT_EQ (namesOf (list), "a b c b");
    EXPECT_NE (copy->getId(), b->getId());
    EXPECT_TRUE (copy->isMuted());

    // An id that is not in the list recreates the item even in a full-state read.
    element->setAttribute ("refid", juce::Uuid().toString());
    TestClient recreated (list, &owner);
    recreated.readXml (element.get(), XmlFlags::fullState, nullptr);
    // Three items, the preset copy and now the recreated one.
    EXPECT_EQ (list.size(), 5);

    // With neither a known id nor an element to build from, the reference stays empty.
    element->deleteAllChildElements();
    TestClient vanished (list, &owner);
    vanished.readXml (element.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (vanished.getItem(), nullptr);
}

// Items are listed last to first, but the id is the place in the list plus one, so a is 1 wherever
// it is shown. None and new follow with count + 1 and count + 2, and the offset is added to all of
// them.
TEST_F (ClientFixture, theMenuOfThreeItemsHasTheIds321ThenNone4ThenNew5)
{
    TestClient reference (list, &owner);
    juce::PopupMenu menu;
    reference.fillMenu (menu, 0);
    EXPECT_EQ (menuIds (menu), "3:c 2:b 1:a 4:none 5:new");

    juce::PopupMenu offset;
    reference.fillMenu (offset, 10);
    EXPECT_EQ (menuIds (offset), "13:c 12:b 11:a 14:none 15:new");
}

TEST_F (ClientFixture, eachMenuResultChangesTheItemOrNothing)
{
    struct Case
    {
        int result;
        AudioItem* expected;
    };
    TestClient reference (list, &owner);
    // The cases build on each other: 0, 6 and -1 are checked while c is selected and have to leave
    // it. With three items 4 empties the reference, and 1000 then leaves it empty. The 5 is kept
    // apart, since it adds to the list.
    const Case cases[] = {{1, a}, {3, c}, {0, c}, {6, c}, {-1, c}, {2, b}, {4, nullptr}, {1000, nullptr}};

    for (auto& cs : cases)
    {
        reference.applyMenuChoice (cs.result, nullptr);
        EXPECT_EQ (reference.getItem(), cs.expected) << cs.result;
    }

    reference.applyMenuChoice (5, nullptr);
    EXPECT_EQ (namesOf (list), "a b c new");
    // Choosing new does two things: it appends an item and points the reference at it.
    EXPECT_EQ (reference.getItem(), list.getLastItem());
}

TEST_F (ClientFixture, choosingNoneWithAHistoryIsUndoable)
{
    TestClient reference (list, &owner);
    reference.setItem (a, nullptr);
    ClientListener listener;
    reference.addListener (&listener);

    // Opens a transaction of its own, so the undo below takes back this choice and nothing else.
    history.beginNewTransaction ("change item");
    reference.menuAnswer = 4;
    reference.chooseFromMenu (&history);
    EXPECT_EQ (reference.getItem(), nullptr);
    EXPECT_TRUE (a->getClients().isEmpty());
    EXPECT_EQ (listener.calls, 1);

    history.undoLast();
    EXPECT_EQ (reference.getItem(), a);
    // Undo restores the link from both sides; the item lists the reference again, and just once.
    EXPECT_TRUE (reference.isOnlyClientOfItem());
    EXPECT_EQ (listener.last, a);
}

// Losing the item is announced by a change message alone. The client listeners are for a change of
// choice and are not called, unlike in the undo test above.
TEST_F (ClientFixture, deletingTheItemEmptiesTheReferenceWithoutTellingItsListeners)
{
    TestClient reference (list, &owner);
    reference.setItem (c, nullptr);
    ClientListener listener;
    reference.addListener (&listener);
    ChangeCounter changes (reference);

    // Without a history the items are deleted at once, so the reference must have let go by the
    // time this returns.
    list.clear (nullptr);
    EXPECT_EQ (reference.getItem(), nullptr);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (listener.calls, 0);
}

TEST_F (ClientFixture, removingTheItemToTheTrashDetachesItsReferencesAndUndoReattachesThem)
{
    TestClient first (list, &owner);
    TestClient second (list, &owner);
    first.setItem (b, nullptr);
    second.setItem (b, nullptr);

    history.beginNewTransaction ("remove b");
    b->removeToTrash (&history);
    EXPECT_EQ (first.getItem(), nullptr);
    EXPECT_EQ (second.getItem(), nullptr);

    history.undoLast();
    // Undo brings back the same object, not a copy, so the pointer b still compares equal.
    EXPECT_EQ (first.getItem(), b);
    EXPECT_EQ (second.getItem(), b);
    EXPECT_EQ (b->getClients().size(), 2);

    history.redoLast();
    // Redo detaches again, which shows that the restored links are known to the history step and
    // not just patched back in.
    EXPECT_EQ (first.getItem(), nullptr);
}

TEST_F (ClientFixture, aDestroyedReferenceLeavesItsItem)
{
    {
        TestClient reference (list, &owner);
        reference.setItem (a, nullptr);
        EXPECT_TRUE (a->hasOnlyClient (&reference));
    }
    // The destructor of the reference signs off from the item; otherwise the item would keep a
    // pointer to a destroyed client.
    EXPECT_TRUE (a->getClients().isEmpty());
}

TEST_F (ClientFixture, ensureItemMakesTheMinimumItemsAndTakesTheFirst)
{
    TestAudioItemList empty;
    // Setting the minimum does not by itself fill the list; the item is there once ensureItem has
    // run, and the reference takes it.
    empty.setMinimumItemCount (1);
    TestClient reference (empty, &owner);
    reference.ensureItem();
    EXPECT_EQ (empty.size(), 1);
    EXPECT_EQ (reference.getItem(), empty.getItem (0));

    TestClient selecting (list, &owner);
    selecting.setItem (b, nullptr);
    selecting.selectItemInList();
    // Selecting through a reference records which client did it as well as selecting the item.
    EXPECT_EQ (list.getCurrentClient(), &selecting);
    EXPECT_TRUE (b->isSelected());

    list.clear (&history);
    EXPECT_EQ (list.getCurrentClient(), nullptr) << "clearing drops the current reference";
}

// The typed reference derives its tag from the item type: busclient for the reference and bus for
// the item inside. The type and id attributes are absent, and the refid is what identifies the
// item.
TEST (AudioItemClientTyped, writesABareElementNamedAfterTheTypeAndFindsTheItemByItsTag)
{
    BusList busses;
    TestAudioItem owner;
    auto* bus = new Bus();
    bus->setName ("main");
    bus->moveToList (&busses, -1, nullptr);

    AudioItemClientTyped<Bus> reference (busses, &owner);
    EXPECT_EQ (reference.getTypedItem(), nullptr);
    reference.setItem (bus, nullptr);
    EXPECT_EQ (reference.getTypedItem(), bus);

    juce::XmlElement parent ("parent");
    reference.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildByName ("busclient");
    ASSERT_NE (element, nullptr);
    EXPECT_FALSE (element->hasAttribute ("type"));
    EXPECT_FALSE (element->hasAttribute ("id"));
    EXPECT_EQ (element->getStringAttribute ("refid"), bus->getId().toString());
    ASSERT_NE (element->getChildByName ("bus"), nullptr);

    // A child of another tag before the item's element is not taken for it.
    element->insertChildElement (new juce::XmlElement ("note"), 0);
    AudioItemClientTyped<Bus> copy (busses, &owner);
    copy.loadFromXml (&parent, XmlFlags::preset, nullptr);
    ASSERT_NE (copy.getTypedItem(), nullptr);
    EXPECT_NE (copy.getTypedItem(), bus);
    EXPECT_EQ (copy.getTypedItem()->getName(), "main");

    element->getChildByName ("bus")->setAttribute ("name", "renamed");
    // In place means that the item already referenced takes over the values of the element, even
    // with the preset flag, which made a new item in the read above.
    reference.readItemInPlace (&parent, XmlFlags::preset, nullptr);
    EXPECT_EQ (bus->getName(), "renamed");
    // The two are the original bus and the copy from the preset read.
    EXPECT_EQ (busses.size(), 2) << "in place: no new item";

    busses.clear (nullptr);
    // The typed getter also gives null after its item was deleted, not the old pointer.
    EXPECT_EQ (reference.getTypedItem(), nullptr);
}
