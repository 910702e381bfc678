/*
 * Checks how a typed list of audio items reacts to insertion, menus, XML, drops, swaps, selection
 * and the list box calls. The fixture gives each test an empty list and an empty history; items
 * are appended without undo, so the history holds only what the tested call or an explicit
 * transaction puts there. Results are mostly compared as item names joined in list order, which
 * checks content and order at once. Menus return a preset answer and count how often they were
 * shown, so a test sets the answer before the call that asks.
 */
#include "AudioItemTestTypes.h"
#include "TestHelpers.h"
#include "TestListTypes.h"

#include "Orbolib/core/HeldModifiers.h"

#include <gtest/gtest.h>

namespace
{
struct ItemListFixture : ::testing::Test
{
    TestAudioItem* add (const juce::String& name) { return addAudioItem (list, name); }

    // Declared before list, so it is destroyed after it; members go in reverse order of
    // declaration.
    OrboHistory history;
    TestAudioItemList list;
};

struct CountingListener : ListListener
{
    void itemAdded (List*, ListItem*) override { ++added; }
    void itemRemoved (List*, ListItem*) override { ++removed; }
    int added = 0;
    int removed = 0;
};

struct MenuEntry
{
    int id;
    juce::String text;
    bool ticked;
};

// Reads only the top level of the menu and drops separators, so the expected strings do not depend
// on how the entries are grouped.
juce::Array<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    juce::Array<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (!item.isSeparator)
            entries.add ({item.itemID, item.text, item.isTicked});
    }
    return entries;
}

// Gives one "id:text" per entry in menu order, with a star on ticked ones: id 4 with text "b",
// ticked, becomes "4:b*".
juce::String idsOf (const juce::PopupMenu& menu)
{
    juce::StringArray ids;
    for (auto& e : entriesOf (menu))
        ids.add (juce::String (e.id) + ":" + e.text + (e.ticked ? "*" : ""));
    return ids.joinIntoString (" ");
}

// The element of a saved list with three items, a stored selection and the second item muted.
std::unique_ptr<juce::XmlElement> savedList (int firstSelected, int secondSelected)
{
    // The two indexes are zero-based item positions and are written as given, so savedList (2, 0)
    // selects c and a, while a caller can also store positions that no item has.
    auto element = std::make_unique<juce::XmlElement> ("testaudioitemlist");
    for (auto name : {"a", "b", "c"})
    {
        auto* child = element->createNewChildElement ("audioitem");
        child->setAttribute ("name", name);
        child->setAttribute ("muted", juce::String (name) == "b" ? 1 : 0);
    }
    auto* stored = element->createNewChildElement ("selecteditems");
    stored->createNewChildElement ("item")->setAttribute ("value", firstSelected);
    stored->createNewChildElement ("item")->setAttribute ("value", secondSelected);
    return element;
}
} // namespace

TEST_F (ItemListFixture, anItemAlreadyInTheListOrOfAnotherTypeChangesNothing)
{
    auto* a = add ("a");
    CountingListener listener;
    // Registered after the first add, so only the refused calls below could raise the counts.
    list.addListListener (&listener);
    ChangeCounter changes (list);

    list.insertItem (a, 0);
    EXPECT_EQ (listener.added, 0);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (list.getTypedItems().size(), 1);

    // This item lives on the stack and dies before the fixture's list, so a list that accepted it
    // would be left with a dangling pointer. Removing an item that was not inserted must not
    // notify listeners either.
    OtherAudioItem other;
    list.insertItem (&other, -1);
    list.removeItem (&other);
    EXPECT_EQ (list.size(), 1);
    EXPECT_EQ (listener.added + listener.removed, 0);

    // The listener is a local registered by address, so it has to leave the list before the test
    // body ends.
    list.removeListListener (&listener);
}

TEST_F (ItemListFixture, theItemMenuListsItemsLastFirstAndOffersNoneOnlyWhenTheListMayBeEmpty)
{
    add ("a");
    auto* b = add ("b");
    add ("c");

    juce::PopupMenu menu;
    list.fillItemMenu (menu, b);
    // An item's id is its index plus 3, after 1 for "new" and 2 for "none": a at index 0 gets 3, c
    // at index 2 gets 5. The order is reversed for display only.
    EXPECT_EQ (idsOf (menu), "5:c 4:b* 3:a 2:none 1:new");

    juce::PopupMenu withoutCurrent;
    list.fillItemMenu (withoutCurrent, nullptr);
    EXPECT_EQ (idsOf (withoutCurrent), "5:c 4:b 3:a 2:none* 1:new");

    // Dropping "none" does not renumber the items: b keeps id 4, so a menu result means the same
    // item whatever the minimum count is.
    list.setMinimumItemCount (1);
    juce::PopupMenu noNone;
    list.fillItemMenu (noNone, b);
    EXPECT_EQ (idsOf (noNone), "5:c 4:b* 3:a 1:new");
}

TEST_F (ItemListFixture, eachItemMenuResultGivesItsItem)
{
    auto* a = add ("a");
    auto* b = add ("b");
    auto* c = add ("c");

    struct Case
    {
        int result;
        AudioItem* expected;
    };
    // With three items the valid item ids are 3 to 5. A dismissed menu (0), one past the end (6),
    // a negative id and a far too large one all keep the current item b; only 2 gives null.
    const Case cases[] = {{0, b}, {2, nullptr}, {3, a}, {5, c}, {6, b}, {-4, b}, {1000, b}};

    for (auto& cs : cases)
        EXPECT_EQ (list.applyItemMenuChoice (cs.result, b), cs.expected) << cs.result;

    // Runs after the table because it appends an item: with four items, id 6 would name the new
    // one and no longer fall back to b.
    auto* made = list.applyItemMenuChoice (AudioItemList::newItemMenuId, b);
    EXPECT_EQ (made, list.getLastItem());
    EXPECT_EQ (namesOf (list), "a b c new");

    list.setMinimumItemCount (1);
    EXPECT_EQ (list.applyItemMenuChoice (AudioItemList::noItemMenuId, b), b)
        << "a list that must not be empty offers no \"none\"";

    // Answer 4 is index 1, so b is returned although a is passed as the current item.
    list.menuAnswer = 4;
    EXPECT_EQ (list.chooseItemFromMenu (a), b);
    EXPECT_EQ (list.menusShown, 1);
}

TEST_F (ItemListFixture, aFullStateReadRestoresTheSelectionAndOthersDoNot)
{
    // The temporary element lives until the end of this statement, which covers the whole read.
    list.readXml (savedList (2, 0).get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (namesOf (list), "a b c");
    EXPECT_EQ (list.getSelection().getNumSelected(), 2);
    EXPECT_TRUE (list.getItem (2)->isSelected());
    EXPECT_TRUE (list.getItem (0)->isSelected());

    // The read replaces the items instead of adding to them, so the earlier selection goes with
    // the old items, and the stored one is ignored without the full state flag.
    list.readXml (savedList (2, 0).get(), XmlFlags::preset, nullptr);
    EXPECT_EQ (namesOf (list), "a b c");
    EXPECT_EQ (list.getSelection().getNumSelected(), 0);

    // Indexes come from a file.
    list.readXml (savedList (99, -5).get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (list.getSelection().getNumSelected(), 0);
}

TEST_F (ItemListFixture, readingClearsAroundLockedItemsAndTheActiveItemsFollowAtOnce)
{
    auto* locked = add ("locked");
    locked->getLockedParameter().setOn (true);
    add ("gone");

    // The locked item survives the clearing and keeps its place in front; the items read are
    // appended behind it. The active items are compared straight after the read, with no message
    // loop run in between.
    list.readXml (savedList (0, 0).get(), XmlFlags::fullState, &history);
    EXPECT_EQ (namesOf (list), "locked a b c");
    EXPECT_EQ (namesIn (list.getActiveItems()), "locked a c") << "b is muted";
}

TEST_F (ItemListFixture, aSavedListHoldsOnlyItsItems)
{
    add ("a")->select (true);
    add ("b");

    // The list writes itself as a child of the element it is given, and loadFromXml looks for that
    // child again, so both calls get the parent.
    juce::XmlElement parent ("parent");
    list.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildByName ("testaudioitemlist");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("id"), list.getId().toString());
    EXPECT_EQ (element->getNumChildElements(), 2);
    // Item a is selected when the list is saved, yet no selection is written. Reading still
    // accepts a stored one, as the full state test shows.
    EXPECT_EQ (element->getChildByName ("selecteditems"), nullptr);

    TestAudioItemList restored;
    restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (namesOf (restored), "a b");
    EXPECT_EQ (restored.getId(), list.getId());
}

TEST_F (ItemListFixture, addNewItemSelectsTheNewItemAloneOrUndoesTheOpenTransaction)
{
    auto* a = add ("a");
    a->select (true);

    history.beginNewTransaction ("add item");
    auto* made = list.addNewItem (&history);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (list.getSelection().getNumSelected(), 1);
    EXPECT_TRUE (made->isSelected());

    // The move belongs to the transaction that is open when addNewItem fails, so it is undone as
    // well: "a new" becomes "new a" and then "a new" again. A caller should therefore open a fresh
    // transaction before the call, or its earlier steps are lost too.
    history.beginNewTransaction ("add item");
    a->moveToList (&list, -1, &history);
    EXPECT_EQ (namesOf (list), "new a");
    list.makesItems = false;
    EXPECT_EQ (list.addNewItem (&history), nullptr);
    EXPECT_EQ (namesOf (list), "a new") << "the open transaction is undone";
}

TEST_F (ItemListFixture, anItemOfTheListsTypeDroppedOnItMovesOrWithAltIsCopied)
{
    TestAudioItemList source;
    auto* dragged = addAudioItem (source, "kick");
    add ("a");

    TestPayload payload;
    payload.history = &history;
    payload.item = dragged;
    ASSERT_TRUE (list.isInterestedInDrag (payload.fill()));

    list.itemDropped (0, 0, payload.fill());
    EXPECT_EQ (namesOf (list), "a kick");
    EXPECT_EQ (source.size(), 0);
    EXPECT_EQ (history.getUndoDescription(), "move");

    // Undo puts the same object back into its source list, so dragged is still valid for the
    // second drop.
    history.undoLast();
    EXPECT_EQ (namesOf (source), "kick");
    EXPECT_EQ (namesOf (list), "a");

    {
        HeldModifiers::Keys alt;
        alt.alt = true;
        // The block limits the override to this one drop.
        HeldModifiers::Override held (alt);
        list.itemDropped (0, 0, payload.fill());
    }

    EXPECT_EQ (namesOf (source), "kick");
    EXPECT_EQ (namesOf (list), "a kick copy");
    EXPECT_EQ (history.getUndoDescription(), "copy");
    EXPECT_EQ (list.menusShown, 0);
}

TEST_F (ItemListFixture, aPopupDragAsksWhetherToMoveOrCopy)
{
    TestAudioItemList source;
    auto* dragged = addAudioItem (source, "kick");
    TestPayload payload;
    payload.item = dragged;
    // The right button is what brings up the menu; the plain drag in the previous test leaves
    // menusShown at 0.
    payload.modifiers = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    juce::PopupMenu menu;
    list.fillDropMenu (menu);
    EXPECT_EQ (idsOf (menu), "1:move 2:copy");

    list.menuAnswer = 0;
    list.loadDroppedPresets (0, 0, payload.fill());
    EXPECT_EQ (list.menusShown, 1);
    EXPECT_EQ (list.size(), 0) << "a dismissed menu does nothing";

    // Copying comes before moving because the copy leaves the dragged item in its source, where
    // the move can still take it.
    list.menuAnswer = AudioItemList::copyDropId;
    list.loadDroppedPresets (0, 0, payload.fill());
    EXPECT_EQ (namesOf (list), "kick copy");

    list.menuAnswer = AudioItemList::moveDropId;
    list.loadDroppedPresets (0, 0, payload.fill());
    EXPECT_EQ (namesOf (list), "kick copy kick");
    EXPECT_EQ (source.size(), 0);

    OtherAudioItem other;
    payload.item = &other;
    EXPECT_FALSE (list.isInterestedInDrag (payload.fill())) << "an item of another type";
}

TEST_F (ItemListFixture, droppedPresetFilesBecomeItemsThroughTheGuardedReader)
{
    TempXmlFile good (R"(<audioitem id="{11111111-2222-3333-4444-555555555555}" name="preset" soloed="1"/>)");
    TempXmlFile broken ("not a document");
    TempXmlFile tooDeep (deeplyNestedXml());
    TempXmlFile otherKind (R"(<bus name="bus"/>)");

    TestPayload payload;
    payload.history = &history;
    payload.addTagged (otherKind.getFile(), "bus");
    EXPECT_FALSE (list.canLoadDroppedPresets (payload.fill()));

    // The "bus" entry stays in the payload, so one matching item is enough for the drop to be
    // accepted. Tags are matched without regard to case, as "AudioItem" shows.
    payload.addTagged (broken.getFile(), "audioitem");
    payload.addTagged (tooDeep.getFile(), "AudioItem");
    payload.addTagged (good.getFile(), "audioitem");
    payload.addTagged (good.getFile(), "audioitem");
    EXPECT_TRUE (list.canLoadDroppedPresets (payload.fill()));

    // Five files are dropped and two items result: the entry with another tag, the malformed text
    // and the too deeply nested document give none, and they do not stop the files after them.
    list.itemDropped (0, 0, payload.fill());
    EXPECT_EQ (namesOf (list), "preset preset");
    EXPECT_TRUE (dynamic_cast<AudioItem*> (list.getItem (0))->isSoloed());
    EXPECT_NE (dynamic_cast<AudioItem*> (list.getItem (0))->getId(),
               dynamic_cast<AudioItem*> (list.getItem (1))->getId())
        << "one file dropped twice gives two identities";
    EXPECT_EQ (history.getUndoDescription(), "load preset");
    EXPECT_EQ (namesIn (list.getActiveItems()), "preset preset");

    // Each loaded file is an undo step of its own, so one undo takes back only the second preset.
    history.undoLast();
    EXPECT_EQ (namesOf (list), "preset");
}

TEST_F (ItemListFixture, swappingLeavesThisListWithTheOthersItemsAndTheOtherWithOursReversed)
{
    add ("a");
    add ("b");
    add ("c");
    TestAudioItemList other;
    addAudioItem (other, "x");
    addAudioItem (other, "y");

    history.beginNewTransaction ("swap");
    list.swapItemsWith (other, &history);
    EXPECT_EQ (namesOf (list), "x y");
    // The other list receives our items last first: a b c arrives as c b a. One undo of the
    // transaction restores both lists in their old order.
    EXPECT_EQ (namesOf (other), "c b a");

    history.undoLast();
    EXPECT_EQ (namesOf (list), "a b c");
    EXPECT_EQ (namesOf (other), "x y");
}

TEST_F (ItemListFixture, lookupsCopiesAndTheMinimumCount)
{
    EXPECT_EQ (list.getDefaultItem(), nullptr);
    list.setMinimumItemCount (2);
    list.ensureMinimumItems();
    EXPECT_EQ (namesOf (list), "new new");
    EXPECT_EQ (list.getDefaultItem(), list.getItem (0));

    auto* twin = dynamic_cast<AudioItem*> (list.getItem (1));
    twin->setId (dynamic_cast<AudioItem*> (list.getItem (0))->getId());
    EXPECT_EQ (list.findById (twin->getId()), twin) << "the last item with the id";
    // A default constructed juce::Uuid is a new random id, not a null one, so no item can be
    // expected to have it.
    EXPECT_EQ (list.findById (juce::Uuid()), nullptr);

    TestAudioItemList copies;
    copies.copyItemsFrom (list, nullptr);
    EXPECT_EQ (namesOf (copies), "new copy new copy");

    TestAudioItemList empty;
    empty.setMinimumItemCount (3);
    // With creation refused the count can't reach 3; ensureMinimumItems has to give up instead of
    // looping until it does.
    empty.makesItems = false;
    empty.ensureMinimumItems();
    EXPECT_EQ (empty.size(), 0);
}

TEST_F (ItemListFixture, theSelectionMutesAndSolosTogether)
{
    auto* a = add ("a");
    auto* b = add ("b");
    auto* c = add ("c");
    a->select (false);
    c->select (false);

    list.setMutedForSelection (true);
    EXPECT_TRUE (a->isMuted());
    EXPECT_FALSE (b->isMuted());
    EXPECT_TRUE (c->isMuted());

    list.setSoloedForSelection (true);
    // Solo wins over mute here: a and c were muted just before and are still active, while b,
    // neither muted nor soloed, drops out.
    EXPECT_EQ (namesIn (list.getActiveItems()), "a c");
    EXPECT_EQ (list.getSelectedItem(), a);
}

TEST_F (ItemListFixture, theListRowsAndTheSelectedRowFill)
{
    add ("a");
    add ("b");

    juce::Image image (juce::Image::RGB, 40, 10, true);
    {
        // The block destroys the graphics context before the pixel is read, so all drawing has
        // reached the image. Pixel (39, 9) is the last corner of the 40 by 10 row, which shows
        // that the fill spans the row.
        juce::Graphics g (image);
        list.paintListBoxItem (1, g, 40, 10, true);
    }
    EXPECT_EQ (image.getPixelAt (39, 9), juce::Colour (108, 150, 196));

    list.selectedRowsChanged (1);
    EXPECT_TRUE (list.getItem (1)->isSelected());

    // The row is whatever the kit installed; without the kit the model makes none.
    EXPECT_EQ (std::unique_ptr<juce::Component> (list.refreshComponentForRow (0, false, nullptr)), nullptr);
    AudioItem::setComponentFactory ([] (AudioItem& item) { return new juce::Component (item.getName()); });

    auto* existing = new juce::Component();
    // Row 7 does not exist, so the component passed in comes back unchanged.
    EXPECT_EQ (list.refreshComponentForRow (7, false, existing), existing);
    // By the ListBoxModel contract the model takes charge of the component passed in, so the test
    // does not delete existing and owns only what is returned.
    std::unique_ptr<juce::Component> row (list.refreshComponentForRow (0, false, existing));
    // The factory is shared by all audio items. It is reset before the assertion because a failing
    // ASSERT returns at once and would leave it installed for later tests.
    AudioItem::setComponentFactory (nullptr);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getName(), "a");
}

TEST_F (ItemListFixture, prepareStoresTheValuesAndReachesEveryItem)
{
    auto* a = add ("a");
    list.prepare (512, 96000.0);
    EXPECT_EQ (list.getBlockSize(), 512);
    EXPECT_EQ (list.getSampleRate(), 96000.0);
    EXPECT_EQ (a->preparedBlockSize, 512);

    list.releaseResources();
    EXPECT_EQ (a->releaseCalls, 1);
}
