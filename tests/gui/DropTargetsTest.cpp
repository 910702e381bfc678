/*
 * Drives internal drags and external file drops through a desktop window and checks what the drop
 * targets paint, accept, receive and record. The gesture sends mouse events to the window's peer,
 * the row fills the one shared payload and starts the drag, and the target under the mouse gets
 * that payload, which a ForwardingDropTarget passes on to its model list. An internal drop takes
 * the order startDrag, dragTo, release, and has arrived when release returns. A file drop comes by
 * message, so those tests pump before they look.
 */
#include "DragTestWindow.h"
#include "core/AudioItemTestTypes.h"
#include "core/TestListTypes.h"

#include "Orbolib/gui/BriskoLook.h"

#include <gtest/gtest.h>

namespace
{
juce::Colour accentAt (float alpha)
{
    return BriskoLook::getInstance()->accentColour.withAlpha (alpha);
}

juce::Colour pixelOf (juce::Component& c, juce::Point<int> p)
{
    // At scale 1 one image pixel is one component unit, so a point in the component's own
    // coordinates can be read straight from the snapshot.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).getPixelAt (p.x, p.y);
}
} // namespace

// Two targets, a source row and the model lists behind them, in one window on the desktop.
class DropTargets : public ::testing::Test
{
protected:
    DropTargets()
    {
        window.addAndMakeVisible (sourcePanel);
        sourcePanel.setBounds (0, 0, 400, 100);
        sourcePanel.addAndMakeVisible (row);
        row.setBounds (10, 10, 100, 24);

        window.addAndMakeVisible (targetPanel);
        targetPanel.setBounds (0, 100, 400, 200);
        for (auto* t : {&zoned, &other})
            targetPanel.addAndMakeVisible (t);
        // The two targets do not overlap: zoned covers y 10 to 50 of the panel and other y 100 to
        // 140. The area from x 250 stays free for targets that single tests add.
        zoned.setBounds (10, 10, 200, 40);
        other.setBounds (10, 100, 200, 40);

        zoned.addZone (&before);
        zoned.addZone (&after);
        // With no model behind it, other answers canAcceptPayload with this flag, so it refuses
        // the row's drags.
        other.accepts = false;

        dragged = addAudioItem (sourceList, "kick");
        // The row calls this again on each drag event that has moved, so it must be able to run
        // several times within one drag. Tests that need another payload replace it.
        row.fill = [this] (TallmarkTreeItemDragAndDropComponent& p) { p.addDraggable (dragged); };
    }

    ~DropTargets() override
    {
        // The button has to go up first: a test that stopped halfway still holds its drag, and
        // finishDrags would then wait out its 3000 ms for a drag that cannot end.
        gesture.release();
        window.finishDrags();
    }

    void startDrag (juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        gesture.press (row, {20, 12}, button);
        // Four steps of 3 pixels each, so the row gets several drag events and asks the payload to
        // start on each. The count of 1 below therefore also shows that the requests after the
        // first are turned down.
        gesture.dragBy (12, 0);
        // A fatal assertion leaves only this helper, not the test that called it; the test runs on
        // with the failure recorded.
        ASSERT_EQ (row.dragsStarted, 1);
    }

    // Declaration order matters here. The window comes first because the gesture fetches its peer
    // on construction, and it is destroyed last, after the components placed in it. The target
    // list precedes zoned, which takes its address.
    DragTestWindow window;
    HistoryPanel sourcePanel, targetPanel;
    DragSourceRow row;
    TestAudioItemList sourceList, targetList;
    TestAudioItem* dragged = nullptr;
    ForwardingDropTarget zoned{&targetList}, other;
    DropZone before{"drop before", {0, 0, 200, 20}};
    DropZone after{"drop after", {0, 20, 200, 20}};
    DesktopGesture gesture{window};
};

TEST_F (DropTargets, targetsRegisterWithTheOutermostContainer)
{
    EXPECT_EQ (zoned.getContainer(), &window);
    EXPECT_TRUE (window.getTargets().contains (&zoned));

    // An inner container does not take a target over from the outer one.
    DragTestWindow inner;
    // The constructor put inner on the desktop. It becomes a plain child here, so that nested has
    // two containers above it and must choose the outer one.
    inner.removeFromDesktop();
    targetPanel.addAndMakeVisible (inner);
    ForwardingDropTarget nested;
    inner.addAndMakeVisible (nested);
    EXPECT_EQ (nested.getContainer(), &window);

    {
        ForwardingDropTarget shortLived;
        targetPanel.addAndMakeVisible (shortLived);
        EXPECT_TRUE (window.getTargets().contains (&shortLived));
    }
    // The three are zoned, other and nested; shortLived went with its scope.
    EXPECT_EQ (window.getTargets().size(), 3) << "a destroyed target leaves its container";
}

TEST_F (DropTargets, atDragStartOnlyTheInterestedTargetLightsAndTheZoneUnderTheMouseIsStronger)
{
    EXPECT_TRUE (paintedBounds (zoned.createComponentSnapshot (zoned.getLocalBounds())).isEmpty())
        << "no zones before a drag";

    startDrag();
    EXPECT_TRUE (zoned.isInterested());
    EXPECT_FALSE (other.isInterested());
    EXPECT_TRUE (paintedBounds (other.createComponentSnapshot (other.getLocalBounds())).isEmpty());

    // Both zones light at a third before the mouse reaches the target.
    EXPECT_TRUE (isNear (pixelOf (zoned, {4, 6}), accentAt (0.333f)));
    EXPECT_TRUE (isNear (pixelOf (zoned, {4, 26}), accentAt (0.333f)));

    gesture.dragTo (zoned, {60, 30});
    EXPECT_EQ (zoned.getActiveZone(), &after);
    EXPECT_TRUE (isNear (pixelOf (zoned, {4, 26}), accentAt (0.666f))) << pixelOf (zoned, {4, 26}).toString();
    EXPECT_TRUE (isNear (pixelOf (zoned, {4, 6}), accentAt (0.333f)));

    gesture.dragTo (zoned, {60, 8});
    EXPECT_EQ (zoned.getActiveZone(), &before);
    EXPECT_TRUE (isNear (pixelOf (zoned, {4, 6}), accentAt (0.666f)));

    // The row lies outside the target, so this is an exit with the button still down; the release
    // that follows drops on no target.
    gesture.dragTo (row, {20, 12});
    EXPECT_EQ (zoned.getActiveZone(), nullptr) << "leaving the target clears its zone";

    gesture.release();
    window.finishDrags();
    EXPECT_FALSE (zoned.isDragging());
    EXPECT_TRUE (paintedBounds (zoned.createComponentSnapshot (zoned.getLocalBounds())).isEmpty())
        << "no zones after the drag";
}

TEST_F (DropTargets, aTargetWithoutZonesLightsItsWholeArea)
{
    zoned.clearZones();
    startDrag();
    gesture.dragTo (zoned, {100, 20});

    EXPECT_EQ (paintedBounds (zoned.createComponentSnapshot (zoned.getLocalBounds())),
               zoned.getLocalBounds());
    // Two points near opposite corners, to show that the stronger light covers the whole area and
    // not just the part around the mouse.
    for (auto p : {juce::Point<int> (3, 3), juce::Point<int> (196, 36)})
        EXPECT_TRUE (isNear (pixelOf (zoned, p), accentAt (0.666f))) << p.toString();
}

TEST_F (DropTargets, theDropIsRecordedInTheTargetsHistory)
{
    startDrag();
    gesture.dragTo (zoned, {60, 30});
    gesture.release();

    ASSERT_EQ (zoned.drops, 1);
    EXPECT_EQ (zoned.dropPosition, juce::Point<int> (60, 30));
    // The row gave the payload the source panel's history. The target notes the history before it
    // calls its model, so this shows that the switch was made before the model recorded the move.
    EXPECT_EQ (zoned.droppedHistory, &targetPanel.history);
    EXPECT_EQ (namesOf (targetList), "kick");
    EXPECT_EQ (sourceList.size(), 0);
    EXPECT_EQ (targetPanel.history.getUndoDescription(), "move");
    EXPECT_FALSE (sourcePanel.history.canUndo()) << "the source's history set at drag start is not used";

    targetPanel.history.undoLast();
    EXPECT_EQ (namesOf (sourceList), "kick");
}

TEST_F (DropTargets, threeSystemFilesArriveLastFirstRecordedInTheTargetsHistory)
{
    // The last internal drag was made with the right button: the files must not inherit it.
    OrboHistory stale;
    // Internal and external drags share one payload object, so whatever is set here is still in it
    // when the files arrive, unless the file drop replaces it.
    TallmarkTreeItemDragAndDropComponent::beginNewDrag()->setHistory (&stale);
    TallmarkTreeItemDragAndDropComponent::getInstance()->setDragModifiers (
        juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier));

    const juce::StringArray files{"/tmp/a.wav", "/tmp/b.wav", "/tmp/c.wav"};
    // The files reach other although its accepts flag is false; that flag is there to refuse the
    // row's drags.
    ASSERT_TRUE (gesture.dropFiles (other, {30, 20}, files));
    ASSERT_TRUE (pumpUntil ([this] { return other.drops == 1; }, 3000));

    EXPECT_EQ (other.droppedFiles, juce::StringArray ({"/tmp/c.wav", "/tmp/b.wav", "/tmp/a.wav"}));
    EXPECT_EQ (other.dropPosition, juce::Point<int> (30, 20));
    EXPECT_EQ (other.droppedHistory, &targetPanel.history);
    EXPECT_FALSE (other.droppedModifiers.isPopupMenu());
    EXPECT_FALSE (other.droppedModifiers.isAltDown());
}

TEST_F (DropTargets, aDragWithoutFilesLeavingTheWindowKeepsItsItemAndCanStillBeDropped)
{
    startDrag();

    // What JUCE asks when the drag leaves the window.
    juce::StringArray handedOut;
    bool canMove = true;
    EXPECT_TRUE (
        window.shouldDropFilesWhenDraggedExternally ({"orbodndsource", nullptr, {}}, handedOut, canMove));
    // True with an empty list: there is nothing to hand to another program, and the payload must
    // stay filled for a later drop inside the window. When files are handed out, the payload is
    // emptied instead.
    EXPECT_TRUE (handedOut.isEmpty());
    EXPECT_EQ (TallmarkTreeItemDragAndDropComponent::getInstance()->getFirstAudioItem(), dragged);

    gesture.dragTo (zoned, {60, 30});
    gesture.release();
    EXPECT_EQ (zoned.drops, 1);
    EXPECT_EQ (namesOf (targetList), "kick");
}

TEST_F (DropTargets, filesGoOutMovableWithTheRightButtonAndCopyableWithTheLeft)
{
    // The tagged item refers to a file that exists on disk, and the temporary file is deleted at
    // the end of the test. The plain path is handed out without the test creating it.
    juce::TemporaryFile existing (".wav");
    existing.getFile().replaceWithText ("RIFF");
    SimpleTaggedItem entry (existing.getFile(), "sample", "entry");
    row.fill = [&] (TallmarkTreeItemDragAndDropComponent& p)
    {
        p.addFile ("/tmp/plain.wav");
        p.addOwnedTaggedItem (entry);
    };

    struct Case
    {
        const char* name;
        juce::ModifierKeys button;
        bool movable;
    };
    for (const auto& c : {Case{"left", juce::ModifierKeys::leftButtonModifier, false},
                          Case{"right", juce::ModifierKeys::rightButtonModifier, true}})
    {
        SCOPED_TRACE (c.name);
        // startDrag expects a count of exactly 1, so the second round would fail without this
        // reset.
        row.dragsStarted = 0;
        startDrag (c.button);

        juce::StringArray handedOut;
        // Starts as the opposite of the expected answer, so the check passes only if the call
        // writes the value. For the left button it starts true and must come back false.
        bool canMove = !c.movable;
        EXPECT_TRUE (
            window.shouldDropFilesWhenDraggedExternally ({"orbodndsource", nullptr, {}}, handedOut, canMove));
        EXPECT_EQ (canMove, c.movable);
        EXPECT_EQ (handedOut,
                   juce::StringArray (juce::String ("/tmp/plain.wav"), existing.getFile().getFullPathName()))
            << "each file once";
        EXPECT_EQ (TallmarkTreeItemDragAndDropComponent::getInstance()->getNumDraggedObjects(), 0)
            << "handed out, the drag's content is gone";

        gesture.release();
        // The next round can start a drag only once this one has fully ended.
        window.finishDrags();
    }
}

TEST (DropTargetDescriptions, otherDescriptionsAskTheTargetsOwnAnswers)
{
    struct Case
    {
        const char* description;
        bool treeItems, chainElements, interested;
    };
    // In the first four rows the two answers differ, so asking the wrong one gives the wrong
    // result. In the last two both are true, yet an unknown description must still be refused.
    const Case cases[] = {
        {"briskotreeitem", true, false, true},     {"briskotreeitem", false, true, false},
        {"pluginchainelement", false, true, true}, {"pluginchainelement", true, false, false},
        {"orbodndobject", true, true, false},      {"something else", true, true, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.description) + (c.treeItems ? " tree" : "") +
                      (c.chainElements ? " chain" : ""));
        struct Target : juce::Component, TallmarkDragAndDropTarget
        {
            Target()
                : TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
            {
            }
            bool acceptsTreeItems() override { return tree; }
            bool acceptsChainElements() override { return chain; }
            bool tree = false, chain = false;
        } target;
        target.tree = c.treeItems;
        target.chain = c.chainElements;
        juce::Component source;
        EXPECT_EQ (target.isInterestedInDragSource ({c.description, &source, {}}), c.interested);
    }
}

TEST_F (DropTargets, enteringWithThePopupButtonHeldMarksAPopupDrag)
{
    startDrag();
    {
        HeldModifiers::Keys popup;
        popup.popup = true;
        // Covers the gesture's own answer, which reports the left button, until the scope closes.
        // The second enter then sees no popup button and must clear the mark left by the first.
        HeldModifiers::Override held (popup);
        zoned.itemDragEnter ({"orbodndsource", TallmarkTreeItemDragAndDropComponent::getInstance(), {}});
    }
    EXPECT_TRUE (zoned.isPopupDrag());
    zoned.itemDragEnter ({"orbodndsource", TallmarkTreeItemDragAndDropComponent::getInstance(), {}});
    EXPECT_FALSE (zoned.isPopupDrag());
}

TEST_F (DropTargets, dropListenersHearEveryDropLastToFirst)
{
    struct Listener : AudioDragAndDropTarget::DropListener
    {
        Listener (juce::StringArray& l, juce::String n)
            : log (l)
            , name (std::move (n))
        {
        }
        void payloadDropped (int x, int, TallmarkTreeItemDragAndDropComponent&) override
        {
            log.add (name + ":" + juce::String (x));
        }
        juce::StringArray& log;
        juce::String name;
    };

    juce::StringArray log;
    Listener first (log, "first"), second (log, "second");
    other.addDropListener (&first);
    other.addDropListener (&second);
    // Adding first again must neither call it twice nor move it: the log holds two entries, with
    // second still ahead.
    other.addDropListener (&first);

    ASSERT_TRUE (gesture.dropFiles (other, {30, 20}, {"/tmp/x.wav"}));
    ASSERT_TRUE (pumpUntil ([&] { return log.size() == 2; }, 3000));
    EXPECT_EQ (log.joinIntoString (" "), "second:30 first:30");
}

TEST_F (DropTargets, aDropListenerThatDeletesTheTargetEndsTheCalls)
{
    // As a list replacing the item of the row it listens to.
    struct Deleting : AudioDragAndDropTarget::DropListener
    {
        void payloadDropped (int, int, TallmarkTreeItemDragAndDropComponent&) override
        {
            ++calls;
            // The listener owns the target and destroys it while the target is still calling its
            // listeners.
            target.reset();
        }
        std::unique_ptr<ForwardingDropTarget> target;
        int calls = 0;
    };

    Deleting first, second;
    auto* target = new ForwardingDropTarget();
    second.target.reset (target);
    targetPanel.addAndMakeVisible (target);
    target->setBounds (250, 10, 100, 40);
    target->addDropListener (&first);
    // Added last, so it is called first; the target is gone before the turn of the other listener
    // comes.
    target->addDropListener (&second);

    ASSERT_TRUE (gesture.dropFiles (*target, {30, 20}, {"/tmp/x.wav"}));
    // Waits on the listener's counter, because the raw target pointer is dangling once the drop
    // has been delivered.
    ASSERT_TRUE (pumpUntil ([&] { return second.calls == 1; }, 3000));
    EXPECT_EQ (second.target, nullptr);
    EXPECT_EQ (first.calls, 0) << "the listeners of a deleted target are not called";
}

TEST_F (DropTargets, anItemDeletedDuringTheDragIsDroppedNowhere)
{
    auto loose = std::make_unique<TestAudioItem> ("loose");
    row.fill = [&] (TallmarkTreeItemDragAndDropComponent& p)
    {
        // The moves after the deletion still reach the row and refill the payload, so without this
        // test it would be given a null item.
        if (loose != nullptr)
            p.addDraggable (loose.get());
    };
    startDrag();
    loose.reset();

    gesture.dragTo (zoned, {60, 30});
    // The snapshot and the drag image are made only to run the painting code with the item gone;
    // their results are not looked at.
    zoned.createComponentSnapshot (zoned.getLocalBounds());
    TallmarkTreeItemDragAndDropComponent::createDragImage (
        *TallmarkTreeItemDragAndDropComponent::getInstance());
    gesture.release();

    EXPECT_EQ (zoned.drops, 0) << "nothing is left to drop";
    EXPECT_EQ (targetList.size(), 0);
    EXPECT_EQ (namesOf (sourceList), "kick");
}

TEST_F (DropTargets, aTargetThatTheDropDeletesIsNotTouchedAfterwards)
{
    // As a row goes when the drop replaces its item.
    struct GoingTarget : ForwardingDropTarget
    {
        explicit GoingTarget (bool& goneFlag)
            : gone (goneFlag)
        {
        }
        void payloadDropped (int, int, TallmarkTreeItemDragAndDropComponent&) override
        {
            // Must come before the delete, since the reference is a member of the object being
            // destroyed. The flag itself lives in the test and can be read afterwards.
            gone = true;
            delete this;
        }
        bool& gone;
    };

    bool gone = false;
    // The panel does not own its children, so the delete in payloadDropped is the only one.
    auto* going = new GoingTarget (gone);
    targetPanel.addAndMakeVisible (going);
    going->setBounds (250, 10, 100, 40);

    startDrag();
    gesture.dragTo (*going, {50, 20});
    gesture.release();
    EXPECT_TRUE (gone);
    // Only zoned and other remain.
    EXPECT_EQ (window.getTargets().size(), 2) << "it left its container as it went";
}
