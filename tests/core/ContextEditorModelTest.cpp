/*
 * Checks how sources of context editors get onto and off the stacks of scenes, and how a
 * transporter passes changes on to its targets. The fixture has one manager and two scenes, with
 * the frame's scene current at the start. Sources reach a scene by a direct push, by attaching to
 * the manager, by a click below a manager holder or by a request that waits. Later tests destroy
 * scenes, sources and a manager in different orders, and take items through the undo history.
 */
#include "AudioItemTestTypes.h"
#include "Orbolib/core/ContextEditorManager.h"
#include "Orbolib/core/ContextEditorManagerScene.h"
#include "Orbolib/core/ContextEditorSource.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct TestSource : ContextEditorSource
{
    explicit TestSource (const juce::String& n = {})
        : name (n)
    {
    }
    juce::Component* createContextEditor() override { return new juce::Component (name); }
    juce::String getContextEditorText() override { return name; }
    juce::String name;
};

// The editor frame's part: a component that leads to a manager.
struct ManagerHolder : juce::Component, ContextEditorManager::Source
{
    ContextEditorManager* getContextEditorManager() override { return manager; }
    ContextEditorManager* manager = nullptr;
};

struct Target : ChangeTransporter::Listener
{
    void transporterChanged (ChangeTransporter*) override { ++calls; }
    int calls = 0;
};

struct SceneFixture : ::testing::Test
{
    // The body runs after all members are built, so frameScene exists by then. Both scenes refer
    // to the manager and are declared after it, so they are destroyed before it.
    SceneFixture() { manager.setCurrentScene (&frameScene); }

    ContextEditorManager manager;
    ContextEditorManagerScene frameScene{manager};
    ContextEditorManagerScene padScene{manager};
};
} // namespace

TEST (ChangeTransporter, relaysChangesToItsTargetsAndForgetsATargetThatIsGone)
{
    ChangeTransporter transporter;
    juce::ChangeBroadcaster origin;
    origin.addChangeListener (&transporter);
    ChangeCounter relayed (transporter);

    Target kept;
    transporter.addTarget (&kept);
    // The same target twice counts once: together with passing the total is 2, and one message
    // gives one call.
    transporter.addTarget (&kept);
    {
        Target passing;
        transporter.addTarget (&passing);
        EXPECT_EQ (transporter.getNumTargets(), 2);
    }
    EXPECT_EQ (transporter.getNumTargets(), 1) << "a pad deleted before the manager leaves it";

    origin.sendSynchronousChangeMessage();
    EXPECT_EQ (kept.calls, 1);
    EXPECT_EQ (relayed.take(), 1);
    origin.removeChangeListener (&transporter);
}

TEST_F (SceneFixture, pushingKeepsOneEntryPerSourceWithTheLastOnTop)
{
    TestSource a ("a"), b ("b");
    EXPECT_TRUE (frameScene.isTop (nullptr)) << "an empty stack has nothing on top";

    frameScene.push (&a);
    frameScene.push (&b);
    // Pushing a again moves it to the top, and the null push adds nothing, so four pushes leave
    // two entries.
    frameScene.push (&a);
    frameScene.push (nullptr);
    EXPECT_EQ (frameScene.size(), 2);
    EXPECT_TRUE (frameScene.isTop (&a));

    // The result of removeFromAllScenes tells whether the source was on top somewhere. In the
    // frame's scene b lies under a, so the true comes from this scene; the last size of 1 shows
    // that b left the frame's scene as well.
    padScene.push (&b);
    EXPECT_TRUE (manager.removeFromAllScenes (&b)) << "b is the top of the pad's scene";
    EXPECT_EQ (padScene.size(), 0);
    EXPECT_FALSE (manager.removeFromAllScenes (&b));
    EXPECT_EQ (frameScene.size(), 1);
}

TEST_F (SceneFixture, aClickShowsTheSourceInTheCurrentSceneOfTheManagerAboveTheClickedComponent)
{
    ManagerHolder frame;
    frame.manager = &manager;
    juce::Component row, label;
    // The parent chain from label over row to frame leads a click to the manager; none of them has
    // to be visible.
    frame.addChildComponent (row);
    row.addChildComponent (label);

    TestSource a ("a");
    a.mouseDown (makeMouseEvent (label));
    EXPECT_TRUE (frameScene.isTop (&a));
    EXPECT_EQ (a.getManager(), &manager);

    padScene.makeCurrent();
    TestSource b ("b");
    b.mouseDown (makeMouseEvent (row));
    EXPECT_TRUE (padScene.isTop (&b));

    juce::Component outside, child;
    outside.addChildComponent (child);
    TestSource c ("c");
    c.mouseDown (makeMouseEvent (child));
    EXPECT_EQ (c.getManager(), nullptr);
    // The click found no manager above child, but row lies below frame, so starting from row works
    // for the same source.
    c.showInManagerOf (&row);
    EXPECT_TRUE (padScene.isTop (&c));
}

TEST_F (SceneFixture, aSourceThatLeftWhileOnTopComesBackOnTopAndOtherwiseStaysAway)
{
    TestSource a ("a"), b ("b");
    a.attachToManager (&manager);
    b.attachToManager (&manager);

    // Both calls take their source off the stack, but just the one made on the top source returns
    // true and marks it as pending.
    EXPECT_FALSE (a.removeFromScene()) << "b is on top";
    EXPECT_FALSE (a.isPending());
    EXPECT_TRUE (b.removeFromScene());
    EXPECT_TRUE (b.isPending());
    EXPECT_EQ (frameScene.size(), 0);

    a.showIfPending();
    b.showIfPending();
    EXPECT_EQ (frameScene.size(), 1);
    EXPECT_TRUE (frameScene.isTop (&b));
    EXPECT_FALSE (b.isPending());

    // Without a remembered scene every scene of the remembered manager is searched.
    TestSource loose ("loose");
    // Attaching without a current scene leaves loose no scene to remember, and the push below goes
    // to padScene directly.
    manager.setCurrentScene (nullptr);
    loose.attachToManager (&manager);
    padScene.push (&loose);
    EXPECT_TRUE (loose.removeFromScene());
    EXPECT_EQ (padScene.size(), 0);
}

TEST_F (SceneFixture, aRequestIsShownOnceTheComponentEntersATreeWithAManager)
{
    ManagerHolder frame;
    frame.manager = &manager;
    juce::Component row;
    TestSource a ("a");
    // As a listener of row, a hears when row gets a new parent and can try its request again.
    row.addComponentListener (&a);
    a.requestShow();

    juce::Component elsewhere;
    elsewhere.addChildComponent (row);
    EXPECT_TRUE (a.isPending()) << "no manager above: the request waits";
    elsewhere.removeChildComponent (&row);

    frame.addChildComponent (row);
    EXPECT_FALSE (a.isPending());
    EXPECT_TRUE (frameScene.isTop (&a));
    // a is declared after row and dies first; without this, row would still hold the dead listener
    // while it is destroyed itself.
    row.removeComponentListener (&a);
}

TEST_F (SceneFixture, destroyingTheCurrentSceneLeavesTheManagerWithoutOne)
{
    // Made on the heap so that it can be destroyed while current. The counts 3 and 2 include the
    // two scenes of the fixture.
    auto* temporary = new ContextEditorManagerScene (manager);
    temporary->makeCurrent();
    EXPECT_EQ (manager.getCurrentScene(), temporary);
    EXPECT_EQ (manager.getScenes().size(), 3);

    delete temporary;
    EXPECT_EQ (manager.getCurrentScene(), nullptr);
    EXPECT_EQ (manager.getScenes().size(), 2);
}

// A source deleted without going through the trash must not stay on any stack.
TEST_F (SceneFixture, aDeletedSourceLeavesEveryStackItWasOn)
{
    TestSource below ("below");
    below.attachToManager (&manager);
    auto* onTop = new TestSource ("top");
    onTop->attachToManager (&manager);
    // onTop is now on two stacks but was attached through the frame's scene. The pad's stack goes
    // from 2 entries to 1 and then to 0 as the two sources are deleted.
    padScene.push (onTop);
    auto* notCurrent = new TestSource ("pad");
    padScene.push (notCurrent);

    delete onTop;
    EXPECT_TRUE (frameScene.isTop (&below));
    EXPECT_EQ (padScene.size(), 1) << "also the scene it does not remember";

    delete notCurrent;
    EXPECT_EQ (padScene.size(), 0);

    // The scenes of a manager that is gone drop it too.
    auto lonelyManager = std::make_unique<ContextEditorManager>();
    ContextEditorManagerScene orphanScene (*lonelyManager);
    auto* source = new TestSource();
    orphanScene.push (source);
    lonelyManager.reset();
    delete source;
    EXPECT_EQ (orphanScene.size(), 0);
}

TEST_F (SceneFixture, itemsLeaveTheirSceneInTheTrashAndComeBackOnTopWithUndo)
{
    OrboHistory history;
    TestAudioItemList list;
    auto* a = addAudioItem (list, "a");
    auto* b = addAudioItem (list, "b");
    a->attachToManager (&manager);
    b->attachToManager (&manager);
    // Attaching again brings a above b, so a is removed from the top and its undo puts it back
    // there.
    a->attachToManager (&manager);

    history.beginNewTransaction ("remove a");
    a->removeToTrash (&history);
    EXPECT_TRUE (frameScene.isTop (b));
    EXPECT_EQ (frameScene.size(), 1);

    history.undoLast();
    EXPECT_TRUE (frameScene.isTop (a));

    history.redoLast();
    EXPECT_TRUE (frameScene.isTop (b));

    // Removed while not on top: not pushed back.
    history.undoLast();
    // The undo before this put a back above b, so b is removed from below; its own undo must leave
    // a alone on the stack.
    history.beginNewTransaction ("remove b");
    b->removeToTrash (&history);
    history.undoLast();
    EXPECT_TRUE (frameScene.isTop (a));
    EXPECT_EQ (frameScene.size(), 1);

    // Cleared without a history (a state restore): the items are deleted and leave the stack.
    list.clear (nullptr);
    EXPECT_EQ (frameScene.size(), 0);
}
