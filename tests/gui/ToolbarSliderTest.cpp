/*
 * Drops modulation sources on a toolbar slider, by direct calls and by a real mouse drag, and
 * checks the connections, the undo step, the lock and the hover highlight that follow. A payload
 * of dragged objects is offered to canAcceptPayload and then handed to payloadDropped, which
 * connects the sources to the slider's parameter. The results are read in three places: the
 * parameter's connections, the sources themselves and the history of the panel that holds the
 * slider. The last test fills its payload from a row while the mouse drags.
 */
#include "DragTestWindow.h"
#include "SliderTestPanel.h"
#include "core/AudioItemTestTypes.h"
#include "modulation/ModulationTestTypes.h"

#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <gtest/gtest.h>

namespace
{
// A source that tells whether the editor's processing lock was held when it was connected.
class LockCheckingLfo : public TestLfo
{
public:
    explicit LockCheckingLfo (EditorPanel& p)
        : panel (p)
    {
    }

    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override
    {
        // Taken before the base class makes the connection, so it shows what the caller holds at
        // that moment. It stays false when no connection is asked for, so a drop that never gets
        // here fails the lock test too.
        lockHeldWhenConnected = panel.isLockHeldElsewhere();
        return TestLfo::createConnection (target, targetIndex);
    }

    EditorPanel& panel;
    bool lockHeldWhenConnected = false;
};

TallmarkTreeItemDragAndDropComponent& payloadWith (std::initializer_list<DraggableObject*> objects)
{
    // The payload is not freed here; callers get a reference only. An empty list gives a payload
    // without objects, which the refusal test uses as a case of its own.
    auto& payload = *TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    for (auto* o : objects)
        payload.addDraggablePointer (o);
    return payload;
}
} // namespace

class ToolbarSliderDrops : public ::testing::Test
{
protected:
    ToolbarSliderDrops()
    {
        // The slider's constructor gets no panel: in this fixture the parenting is the only tie to
        // the panel whose history and lock the tests read.
        panel.addAndMakeVisible (slider);
        slider.setBounds (20, 20, 200, 24);
    }

    LockCheckingLfo* addSource()
    {
        auto* lfo = new LockCheckingLfo (panel);
        lfo->rate.setFrom (rig.context);
        // Must leave the history untouched, since a test expects canUndo to be false after adding
        // a source.
        lfo->moveToList (&rig.lfos, -1, nullptr);
        return lfo;
    }

    // The order of these members matters: target is made by rig and slider is built on target.
    // Destruction runs backwards, so the slider goes before its parameter, and the panel, which
    // the sources refer to, goes last.
    EditorPanel panel;
    ModulationRig rig;
    std::unique_ptr<SimpleParameter> target = rig.makeParameter ("cutoff");
    ToolbarSlider slider{1, target.get(), {}, false};
};

TEST_F (ToolbarSliderDrops, refusesPayloadsWithoutModulationSources)
{
    TestAudioItem item;
    EXPECT_FALSE (slider.canAcceptPayload (payloadWith ({})));
    EXPECT_FALSE (slider.canAcceptPayload (payloadWith ({&item})));
    // One source among other objects is enough for the payload to be accepted.
    EXPECT_TRUE (slider.canAcceptPayload (payloadWith ({&item, addSource()})));
}

TEST_F (ToolbarSliderDrops, twoSourcesMakeTwoConnectionsUnderTheLockUndoneByOneStep)
{
    auto* a = addSource();
    auto* b = addSource();
    auto& payload = payloadWith ({a, b});
    ASSERT_TRUE (slider.canAcceptPayload (payload));

    slider.payloadDropped (10, 10, payload);

    EXPECT_EQ (target->getConnections().size(), 2);
    EXPECT_TRUE (a->lockHeldWhenConnected);
    EXPECT_TRUE (b->lockHeldWhenConnected);
    EXPECT_FALSE (panel.isLockHeldElsewhere()) << "the lock is free again after the drop";
    EXPECT_EQ (panel.history.getUndoDescription(), "add modulation");

    EXPECT_TRUE (panel.history.undo());
    EXPECT_EQ (target->getConnections().size(), 0);
    // With an undo step for each source, one would be left here.
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (ToolbarSliderDrops, aSliderWhoseParameterIsGoneRefusesAndDropsNothing)
{
    auto& payload = payloadWith ({addSource()});
    target.reset();

    EXPECT_FALSE (slider.canAcceptPayload (payload));
    // The drop is made in spite of the refusal: it has to check for the lost parameter itself.
    slider.payloadDropped (10, 10, payload);
    EXPECT_FALSE (panel.history.canUndo());
    EXPECT_EQ (rig.list.size(), 0);
}

TEST_F (ToolbarSliderDrops, hoveringAConnectedSliderAddsTheAccentVeil)
{
    slider.payloadDropped (0, 0, payloadWith ({addSource()}));
    // The bar ends near x = 100 of 200, so x = 150 shows the background.
    const auto spot = juce::Point<int> (150, 12); // beyond the bar of the value 0.5
    const auto plain = colourAt (snapshot (slider), spot);

    target->setConnectionsHighlighted (true);
    slider.repaint();
    const auto veiled = colourAt (snapshot (slider), spot);
    EXPECT_TRUE (target->isAnyConnectionHighlighted());
    EXPECT_FALSE (isNear (plain, veiled, 3));
    EXPECT_GT (veiled.getGreen() + veiled.getRed() + veiled.getBlue(), 0);

    target->setConnectionsHighlighted (false);
}

TEST_F (ToolbarSliderDrops, aHoverHighlightEndsWhenTheSliderOrItsParameterGoesUnderTheMouse)
{
    slider.payloadDropped (0, 0, payloadWith ({addSource()}));
    auto other = rig.makeParameter ("resonance");

    for (const bool deleteSlider : {true, false})
    {
        SCOPED_TRACE (deleteSlider ? "slider deleted" : "parameter replaced");
        auto hovered = std::make_unique<ToolbarSlider> (0, target.get(), "", false);
        panel.addAndMakeVisible (*hovered);
        // Placed at y = 60, below the fixture's slider (20 to 44), so the pointer is over this one
        // alone.
        hovered->setBounds (20, 60, 200, 24);

        DesktopGesture gesture (panel);
        gesture.moveTo (*hovered, {100, 12});
        ASSERT_TRUE (target->isAnyConnectionHighlighted());

        // No mouse exit reaches the slider: a rebuilt editor deletes it under the mouse.
        if (deleteSlider)
            hovered.reset();
        else
            hovered->setParameter (other.get());

        EXPECT_FALSE (target->isAnyConnectionHighlighted()) << "every slider of it would keep the veil";
    }
}

TEST_F (ToolbarSliderDrops, deletedParameterThenPaintedAndClicked)
{
    paintAndClickAfter (slider, [&] { target.reset(); });
    EXPECT_FALSE (panel.history.canUndo());
}

// A real internal drag on the desktop: a row drags two sources onto the slider.
TEST (ToolbarSliderDrag, draggedSourcesDropThroughTheContainer)
{
    ModulationRig rig;
    auto target = rig.makeParameter ("cutoff");
    DragTestWindow window;
    HistoryPanel panel;
    window.addAndMakeVisible (panel);
    panel.setBounds (window.getLocalBounds());
    DragSourceRow row;
    ToolbarSlider slider (1, target.get(), {}, false);
    panel.addAndMakeVisible (row);
    panel.addAndMakeVisible (slider);
    row.setBounds (10, 10, 100, 24);
    slider.setBounds (10, 100, 200, 24);

    auto* a = rig.lfos.addLfo();
    auto* b = rig.lfos.addLfo();
    row.fill = [&] (TallmarkTreeItemDragAndDropComponent& payload)
    {
        payload.addDraggable<DraggableObject> (a);
        payload.addDraggable<DraggableObject> (b);
    };

    {
        DesktopGesture gesture (window);
        gesture.press (row, {20, 12});
        // The first move, from x = 20 to 60, stays inside the 100-pixel row, so the drag begins
        // over its source before it heads for the slider.
        gesture.dragTo (row, {60, 12});
        gesture.dragTo (slider, {100, 12});
        gesture.release();
    }
    window.finishDrags();

    EXPECT_EQ (target->getConnections().size(), 2);
    EXPECT_EQ (panel.history.getUndoDescription(), "add modulation");
    EXPECT_TRUE (panel.history.undo());
    EXPECT_EQ (target->getConnections().size(), 0);
}
