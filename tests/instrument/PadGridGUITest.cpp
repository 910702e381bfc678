/*
 * Plays mouse gestures on the tiles of a pad grid and checks what follows from them: the notes
 * queued, the menu built, the selection, the undo history and the pixels drawn. The PadViewTest
 * and PadMenuTest cases share a fixture's panel, grid and view; takeQueued empties the note queue,
 * so it is called before a gesture to drop leftovers and after it to read the result. Menus are
 * answered by a hook with an item id, so no case waits for a user. The final case builds its own
 * grid of plain pads and deletes it while view and tiles live.
 */
#include "PadViewFixtures.h"

#include "PadFakes.h"

#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/modulation/MidiRemoteHub.h"

#include <gtest/gtest.h>

using namespace padViewFixtures;

namespace
{
using MenuHook = std::function<int (juce::PopupMenu&)>;

/** Records every menu a tile shows and answers it. */
struct MenuRecorder
{
    // The hook's lambda keeps this pointer, so a recorder must stay where it was made. The default
    // answer 0 is what a JUCE menu returns when it is dismissed.
    explicit MenuRecorder (int answer = 0)
        : hook (AudioItemComp::menuHook,
                [this, answer] (juce::PopupMenu& m)
                {
                    // Recorded before the answer is worked out, because the menu belongs to the
                    // caller and may be gone once the hook returns.
                    entries.push_back (menuEntries (m, true));
                    return answerWith ? answerWith (m) : answer;
                })
    {
    }

    std::vector<std::vector<MenuEntry>> entries;
    // Takes precedence over the fixed answer when set. It is looked up at each menu, so a test can
    // assign it after construction.
    std::function<int (juce::PopupMenu&)> answerWith;
    // Declared last, so it is destroyed first: the lambda it holds uses the two members above.
    ScopedHookAnswer<MenuHook> hook;
};

/** The pad menu against the panel's own processing lock, so the lock a menu action takes is told
    from the frame's lock, which the pads take themselves. */
class PadMenuTest : public PadViewTest
{
protected:
    // GoogleTest runs the constructor before SetUp, so the flag is in place for whatever the
    // fixture builds there.
    PadMenuTest() { usesFrameLock = false; }
};

// The point is in the tile's own coordinates. Half the width also keeps the x away from both ends,
// where the velocity of a press reaches its extremes.
juce::Point<int> middleOfGap (juce::Component& tile)
{
    // Between the top row (ends at 36) and the light (starts at 46): the tile itself.
    return {tile.getWidth() / 2, 40};
}
} // namespace

TEST_F (PadViewTest, ThreeByTwoGivesSixTilesOnTheCellsWithTheirPartsInside)
{
    resizeGrid (3, 2);

    ASSERT_EQ (view->getNumColumns(), 3);
    ASSERT_EQ (view->getNumRows(), 2);
    EXPECT_EQ (view->getNumChildComponents(), 6);

    // Integer cell sizes. A tile starts 2 pixels into its cell and is 2 smaller than it, which
    // leaves a 2 pixel gap: with cw = 100 the first tile covers x 2 to 100 and the second starts
    // at 102.
    const int cw = view->getWidth() / 3, rh = view->getHeight() / 2;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
        {
            auto* t = tile (c, r);
            ASSERT_NE (t, nullptr);
            EXPECT_EQ (t->getBounds(), juce::Rectangle<int> (2 + cw * c, 2 + rh * r, cw - 2, rh - 2));
            EXPECT_EQ (t->getPad(), grid().getPad (c, r));
        }

    auto& t = *tile (1, 1);
    // R is the side of the square buttons and sliders. For h = 200 the light covers y 46 to 154
    // and the sliders start at 164, so 10 pixels stay free above and below the light.
    const int w = t.getWidth(), h = t.getHeight(), R = 24;
    EXPECT_EQ (t.getMuteButton().getBounds(), juce::Rectangle<int> (12, 12, R, R));
    EXPECT_EQ (t.getNameLabel().getBounds(), juce::Rectangle<int> (R + 24, 12, w - 2 * R - 24, R));
    EXPECT_EQ (t.getSoloButton().getBounds(), juce::Rectangle<int> (w - R - 12, 12, R, R));
    EXPECT_EQ (t.getActivityLight().getBounds(), juce::Rectangle<int> (10, 46, w - 20, h - 92));
    EXPECT_TRUE (childrenOutsideParent (t).isEmpty()) << childrenOutsideParent (t).joinIntoString (" ");

    // Four sliders and two margins of 12 leave w - 120 pixels for three gaps. For w = 200 that is
    // 80 / 3 = 26, so the step is 50, the sliders start at 12, 62, 112 and 162, and the last one
    // ends at 186 instead of 188. Hence the tolerance of 2 below.
    const int step = R + (w - 4 * R - 24) / 3;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE (t.getSlider (i), nullptr);
        EXPECT_EQ (t.getSlider (i)->getBounds(), juce::Rectangle<int> (12 + i * step, h - (R + 12), R, R));
    }
    EXPECT_NEAR (t.getSlider (3)->getRight(), w - 12, 2); // the spacing's integer division

    // A tile too low for its light still shows a sliver of it.
    resizeGrid (1, 16);
    // Sixteen rows make h - 92 too small, so the light falls back to its minimum height of 5.
    EXPECT_EQ (tile (0, 0)->getActivityLight().getHeight(), 5);
}

TEST_F (PadViewTest, APressPlaysThePadsNoteWithTheVelocityOfItsPlaceOnlyOnTheTileItself)
{
    DesktopGesture gesture (*panel);
    auto& t = *tile (1, 2);
    const int note = t.getPad()->getNoteNumber();
    const int w = t.getWidth();

    // The point is relative to the component that "on" returns, not to the tile. Both are
    // functions so that they can refer to t and w by reference.
    struct Case
    {
        const char* name;
        std::function<juce::Point<int>()> where;
        std::function<juce::Component&()> on;
        bool plays;
        int minVelocity, maxVelocity;
    };
    // The place along the x axis sets the velocity. The ranges leave room for rounding, so they
    // pin down the two ends and not the exact formula.
    const Case cases[] = {
        {"right edge", [&] { return juce::Point<int> (w - 1, 40); }, [&]() -> juce::Component& { return t; },
         true, 125, 127},
        {"left edge", [&] { return juce::Point<int> (0, 40); }, [&]() -> juce::Component& { return t; }, true,
         0, 1},
        {"name label", [&] { return juce::Point<int> (4, 4); },
         [&]() -> juce::Component& { return t.getNameLabel(); }, false, 0, 0},
        {"mute button", [&] { return juce::Point<int> (12, 12); },
         [&]() -> juce::Component& { return t.getMuteButton(); }, false, 0, 0},
        {"slider", [&] { return juce::Point<int> (12, 12); },
         [&]() -> juce::Component& { return *t.getSlider (0); }, false, 0, 0},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Drops what an earlier case left, so that "pressed" holds the result of this press alone.
        takeQueued();
        gesture.press (c.on(), c.where());
        const auto pressed = takeQueued();
        gesture.release();
        const auto released = takeQueued();

        // The release is checked as well: a note-off for a press that played nothing would be a
        // stray message.
        if (!c.plays)
        {
            EXPECT_TRUE (pressed.empty());
            EXPECT_TRUE (released.empty());
            continue;
        }

        // An assertion that stops the test, since the lines below index the first message.
        ASSERT_EQ (pressed.size(), 1u);
        EXPECT_TRUE (pressed[0].on);
        EXPECT_EQ (pressed[0].note, note);
        EXPECT_EQ (pressed[0].channel, 1);
        EXPECT_GE (pressed[0].velocity, c.minVelocity);
        EXPECT_LE (pressed[0].velocity, c.maxVelocity);
        EXPECT_EQ (countOffs (released, note), 1);
    }
}

TEST_F (PadViewTest, ShiftClickSelectsTheRectangleRowByRowWithoutRepeats)
{
    DesktopGesture gesture (*panel);
    gesture.click (*tile (0, 0), middleOfGap (*tile (0, 0)));
    // This plain click sets the corner from which the shift-click spans its rectangle.
    ASSERT_EQ (grid().getSelectedPads(), juce::Array<Pad*> ({grid().getPad (0, 0)}));

    // Array comparison respects order, so this also fixes the order of selection: the top row from
    // left to right, then the next row.
    const juce::Array<Pad*> rectangle ({grid().getPad (0, 0), grid().getPad (1, 0), grid().getPad (2, 0),
                                        grid().getPad (0, 1), grid().getPad (1, 1), grid().getPad (2, 1)});

    gesture.click (*tile (2, 1), middleOfGap (*tile (2, 1)), left | shift);
    EXPECT_EQ (grid().getSelectedPads(), rectangle);

    // From the clicked corner back over the same rectangle: nothing is added twice.
    gesture.click (*tile (0, 0), middleOfGap (*tile (0, 0)), left | shift);
    // The order must stay too, although this click ran from the opposite direction.
    EXPECT_EQ (grid().getSelectedPads(), rectangle);
}

TEST_F (PadViewTest, APopupClickPlaysNothingAndBuildsThePadMenu)
{
    DesktopGesture gesture (*panel);
    auto& t = *tile (0, 1);
    MenuRecorder menus;

    // The listening state must change nothing but the tick of the first entry.
    for (const bool listening : {false, true})
    {
        SCOPED_TRACE (listening ? "listening" : "not listening");
        t.getPad()->setListening (listening);
        menus.entries.clear();
        takeQueued();

        gesture.click (t, middleOfGap (t), right);
        EXPECT_TRUE (takeQueued().empty());
        ASSERT_EQ (menus.entries.size(), 1u);

        // Separators are dropped so that the fixed positions 0, 1 and 2 below do not depend on how
        // the menu is grouped.
        std::vector<MenuEntry> entries;
        for (auto& e : menus.entries[0])
            if (!e.isSeparator)
                entries.push_back (e);
        // Five is the count without a bus: learn, clear, output, "none" and "new". Busses add
        // entries between "output" and "none".
        ASSERT_GE (entries.size(), 5u);
        EXPECT_EQ (entries[0].id, 2);
        EXPECT_EQ (entries[0].text, "learn pad key");
        EXPECT_EQ (entries[0].ticked, listening);
        EXPECT_TRUE (entries[0].hasIcon);
        EXPECT_EQ (entries[1].id, 6);
        EXPECT_EQ (entries[1].text, "clear selected pads");
        EXPECT_FALSE (entries[1].ticked);
        EXPECT_TRUE (entries[1].hasIcon);
        EXPECT_EQ (entries[2].text, "output");
        EXPECT_TRUE (entries[2].hasSubMenu);
        EXPECT_TRUE (entries[2].hasIcon);

        // The sub-menu's entries follow it: the busses, "none", "new", all from 1000.
        for (size_t i = 3; i < entries.size(); ++i)
            EXPECT_GT (entries[i].id, 1000) << entries[i].text;
        EXPECT_EQ (entries[entries.size() - 2].text, "none");
        EXPECT_EQ (entries.back().text, "new");
    }

    // A right-button drag that moved opens nothing and sends nothing: its press sent no note.
    menus.entries.clear();
    gesture.press (t, middleOfGap (t), right);
    gesture.dragBy (0, 3);
    gesture.release();
    EXPECT_TRUE (menus.entries.empty());
    EXPECT_TRUE (takeQueued().empty());
}

TEST_F (PadMenuTest, RoutingThreeSelectedPadsIsOneUndoableStepAfterTheMenu)
{
    auto* bus = new Bus (module().getBusList());
    bus->moveToList (module().getBusList(), -1, nullptr);
    // The menu answer below finds the bus by this name.
    bus->setName ("drums", false);

    auto pads = juce::Array<VornPad*> (
        {grid().getVornPad (0, 0), grid().getVornPad (1, 0), grid().getVornPad (3, 2)});
    // The targets before the change, kept per pad so that the undo can be checked against them.
    juce::Array<Bus*> before;
    for (auto* p : pads)
        before.add (p->getBus().getTargetBus());
    grid().getSelection().deselectAll();
    // The clicked tile (1, 0) is one of these three pads, so its menu acts on the whole selection.
    for (auto* p : pads)
        grid().getSelection().addToSelection (static_cast<ListItem*> (p));

    MenuRecorder menus;
    // Starts as true so that the check fails if the menu is never shown.
    bool lockHeldDuringMenu = true;
    // The entry is looked up by its text because the ids of busses are given out while the menu is
    // built. If the bus is missing, 0 chooses nothing and the routing checks fail.
    menus.answerWith = [&] (juce::PopupMenu& m)
    {
        lockHeldDuringMenu = panel->isProcessingLockHeldElsewhere();
        for (auto& e : menuEntries (m, true))
            if (e.text == "drums")
                return e.id;
        return 0;
    };

    DesktopGesture gesture (*panel);
    gesture.click (*tile (1, 0), middleOfGap (*tile (1, 0)), right);

    EXPECT_FALSE (lockHeldDuringMenu);
    for (auto* p : pads)
        EXPECT_EQ (p->getBus().getTargetBus(), bus) << p->getName();
    EXPECT_EQ (panel->history.getUndoDescription(), "change bus for selected pads");

    // A single undo has to bring back three routings, which shows that they were recorded as one
    // step.
    ASSERT_TRUE (panel->history.undo());
    for (int i = 0; i < pads.size(); ++i)
        EXPECT_EQ (pads[i]->getBus().getTargetBus(), before[i]) << pads[i]->getName();
}

TEST_F (PadMenuTest, ClearSelectedPadsEmptiesEveryOneInOneStepUnderTheViewsLock)
{
    auto* a = grid().getVornPad (0, 0);
    auto* b = grid().getVornPad (2, 3);
    addLayer (*a, addSound (64));
    addLayer (*b, addSound (64));
    // This pad is not selected and keeps its layer; it shows that the action is limited to the
    // selection.
    addLayer (*grid().getVornPad (1, 1), addSound (64));
    grid().getSelection().selectOnly (static_cast<ListItem*> (a));
    grid().getSelection().addToSelection (static_cast<ListItem*> (b));

    MenuRecorder menus;
    bool lockHeldDuringMenu = true;
    menus.answerWith = [&] (juce::PopupMenu&)
    {
        lockHeldDuringMenu = panel->isProcessingLockHeldElsewhere();
        return (int)VornPadGUI::clearId;
    };
    // Has to exist before the click, as it notes at each removal from a's list whether the lock is
    // held. That list has one layer, hence the single "true" expected below.
    ListLockProbe probe (*panel, a->getLayers());
    DesktopGesture gesture (*panel);
    gesture.click (*tile (2, 3), middleOfGap (*tile (2, 3)), right);

    EXPECT_FALSE (lockHeldDuringMenu);
    EXPECT_EQ (probe.heldAtEachRemoval, std::vector<bool> ({true}));
    EXPECT_EQ (a->getLayers().size(), 0);
    EXPECT_EQ (b->getLayers().size(), 0);
    EXPECT_EQ (grid().getVornPad (1, 1)->getLayers().size(), 1);
    EXPECT_EQ (panel->history.getUndoDescription(), "clear selected pads");

    // One undo returns the layers of both pads.
    ASSERT_TRUE (panel->history.undo());
    EXPECT_EQ (a->getLayers().size(), 1);
    EXPECT_EQ (b->getLayers().size(), 1);
}

TEST_F (PadViewTest, LearnShowsItsTextUntilANoteTeachesThePadAndAnEmptyPadIsFaint)
{
    auto& t = *tile (2, 2);
    auto* pad = t.getVornPad();
    grid().selectOnlyPad (*pad);

    // The tile's face where nothing is drawn: the highlight, at a third of its strength while
    // the pad has no layers.
    const auto& look = *BriskoLook::getInstance();
    // The alpha is 0.2 * 0.33 = 0.066 without layers and 0.2 with them.
    const auto faint = look.lightColour.overlaidWith (look.accentColour.withAlpha (0.2f * 0.33f));
    const auto full = look.lightColour.overlaidWith (look.accentColour.withAlpha (0.2f));
    const auto centre = t.getLocalBounds().withSizeKeepingCentre (t.getWidth() / 2, 20);
    // Counts the pixels in the centre that differ from the face colour: 0 means an empty face,
    // more means that text is drawn. Messages are pumped first so that pending updates reach the
    // tile before the snapshot.
    const auto drawnInCentre = [&] (juce::Colour face)
    {
        pumpMessages();
        const auto image = snapshot (t);
        return centre.getWidth() * centre.getHeight() - countPixelsNear (image, face, centre, 4);
    };
    EXPECT_EQ (drawnInCentre (faint), 0);

    // 2 is the id of "learn pad key", so the right-click below starts the learning.
    MenuRecorder menus (2);
    DesktopGesture gesture (*panel);
    gesture.click (t, middleOfGap (t), right);
    ASSERT_TRUE (pad->isListening());
    EXPECT_GT (drawnInCentre (faint), 0); // "learn..."

    addLayer (*pad, addSound (64));
    t.repaint();
    // This count would also be positive if the face had stayed faint, so the colour of the gap,
    // where no text is drawn, is checked on its own.
    EXPECT_GT (drawnInCentre (full), 0);
    const auto gap = middleOfGap (t);
    EXPECT_TRUE (isNear (colourAt (snapshot (t), gap), full, 4))
        << colourAt (snapshot (t), gap).toDisplayString (true);

    // Channel 1, note 100, velocity 90. The rendered block delivers the note, and the loop then
    // pumps messages until the pad has stopped listening.
    add (juce::MidiMessage::noteOn (1, 100, (juce::uint8)90), 0);
    render (256);
    pumpUntil ([&] { return !pad->isListening(); }, 2000);
    EXPECT_FALSE (pad->isListening());
    EXPECT_EQ (pad->getNoteNumber(), 100);
}

TEST_F (PadViewTest, TheSlidersOfASelectedPadDriveEverySelectedPad)
{
    auto* a = grid().getVornPad (0, 0);
    auto* b = grid().getVornPad (1, 0);
    grid().getSelection().selectOnly (static_cast<ListItem*> (a));
    grid().getSelection().addToSelection (static_cast<ListItem*> (b));
    // Lets the tiles hear of the new selection before their sliders are asked.
    pumpMessages();

    auto* volume = tile (0, 0)->getSlider (0);
    const auto controlled = volume->getControlledParameters();
    EXPECT_TRUE (controlled.contains (&a->getVoiceParameters().getVolume()));
    EXPECT_TRUE (controlled.contains (&b->getVoiceParameters().getVolume()));

    // An unselected pad's slider drives that pad only.
    const auto own = tile (3, 3)->getSlider (3)->getControlledParameters();
    // Comparing the whole array shows that no second parameter is attached. Slider 3 is the
    // predelay, slider 0 above the volume.
    EXPECT_EQ (own, juce::Array<Parameter*> ({&grid().getVornPad (3, 3)->getPredelay()}));
}

TEST_F (PadViewTest, EveryReleaseEndsExactlyThePressedNoteAndOtherChangesKeepTheTiles)
{
    enum class During
    {
        nothing,
        padNoteChanged,
        otherPadLearnedIt,
        colsChanged
    };
    const During cases[] = {During::nothing, During::padNoteChanged, During::otherPadLearnedIt,
                            During::colsChanged};

    for (auto during : cases)
    {
        SCOPED_TRACE ((int)during);
        // Undoes the fifth column that the last kind of change adds, so that the cases do not
        // depend on their order.
        resizeGrid (4, 4);
        auto* pad = grid().getVornPad (1, 1);
        // Also takes note 60 back after the case in which another pad learned it.
        pad->setNoteNumber (60);
        takeQueued();

        {
            // The inner scope ends the gesture before the queue is read and before the next case
            // resizes the grid.
            DesktopGesture gesture (*panel);
            gesture.press (*tile (1, 1), middleOfGap (*tile (1, 1)));
            ASSERT_EQ (takeQueued().size(), 1u);

            // The button is still down here. In the first branch the pad moves to 61, yet the
            // release has to end 60, the note that was started; otherwise it would hang.
            if (during == During::padNoteChanged)
                pad->setNoteNumber (61);
            else if (during == During::otherPadLearnedIt)
                grid().getVornPad (2, 2)->setNoteNumber (60);
            else if (during == During::colsChanged)
                resizeGrid (5, 4);

            gesture.release();
        }

        const auto queued = takeQueued();
        EXPECT_EQ (countOffs (queued, 60), 1);
        // Together with the line above: one message in all, so no second note-off for 61 or from a
        // rebuilt tile.
        EXPECT_EQ (queued.size(), 1u);
    }

    // A mute and a new selection leave every tile object in place.
    std::vector<juce::Component*> before;
    // Tiles are compared by address, so a tile that was rebuilt with the same content would be
    // noticed.
    for (int c = 0; c < view->getNumColumns(); ++c)
        for (int r = 0; r < view->getNumRows(); ++r)
            before.push_back (view->getTile (c, r));

    DesktopGesture gesture (*panel);
    gesture.click (tile (0, 0)->getMuteButton(), {4, 4});
    ASSERT_TRUE (grid().getPad (0, 0)->isMuted());
    grid().selectOnlyPad (*grid().getPad (3, 1));
    pumpMessages();

    std::vector<juce::Component*> after;
    for (int c = 0; c < view->getNumColumns(); ++c)
        for (int r = 0; r < view->getNumRows(); ++r)
            after.push_back (view->getTile (c, r));
    EXPECT_EQ (before, after);
}

TEST_F (PadViewTest, AViewWhoseInstrumentIsGoneDrawsAndClicksNothing)
{
    // Becomes null when the tile is deleted, which lets the assertion below tell whether the tile
    // outlived its pad.
    juce::Component::SafePointer<VornPadGUI> t (tile (1, 1));
    DesktopGesture gesture (*panel);
    // The button is held while the instrument goes, so the release near the end reaches a tile
    // whose pad no longer exists.
    gesture.press (*t, middleOfGap (*t));

    paintAndClickAfter (*view,
                        [this]
                        {
                            frame.reset();
                            product = nullptr;
                            // Runs the deferred deletions now; otherwise the pads might still be
                            // alive while the view is painted and clicked.
                            DeferredDeleter::getInstance()->sweep();
                        });
    ASSERT_NE (t.getComponent(), nullptr);
    paintAndClickAfter (
        *t, [] {}, right);
    gesture.release();
    snapshot (*t);
}

namespace
{
/** The hub and lock a plain grid's pads use; a base, so that they outlive the pads. */
struct HubParts
{
    juce::CriticalSection padLock;
    MidiRemoteHub padHub;
};

/** A grid of plain pads whose tiles queue their notes in a MIDI hub. */
class HubPadGrid : private HubParts, public PadGrid
{
public:
    // HubParts is the first base, so the hub and the lock are already constructed when PadGrid
    // receives them.
    HubPadGrid()
        : PadGrid (&padHub, padLock)
    {
    }

    Pad* createPad() override { return new CountingPad (getHub()); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // Refers to a buffer inside the grid's own hub, so it must be read before the grid is deleted.
    const juce::MidiBuffer& queued() { return padHub.getStats().getPendingMidi(); }
};
} // namespace

TEST (PadGUI, APlainTileShowsItsNoteEvenWithoutOneAndPlaysOnlyWithOne)
{
    // This test has no fixture, so it installs the look and widgets itself.
    WidgetKit::install();
    // Held by pointer so that the grid can be deleted further down while the view still refers to
    // it.
    auto grid = std::make_unique<HubPadGrid>();
    grid->setGridSize (2, 1);
    // The pad at (1, 0) keeps the default note -1 and is the tile without a note.
    grid->getPad (0, 0)->setNoteNumber (40);

    EditorPanel panel;
    PadGridGUI view (*grid);
    panel.addAndMakeVisible (view);
    view.setBounds (panel.getLocalBounds());

    juce::Component::SafePointer<juce::Component> withNote (view.getTile (0, 0)),
        without (view.getTile (1, 0));
    ASSERT_NE (dynamic_cast<PadGUI*> (withNote.getComponent()), nullptr);
    EXPECT_EQ (dynamic_cast<VornPadGUI*> (withNote.getComponent()), nullptr);

    // The number ("40", "-1") in the middle, in the text colour.
    const auto& look = *BriskoLook::getInstance();
    for (auto* t : {withNote.getComponent(), without.getComponent()})
    {
        const auto middle = t->getLocalBounds().withSizeKeepingCentre (t->getWidth() / 2, t->getHeight() / 4);
        // The wide tolerance of 40 accepts the softened edges of small digits.
        EXPECT_GT (countPixelsNear (snapshot (*t), look.textColour, middle, 40), 0);
    }

    DesktopGesture gesture (panel);
    // Clicked first, so that an empty queue can be blamed on this tile alone.
    gesture.click (*without, middleOfGap (*without));
    EXPECT_TRUE (grid->queued().isEmpty());
    gesture.click (*withNote, middleOfGap (*withNote));
    std::vector<juce::MidiMessage> messages;
    for (const auto meta : grid->queued())
        messages.push_back (meta.getMessage());
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_TRUE (messages[0].isNoteOn() && messages[0].getNoteNumber() == 40);
    EXPECT_TRUE (messages[1].isNoteOff() && messages[1].getNoteNumber() == 40);

    // The grid and its pads go while the tiles live.
    paintAndClickAfter (*withNote,
                        [&]
                        {
                            grid.reset();
                            DeferredDeleter::getInstance()->sweep();
                        });
    // Nothing changes in between this time; the view itself must also cope with the missing grid.
    paintAndClickAfter (view, [] {});
}
