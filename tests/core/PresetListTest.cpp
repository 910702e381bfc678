#include "PresetTestTypes.h"

#include <Orbolib/core/LockSource.h>
#include <Orbolib/core/MenuIcons.h>
#include <Orbolib/core/OrboHistory.h>
#include <Orbolib/core/SimpleTaggedItem.h>

#include "TestHelpers.h"

#include <thread>

namespace
{
// Menu icons as text drawables naming the icon, so a test can read which icon an item got.
std::unique_ptr<juce::Drawable> namedIcon (const juce::String& name, bool)
{
    auto icon = std::make_unique<juce::DrawableText>();
    icon->setText (name);
    return icon;
}

// The provider is global, so it is set for the lifetime of this object. The destructor sets
// nullptr, not the provider found before, so two of these must not be nested: the inner one would
// take the icons from the outer.
struct NamedMenuIcons
{
    NamedMenuIcons() { MenuIcons::setProvider (namedIcon); }
    ~NamedMenuIcons() { MenuIcons::setProvider (nullptr); }
};

// Gives an empty string for an item without an image as well as for one whose drawable is not a
// text: dynamic_cast turns a null pointer into null.
juce::String iconName (const juce::PopupMenu::Item& item)
{
    if (auto* text = dynamic_cast<juce::DrawableText*> (item.image.get()))
        return text->getText();
    return {};
}

// "text[icon]" of every item; sub-menus as "text{...}".
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    // The iterator stays on one level here; deeper levels come from the recursion below. next()
    // has to run before the first getItem(), which the loop condition ensures.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        auto part = item.text;
        if (iconName (item).isNotEmpty())
            part << "[" << iconName (item) << "]";
        // Only leaf items show their ID, as in "a[checked]=1". A sub-menu shows its content
        // instead, so an empty one still appears, as "user{}".
        if (item.subMenu != nullptr)
            part << "{" << describe (*item.subMenu) << "}";
        else
            part << "=" << item.itemID;
        parts.add (part);
    }
    return parts.joinIntoString (" ");
}

// Cuts full paths down to file names and keeps their order, so that expectations do not depend on
// where the test folders lie.
juce::StringArray fileNames (const juce::StringArray& paths)
{
    juce::StringArray names;
    for (const auto& p : paths)
        names.add (juce::File (p).getFileName());
    return names;
}

// A component that also owns a lock. Tests hand loadMenuResult() a child of it, so the list has to
// find the lock through the child's parent. The lock is public so that a second thread can probe
// it.
class LockHolder : public juce::Component, public LockSource
{
public:
    juce::CriticalSection& getLock() override { return lock; }
    juce::CriticalSection lock;
};
} // namespace

//==============================================================================
TEST_F (PresetListFixture, foldersAndProductConstruction)
{
    auto list = makeList();
    EXPECT_EQ (factoryFolder(), list->getFactoryFolder());
    EXPECT_EQ (userFolder(), list->getUserFolder());

    // The extra name goes in front of the sub-folder path, in the user folder and the common one
    // alike: "Vorn" and "a/b" give "Vorn/a/b".
    TestPresetList withExtra ("t", "a/b", "Vorn");
    EXPECT_EQ (folders.user.getChildFile ("Vorn/a/b"), withExtra.getUserFolder());
    EXPECT_EQ (folders.common.getChildFile ("Vorn/a/b"), withExtra.getFactoryFolder());

    // A product supplies everything the list otherwise gets by argument: its name becomes the type
    // and the folder, and its one target serves as source and as listener.
    struct Product : PresetProduct
    {
        juce::String getPresetProductName() const override { return "Vorn"; }
        PresetSource& getProductPresetSource() override { return target; }
        PresetListListener& getProductPresetListener() override { return target; }
        PresetTarget target;
    };

    // Held by pointer so that it can be destroyed while the list still lives, the reverse of the
    // usual scope order.
    auto owner = std::make_unique<Product>();
    TestPresetList productList (*owner);
    EXPECT_EQ (juce::String ("Vorn"), productList.getType());
    EXPECT_EQ (folders.user.getChildFile ("Vorn/presets"), productList.getUserFolder());
    EXPECT_EQ (&owner->target, productList.getPresetSource());
    EXPECT_EQ (owner.get(), productList.getProduct());
    EXPECT_TRUE (productList.isUndoableLoad());
    productList.setUndoableLoad (false);
    EXPECT_FALSE (productList.isUndoableLoad());

    // The product is the first listener: a snapshot applied reaches it.
    productList.takeSnapshot();
    // The snapshot was taken at 0. Moving the value to 5 makes the restore visible; without it the
    // check for 0 would pass even if nothing was applied.
    owner->target.value = 5;
    productList.applySnapshot (0, nullptr);
    EXPECT_EQ (0.0, owner->target.value);

    // The list does not keep its product alive. It must notice that the product is gone and return
    // null, not a dangling pointer.
    owner.reset();
    EXPECT_EQ (nullptr, productList.getProduct());
}

TEST_F (PresetListFixture, initBecomesLastFileAndCurrentAtConstruction)
{
    // Written before makeList(), because the list looks for init.xml while it is constructed.
    const auto init = writePreset (factoryFolder().getChildFile ("init.xml"), "presettarget", 7, "Init");
    auto list = makeList();

    EXPECT_EQ (init, list->getLastFile());
    ASSERT_NE (nullptr, list->getCurrentPreset());
    EXPECT_EQ (juce::String ("Init"), list->getDisplayName());
    // Init is adopted as the current preset without being sent to the listener, so constructing a
    // list leaves the target's values alone.
    EXPECT_EQ (0, target.reads);
}

TEST_F (PresetListFixture, brokenInitIsNotTheCurrentPreset)
{
    // The element is never closed, so the file does not parse. The list is made without a source
    // so that its state cannot get a preset from the target either.
    writeFile (factoryFolder().getChildFile ("init.xml"), "<presettarget type=\"presettarget\">");
    auto list = makeList (false);

    EXPECT_EQ (nullptr, list->getCurrentPreset());

    // Its state, read back, applies nothing.
    juce::XmlElement state ("s");
    list->addToXml (&state, 0);
    list->loadFromXml (&state, 0, nullptr);
    EXPECT_EQ (0, target.reads);
}

//==============================================================================
TEST_F (PresetListFixture, savingWritesTheFileAndMakesItLast)
{
    auto list = makeList();
    ChangeCounter changes (*list);
    target.value = 3;

    // The name has no extension: the list adds ".xml", and "foo" without it becomes the preset's
    // name.
    auto* saved = list->saveTo (userFolder().getChildFile ("foo"));
    ASSERT_NE (nullptr, saved);

    const auto file = userFolder().getChildFile ("foo.xml");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file, list->getLastFile());
    EXPECT_EQ (saved, list->getCurrentPreset());
    EXPECT_EQ (file, saved->getFile());
    // One notification for the whole save, although both the last file and the current preset
    // changed.
    EXPECT_EQ (1, changes.take());

    auto written = juce::parseXML (file);
    ASSERT_NE (nullptr, written);
    EXPECT_EQ (juce::String ("foo"), written->getStringAttribute ("presetName"));
    EXPECT_EQ (3.0, written->getDoubleAttribute ("value"));
    EXPECT_EQ (juce::String ("foo"), list->getDisplayName());
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // The state equals the file just saved, although the file carries "presetName".
    EXPECT_TRUE (list->isUnmodified());
}

TEST_F (PresetListFixture, failedWriteShowsTheErrorAndChangesNothing)
{
    // An applied preset gives the list a last file and a current preset, so the failed save below
    // has something it could wrongly replace.
    const auto previous = writePreset (userFolder().getChildFile ("prev.xml"), "presettarget", 1);
    auto list = makeList();
    list->applyPreset (list->loadPresetFile (previous), nullptr, 1);
    auto* current = list->getCurrentPreset();
    // Delivers the change message of the load above. Left pending, it would reach the counter and
    // break the expected 0.
    pumpMessages();
    ChangeCounter changes (*list);

    // The parent "folder" is a regular file: the write fails even for root.
    const auto blocker = writeFile (folders.user.getChildFile ("blocker"), "x");
    const auto destination = blocker.getChildFile ("foo.xml");

    EXPECT_EQ (nullptr, list->saveTo (destination));
    ASSERT_EQ (1, alerts.messages.size());
    EXPECT_EQ ("could not write: " + destination.getFullPathName(), alerts.messages[0]);
    EXPECT_EQ (current, list->getCurrentPreset());
    EXPECT_EQ (previous, list->getLastFile());
    EXPECT_EQ (0, changes.take());
    // The save must not turn the regular file into a folder to make room for its destination.
    EXPECT_TRUE (blocker.existsAsFile());

    // The chooser and the tagged item report that nothing was saved.
    chooser.answer = destination;
    EXPECT_EQ (nullptr, list->saveWithChooser());
    EXPECT_EQ (nullptr, list->createTaggedItem());
    // The messages are not cleared in between: one each from saveTo(), saveWithChooser() and
    // createTaggedItem() makes three.
    EXPECT_EQ (3, alerts.messages.size());
    EXPECT_EQ (previous, list->getLastFile());
}

TEST_F (PresetListFixture, saveWithChooserAndTaggedItem)
{
    auto list = makeList();

    // An empty file as answer means the user cancelled. The user folder is created even then,
    // since the chooser needs an existing place to open at.
    chooser.answer = juce::File();
    EXPECT_EQ (nullptr, list->saveWithChooser());
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_EQ (userFolder(), chooser.starts.getLast());

    chooser.answer = userFolder().getChildFile ("mine.xml");
    auto item = list->createTaggedItem();
    ASSERT_NE (nullptr, item);
    EXPECT_EQ (chooser.answer, item->getFile());
    EXPECT_EQ (juce::String ("presettarget"), item->getType());
    EXPECT_EQ (juce::String ("mine"), item->getName());
    EXPECT_TRUE (list->canHandleTaggedItem (*item));

    // Next time the chooser opens at the current preset's file.
    list->saveWithChooser();
    EXPECT_EQ (chooser.answer, chooser.starts.getLast());

    // Same file, different type: the type decides whether a tagged item is accepted, not the path.
    SimpleTaggedItem other (chooser.answer, "sound", "x");
    EXPECT_FALSE (list->canHandleTaggedItem (other));
}

TEST_F (PresetListFixture, withoutPresetSourceNothingIsSaved)
{
    TestPresetList list ("presettarget", "targets");
    chooser.answer = userFolder().getChildFile ("x.xml");
    EXPECT_EQ (nullptr, list.saveTo (chooser.answer));
    EXPECT_EQ (nullptr, list.saveWithChooser());
    EXPECT_EQ (nullptr, list.createTaggedItem());
    EXPECT_TRUE (list.isUnmodified());
    EXPECT_FALSE (chooser.answer.exists());
    // The missing source is noticed before the chooser opens, so the user is not asked for a file
    // that could not be written.
    EXPECT_TRUE (chooser.starts.isEmpty());
}

//==============================================================================
TEST_F (PresetListFixture, defaultFile)
{
    auto list = makeList();
    EXPECT_EQ (juce::File(), list->findDefaultFile());
    // Without any file there is no default, and asking for one returns null.
    EXPECT_EQ (nullptr, list->loadDefault());
    EXPECT_FALSE (list->hasDefault());

    // With no default.xml, the first file in name order, user folder first; the type is not looked at.
    writePreset (factoryFolder().getChildFile ("a.xml"), "presettarget", 1);
    EXPECT_EQ (factoryFolder().getChildFile ("a.xml"), list->findDefaultFile());
    writePreset (userFolder().getChildFile ("m.xml"), "other", 1);
    writePreset (userFolder().getChildFile ("Sub/b.xml"), "presettarget", 1);
    writePreset (userFolder().getChildFile ("Z.xml"), "presettarget", 1);
    // Of m.xml, Sub/b.xml and Z.xml, m.xml wins. A case-sensitive order would put "Z" first, and
    // an order by bare file name would put "b" first. Its type "other" does not rule it out.
    EXPECT_EQ (userFolder().getChildFile ("m.xml"), list->findDefaultFile());
    writePreset (userFolder().getChildFile ("c.xml"), "presettarget", 1);
    EXPECT_EQ (userFolder().getChildFile ("c.xml"), list->findDefaultFile());
    writePreset (userFolder().getChildFile ("A.xml"), "presettarget", 1);
    EXPECT_EQ (userFolder().getChildFile ("A.xml"), list->findDefaultFile());

    // A default.xml beats any file found by name order, even from the factory folder against the
    // user's A.xml. Between two of them, the user's wins, as the next step shows.
    writePreset (factoryFolder().getChildFile ("default.xml"), "presettarget", 2);
    EXPECT_EQ (factoryFolder().getChildFile ("default.xml"), list->findDefaultFile());
    EXPECT_TRUE (list->hasDefault());

    writePreset (userFolder().getChildFile ("default.xml"), "presettarget", 3);
    EXPECT_EQ (userFolder().getChildFile ("default.xml"), list->findDefaultFile());

    auto preset = list->loadDefault();
    ASSERT_NE (nullptr, preset);
    EXPECT_EQ (3.0, preset->getDoubleAttribute ("value"));
    // loadDefault() only hands the preset over; applying it is left to the caller.
    EXPECT_EQ (0, target.reads);

    // A default that does not parse is no default.
    writeFile (userFolder().getChildFile ("default.xml"), "<presettarget><a>");
    EXPECT_EQ (nullptr, list->loadDefault());
}

TEST_F (PresetListFixture, menuListsPresetFilesInNameOrder)
{
    // Set before the menu is built, since items get their icons at that time.
    NamedMenuIcons icons;

    // Created scrambled; listed by name, ignoring case, files and folders together.
    for (juce::String name :
         {"delta.xml", "Bravo.xml", "charlie/two.xml", "alpha.xml", "charlie/One.xml", "Echo.XML"})
        writePreset (userFolder().getChildFile (name), "presettarget", 1,
                     name.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false));

    // The type differs from the list's in letter case only and is still listed, while "othertype"
    // is not. Compare reading a state, where the case counts.
    writePreset (factoryFolder().getChildFile ("zulu.xml"), "PresetTarget", 1, "zulu");
    writePreset (factoryFolder().getChildFile ("yankee.xml"), "presettarget", 1); // named by its file
    writePreset (factoryFolder().getChildFile ("other.xml"), "othertype", 1, "other");
    writeFile (factoryFolder().getChildFile ("notes.txt"), "<presettarget type=\"presettarget\"/>");
    // The start tag itself is cut off, so not even the outer element can be read and the file is
    // left out, like the plain text in text.xml. notes.txt fails by its extension although its
    // content would do.
    writeFile (factoryFolder().getChildFile ("broken.xml"), "<presettarget type=\"presettarget");
    writeFile (factoryFolder().getChildFile ("text.xml"), "presettarget");
    // Its outer element reads, so it is listed; choosing it gives the reader's error.
    writeFile (factoryFolder().getChildFile ("deep.xml"), deeplyNested ("presettarget", 100000));
    // A folder without any preset gets no sub-menu, so "empty" does not appear in the menu.
    writeFile (factoryFolder().getChildFile ("empty/none.txt"), "x");
    // Without a "type" attribute the tag gives the type. The next file shows the other spelling:
    // "typename" for the type, compared without case, and "name" for the displayed name.
    writeFile (factoryFolder().getChildFile ("byTag.xml"), "<presettarget presetName=\"tag\"/>");
    writeFile (factoryFolder().getChildFile ("byTypename.xml"),
               "<x typename=\"PRESETTARGET\" name=\"typename\"/>");

    auto list = makeList();
    juce::PopupMenu menu;
    juce::StringArray files;
    // IDs count up from the 10 given here in step with the file array, so an ID minus 10 is the
    // file's index: "two" has ID 13 and is files[3].
    const auto ids = list->buildMenu (menu, files, 10);

    // The factory menu comes first, but the user's files are numbered first: they take 10 to 15
    // and the factory's continue with 16 to 20. Folders take no ID.
    EXPECT_EQ (juce::String ("factory[logo]{tag=16 typename=17 deep=18 yankee=19 zulu=20} "
                             "user[user]{alpha=10 Bravo=11 charlie{One=12 two=13} delta=14 Echo=15}"),
               describe (menu));
    EXPECT_EQ (juce::StringArray ({"alpha.xml", "Bravo.xml", "One.xml", "two.xml", "delta.xml", "Echo.XML",
                                   "byTag.xml", "byTypename.xml", "deep.xml", "yankee.xml", "zulu.xml"}),
               fileNames (files));
    EXPECT_EQ (11, ids.size());
    EXPECT_TRUE (ids.contains (10) && ids.contains (20) && !ids.contains (21));
    EXPECT_EQ (files, list->getPresetFiles());

    // Next and previous walk the same order.
    list->applyPreset (list->loadPresetFile (juce::File (files[3])), nullptr, 1);
    EXPECT_EQ (juce::File (files[4]), list->getNextFile());
    EXPECT_EQ (juce::File (files[2]), list->getPreviousFile());
    EXPECT_TRUE (list->hasNext());
    EXPECT_TRUE (list->hasPrevious());

    // files[10] is the last file. There is no wrap to the first one, so the next file is empty;
    // going back applies files[9], yankee.xml.
    list->applyPreset (list->loadPresetFile (juce::File (files[10])), nullptr, 1);
    EXPECT_FALSE (list->hasNext());
    EXPECT_EQ (juce::File(), list->getNextFile());
    list->loadPrevious (nullptr);
    EXPECT_EQ (juce::File (files[9]), list->getLastFile());
}

TEST_F (PresetListFixture, menuMarksTheLastFile)
{
    NamedMenuIcons icons;
    const auto a = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 1, "a");
    writePreset (userFolder().getChildFile ("b.xml"), "presettarget", 2, "b");
    auto list = makeList();

    // Builds a new menu at each call, because the mark is worked out while the menu is built.
    auto menuText = [&list]
    {
        juce::PopupMenu menu;
        juce::StringArray files;
        list->buildMenu (menu, files, 1);
        return describe (menu);
    };

    EXPECT_EQ (juce::String ("factory[logo]{} user[user]{a=1 b=2}"), menuText());

    list->applyPreset (list->loadPresetFile (a), nullptr, 1);
    EXPECT_EQ (juce::String ("factory[logo]{} user[user]{a[checked]=1 b=2}"), menuText());

    target.value = 9;
    // The list keeps its answer about being modified until it is told of a change. After this call
    // it compares again: 9 in the target against 1 in the file gives the half-checked mark.
    list->changeListenerCallback (nullptr);
    EXPECT_EQ (juce::String ("factory[logo]{} user[user]{a[semiChecked]=1 b=2}"), menuText());
}

TEST_F (PresetListFixture, emptyFoldersAndUnlistedLastFile)
{
    // No NamedMenuIcons here, so the text shows the two sub-menus without icon names. They stay in
    // the menu even with nothing to list.
    auto list = makeList();
    juce::PopupMenu menu;
    juce::StringArray files;
    EXPECT_TRUE (list->buildMenu (menu, files, 1).isEmpty());
    EXPECT_EQ (juce::String ("factory{} user{}"), describe (menu));
    EXPECT_FALSE (list->hasNext());
    EXPECT_FALSE (list->hasPrevious());
    EXPECT_EQ (juce::File(), list->getNextFile());
    EXPECT_EQ (juce::File(), list->getPreviousFile());
    EXPECT_EQ (nullptr, list->loadNext (nullptr));

    // A last file outside the list: no next, but the next file is the first one.
    const auto first = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 1);
    // Outside both preset folders, so it can be loaded but has no position in the list's files.
    const auto elsewhere = writePreset (folders.root.getChildFile ("elsewhere.xml"), "presettarget", 2);
    list->applyPreset (list->loadPresetFile (elsewhere), nullptr, 1);
    EXPECT_FALSE (list->hasNext());
    EXPECT_EQ (first, list->getNextFile());
}

TEST_F (PresetListFixture, symlinkToAParentIsNotFollowed)
{
    writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 1, "a");
    // The link lies in the user folder and points back at it. A scan that followed it would find
    // loop/a.xml, loop/loop/a.xml and so on.
    ASSERT_TRUE (userFolder().createSymbolicLink (userFolder().getChildFile ("loop"), true));
    // Makes sure the link really looks like a folder; otherwise the test would pass without trying
    // anything.
    ASSERT_TRUE (userFolder().getChildFile ("loop").isDirectory());

    auto list = makeList();
    juce::PopupMenu menu;
    juce::StringArray files;
    list->buildMenu (menu, files, 1);
    EXPECT_EQ (juce::StringArray ({"a.xml"}), fileNames (files));
    EXPECT_EQ (userFolder().getChildFile ("a.xml"), list->findDefaultFile());
}

//==============================================================================
TEST_F (PresetListFixture, unreadableFilesAreNotApplied)
{
    const auto broken =
        writeFile (userFolder().getChildFile ("broken.xml"), "<presettarget type=\"presettarget\">");
    const auto deep =
        writeFile (userFolder().getChildFile ("deep.xml"), deeplyNested ("presettarget", 100000));
    const auto good = writePreset (userFolder().getChildFile ("good.xml"), "presettarget", 4);

    auto list = makeList();
    list->applyPreset (list->loadPresetFile (good), nullptr, 1);
    // Differs from the 4 in good.xml, so that both applying a refused file and reapplying the old
    // preset would show. The read counter is reset because loading good.xml counted as well.
    target.value = 5;
    target.reads = 0;
    auto* current = list->getCurrentPreset();
    pumpMessages();
    ChangeCounter changes (*list);

    // Three ways to fail: XML that does not parse, XML nested too deeply to read, and a file that
    // does not exist. All of them must leave value, current preset and last file as they were.
    for (const auto& file : {broken, deep, userFolder().getChildFile ("missing.xml")})
    {
        alerts.messages.clear();
        EXPECT_EQ (nullptr, list->applyPreset (list->loadPresetFile (file), nullptr, 1));

        PresetListBase::UndoablePresetChange load (*list, file);
        EXPECT_FALSE (load.perform());

        // Loading it as a tagged item (a drop on the bar) is refused the same way.
        SimpleTaggedItem dropped (file, "presettarget", "x");
        EXPECT_EQ (nullptr, list->applyPreset (std::make_unique<Preset> (dropped), nullptr, 1));

        // One alert for each of the three attempts: the direct load, the undoable one and the
        // tagged item.
        ASSERT_EQ (3, alerts.messages.size());
        for (const auto& message : alerts.messages)
            EXPECT_TRUE (message.contains (file.getFullPathName())) << message;
        EXPECT_EQ (0, target.reads);
        EXPECT_EQ (5.0, target.value);
        EXPECT_EQ (current, list->getCurrentPreset());
        EXPECT_EQ (good, list->getLastFile());
    }

    // Checked after the loop, so it covers all nine refused loads at once.
    EXPECT_EQ (0, changes.take());

    // In the history, a load that could not be applied leaves no step to undo.
    OrboHistory history;
    history.beginNewTransaction ("change preset");
    history.perform (new PresetListBase::UndoablePresetChange (*list, broken));
    // The action's perform() returned false, so there is nothing to undo. A step kept here would
    // give the user an undo that changes nothing.
    EXPECT_FALSE (history.canUndo());
}

TEST_F (PresetListFixture, fileBrokenAfterTheMenuWasBuiltIsNotApplied)
{
    const auto file = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 4);
    auto list = makeList();
    juce::PopupMenu menu;
    juce::StringArray files;
    list->buildMenu (menu, files, 1);
    // The menu was built from the readable file. The choice has to read the file again, since what
    // the menu saw may no longer be there.
    writeFile (file, "<presettarget type=\"presettarget\"><");

    OrboHistory history;
    // The result 1 minus the first ID 1 gives files[0]. The component is null, so this load runs
    // without a lock to look for.
    EXPECT_EQ (nullptr, list->loadMenuResult (1, files, 1, &history, nullptr));
    EXPECT_EQ (0, target.reads);
    EXPECT_EQ (1, alerts.messages.size());
    EXPECT_FALSE (history.canUndo());
}

TEST_F (PresetListFixture, aBrokenMenuChoiceAlertsWhileTheLockIsFree)
{
    const auto file = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 4);
    auto list = makeList();
    juce::PopupMenu menu;
    juce::StringArray files;
    list->buildMenu (menu, files, 1);
    writeFile (file, "<presettarget type=\"presettarget\"><");

    LockHolder holder;
    juce::Component child;
    holder.addAndMakeVisible (child);

    // The alert is modal: the audio thread would wait on the lock as long as it shows.
    juce::Array<bool> lockedDuringAlert;
    // Replaces the fixture's alert handler for this one load. The previous one must be put back
    // before the test ends, because the lambda refers to local variables.
    const auto previous = ErrorAlert::setHandler (
        [&] (const juce::String&)
        {
            bool entered = false;
            // The probe needs a thread of its own: a CriticalSection is re-entrant, so the thread
            // that holds it could enter again and the lock would seem free.
            std::thread probe (
                [&]
                {
                    entered = holder.lock.tryEnter();
                    if (entered)
                        holder.lock.exit();
                });
            // Joined before the result is read, so "entered" is final and the probe has left the
            // lock again.
            probe.join();
            lockedDuringAlert.add (!entered);
        });

    OrboHistory history;
    EXPECT_EQ (nullptr, list->loadMenuResult (1, files, 1, &history, &child));
    ErrorAlert::setHandler (previous);

    // Exactly one alert; without this check a load that failed silently would leave the array
    // empty and the next line would read past it.
    ASSERT_EQ (1, lockedDuringAlert.size());
    EXPECT_FALSE (lockedDuringAlert[0]) << "the alert showed under the processing lock";
    EXPECT_EQ (0, target.reads);
    EXPECT_FALSE (history.canUndo());
    // Not even an unfinished action may remain in the open transaction, as canUndo() alone might
    // not reveal it.
    EXPECT_EQ (0, history.getNumActionsInCurrentTransaction());
}

TEST_F (PresetListFixture, menuResultAppliesUnderTheLockWithHistory)
{
    const auto file = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 4);
    auto list = makeList();
    juce::PopupMenu menu;
    juce::StringArray files;
    list->buildMenu (menu, files, 1);

    LockHolder holder;
    juce::Component child;
    holder.addAndMakeVisible (child);

    bool lockedElsewhere = false;
    // Runs while the target reads the preset and asks from another thread whether the lock is
    // taken. The flag starts as false, so it also fails the test if the target is never read.
    target.onRead = [&]
    {
        std::thread other (
            [&]
            {
                lockedElsewhere = !holder.lock.tryEnter();
                if (!lockedElsewhere)
                    holder.lock.exit();
            });
        other.join();
    };

    // Dismissed and out of range: nothing.
    OrboHistory history;
    // 0 is a dismissed menu. 2 would be index 1 in an array with one file, so it must be rejected
    // before the array is used.
    EXPECT_EQ (nullptr, list->loadMenuResult (0, files, 1, &history, &child));
    EXPECT_EQ (nullptr, list->loadMenuResult (2, files, 1, &history, &child));
    EXPECT_EQ (0, target.reads);

    // With a history the list applies the preset itself and keeps it, so there is nothing to
    // return and null does not mean failure here.
    EXPECT_EQ (nullptr, list->loadMenuResult (1, files, 1, &history, &child));
    EXPECT_EQ (1, target.reads);
    EXPECT_TRUE (lockedElsewhere);
    EXPECT_EQ (&history, target.lastUndoManager);
    EXPECT_EQ (4.0, target.value);
    // The test opened no transaction, so the name comes from loadMenuResult(), which starts one
    // for the load.
    EXPECT_EQ (juce::String ("change preset"), history.getUndoDescription());
    EXPECT_EQ (file, list->getLastFile());

    // Without an undo manager the preset comes back unapplied.
    target.onRead = nullptr;
    auto preset = list->loadMenuResult (1, files, 1, nullptr, &child);
    ASSERT_NE (nullptr, preset);
    EXPECT_EQ (file, preset->getFile());
    // Still the one read from before: the returned preset has not reached the target, and applying
    // it is up to the caller.
    EXPECT_EQ (1, target.reads);
}

//==============================================================================
TEST_F (PresetListFixture, applyPresetOrderFlagsAndUndo)
{
    PresetTarget first, skipped;
    // This listener declines presets, so it must be passed over without stopping the ones around
    // it.
    skipped.wants = false;
    juce::Array<PresetTarget*> order;
    first.onRead = [&] { order.add (&first); };
    target.onRead = [&] { order.add (&target); };

    TestPresetList shared ("presettarget", "targets");
    shared.addListener (&first);
    shared.addListener (&skipped);
    shared.addListener (&target);
    shared.addListener (&first); // once only

    juce::XmlElement element ("presettarget");
    element.setAttribute ("value", 2.0);
    const auto* applied = shared.applyPreset (shared.createPresetFromXml (element), nullptr, 3);
    ASSERT_NE (nullptr, applied);
    EXPECT_EQ (applied, shared.getCurrentPreset());
    // Listeners are called from the last added to the first. "first" shows up once although it was
    // added twice, and the declining one between them is missing.
    EXPECT_EQ ((juce::Array<PresetTarget*>{&target, &first}), order);
    EXPECT_EQ (0, skipped.reads);
    EXPECT_EQ (3, target.lastFlags);

    // A preset equal in content is still adopted (and the old one freed, not leaked).
    shared.applyPreset (shared.createPresetFromXml (element), nullptr, 1);
    // The new preset is created before the old one is freed, so the two addresses must differ. The
    // old pointer is compared only and not followed.
    EXPECT_NE (applied, shared.getCurrentPreset());

    // Undoable: the previous current preset comes back on undo.
    shared.removeListener (&first);
    OrboHistory history;
    const auto* before = shared.getCurrentPreset();
    juce::XmlElement other ("presettarget");
    other.setAttribute ("value", 6.0);
    history.beginNewTransaction ("change preset");
    shared.applyPreset (shared.createPresetFromXml (other), &history, 1);
    EXPECT_EQ (&history, target.lastUndoManager);
    // The content is compared by value, since undo and redo need not bring back the same object: 2
    // before, 6 after, 2 on undo and 6 on redo.
    EXPECT_EQ (6.0, shared.getCurrentPreset()->getDoubleAttribute ("value"));
    EXPECT_NE (before, shared.getCurrentPreset());

    history.undoLast();
    EXPECT_EQ (2.0, shared.getCurrentPreset()->getDoubleAttribute ("value"));
    history.redoLast();
    EXPECT_EQ (6.0, shared.getCurrentPreset()->getDoubleAttribute ("value"));
}

TEST_F (PresetListFixture, undoablePresetChangeRestoresTheListState)
{
    const auto a = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 1);
    const auto b = writePreset (userFolder().getChildFile ("b.xml"), "presettarget", 2);
    auto list = makeList();
    list->applyPreset (list->loadPresetFile (a), nullptr, 1);

    OrboHistory history;
    history.beginNewTransaction ("change preset");
    history.perform (new PresetListBase::UndoablePresetChange (*list, b));
    EXPECT_EQ (2.0, target.value);
    EXPECT_EQ (b, list->getLastFile());
    EXPECT_EQ (1, target.lastFlags);
    // The target gets no undo manager here. The action restores the list's whole state by itself,
    // so steps recorded by the target as well would undo the load twice.
    EXPECT_EQ (nullptr, target.lastUndoManager);

    history.undoLast();
    // Undo brings back the value and the last file together; only one of them would leave the list
    // naming b.xml while the target holds the values of a.xml.
    EXPECT_EQ (1.0, target.value);
    EXPECT_EQ (a, list->getLastFile());

    // A redo of a file that broke since shows the error and keeps the history.
    writeFile (b, "<preset type=\"presettarget\"><a>");
    history.redoLast();
    EXPECT_EQ (1, alerts.messages.size());
    // The value stays at 1, the state left by the undo, because the unreadable file never gets as
    // far as the target.
    EXPECT_EQ (1.0, target.value);
    EXPECT_TRUE (history.canUndo());
}

TEST_F (PresetListFixture, modifiedTest)
{
    auto list = makeList();
    EXPECT_TRUE (list->isUnmodified()); // no file loaded or saved, no init

    target.value = 1;
    list->saveTo (userFolder().getChildFile ("a"));
    EXPECT_TRUE (list->isUnmodified());

    // The cached answer holds until the list is told of a change.
    target.value = 2;
    EXPECT_TRUE (list->isUnmodified());
    // Stands for the notice of a change and drops the cached answer, so the next question compares
    // the target's 2 with the saved 1.
    list->changeListenerCallback (nullptr);
    EXPECT_FALSE (list->isUnmodified());

    // Top-level name and version are ignored, a child's name is not.
    target.value = 1;
    // The name differs on the target's side and the version on the file's side, so both are shown
    // to be ignored whichever side carries them.
    target.name = "renamed";
    auto file = juce::parseXML (list->getLastFile());
    file->setAttribute ("version", 1.2);
    file->writeTo (list->getLastFile());
    // Needed after rewriting the file as well: the list does not notice by itself that its last
    // file changed on disk.
    list->changeListenerCallback (nullptr);
    EXPECT_TRUE (list->isUnmodified());

    // The value still agrees, so this child alone makes the difference.
    file->createNewChildElement ("child")->setAttribute ("name", "x");
    file->writeTo (list->getLastFile());
    list->changeListenerCallback (nullptr);
    EXPECT_FALSE (list->isUnmodified());
}

//==============================================================================
TEST_F (PresetListFixture, snapshots)
{
    auto list = makeList();
    const auto file = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 1);
    list->applyPreset (list->loadPresetFile (file), nullptr, 1);
    pumpMessages();
    ChangeCounter changes (*list);

    target.value = 8;
    list->takeSnapshot();
    EXPECT_EQ (1, changes.take());
    ASSERT_EQ (1, list->getNumSnapshots());

    // "3:05:09pm": the 12-hour clock with seconds and am/pm.
    const auto time = list->getSnapshot (0)->getStringAttribute ("time");
    // Without its last two characters the time is digits and colons only, as in "3:05:09". Three
    // tokens minus one are the two colons expected below.
    const auto clock = time.dropLastCharacters (2);
    EXPECT_TRUE (time.endsWith ("am") || time.endsWith ("pm")) << time;
    EXPECT_EQ (2, juce::StringArray::fromTokens (clock, ":", {}).size() - 1) << time;
    EXPECT_TRUE (clock.containsOnly ("0123456789:")) << time;
    EXPECT_LE (clock.upToFirstOccurrenceOf (":", false, false).getIntValue(), 12) << time;

    PresetTarget second;
    juce::Array<PresetTarget*> order;
    second.onRead = [&] { order.add (&second); };
    target.onRead = [&] { order.add (&target); };
    list->addListener (&second);

    auto* current = list->getCurrentPreset();
    // Moved away from the 8 held by the snapshot, so that the restored value proves the snapshot
    // was applied.
    target.value = 0;
    OrboHistory history;
    history.beginNewTransaction ("load snapshot");
    list->applySnapshot (0, &history);
    EXPECT_EQ ((juce::Array<PresetTarget*>{&second, &target}), order);
    EXPECT_EQ (8.0, target.value);
    EXPECT_EQ (1, target.lastFlags);
    EXPECT_EQ (&history, target.lastUndoManager);
    // A snapshot changes the target only. The current preset and the last file remain, so the list
    // still compares against a.xml, and no change message is sent.
    EXPECT_EQ (current, list->getCurrentPreset());
    EXPECT_EQ (file, list->getLastFile());
    EXPECT_EQ (1, list->getNumSnapshots());
    EXPECT_EQ (0, changes.take());

    order.clear();
    // With one snapshot, 1 is just past the end and -1 lies before the start; both are ignored.
    list->applySnapshot (1, &history);
    list->applySnapshot (-1, &history);
    EXPECT_TRUE (order.isEmpty());
}

TEST_F (PresetListFixture, noSnapshotWithoutSource)
{
    // The first listener is a preset source, but only the source set with setSource counts.
    auto list = makeList (false);
    // getPresetSource() falls back to the listener, so it returns the target even though no source
    // was set. takeSnapshot() does not use that fallback.
    ASSERT_EQ (&target, list->getPresetSource());
    list->takeSnapshot();
    EXPECT_EQ (0, list->getNumSnapshots());
}

//==============================================================================
TEST_F (PresetListFixture, stateWithoutSourceOrPresetAppliesNothing)
{
    auto list = makeList (false);
    list->takeSnapshot();
    juce::XmlElement parent ("state");
    list->addToXml (&parent, 0);

    auto* element = parent.getChildByName ("presetlistbase");
    ASSERT_NE (nullptr, element);
    // The single child is "snapshots". There is no preset element, and that is what reading the
    // state back has to cope with.
    EXPECT_EQ (1, element->getNumChildElements());
    EXPECT_EQ (juce::String ("presettarget"), element->getStringAttribute ("type"));

    const auto file = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 1);
    // Added by hand, since the list itself had no last file. It shows that the path is taken over
    // even when there is no preset to apply.
    element->setAttribute ("lastfile", file.getFullPathName());

    auto other = makeList (false);
    other->loadFromXml (&parent, 0, nullptr);
    EXPECT_EQ (0, target.reads);
    EXPECT_EQ (file, other->getLastFile());
    EXPECT_EQ (nullptr, other->getCurrentPreset());

    // An undone file load reads that state back: nothing is applied either.
    OrboHistory history;
    history.beginNewTransaction ("change preset");
    history.perform (new PresetListBase::UndoablePresetChange (*list, file));
    EXPECT_EQ (1, target.reads);
    history.undoLast();
    // The one read is the load itself. The state saved before it held no preset, so undo has
    // nothing to send and the count stays at 1.
    EXPECT_EQ (1, target.reads);
}

TEST_F (PresetListFixture, stateRoundTrips)
{
    auto list = makeList();
    target.value = 4;
    list->takeSnapshot();
    target.value = 5;
    list->takeSnapshot();

    juce::XmlElement parent ("state");
    list->addToXml (&parent, 0);
    auto* element = parent.getChildByName ("presetlistbase");
    ASSERT_NE (nullptr, element);
    // No preset was loaded or saved, so the list writes its prompt as the name, and the restored
    // list displays the same text.
    EXPECT_EQ (juce::String ("(select presettarget preset)"),
               element->getChildElement (0)->getStringAttribute ("presetName"));

    // A separate target, so that the values seen below can only come from the XML.
    PresetTarget restored;
    TestPresetList other ("presettarget", "targets");
    other.addListener (&restored);
    ChangeCounter changes (other);
    other.loadFromXml (&parent, 0, nullptr);

    EXPECT_EQ (list->getId(), other.getId());
    // 5 is the target's value when the state was written. The first snapshot keeps its own 4, so
    // the two are not mixed up.
    EXPECT_EQ (5.0, restored.value);
    EXPECT_EQ (0, restored.lastFlags);
    EXPECT_EQ (juce::String ("(select presettarget preset)"), other.getDisplayName());
    ASSERT_EQ (2, other.getNumSnapshots());
    EXPECT_EQ (4.0, other.getSnapshot (0)->getDoubleAttribute ("value"));
    // Only asks for at least one notification: how many messages a restore sends is not fixed.
    EXPECT_LT (0, changes.take());

    // Without a "snapshots" child the present snapshots stay.
    juce::XmlElement bare ("presetlistbase");
    bare.setAttribute ("type", "presettarget");
    other.readXml (&bare, 0, nullptr);
    EXPECT_EQ (2, other.getNumSnapshots());
}

TEST_F (PresetListFixture, foreignElementIsAppliedItself)
{
    const auto file = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 1);
    auto list = makeList();
    list->applyPreset (list->loadPresetFile (file), nullptr, 1);

    juce::XmlElement element ("presettarget");
    // Because of the letter case this is not taken for the list's own state, so the element as a
    // whole is treated as a preset and goes to the target under its own tag.
    element.setAttribute ("type", "PresetTarget"); // the letter case counts here
    element.setAttribute ("value", 9.0);
    list->readXml (&element, 1, nullptr);
    EXPECT_EQ (9.0, target.value);
    EXPECT_EQ (juce::String ("presettarget"), target.lastTag);
    // The element names no file, so the last file from the earlier load is kept.
    EXPECT_EQ (file, list->getLastFile());

    // A hostile relative "lastfile" gives no file.
    juce::XmlElement state ("presetlistbase");
    state.setAttribute ("type", "presettarget");
    state.setAttribute ("lastfile", "../../etc/x.xml");
    list->readXml (&state, 0, nullptr);
    // The rejected path also replaces a.xml, which was the last file until now: the result is an
    // empty file, not the old one.
    EXPECT_EQ (juce::File(), list->getLastFile());
}

TEST_F (PresetListFixture, listsSideBySideInOneParentFindTheirOwnElement)
{
    PresetTarget first, second;
    TestPresetList a ("alpha", "a"), b ("beta", "b");
    a.setSource (&first);
    a.addListener (&first);
    b.setSource (&second);
    b.addListener (&second);

    first.value = 1;
    second.value = 2;
    juce::XmlElement parent ("state");
    a.addToXml (&parent, 0);
    b.addToXml (&parent, 0);

    // Both are cleared, so only a value actually read back can pass. Both elements carry the same
    // tag, and "type" alone tells them apart.
    first.value = second.value = 0;
    b.loadFromXml (&parent, 0, nullptr);
    EXPECT_EQ (2.0, second.value);
    // The preset inside is tagged after the target, not after the list's type "beta", so the types
    // of the lists and of their presets may differ.
    EXPECT_EQ (juce::String ("presettarget"), second.lastTag);
    EXPECT_EQ (0, first.reads);
}

TEST_F (PresetListFixture, listElementIsFoundAmongFollowingPresetListSiblings)
{
    const auto file = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 1);
    // The first sibling has another type, the second matches only when case is ignored, and the
    // third matches exactly. Only the third holds a file and a preset.
    auto state = juce::parseXML ("<state><presetlist type=\"other\"/><presetlist type=\"PRESETTARGET\"/>"
                                 "<presetlist type=\"presettarget\" lastfile=\"" +
                                 file.getFullPathName() +
                                 "\"><snapshots/><presettarget value=\"3\"/></presetlist></state>");
    ASSERT_NE (nullptr, state);

    auto list = makeList();
    // Gives the list a snapshot to lose: the empty "snapshots" element must clear it, whereas an
    // element without that child would leave it.
    list->takeSnapshot();
    // Reading starts at the first sibling, which is not this list's, so the list has to move on
    // through the ones that follow.
    list->readXml (state->getFirstChildElement(), 1, nullptr);

    // The exact type, not the first one equal ignoring case; the preset follows "snapshots".
    EXPECT_EQ (3.0, target.value);
    EXPECT_EQ (1, target.reads);
    EXPECT_EQ (file, list->getLastFile());
    EXPECT_EQ (0, list->getNumSnapshots());
}

TEST_F (PresetListFixture, undoActionsOfAGoneListDoNothing)
{
    const auto file = writePreset (userFolder().getChildFile ("a.xml"), "presettarget", 1);
    auto list = makeList();
    OrboHistory history;

    history.beginNewTransaction ("change preset");
    history.perform (new PresetListBase::UndoablePresetChange (*list, file));
    // A second transaction, so the history holds both kinds of action: a file load and an applied
    // preset. Each refers to the list and must notice when it is gone.
    history.beginNewTransaction ("change preset");
    juce::XmlElement element ("presettarget");
    element.setAttribute ("value", 2.0);
    list->applyPreset (list->createPresetFromXml (element), &history, 1);
    ASSERT_EQ (2.0, target.value);

    list.reset();
    // The target outlives the list, so a read caused by either action would still be counted. Two
    // undos and two redos run both actions in both directions.
    target.reads = 0;
    history.undoLast();
    history.undoLast();
    history.redoLast();
    history.redoLast();
    EXPECT_EQ (0, target.reads);
}
