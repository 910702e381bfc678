/*
 * Checks which object's editor is on show as sources are attached to a manager, scenes are
 * switched and sources are deleted. An attached source goes on top of the current scene, and the
 * editor area shows the top one. The area updates through change messages, so the tests pump the
 * message loop before they look at it.
 */
#include "Orbolib/gui/ContextEditor.h"
#include "../core/AudioItemTestTypes.h"
#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/WidgetKit.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// The manager is declared before the scenes and the editor that refer to it, so it is destroyed
// after them. The list owns a and b.
struct ContextFixture : ::testing::Test
{
    ContextFixture()
    {
        WidgetKit::install();
        // Attaching works on the current scene, so one has to be set before a test attaches an
        // item.
        manager.setCurrentScene (&frameScene);
        a = addAudioItem (list, "a");
        b = addAudioItem (list, "b");
        editor.setSize (200, 100);
    }

    /** The item whose editor is on show, after the change messages have arrived. */
    AudioItem* shownItem()
    {
        pumpMessages();
        auto* row = dynamic_cast<AudioItemComp*> (editor.getEditor());
        // Null means either an empty area or an editor of another type; tests that need the
        // difference look at getEditor directly.
        return row != nullptr ? row->getAudioItem() : nullptr;
    }

    OrboHistory history;
    ContextEditorManager manager;
    ContextEditorManagerScene frameScene{manager};
    ContextEditorManagerScene padScene{manager};
    TestAudioItemList list;
    TestAudioItem *a, *b;
    ContextEditor editor{manager};
};

// Counts how often an editor is built, which a pointer comparison alone could miss if a new
// component landed at the old address.
struct CountingSource : ContextEditorSource
{
    juce::Component* createContextEditor() override
    {
        ++built;
        return new juce::Component();
    }
    juce::String getContextEditorText() override { return {}; }
    int built = 0;
};
} // namespace

TEST_F (ContextFixture, showsTheLastClickedItemAndFollowsRemovalUndoAndRedo)
{
    a->attachToManager (&manager);
    b->attachToManager (&manager);
    // Attaching a again moves it above b. Removing it then uncovers b.
    a->attachToManager (&manager);
    EXPECT_EQ (shownItem(), a);
    EXPECT_EQ (editor.getEditor()->getBounds(), editor.getLocalBounds());

    a->select (false);
    b->select (false);
    history.beginNewTransaction ("remove a");
    a->removeToTrash (&history);
    EXPECT_EQ (shownItem(), b);

    // Nothing is re-parented: undo alone brings a back.
    history.undoLast();
    EXPECT_EQ (shownItem(), a);
    EXPECT_EQ (list.getSelection().getNumSelected(), 1);
    EXPECT_TRUE (a->isSelected());

    history.redoLast();
    EXPECT_EQ (shownItem(), b);
}

TEST_F (ContextFixture, clickingTheSameObjectAgainDoesNotRebuildItsEditor)
{
    CountingSource source;
    source.attachToManager (&manager);
    pumpMessages();
    auto* shown = editor.getEditor();

    source.attachToManager (&manager);
    pumpMessages();
    EXPECT_EQ (source.built, 1);
    EXPECT_EQ (editor.getEditor(), shown);
    // The repeated source takes one place in the scene, not two.
    EXPECT_EQ (frameScene.size(), 1);
}

TEST_F (ContextFixture, scenesShowTheirOwnLastObjectAndAnEmptySceneEmptiesTheArea)
{
    a->attachToManager (&manager);
    padScene.makeCurrent();
    b->attachToManager (&manager);
    EXPECT_EQ (shownItem(), b);

    frameScene.makeCurrent();
    EXPECT_EQ (shownItem(), a);

    ContextEditorManagerScene empty (manager);
    empty.makeCurrent();
    pumpMessages();
    EXPECT_EQ (editor.getEditor(), nullptr);

    frameScene.makeCurrent();
    EXPECT_EQ (shownItem(), a);
    {
        // Destroyed while current, which leaves the manager without a current scene.
        ContextEditorManagerScene passing (manager);
        passing.makeCurrent();
    }
    EXPECT_EQ (shownItem(), a) << "without a current scene the area keeps its editor";
}

// Sources deleted without the trash (a restore clears lists without a history) must never be called.
TEST_F (ContextFixture, aSourceDeletedOnTopOfTheCurrentSceneIsNeverCalled)
{
    a->attachToManager (&manager);
    b->attachToManager (&manager);
    EXPECT_EQ (shownItem(), b);

    // Takes b out of its list first, so that the list does not delete it a second time.
    b->moveToList (nullptr, -1, nullptr);
    delete b;
    EXPECT_EQ (shownItem(), a);

    list.clear (nullptr);
    pumpMessages();
    EXPECT_EQ (editor.getEditor(), nullptr);
}

TEST_F (ContextFixture, aSourceDeletedOnASceneThatIsNotCurrentIsNeverCalled)
{
    a->attachToManager (&manager);
    // Pushes straight onto a scene that is not current; a ends up above b.
    padScene.push (b);
    padScene.push (a);
    EXPECT_EQ (shownItem(), a);

    {
        TestAudioItemList doomed;
        auto* c = addAudioItem (doomed, "c");
        padScene.push (c);
        frameScene.push (c);
        frameScene.push (a);
    } // the list is destroyed with c in it

    padScene.makeCurrent();
    EXPECT_EQ (shownItem(), a);
    // With c gone, the pad scene keeps b and a. The frame scene was given a, c and a again, and
    // keeps a single a.
    EXPECT_EQ (padScene.size(), 2);
    EXPECT_EQ (frameScene.size(), 1);
}
