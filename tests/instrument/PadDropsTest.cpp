/*
 * Drops things onto the tiles of a pad grid and checks such results as the layers that arrive, the
 * selected pad and the name of the undo step. The fixture plays a drag as a mouse gesture, with a
 * browser row as source for what isn't dragged from a tile. Most tests share two helpers: a hook
 * that answers the drop menu in place of a user, and a probe that notes whether the processing
 * lock was held as items arrived in a list. Both must be in place before the gesture, since the
 * drop runs within it.
 */
#include "PadFakes.h"
#include "PadViewFixtures.h"
#include "fx/ChainTestTypes.h"

#include "instrument/Layer.h"
#include "instrument/Sound.h"

#include "Orbolib/core/SimpleTaggedItem.h"

#include <gtest/gtest.h>

using namespace padViewFixtures;

namespace
{
using MenuHook = std::function<int (juce::PopupMenu&)>;

/** Drops onto the tiles of an editor whose processing lock is its own (not the frame's, which
    the pads take themselves), with a browser row to drag entries from and a default layer
    template, so no template menu opens. */
class PadDropTest : public PadViewTest
{
protected:
    // Set in the constructor, because gtest constructs the fixture before it calls SetUp, so the
    // base class finds the value there.
    PadDropTest() { usesFrameLock = false; }

    void SetUp() override
    {
        // The template has to be on disk before the base SetUp runs, and its folder has to exist
        // before the file can be written.
        const auto templateFile = folders.user.getChildFile ("Vorn/soundsetup/default.xml");
        templateFile.getParentDirectory().createDirectory();
        templateFile.replaceWithText ("<soundsetup type=\"soundsetup\"/>");

        PadViewTest::SetUp();
        // The view ends at y 420 and the row starts at y 430, so a press in the row doesn't land
        // on a tile.
        view->setBounds (0, 0, 640, 420);
        panel->addAndMakeVisible (browserRow);
        browserRow.setBounds (0, 430, 200, 40);
    }

    void TearDown() override
    {
        // gtest calls TearDown even after a failed ASSERT, so a drag may still be under way here.
        // It is ended while the panel still exists.
        panel->finishDrags();
        PadViewTest::TearDown();
    }

    /** A drag from one tile (or the browser row) to another, with the buttons and keys given. */
    void dragAndDrop (juce::Component& from, juce::Component& to, juce::ModifierKeys buttons = left,
                      const std::function<void()>& duringDrag = {})
    {
        DesktopGesture gesture (*panel);
        // The press is at mid-width and at most 40 pixels down: in the 200 by 40 row that is (100,
        // 20), in a tile 80 or more high it is y 40.
        gesture.press (from, {from.getWidth() / 2, juce::jmin (40, from.getHeight() / 2)}, buttons);
        // This short move starts the drag, and the ASSERT confirms it. A failed ASSERT leaves only
        // this helper, so the calling test runs on to its own checks.
        gesture.dragBy (10, 0);
        ASSERT_TRUE (panel->isDragAndDropActive());
        // Runs with the drag active but before the pointer reaches the target, so the target meets
        // whatever state the callback leaves.
        if (duringDrag)
            duringDrag();
        gesture.dragTo (to, {to.getWidth() / 2, 40});
        gesture.release();
        panel->finishDrags();
    }

    SoundSetup& namedLayer (VornPad& pad, const juce::String& name)
    {
        // Each call makes a fresh sound and layer; the name is what the tests follow to see where
        // the layer went.
        auto& layer = addLayer (pad, addSound (64));
        layer.setName (name, false);
        return layer;
    }

    static juce::StringArray layerNames (VornPad& pad)
    {
        // Names come in list order, so comparing the result checks the number and order of layers
        // as well.
        juce::StringArray names;
        for (auto* layer : pad.getLayers().getTypedItems())
            names.add (layer->getName());
        return names;
    }

    DragSourceRow browserRow;
};
} // namespace

TEST_F (PadDropTest, ThreeAudioFilesOnATileGiveThreeSoundsAndLayersAndSelectOnlyThatPad)
{
    // Four paths are dropped but only three are audio; notes.txt must add neither a sound nor a
    // layer.
    juce::StringArray files;
    files.add (rampFile ("kick.wav", 64).getFullPathName());
    files.add (rampFile ("snare.wav", 64).getFullPathName());
    files.add (folder.audio ("hat.wav", soundFixtures::ramp (64), 16).getFullPathName());
    files.add (folders.user.getChildFile ("notes.txt").getFullPathName());
    folders.user.getChildFile ("notes.txt").replaceWithText ("not audio");
    const int soundsBefore = resources().getSoundList().size();
    // Selecting another pad first shows that the drop replaces the selection instead of adding to
    // it.
    grid().selectOnlyPad (*grid().getPad (0, 0));

    DesktopGesture gesture (*panel);
    ASSERT_TRUE (gesture.dropFiles (*tile (2, 1), {tile (2, 1)->getWidth() / 2, 40}, files));
    auto* pad = grid().getVornPad (2, 1);
    // The layers needn't be there when dropFiles returns, hence the wait. The size is checked
    // again below, so a wait that ran out shows up as a failure.
    pumpUntil ([&] { return pad->getLayers().size() == 3; }, 3000);

    EXPECT_EQ (resources().getSoundList().size(), soundsBefore + 3);
    EXPECT_EQ (pad->getLayers().size(), 3);
    EXPECT_EQ (grid().getSelectedPads(), juce::Array<Pad*> ({pad}));
    EXPECT_EQ (panel->history.getUndoDescription(), "add sounds");
    EXPECT_EQ (grid().getVornPad (0, 0)->getLayers().size(), 0);
}

TEST_F (PadDropTest, APadOnAPadFlipsWithAltCopiesAndWithTheRightButtonAsks)
{
    enum class Result
    {
        flipped,
        copied,
        unchanged
    };
    // One row per pass: the buttons held, the menu's answer, and the outcome and undo description
    // expected. An empty description means that no undo step may be left.
    struct Case
    {
        const char* name;
        juce::ModifierKeys buttons;
        int menuAnswer; // -1: no menu may open
        Result result;
        const char* transaction;
    };
    const Case cases[] = {
        {"plain", left, -1, Result::flipped, "flip pads"},
        {"alt", left | juce::ModifierKeys::altModifier, -1, Result::copied, "copy pad"},
        {"menu flip", right, 1, Result::flipped, "flip pads"},
        {"menu copy", right, 2, Result::copied, "copy pad"},
        {"menu dismissed", right, 0, Result::unchanged, ""},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* p = grid().getVornPad (0, 0);
        auto* q = grid().getVornPad (2, 1);
        // The pads are reused, and the pass before may have exchanged or copied their layers, so
        // both are emptied and filled again.
        p->clear (nullptr);
        q->clear (nullptr);
        namedLayer (*p, "kick");
        namedLayer (*q, "snare");
        // Cleared after the preparation, so that a description read below can only come from the
        // drop.
        panel->history.clearUndoHistory();

        std::vector<std::vector<MenuEntry>> menus;
        // Starts as true so that the check below passes only if the hook ran and found the lock
        // free.
        bool lockHeldDuringMenu = true;
        // The returned number stands for the chosen entry: 1 flips, 2 copies and 0 dismisses the
        // menu.
        ScopedHookAnswer<MenuHook> hook (VornPad::dropMenuHook,
                                         [&] (juce::PopupMenu& m)
                                         {
                                             menus.push_back (menuEntries (m));
                                             lockHeldDuringMenu = panel->isProcessingLockHeldElsewhere();
                                             return c.menuAnswer;
                                         });
        // Made after the layers were added, so its records concern the drop and not the
        // preparation.
        ListLockProbe probe (*panel, q->getLayers());

        // Discards what is already queued, so that the count below covers this drag alone.
        takeQueued();
        dragAndDrop (*tile (0, 0), *tile (2, 1), c.buttons);

        // The press that started the drag ends its note with the drop.
        EXPECT_EQ (countOffs (takeQueued(), p->getNoteNumber()), c.buttons.isLeftButtonDown() ? 1 : 0);

        if (c.menuAnswer < 0)
        {
            EXPECT_TRUE (menus.empty());
        }
        else
        {
            ASSERT_EQ (menus.size(), 1u);
            ASSERT_EQ (menus[0].size(), 2u);
            EXPECT_EQ (menus[0][0].id, 1);
            EXPECT_EQ (menus[0][0].text, "flip");
            EXPECT_EQ (menus[0][1].id, 2);
            EXPECT_EQ (menus[0][1].text, "copy (replace)");
            EXPECT_FALSE (lockHeldDuringMenu);
        }

        const juce::StringArray kick ({"kick"}), snare ({"snare"});
        if (c.result == Result::flipped)
        {
            EXPECT_EQ (layerNames (*q), kick);
            EXPECT_EQ (layerNames (*p), snare);
        }
        else if (c.result == Result::copied)
        {
            // A copy replaces: snare is gone from the target, and the arriving layer has " copy"
            // added to its name, while the source keeps its kick.
            EXPECT_EQ (layerNames (*q), juce::StringArray ({"kick copy"}));
            EXPECT_EQ (layerNames (*p), kick);
        }
        else
        {
            EXPECT_EQ (layerNames (*q), snare);
            EXPECT_EQ (layerNames (*p), kick);
        }

        EXPECT_EQ (panel->history.getUndoDescription(), juce::String (c.transaction));
        // The tile dropped on ends up selected in all five cases, even when the menu was dismissed
        // and no layer moved.
        EXPECT_EQ (grid().getSelectedPads(), juce::Array<Pad*> ({q}));
        if (c.result != Result::unchanged)
        {
            // Without this the loop would pass on an empty record. The number of arrivals is left
            // open here; only the lock at each one matters.
            ASSERT_FALSE (probe.heldAtEachArrival.empty());
            for (bool held : probe.heldAtEachArrival)
                EXPECT_TRUE (held);
        }
    }

    // Onto itself: nothing.
    auto* p = grid().getVornPad (0, 0);
    // The last pass was the dismissed menu, so the pad still holds its kick. The pointer then goes
    // only from x 20 to x 50, to be released on the tile it pressed.
    const auto before = layerNames (*p);
    panel->history.clearUndoHistory();
    DesktopGesture gesture (*panel);
    gesture.press (*tile (0, 0), {20, 40});
    gesture.dragBy (30, 0);
    gesture.release();
    panel->finishDrags();
    EXPECT_EQ (layerNames (*p), before);
    EXPECT_FALSE (panel->history.canUndo());
}

TEST_F (PadDropTest, ADraggedLayerOrEffectMovesOrIsCopiedAfterItsMenuAndUnderTheLock)
{
    enum class Kind
    {
        layer,
        effect
    };
    // The two counts tell the outcomes apart: a move leaves 0 and brings 1, a copy leaves 1 and
    // brings 1, a dismissed menu leaves 1 and brings 0.
    struct Case
    {
        const char* name;
        Kind kind;
        juce::ModifierKeys buttons;
        int menuAnswer; // -1: no menu may open
        bool goneDuringMenu;
        int leftInSource, arrived;
        const char* transaction;
    };
    const auto alt = left | juce::ModifierKeys::altModifier;
    const Case cases[] = {
        {"layer", Kind::layer, left, -1, false, 0, 1, "move"},
        {"layer alt", Kind::layer, alt, -1, false, 1, 1, "copy"},
        {"layer menu copy", Kind::layer, right, 2, false, 1, 1, "copy"},
        {"layer gone during the menu", Kind::layer, right, 1, true, 0, 0, ""},
        {"effect", Kind::effect, left, -1, false, 0, 1, "move"},
        {"effect alt", Kind::effect, alt, -1, false, 1, 1, "copy"},
        {"effect menu move", Kind::effect, right, 1, false, 0, 1, "move"},
        {"effect menu copy", Kind::effect, right, 2, false, 1, 1, "copy"},
        {"effect menu dismissed", Kind::effect, right, 0, false, 1, 0, ""},
        {"effect gone during the menu", Kind::effect, right, 2, true, 0, 0, ""},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* p = grid().getVornPad (0, 0);
        auto* q = grid().getVornPad (2, 1);
        p->clear (nullptr);
        q->clear (nullptr);

        // The casts give both branches one type, so the rest of the pass treats layers and effects
        // alike.
        AudioItemList& from = c.kind == Kind::layer ? (AudioItemList&)p->getLayers() : p->getBus();
        AudioItemList& to = c.kind == Kind::layer ? (AudioItemList&)q->getLayers() : q->getBus();
        AudioItem* item = nullptr;
        if (c.kind == Kind::layer)
        {
            item = &namedLayer (*p, "kick");
        }
        else
        {
            item = makeElement ("TestCurve");
            item->moveToList (&p->getBus(), -1, nullptr);
        }
        panel->history.clearUndoHistory();

        int menus = 0;
        bool lockHeldDuringMenu = true;
        ScopedHookAnswer<MenuHook> hook (VornPad::dropMenuHook,
                                         [&] (juce::PopupMenu& m)
                                         {
                                             ++menus;
                                             EXPECT_EQ (menuEntries (m).size(), 2u);
                                             lockHeldDuringMenu = panel->isProcessingLockHeldElsewhere();
                                             // Empties the source list while the menu is open. The
                                             // answer still asks for a move or copy, yet nothing
                                             // may arrive and no undo step may be left.
                                             if (c.goneDuringMenu)
                                                 from.clear (nullptr);
                                             return c.menuAnswer;
                                         });
        ListLockProbe probe (*panel, to);
        // The lambda refers to this pass's item, so it is set anew in each pass before the drag
        // starts.
        browserRow.fill = [&] (TallmarkTreeItemDragAndDropComponent& payload) { payload.addDraggable (item); };

        // The press is on the browser row although the item sits in a pad: the payload, not the
        // pressed component, says what is dragged.
        dragAndDrop (browserRow, *tile (2, 1), c.buttons);

        EXPECT_EQ (menus, c.menuAnswer < 0 ? 0 : 1);
        if (menus > 0)
            EXPECT_FALSE (lockHeldDuringMenu);
        EXPECT_EQ (from.size(), c.leftInSource);
        EXPECT_EQ (to.size(), c.arrived);
        EXPECT_EQ (panel->history.getUndoDescription(), juce::String (c.transaction));
        // Compares count and lock in one go: one arrival must give exactly {true}, and none must
        // give an empty record.
        EXPECT_EQ (probe.heldAtEachArrival, std::vector<bool> ((size_t)c.arrived, true));
    }
}

TEST_F (PadDropTest, AFlipWhoseSourceWentDuringTheDragHoldsTheLockOfTheTileDroppedOn)
{
    auto* p = grid().getVornPad (0, 0);
    auto* q = grid().getVornPad (2, 1);
    namedLayer (*p, "kick");
    ListLockProbe probe (*panel, q->getLayers());

    // The drag's source (a tile of a grid rebuilt meanwhile) is deleted during the drag; the
    // pressed row stays, as JUCE ends a drag whose pressed component is gone.
    auto source = std::make_unique<juce::Component>();
    panel->addAndMakeVisible (*source);
    // A SafePointer turns null when its component is deleted, which lets the test confirm below
    // that the source really went.
    juce::Component::SafePointer<juce::Component> watched (source.get());
    // Names the separate component as the drag's source, while the mouse press stays with the row.
    browserRow.starter = [&] (TallmarkTreeItemDragAndDropComponent& payload)
    { return payload.startDrag (source.get()); };
    // The pad itself is dragged, not its layer, so a left-button drop means a flip.
    browserRow.fill = [&] (TallmarkTreeItemDragAndDropComponent& payload)
    { payload.addDraggable (static_cast<AudioItem*> (p)); };

    dragAndDrop (browserRow, *tile (2, 1), left, [&] { source.reset(); });
    ASSERT_EQ (watched.getComponent(), nullptr);

    // The target began empty, so the flip brings it exactly one layer and the probe records one
    // arrival.
    EXPECT_EQ (layerNames (*q), juce::StringArray ({"kick"}));
    ASSERT_EQ (probe.heldAtEachArrival.size(), 1u);
    EXPECT_TRUE (probe.heldAtEachArrival[0]);
}

TEST_F (PadDropTest, BrowserPresetsLoadALayerAPadOrAWholeKit)
{
    auto* pad = grid().getVornPad (1, 2);
    // The pad preset comes from another pad; the note kept here shows that loading it leaves this
    // pad's own key alone.
    const int note = pad->getNoteNumber();

    // A layer preset, a pad preset (of another pad, with another key) and a kit, as files.
    auto* other = grid().getVornPad (3, 3);
    namedLayer (*other, "tom");
    namedLayer (*other, "rim");
    const auto padFile = folders.user.getChildFile ("toms.xml");
    ASSERT_TRUE (
        static_cast<juce::XmlElement&> (*other->createPreset (&other->getPresets(), XmlFlags::preset))
            .writeTo (padFile, {}));
    const auto layerFile = folders.user.getChildFile ("layer.xml");
    layerFile.replaceWithText ("<soundsetup type=\"soundsetup\" name=\"shaker\"/>");
    auto* kits = product->getPresetList();
    ASSERT_NE (kits, nullptr);
    // The kit is written with one content and the product then set to another, so the last check
    // passes only if the drop loaded the file.
    product->content = "dropped kit";
    const auto kitFile = folders.user.getChildFile ("kit.xml");
    ASSERT_TRUE (static_cast<juce::XmlElement&> (*product->createPreset (kits, XmlFlags::preset))
                     .writeTo (kitFile, {}));
    product->content = "before";

    struct Case
    {
        juce::File file;
        juce::String type, itemName, transaction;
        std::function<void()> check;
    };
    // The cases share one pad and build on each other: the pad preset must replace the shaker
    // layer loaded before it, giving 2 layers and not 3.
    const Case cases[] = {
        {layerFile, "SoundSetup", "shaker layer", "loading layer",
         [&]
         {
             // The layer is named by the preset's own attribute, "shaker", and not by the entry's
             // label, "shaker layer".
             EXPECT_EQ (layerNames (*pad), juce::StringArray ({"shaker"}));
             EXPECT_EQ (grid().getSelectedPads(), juce::Array<Pad*> ({pad}));
         }},
        {padFile, "VornPad", "toms", "loading pad",
         [&]
         {
             EXPECT_EQ (layerNames (*pad).size(), 2);
             EXPECT_EQ (pad->getName(), "toms");
             EXPECT_EQ (pad->getNoteNumber(), note);
             EXPECT_EQ (grid().getSelectedPads(), juce::Array<Pad*> ({pad}));
         }},
        {kitFile, kits->getType(), "a kit", "loading kit",
         [&] { EXPECT_EQ (product->content, "dropped kit"); }},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.transaction);
        browserRow.fill = [&] (TallmarkTreeItemDragAndDropComponent& payload)
        {
            SimpleTaggedItem entry (c.file, c.type, c.itemName);
            payload.addOwnedTaggedItem (entry);
        };
        // Moves the selection away, so that finding the target pad selected afterwards is the work
        // of the drop.
        grid().selectOnlyPad (*grid().getPad (0, 0));

        dragAndDrop (browserRow, *tile (1, 2));
        c.check();
        // The history isn't cleared between cases; the three descriptions differ, so a step left
        // by the case before can't pass for this one.
        EXPECT_EQ (panel->history.getUndoDescription(), c.transaction);
    }
}

// A pad of the browser's preview is copied without a menu, offers "load preset", and takes no
// drop itself.
TEST (VornPadDrops, APreviewPadIsCopiedWithoutAMenuAndTakesNoDropItself)
{
    VornPadRig main (2), preview (2);
    preview.instrument.preview = true;
    OrboHistory history (&main.instrument.resources.callbackLock);
    auto& p = main.pad (0);
    auto& q = preview.pad (0);
    preview.addLayer (q).setName ("kick", false);

    int menus = 0;
    // The comma expression counts the call and then answers 1. No menu is expected, so the count
    // has to stay 0.
    ScopedHookAnswer<MenuHook> hook (VornPad::dropMenuHook, [&] (juce::PopupMenu&) { return ++menus, 1; });

    struct Case
    {
        AudioItem* dragged;
        juce::StringArray options;
    };
    // Both payloads carry the right button, so the difference in options comes from where the
    // dragged pad lives.
    const Case cases[] = {
        {&q, juce::StringArray ("load preset")},
        {&main.pad (1), juce::StringArray ("default", "options")},
    };
    for (auto& c : cases)
    {
        LayerPayload payload ({}, &history, c.dragged, right);
        juce::StringArray options;
        p.getDropOptions (options, &payload);
        EXPECT_EQ (options, c.options);
    }

    // Between two pads of the main grid the right button would open the menu; from a preview pad
    // the drop copies at once.
    LayerPayload fromPreview ({}, &history, &q, right);
    EXPECT_TRUE (p.isInterestedInDrag (&fromPreview));
    p.itemDropped (0, 0, &fromPreview);
    EXPECT_EQ (menus, 0);
    // An ASSERT, because the next line reads the first layer.
    ASSERT_EQ (p.getLayers().size(), 1);
    EXPECT_EQ (p.getLayers().getTypedItems()[0]->getName(), "kick copy");
    EXPECT_EQ (history.getUndoDescription(), "copy pad");

    LayerPayload ontoPreview ({}, &history, &p);
    EXPECT_FALSE (q.isInterestedInDrag (&ontoPreview));
    // The drop is made although the pad has declined the drag, to check that itemDropped refuses
    // by itself: the preview pad keeps its single layer.
    q.itemDropped (0, 0, &ontoPreview);
    EXPECT_EQ (q.getLayers().size(), 1);
}
