/*
 * Checks how the muted and soloed flags of items in a shared set decide which of them are audible,
 * and who hears about a change. A flag set on a member makes the set recompute, which reaches the
 * hook of each member and the set's listener. The fixture starts with three members already
 * joined, so tests that count calls read the counters first and compare differences. Other tests
 * let members and sets be destroyed in either order, pass the flags through XML, toggle them
 * through a history and follow them in an item list.
 */
#include "AudioItemTestTypes.h"
#include "Orbolib/core/MuteSoloSet.h"
#include "Orbolib/core/UndoAbleMutoSoloChange.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct Member : MuteSoloItem
{
    void audibleChanged() override { ++audibleCalls; }
    int audibleCalls = 0;
};

struct RecomputeCounter : MuteSoloSet::Listener
{
    void muteSoloChanged (const juce::Array<MuteSoloItem*>& audibleItems) override
    {
        // Keeps the array of the latest call as well as the count, so a test can check the order
        // of the audible items.
        ++calls;
        lastAudible = audibleItems;
    }
    int calls = 0;
    juce::Array<MuteSoloItem*> lastAudible;
};

struct ThreeMembers : ::testing::Test
{
    ThreeMembers()
    {
        set.addListener (&counter);
        for (auto& m : members)
            m.setMuteSoloSet (&set);
    }

    // One digit per member in index order: "101" means members 0 and 2 are audible. The case
    // tables use the same form.
    juce::String audible() const
    {
        juce::String flags;
        for (auto& m : members)
            flags << (m.isAudible() ? "1" : "0");
        return flags;
    }

    // Members are destroyed in reverse order of declaration, so the items leave while the counter
    // and the set they may still notify exist.
    MuteSoloSet set;
    RecomputeCounter counter;
    Member members[3];
};
} // namespace

TEST_F (ThreeMembers, audibleMeansSoloedOrWhenNoneIsSoloedNotMuted)
{
    struct Case
    {
        const char* muted;
        const char* soloed;
        const char* audible;
    };
    // One solo anywhere makes mute irrelevant. In the last case members 0 and 1 are muted and 0 is
    // soloed: 0 is heard despite its mute, and 2 is silent although nobody muted it.
    const Case cases[] = {
        {"000", "000", "111"}, {"010", "000", "101"}, {"010", "010", "010"},
        {"111", "000", "000"}, {"000", "101", "101"}, {"110", "100", "100"},
    };

    for (auto& c : cases)
    {
        // The members keep their flags between cases, so each pass writes all six flags and
        // nothing of the previous case remains.
        for (int i = 0; i < 3; ++i)
        {
            members[i].setMuted (c.muted[i] == '1');
            members[i].setSoloed (c.soloed[i] == '1');
        }
        EXPECT_EQ (audible(), c.audible) << "muted " << c.muted << " soloed " << c.soloed;
    }
}

TEST_F (ThreeMembers, everyRecomputationTellsMembersAndListenersInReverseOrder)
{
    const int hooksBefore = members[0].audibleCalls + members[1].audibleCalls + members[2].audibleCalls;
    // Muting the middle member leaves 0 and 2, and the listener gets the last joined first: 2,
    // then 0.
    members[1].setMuted (true);
    EXPECT_EQ (counter.lastAudible.size(), 2);
    EXPECT_EQ (counter.lastAudible[0], &members[2]);
    EXPECT_EQ (counter.lastAudible[1], &members[0]);
    EXPECT_EQ (members[0].audibleCalls + members[1].audibleCalls + members[2].audibleCalls, hooksBefore + 3)
        << "every member hears every recomputation";

    const int before = counter.calls;
    ChangeCounter changes (members[1]);
    members[1].setMuted (true);
    EXPECT_EQ (counter.calls, before) << "the current value changes nothing";
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (ThreeMembers, exclusiveSoloLeavesOnlyTheLastSoloedAndRecomputesPerMemberPlusOne)
{
    set.setExclusiveSolo (true);
    members[0].setSoloed (true);

    // Read after the first solo, so that its own recomputations stay out of the difference.
    const int before = counter.calls;
    members[2].setSoloed (true);
    EXPECT_FALSE (members[0].isSoloed());
    EXPECT_FALSE (members[1].isSoloed());
    EXPECT_TRUE (members[2].isSoloed());
    EXPECT_EQ (counter.calls - before, 3 + 1);
    EXPECT_EQ (audible(), "001");
}

TEST_F (ThreeMembers, leavingTheSetAndDestroyingItAreSafe)
{
    members[0].setSoloed (true);
    EXPECT_EQ (audible(), "100");

    // Member 0 takes its solo with it. With no solo left in the set, the two unmuted members
    // become audible again.
    members[0].setMuteSoloSet (nullptr);
    EXPECT_EQ (set.getItems().size(), 2);
    EXPECT_TRUE (members[1].isAudible() && members[2].isAudible()) << "the soloed member left";

    {
        // The scope ends while this member is still soloed, so its destruction has to withdraw the
        // solo, or the others would stay silent.
        Member passing;
        passing.setMuteSoloSet (&set);
        passing.setSoloed (true);
        EXPECT_FALSE (members[1].isAudible() || members[2].isAudible());
    }
    EXPECT_EQ (set.getItems().size(), 2) << "a destroyed member leaves its set";
    EXPECT_TRUE (members[1].isAudible() && members[2].isAudible());

    // On the heap, so that the set can be deleted before its member. The member must then drop its
    // pointer, or setMuted below would reach a deleted set.
    auto* orphanSet = new MuteSoloSet();
    Member orphan;
    orphan.setMuteSoloSet (orphanSet);
    delete orphanSet;
    EXPECT_EQ (orphan.getMuteSoloSet(), nullptr);
    orphan.setMuted (true); // no set to recompute
    EXPECT_TRUE (orphan.isMuted());
}

TEST (MuteSoloItem, readsSoloedThenMutedAndWritesThemAsIntegers)
{
    Member member;
    juce::XmlElement element ("x");
    element.setAttribute ("muted", "1");
    member.readXml (&element, XmlFlags::fullState, nullptr);
    EXPECT_TRUE (member.isMuted());
    EXPECT_FALSE (member.isSoloed()) << "a missing attribute counts as false";

    juce::XmlElement written ("x");
    member.writeXml (&written, XmlFlags::fullState);
    EXPECT_EQ (written.getStringAttribute ("muted"), "1");
    EXPECT_EQ (written.getStringAttribute ("soloed"), "0");
}

TEST (UndoAbleMutoSoloChange, togglesUndoablyAndDoesNothingOnceTheItemIsGone)
{
    OrboHistory history;
    auto* member = new Member();

    history.beginNewTransaction ("toggle mute");
    history.perform (new UndoAbleMutoSoloChange (*member));
    EXPECT_TRUE (member->isMuted());
    history.undoLast();
    EXPECT_FALSE (member->isMuted());

    // Built directly and not given to the history, so it can be run by hand after its item is
    // deleted.
    UndoAbleMutoSoloChange orphaned (*member, true);
    delete member;
    EXPECT_FALSE (orphaned.perform());
    EXPECT_FALSE (orphaned.undo());
    EXPECT_EQ (orphaned.getSizeInUnits(), 10);
}

TEST (TypedAudioItemList, theActiveItemsFollowEveryFlagChangeAtOnce)
{
    TestAudioItemList list;
    auto* a = addAudioItem (list, "a");
    auto* b = addAudioItem (list, "b");
    auto* c = addAudioItem (list, "c");
    EXPECT_EQ (namesIn (list.getActiveItems()), "a b c");

    b->setMuted (true);
    EXPECT_EQ (namesIn (list.getActiveItems()), "a c");

    // b is still muted here, and its solo silences a and c.
    b->setSoloed (true);
    EXPECT_EQ (namesIn (list.getActiveItems()), "b") << "soloed and muted: the only one audible";

    c->setSoloed (true);
    EXPECT_EQ (namesIn (list.getActiveItems()), "b c");

    // With both solos gone the older flags count again: b is muted and a inactive, which leaves c.
    b->setSoloed (false);
    c->setSoloed (false);
    a->setActive (false);
    EXPECT_EQ (namesIn (list.getActiveItems()), "c");

    a->setActive (true);
    b->setMuted (false);
    EXPECT_EQ (namesIn (list.getActiveItems()), "a b c");

    // Moving to no list takes b out without deleting it, so the test deletes it at the end.
    b->moveToList (nullptr, -1, nullptr);
    EXPECT_EQ (namesIn (list.getActiveItems()), "a c");
    EXPECT_EQ (b->getMuteSoloSet(), nullptr) << "a removed item leaves the list's set";
    delete b;
}
