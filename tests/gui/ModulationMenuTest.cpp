/*
 * Builds the modulation menu of a parameter, answers it with ids and checks which connections,
 * sources, undo steps and lock states follow. The fixture's target takes its source lists from the
 * rig, and choose() passes the anchor along, a child of the panel through which the target finds
 * the undo history and the processing lock. The helper classes are sources, lists and a factory
 * that record choices, refuse connections or note the lock. Tests that give the target a local
 * list or factory detach it before that object goes, because the target outlives it.
 */
#include "SliderTestPanel.h"
#include "modulation/ModulationTestTypes.h"

#include "Orbolib/gui/ParameterSlider.h"

#include <gtest/gtest.h>

namespace
{
using Ids = ModulationTarget::MenuIds;

// A factory of the "create new source" section: it records the choices asked of it and makes
// its sources in a list, undoably in the component's history.
class RecordingFactory : public ModulationSourceFactory
{
public:
    RecordingFactory (TestSourceList& into, const juce::String& menuName)
        : list (into)
        , name (menuName)
    {
    }

    ModulationSource* create (int choice, ModulationTarget*, juce::Component* component) override
    {
        choices.add (choice);
        auto* made = list.createDefaultSource (component);
        // Runs when the new source is already in the list but before the caller has it. A test can
        // therefore exclude that source, or destroy the target or the editor, in the middle of the
        // caller's work.
        if (whileAsking)
            whileAsking();
        return made;
    }

    // What happens while the factory asks the user which kind to make.
    std::function<void()> whileAsking;

    juce::String getMenuName() override { return name; }

    // Held by reference, so the list must outlive the factory. Passing the rig's own LFO list
    // makes new sources appear among the known ones.
    TestSourceList& list;
    juce::String name;
    juce::Array<int> choices;
};

// A source that cannot make a connection, and the list that makes only such sources.
class RefusingSource : public TestSource
{
public:
    ModulationConnection* createConnection (ModulationTarget*, int) override { return nullptr; }
};

class RefusingSourceList : public TestSourceList
{
public:
    // The XML is ignored, so whatever the list is asked to create is a source that refuses.
    AudioItem* createNewItem (const juce::XmlElement*) override { return new RefusingSource(); }
};

// A source that notes whether the editor's processing lock was held when it was connected.
class LockNotingLfo : public TestLfo
{
public:
    explicit LockNotingLfo (EditorPanel& p)
        : panel (p)
    {
    }

    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override
    {
        // Noted before the connection is made, so it tells what the caller held. Another
        // connection overwrites it: the flag speaks for the latest call only.
        lockHeld = panel.isLockHeldElsewhere();
        return TestLfo::createConnection (target, targetIndex);
    }

    EditorPanel& panel;
    bool lockHeld = false;
};

// A source list that notes, for each source joining or leaving it, whether the editor's
// processing lock was held: the audio thread walks the list's sources under that lock.
class LockNotingList : public TestSourceList
{
public:
    explicit LockNotingList (EditorPanel& p)
        : panel (p)
    {
    }

    // Joining and leaving are counted alike. A source that is made and then taken back under the
    // lock gives locked 2 and unlocked 0.
    void itemAdded (ModulationSource*) override { note(); }
    void itemRemoved (ModulationSource*) override { note(); }

    // The conditional picks one of the two members itself, not a copy, so the increment lands in
    // that counter.
    void note() { ++(panel.isLockHeldElsewhere() ? locked : unlocked); }

    EditorPanel& panel;
    int locked = 0;
    int unlocked = 0;
};

// Reduces a menu to its texts in order, headers included, so a test can compare it with one array
// of strings.
juce::StringArray headersAndItems (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (auto& e : menuEntries (menu))
        texts.add (e.text);
    return texts;
}
} // namespace

class ModulationMenu : public ::testing::Test
{
protected:
    // As a child of the panel, the anchor leads to the panel's history and lock; a component
    // without a parent would lead to neither.
    ModulationMenu() { panel.addAndMakeVisible (anchor); }

    // The menu as the target offers it at the index.
    juce::PopupMenu menuAt (int targetIndex = 0)
    {
        juce::PopupMenu menu;
        target->addModulationMenuItems (menu, targetIndex);
        return menu;
    }

    // The result tells whether the id belongs to the modulation part, not whether anything
    // changed: the id of a missing source also gives true.
    bool choose (int id, int targetIndex = 0)
    {
        return target->handleModulationMenuResult (id, &anchor, targetIndex);
    }

    // Source lists of the rig: hosts are list 0, the LFOs list 1.
    static int lfoId (int index) { return 2 * Ids::listStep + index; }

    EditorPanel panel;
    juce::Component anchor;
    ModulationRig rig;
    // Declared last and so destroyed first, while the rig's lists and sources and the panel still
    // exist. Some tests delete it early or make it anew, so it can be null within a test.
    std::unique_ptr<SimpleParameter> target = rig.makeParameter ("cutoff");
};

TEST_F (ModulationMenu, withoutSourceListsThereIsNoModulationSectionButFactoriesStillShow)
{
    struct Case
    {
        const char* name;
        bool withFactory;
        juce::StringArray expected;
    };

    for (const auto& c : {Case{"factory", true, {"create new source", "lfos"}}, Case{"none", false, {}}})
    {
        SCOPED_TRACE (c.name);
        // Has a modulation list but no source lists, unlike the rig's context, so only the factory
        // section can appear.
        ModulationInfo bare;
        bare.setModulationList (&rig.list);
        // The LFO list serves as the factory here; the menu offers it under the list's own name.
        if (c.withFactory)
            bare.addFactory (&rig.lfos);

        auto p = std::make_unique<SimpleParameter> ("gain", 0.0, 1.0, 0.5);
        p->setFrom (bare);
        juce::PopupMenu menu;
        p->addModulationMenuItems (menu, 0);

        EXPECT_EQ (headersAndItems (menu), c.expected);
        if (c.withFactory)
            EXPECT_EQ (menuEntryWithId (menu, Ids::firstFactory).text, "lfos");

        // The parameter was set up from this info, so it goes before the info is detached.
        p.reset();
        bare.detachFrom (bare);
    }
}

TEST_F (ModulationMenu, aConnectedSourceOffersRemovalAndTheSameIdAddsItBack)
{
    auto* lfo = rig.lfos.addLfo();

    auto before = menuEntryWithId (menuAt(), lfoId (0));
    EXPECT_EQ (before.text, "lfo");
    EXPECT_TRUE (before.enabled);
    EXPECT_FALSE (before.hasSubMenu);

    EXPECT_TRUE (choose (lfoId (0)));
    ASSERT_NE (target->findConnection (lfo, 0), nullptr);
    EXPECT_EQ (panel.history.getUndoDescription(), "add modulation");
    EXPECT_EQ (rig.list.getConnections().size(), 1) << "the list shows the target's connections";

    // Connected: a submenu under the source's name holding only "remove connection".
    const auto menu = menuAt();
    const auto entries = menuEntries (menu);
    const auto sub = std::find_if (entries.begin(), entries.end(), [] (auto& e) { return e.text == "lfos"; });
    ASSERT_NE (sub, entries.end());
    bool found = false;
    // The true makes the iterator enter submenus, so the LFO is found at whatever depth it is
    // listed.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == "lfo")
        {
            found = true;
            ASSERT_NE (it.getItem().subMenu, nullptr);
            const auto inner = menuEntries (*it.getItem().subMenu);
            ASSERT_EQ (inner.size(), 1u);
            // Removing uses the id that adding used. Which of the two happens depends on whether
            // the connection exists when the id is handled.
            EXPECT_EQ (inner[0].id, lfoId (0));
            EXPECT_EQ (inner[0].text, "remove connection");
            EXPECT_TRUE (inner[0].enabled);
        }
    EXPECT_TRUE (found);

    EXPECT_TRUE (choose (lfoId (0)));
    EXPECT_EQ (target->findConnection (lfo, 0), nullptr);
    EXPECT_EQ (panel.history.getUndoDescription(), "remove modulation");

    EXPECT_TRUE (choose (lfoId (0)));
    EXPECT_NE (target->findConnection (lfo, 0), nullptr);

    // Three gestures, three steps back to nothing.
    EXPECT_EQ (panel.undoAll(), 3);
    // The gestures were add, remove, add. Undone in reverse, the connection goes, comes back and
    // goes again.
    EXPECT_EQ (target->getNumConnections(), 0);
}

TEST_F (ModulationMenu, aHostSourceDrivingAnotherTargetIsDisabled)
{
    auto* host = rig.addHost (0);
    // An LFO as the counterpart: it must stay enabled after the host source is taken.
    rig.lfos.addLfo();
    auto other = rig.makeParameter ("resonance");

    EXPECT_TRUE (menuEntryWithId (menuAt(), Ids::firstSource).enabled);
    ASSERT_NE (other->createConnection (host, 0, nullptr), nullptr);

    // Fetched from a new menu, because an entry's state is worked out when the menu is built.
    const auto entry = menuEntryWithId (menuAt(), Ids::firstSource);
    EXPECT_EQ (entry.text, "host");
    EXPECT_FALSE (entry.enabled);
    EXPECT_TRUE (menuEntryWithId (menuAt(), lfoId (0)).enabled);
}

// A source's id is (list + 1) * 100 + source, and a factory's is (factory + 1) * 1000 + choice. So
// 250 means list 1, source 50, and 3007 means factory 2, choice 7.
TEST_F (ModulationMenu, idsNameTheListAndSourceOrTheFactoryAndChoice)
{
    // With 51 LFOs, index 50 is the last that exists, and 251 serves below as the id of a missing
    // source.
    juce::Array<TestLfo*> lfos;
    for (int i = 0; i < 51; ++i)
        lfos.add (rig.lfos.addLfo());

    TestSourceList made;
    RecordingFactory f0 (made, "zero"), f1 (made, "one"), f2 (made, "two");
    // The order of adding gives the factories their numbers 0, 1 and 2, and with them their ids.
    for (auto* f : {&f0, &f1, &f2})
        target->addFactory (f);

    // 250: source 50 of list 1.
    EXPECT_TRUE (choose (250));
    EXPECT_NE (target->findConnection (lfos[50], 0), nullptr);
    EXPECT_EQ (target->getNumConnections(), 1);

    // 3000: factory 2, choice 0; 3007 the same factory's choice 7.
    for (const auto& c : {std::pair{3000, 0}, std::pair{3007, 7}})
    {
        SCOPED_TRACE (c.first);
        EXPECT_TRUE (choose (c.first));
        ASSERT_FALSE (f2.choices.isEmpty());
        EXPECT_EQ (f2.choices.getLast(), c.second);
    }
    // The other two must not have been asked at all, which a wrong division of the id would show.
    EXPECT_TRUE (f0.choices.isEmpty());
    EXPECT_TRUE (f1.choices.isEmpty());
    EXPECT_EQ (made.size(), 2);
    for (auto* s : made.getTypedItems())
    {
        EXPECT_TRUE (s->isOwned()) << "a source made for the target is owned";
        EXPECT_NE (target->findConnection (s, 0), nullptr);
    }

    // The menu offers choice 0 of every factory, in order.
    const auto menu = menuAt();
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ (menuEntryWithId (menu, (j + 1) * Ids::factoryStep).text,
                   (juce::StringArray{"zero", "one", "two"})[j]);

    // Ids of the caller, of a list or factory that is not there, or of a missing source do nothing.
    const int connections = target->getNumConnections();
    // 0, 1 and 99 lie below the first source, 251 is one past the last LFO, 400 and 999 name lists
    // 3 and 8, and 4000 names factory 3, none of which is there.
    for (int id : {0, 1, 99, 251, 400, 999, 4000, Ids::callerAgain, Ids::callerAgain + 5})
    {
        SCOPED_TRACE (id);
        // Ids in this range are claimed even when they lead nowhere; those outside it return false
        // and are left to the caller.
        const bool mine = id >= Ids::firstSource && id < Ids::callerAgain;
        EXPECT_EQ (choose (id), mine);
        EXPECT_EQ (target->getNumConnections(), connections);
    }
    // The factories and the list of made sources are locals and go before the fixture's target
    // does.
    target->detachFrom (*target);
}

TEST_F (ModulationMenu, listsPastTheNinthAndSourcesPastTheHundredthAreLeftOut)
{
    // The LFO at index 100 would get the id 300, which is already that of the first source in list
    // 2. Hence the limit of 100 per list.
    juce::Array<TestLfo*> lfos;
    for (int i = 0; i < 101; ++i)
        lfos.add (rig.lfos.addLfo());

    // Eight more lists, one source each: lists 2 to 9; the tenth would reach the factories' ids.
    juce::OwnedArray<TestSourceList> more;
    // The names run from "list 2" to "list 9". The last would start at (9 + 1) * 100 = 1000, the
    // id of factory 0 with choice 0.
    for (int i = 0; i < 8; ++i)
    {
        auto* list = more.add (new TestSourceList());
        list->setName ("list " + juce::String (i + 2));
        list->addLfo()->setName ("first of " + juce::String (i + 2));
        target->addSourceList (list);
    }

    const auto menu = menuAt();
    EXPECT_EQ (menuEntryWithId (menu, lfoId (99)).text, "lfo");
    EXPECT_EQ (menuEntryWithId (menu, 300).text, "first of 2") << "not the 101st LFO";
    // List 8 is the last that fits: (8 + 1) * 100 = 900.
    EXPECT_EQ (menuEntryWithId (menu, 900).text, "first of 8");

    const auto texts = headersAndItems (menu);
    EXPECT_TRUE (texts.contains ("list 8"));
    EXPECT_FALSE (texts.contains ("list 9")) << "the tenth list is left out";

    int lfoEntries = 0;
    for (auto& e : menuEntries (menu, true))
        if (e.text == "lfo")
            ++lfoEntries;
    EXPECT_EQ (lfoEntries, 100);

    EXPECT_TRUE (choose (300));
    // The handler has to follow the same limits as the menu: 300 connects the first source of list
    // 2 and leaves the LFO at index 100 alone.
    EXPECT_NE (target->findConnection (more[0]->getSource (0), 0), nullptr);
    EXPECT_EQ (target->findConnection (lfos[100], 0), nullptr);
    target->detachFrom (*target);
}

TEST_F (ModulationMenu, aSourceConnectedAtAnotherIndexIsAddedHereAndTheOtherStays)
{
    auto* lfo = rig.lfos.addLfo();
    // A connection is known by its source and its target index together, so this one must not
    // count as connected at index 0.
    auto* atOne = target->createConnection (lfo, 1, nullptr);
    ASSERT_NE (atOne, nullptr);

    const auto entry = menuEntryWithId (menuAt (0), lfoId (0));
    EXPECT_FALSE (entry.hasSubMenu) << "at index 0 it is offered for adding";
    EXPECT_EQ (menuEntryWithId (menuAt (1), lfoId (0)).text, "remove connection");

    choose (lfoId (0), 0);

    // Compared by pointer: the connection at index 1 is the same object and not a replacement.
    EXPECT_EQ (target->findConnection (lfo, 1), atOne);
    auto* atZero = target->findConnection (lfo, 0);
    ASSERT_NE (atZero, nullptr);
    EXPECT_EQ (atZero->getTargetIndex(), 0);
    EXPECT_EQ (target->getNumConnections(), 2);
}

TEST_F (ModulationMenu, aFailedConnectionTakesBackItsTransactionAndTheSourceMadeForIt)
{
    for (const bool withHistory : {true, false})
    {
        SCOPED_TRACE (withHistory ? "history" : "none");
        RefusingSourceList refusing;
        target->addFactory (&refusing);

        // Has no parent and so leads to no history. In that pass the new source cannot be taken
        // back by undoing and must still leave the list.
        juce::Component bare;
        auto* from = withHistory ? &anchor : &bare;
        // True although no connection comes of it, since the id was one of the modulation part's.
        ASSERT_TRUE (target->handleModulationMenuResult (Ids::firstFactory, from, 0));

        EXPECT_EQ (refusing.size(), 0);
        EXPECT_EQ (target->getNumConnections(), 0);
        EXPECT_FALSE (panel.history.canUndo()) << "nothing is left to undo";
        // The refusing list ends with this pass, so the target lets go of everything and then
        // takes the rig's lists again for the next one.
        target->detachFrom (*target);
        target->setFrom (rig.context);
    }

    // A known source that cannot make its connection leaves no step either.
    auto* refuser = new RefusingSource();
    refuser->moveToList (&rig.lfos, -1, nullptr);
    choose (lfoId (0));
    EXPECT_FALSE (panel.history.canUndo());
    EXPECT_EQ (rig.lfos.size(), 1) << "a source that was there stays";
}

TEST_F (ModulationMenu, aFactorysSourceJoinsAndLeavesItsListUnderTheLock)
{
    struct Case
    {
        const char* name;
        bool refused;
        // changes counts joins and leaves together: 1 for a source that stays, 2 for one that
        // joins and is taken back.
        int changes, sources, connections;
    };

    for (const auto& c : {Case{"connected", false, 1, 1, 1}, Case{"refused by the target", true, 2, 0, 0}})
    {
        SCOPED_TRACE (c.name);
        LockNotingList into (panel);
        RecordingFactory factory (into, "noting");
        target->addFactory (&factory);
        // The last source is the one just made. Excluding it during create() makes the target
        // refuse a source that has already joined the list.
        if (c.refused)
            factory.whileAsking = [&] { target->excludeSource (into.getSource (into.getNumSources() - 1)); };

        ASSERT_TRUE (choose (Ids::firstFactory));

        EXPECT_EQ (into.size(), c.sources);
        EXPECT_EQ (target->getNumConnections(), c.connections);
        EXPECT_EQ (into.locked, c.changes);
        EXPECT_EQ (into.unlocked, 0);
        // The lock must be free again after the choice, whichever way it ended.
        EXPECT_FALSE (panel.isLockHeldElsewhere());

        // Connections and undo steps refer to sources in a list that ends with this pass, so both
        // are cleared while it still exists.
        target->removeAllConnections (nullptr);
        panel.history.clearHistory();
        target->detachFrom (*target);
        target->setFrom (rig.context);
    }
}

TEST_F (ModulationMenu, anEditorClosedWhileTheFactoryAsksGetsNoConnection)
{
    RecordingFactory factory (rig.lfos, "lfos");
    target->addFactory (&factory);
    auto editor = std::make_unique<juce::Component>();
    panel.addAndMakeVisible (*editor);
    // Destroys the very component that was passed to the handler, so after create() returns that
    // pointer may no longer be used.
    factory.whileAsking = [&] { editor.reset(); };

    EXPECT_TRUE (target->handleModulationMenuResult (Ids::firstFactory, editor.get(), 0));

    EXPECT_EQ (target->getNumConnections(), 0) << "its lock would no longer be the one audio holds";
    // Only the child component is gone. The panel and its history live on, so the new source can
    // still be taken back.
    EXPECT_EQ (rig.lfos.size(), 0) << "the source made for it is taken back";
    EXPECT_FALSE (panel.history.canUndo());
    target->detachFrom (*target);
}

// While the factory asks, the target, or the editor together with the history it leads to, can go.
TEST_F (ModulationMenu, whatGoesWhileTheFactoryAsksIsNotReachedAfterwards)
{
    // Owns the component that is passed to the handler, so deleting the editor takes child, lock
    // and history away in one go.
    struct EditorWithChild : EditorPanel
    {
        EditorWithChild() { addAndMakeVisible (child); }
        juce::Component child;
    };

    struct Case
    {
        const char* name;
        bool targetGoes;
        int sourcesLeft;
    };

    // Without the editor's history nothing takes the new source back; it stays, unconnected.
    for (const auto& c : {Case{"target", true, 0}, Case{"editor and history", false, 1}})
    {
        SCOPED_TRACE (c.name);
        auto editor = std::make_unique<EditorWithChild>();
        RecordingFactory factory (rig.lfos, "lfos");
        target->addFactory (&factory);
        // Detaching comes first in both cases because the factory is local to the pass. In the
        // target case, the object whose method is still running is then destroyed, so nothing of
        // it may be touched after create() returns.
        factory.whileAsking = [&]
        {
            target->detachFrom (*target);
            if (c.targetGoes)
                target.reset();
            else
                editor.reset();
        };

        auto* from = &editor->child;
        EXPECT_TRUE (target->handleModulationMenuResult (Ids::firstFactory, from, 0));

        // With the target gone, the editor's history still takes the source back and leaves 0;
        // with the editor gone, the source remains and leaves 1.
        EXPECT_EQ (rig.lfos.size(), c.sourcesLeft);
        EXPECT_EQ (rig.list.size(), 0) << "no connection";
        if (editor != nullptr)
            EXPECT_FALSE (editor->history.canUndo());

        // Removes the source that the second case leaves behind.
        rig.lfos.clear (nullptr);
        // The first case deleted the target, so a new one is made for the next pass. The second
        // only detached it, so it gets its lists back.
        if (target == nullptr)
            target = rig.makeParameter ("cutoff");
        else
            target->setFrom (rig.context);
    }
}

TEST_F (ModulationMenu, connectionsChangeUnderTheLockAndTheMenuIsShownWithoutIt)
{
    // Notes the lock at the moment it is connected, which is when the test needs to know it.
    auto* lfo = new LockNotingLfo (panel);
    lfo->moveToList (&rig.lfos, -1, nullptr);

    ParameterSlider slider (1, target.get(), {}, false);
    panel.addAndMakeVisible (slider);
    slider.setBounds (10, 40, 200, 24);

    // Starts as true so that the check below fails if the hook is never called.
    bool lockedDuringMenu = true;
    // Answers in place of the menu with the LFO's id, as if the user had chosen it, and reads the
    // lock state at the time the menu would be open.
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (ParameterSlider::menuHook,
                                                                    [&] (juce::PopupMenu&)
                                                                    {
                                                                        lockedDuringMenu =
                                                                            panel.isLockHeldElsewhere();
                                                                        return lfoId (0);
                                                                    });
    target->showPopupMenu (slider);

    EXPECT_FALSE (lockedDuringMenu);
    // Starts as false and is set only inside createConnection, so true proves both that the call
    // came and that the lock was held.
    EXPECT_TRUE (lfo->lockHeld);
    EXPECT_FALSE (panel.isLockHeldElsewhere());
    EXPECT_NE (target->findConnection (lfo, 0), nullptr);
}

// The parameter's own options share the menu: from the 100th on they take ids the modulation part
// ignores, so a parameter with 101 options chooses its 101st and connects nothing.
TEST_F (ModulationMenu, aParameterWithManyOptionsChoosesItsOptionsBesideTheSources)
{
    // Option i has the value i / 100, so the 101 options run from 0 to 1 and each value tells
    // which option was chosen.
    for (int i = 0; i < 101; ++i)
        target->addOption (new ParameterOption ("option " + juce::String (i), {}, (double)i / 100.0));
    rig.lfos.addLfo();

    ParameterSlider slider (1, target.get(), {}, false);
    panel.addAndMakeVisible (slider);
    slider.setBounds (10, 40, 200, 24);

    const auto menu = target->createPopupMenu (slider);
    // Option ids count from 1, so option 98 has id 99. The next would be 100, where the sources
    // begin, so option 99 moves on to callerAgain.
    EXPECT_EQ (menuEntryWithId (menu, 99).text, "option 98");
    EXPECT_EQ (menuEntryWithId (menu, Ids::callerAgain).text, "option 99");
    EXPECT_EQ (menuEntryWithId (menu, Ids::callerAgain + 1).text, "option 100");
    EXPECT_EQ (menuEntryWithId (menu, lfoId (0)).text, "lfo") << "the sources are offered too";

    struct Case
    {
        int id;
        double value;
        int connections;
    };
    // The LFO comes last because connections add up over the cases: 0 until then, and 1 after it.
    // Choosing it must leave the value at the 0.99 of the case before. Id 3 is option 2 and gives
    // 0.02.
    for (const auto& c : {Case{Ids::callerAgain + 1, 1.0, 0}, Case{3, 0.02, 0},
                          Case{Ids::callerAgain, 0.99, 0}, Case{lfoId (0), 0.99, 1}})
    {
        SCOPED_TRACE (c.id);
        target->handlePopupMenuResult (slider, c.id);
        EXPECT_DOUBLE_EQ (target->getValue(), c.value);
        EXPECT_EQ (target->getNumConnections(), c.connections);
    }
}
