/*
 * Tests the group and the references of its analysers without any components. Members join a
 * group, their references pick up stored XML, menu choices, renames and Alt copies, and the
 * switches are compared as four-digit texts. Much of this travels by change message, so the tests
 * pump messages between a change and its check. Analysers that a test adds to the group by hand
 * are removed by hand as well, since the group outlives them.
 */
#include "Orbolib/analyser/AnalyserReferences.h"
#include "Orbolib/analyser/AnalyzerList.h"
#include "Orbolib/analyser/StereoAnalyzer.h"
#include "Orbolib/analyser/StereoAnalyzerReference.h"
#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/OrboHistory.h"

#include "AnalyserGroupMember.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Instance = analyserTest::Member<>;
// A shorter name for the function, to keep the comparisons on one line.
constexpr auto states = &analyserTest::switchStates;

/** A "ref" element for the id with the switches of the text (left, right, mid, side). */
std::unique_ptr<juce::XmlElement> refElement (const juce::String& id, bool master, const juce::String& on)
{
    // The element is written by real switches rather than by hand, so it has the format that
    // reading expects.
    ChannelSwitches switches ("ref", false, false);
    switches.getRadioMode().setValue (1.0);
    const auto list = switches.getSwitches();
    for (int i = 0; i < 4; ++i)
    {
        // While a recalculator is attached, setting one switch can turn others off, as radio mode
        // does. Without it the four values stay exactly as the text gives them.
        list[i]->setRecalculator (nullptr);
        list[i]->setValue (on[i] == '1' ? 1.0 : 0.0);
    }
    auto element = std::make_unique<juce::XmlElement> ("ref");
    element->setAttribute ("id", id);
    element->setAttribute ("master", master ? "1" : "0");
    switches.writeXml (element.get(), XmlFlags::fullState);
    // The switches get their recalculator back once the element is written, before they are
    // destroyed.
    for (int i = 0; i < 4; ++i)
        list[i]->setRecalculator (&switches);
    return element;
}

// Fixture members outlive the locals of a test body, so an instance can still leave the group when
// it goes.
struct GroupFixture : ::testing::Test
{
    AnalyserSettings settings;
    AnalyzerList group;
};
} // namespace

TEST_F (GroupFixture, anIdClashRenewsTheNewcomersIdAndAddingTwiceKeepsOneEntry)
{
    StereoAnalyzer first (&settings), second (&settings);
    // Forces the clash. The group has to give the second analyser a new id on joining, while the
    // first keeps its own.
    second.setId (first.getId());
    ChangeCounter counter (group);

    group.addAnalyser (&first);
    group.addAnalyser (&second);
    EXPECT_NE (second.getId(), first.getId());
    EXPECT_EQ (group.size(), 2);

    group.addAnalyser (&second);
    EXPECT_EQ (group.size(), 2);
    EXPECT_GE (counter.take(), 1);

    StereoAnalyzer stranger (&settings);
    group.removeAnalyser (&stranger);
    EXPECT_EQ (group.size(), 2);
    EXPECT_EQ (counter.take(), 1) << "removing a non-member still tells";
    // Both analysers are locals and would leave dangling pointers in the group if they stayed in
    // it.
    group.removeAnalyser (&first);
    group.removeAnalyser (&second);
}

TEST_F (GroupFixture, aStoredEntryWaitsForItsAnalyserIsKeptOnSaveAndAppliedOnJoining)
{
    Instance a (settings, group, "a");
    pumpMessages();

    // This analyser exists only to supply an id; it does not join the group until later in the
    // test.
    StereoAnalyzer absent (&settings);
    const auto absentId = absent.getId().toString();
    juce::XmlElement stored ("analyserreferences");
    // The element marked as master carries a's own id, and its switches go to the own reference.
    // The other one names an analyser that the group does not have yet, so it has to wait.
    stored.addChildElement (refElement (a.analyser.getId().toString(), true, "0001").release());
    stored.addChildElement (refElement (absentId, false, "0100").release());
    a.references->readXml (&stored, XmlFlags::fullState, nullptr);

    ASSERT_NE (a.own(), nullptr);
    EXPECT_EQ (states (a.own()->getSwitches()), "0001") << "the master element is the own reference's state";
    EXPECT_EQ (a.references->size(), 1) << "neither stored element made an entry yet";

    juce::XmlElement saved ("saved");
    a.references->writeXml (&saved, XmlFlags::fullState);
    ASSERT_EQ (saved.getNumChildElements(), 2);
    EXPECT_EQ (saved.getChildElement (0)->getStringAttribute ("master"), "1");
    // The waiting element is written back just as it was read. Saving while an instance is missing
    // therefore loses nothing.
    EXPECT_TRUE (saved.getChildElement (1)->isEquivalentTo (stored.getChildElement (1), false));

    // The absent analyser joins with the stored id.
    SimpleNamableObject absentName;
    absentName.setName ("b");
    absent.setNameSource (&absentName);
    group.addAnalyser (&absent);
    // The references learn of the newcomer by message, and only then turn the waiting element into
    // an entry.
    pumpMessages();
    auto* entry = dynamic_cast<StereoAnalyzerReference*> (a.references->findReference (&absent));
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getAnalyser(), &absent);
    EXPECT_EQ (states (entry->getSwitches()), "0100");
    EXPECT_EQ (entry->getName(), "b");
    // The element has been used up. If it stayed, the next save would write it beside the entry it
    // became.
    EXPECT_EQ (a.references->getNumPendingStoredElements(), 0);

    juce::XmlElement again ("again");
    // Again two elements: the own reference and the new entry, which now writes itself and is not
    // the master.
    a.references->writeXml (&again, XmlFlags::fullState);
    EXPECT_EQ (again.getNumChildElements(), 2);
    EXPECT_EQ (again.getChildElement (1)->getStringAttribute ("master"), "0");
    // Leaves while its name source and the references of "a" are still alive.
    group.removeAnalyser (&absent);
}

TEST_F (GroupFixture, aUsersSwitchChangeSurvivesAnInstanceJoining)
{
    Instance a (settings, group, "a");
    Instance b (settings, group, "b");
    pumpMessages();

    juce::XmlElement stored ("analyserreferences");
    stored.addChildElement (refElement (b.analyser.getId().toString(), false, "1000").release());
    // "b" is already in the group, so its entry exists right after reading, without pumping
    // messages.
    a.references->readXml (&stored, XmlFlags::fullState, nullptr);
    auto* entry = a.entryFor (b.analyser);
    ASSERT_NE (entry, nullptr);
    ASSERT_EQ (states (entry->getSwitches()), "1000");

    // The switches work as a radio group here: turning side on turns left off, so "1000" becomes
    // "0001".
    entry->getSwitches().getSide().setValue (1.0);
    ASSERT_EQ (states (entry->getSwitches()), "0001");

    Instance c (settings, group, "c");
    pumpMessages();
    // Both a new member and a message from "b" itself make the references look at their entries
    // again. Neither may apply the stored "1000" a second time over the user's choice.
    b.analyser.sendChangeMessage();
    pumpMessages();
    EXPECT_EQ (states (entry->getSwitches()), "0001");
}

TEST_F (GroupFixture, theAddMenuAddsAndRemovesEntriesUndoably)
{
    Instance a (settings, group, "a");
    Instance b (settings, group, "b");
    Instance c (settings, group, "c");
    pumpMessages();
    OrboHistory history;

    auto menuItems = [&] {
        juce::PopupMenu menu;
        a.references->fillAddMenu (menu);
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isTicked ? " x" : ""));
        return items;
    };
    // Ids are the position in the group plus one. "a" has id 1 and is left out of its own menu.
    EXPECT_EQ (menuItems(), (juce::StringArray {"2 b", "3 c"}));

    a.references->applyAddMenuChoice (3, &history);
    EXPECT_EQ (menuItems(), (juce::StringArray {"2 b", "3 c x"}));
    ASSERT_NE (a.entryFor (c.analyser), nullptr);
    EXPECT_EQ (a.references->size(), 2);

    // The own reference cannot be undone away: the count goes back to 1, not to 0.
    history.undoLast();
    EXPECT_EQ (a.references->size(), 1);
    history.redoLast();
    EXPECT_EQ (a.references->size(), 2);

    a.references->applyAddMenuChoice (3, &history);
    EXPECT_EQ (a.references->size(), 1) << "choosing a ticked analyser removes its entry";
    history.undoLast();
    EXPECT_EQ (a.references->size(), 2);

    // Index 0 is the own reference, so index 1 is the entry for "c".
    auto* entry = a.references->getReference (1);
    a.references->deleteReference (entry, &history);
    EXPECT_EQ (a.references->size(), 1);
    history.undoLast();
    EXPECT_EQ (a.references->size(), 2);

    // 0 and -3 name no position, 1 is the own analyser, and 4 lies just past the three members.
    for (int invalid : {0, 1, 4, -3})
        a.references->applyAddMenuChoice (invalid, &history);
    EXPECT_EQ (a.references->size(), 2);
}

TEST_F (GroupFixture, altOnTheOwnRowCopiesItsSelectionToEveryOtherEntry)
{
    Instance a (settings, group, "a");
    Instance b (settings, group, "b");
    Instance c (settings, group, "c");
    pumpMessages();
    // Ids 2 and 3 are "b" and "c", in the order in which they joined.
    a.references->applyAddMenuChoice (2, nullptr);
    a.references->applyAddMenuChoice (3, nullptr);
    ASSERT_EQ (a.references->size(), 3);

    a.own()->getSwitches().getLeft().setValue (1.0);
    pumpMessages();
    EXPECT_EQ (states (a.entryFor (b.analyser)->getSwitches()), "0000") << "without Alt only the own row changes";

    {
        // Alt has to be held until the messages are delivered, because the copy happens then and
        // not when the value is set. That is why the pumping is inside this block.
        HeldModifiers::Override alt ({false, false, true, false});
        a.own()->getSwitches().getSide().setValue (1.0);
        pumpMessages();
    }
    // Left was on before; turning side on replaced it, and the copies show the same "0001".
    EXPECT_EQ (states (a.own()->getSwitches()), "0001");
    EXPECT_EQ (states (a.entryFor (b.analyser)->getSwitches()), "0001");
    EXPECT_EQ (states (a.entryFor (c.analyser)->getSwitches()), "0001");

    juce::XmlElement saved ("saved");
    a.references->writeXml (&saved, XmlFlags::fullState);
    juce::StringArray masters;
    for (auto* ref : saved.getChildIterator())
        masters.add (ref->getStringAttribute ("master"));
    // After the copy the entries have equal switches, but only the own reference is saved as
    // master.
    EXPECT_EQ (masters, (juce::StringArray {"1", "0", "0"}));
}

TEST_F (GroupFixture, renamingAnEntryRenamesItsInstanceAndTheOtherWayRound)
{
    Instance a (settings, group, "a");
    Instance b (settings, group, "b");
    pumpMessages();
    a.references->applyAddMenuChoice (2, nullptr);
    auto* entry = a.entryFor (b.analyser);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getName(), "b");

    // This direction works at once; a rename of the instance reaches the entry only with the next
    // messages.
    entry->setName ("renamed b");
    EXPECT_EQ (b.name.getName(), "renamed b");

    b.name.setName ("b again");
    pumpMessages();
    EXPECT_EQ (entry->getName(), "b again");
}

TEST_F (GroupFixture, anEntryMovedToAnotherAnalyserAndDeletedIsNeverCalledAgain)
{
    Instance a (settings, group, "a");
    Instance b (settings, group, "b");
    pumpMessages();

    // The entry belongs to no list, so the test alone decides when it is destroyed.
    auto entry = std::make_unique<StereoAnalyzerReference>();
    entry->setAnalyser (&a.analyser);
    // Changing the analyser has to take the entry's listeners off "a" before it listens to "b".
    entry->setAnalyser (&b.analyser);
    EXPECT_EQ (entry->getName(), "b");
    entry.reset();

    // A listener left behind on a would be called freed (ASan).
    a.analyser.sendChangeMessage();
    a.name.setName ("a2");
    pumpMessages();
    // There is no value to compare; getting here without a call into the deleted entry is the
    // result.
    SUCCEED();
}

TEST_F (GroupFixture, aGoneGroupLeavesOnlyTheOwnReference)
{
    StereoAnalyzer own (&settings);
    std::unique_ptr<AnalyserReferences> references;
    {
        AnalyzerList shortLived;
        // The group is destroyed at the end of this block while the references still exist. The
        // update that follows has to notice this and must not ask the old group for members.
        references = std::make_unique<AnalyserReferences> (&own, &shortLived);
    }
    references->update();
    EXPECT_EQ (references->size(), 1);
    EXPECT_TRUE (references->getOwnReference()->isOwnReference());
}
