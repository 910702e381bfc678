/*
 * Checks the preview's two views, the player strip and the grid of the preview instance's shared
 * product, as a user meets them: layout, clicks, drags and the undo steps they leave. The fixture
 * puts the views on one panel and drives them with desktop gestures, while menu hooks answer or
 * count the menus that would open. Changes to the shared grid reach its view through the message
 * loop, so tests pump messages before they look at tiles. Previews run as jobs of the instance and
 * are stopped before the panel and the product go.
 */
#include "SlaveInstanceFixtures.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"
#include "instrument/PadViewFixtures.h"

#include "product/PreviewPadGrid.h"
#include "product/VornAudioFilePlayer.h"
#include "product/VornAudioFilePlayerGUI.h"

#include "instrument/Layer.h"
#include "instrument/LayerList.h"
#include "instrument/PadGridGUI.h"
#include "instrument/SamplerResources.h"
#include "instrument/Sound.h"
#include "instrument/VornPadGUI.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/AudioItemClientDropdown.h"
#include "Orbolib/tagger/Sortelle.h"

#include <gtest/gtest.h>

using namespace previewFixtures;

namespace
{
using MenuHook = std::function<int (juce::PopupMenu&)>;
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;

/** The main product's views and the preview instance's grid in one editor panel on the desktop
    (its own history and lock, and the drag container). */
class PreviewViewsTest : public PreviewTest
{
protected:
    // The order matters: a drag is ended while its views exist, the views go before the panel that
    // holds them, and looping previews are stopped because they would not end by themselves. A
    // test that has deleted the product sets the pointer to null, which skips the part that needs
    // the instance.
    void TearDown() override
    {
        panel->finishDrags();
        views.clear();
        if (product != nullptr)
        {
            instance().stopPreviews();
            EXPECT_TRUE (jobsEnded());
        }
        panel.reset();
        PreviewTest::TearDown();
    }

    template <class View> View& show (View* view, juce::Rectangle<int> bounds)
    {
        // The fixture owns the view from here on; the returned reference is good until TearDown()
        // clears the list.
        views.emplace_back (view);
        panel->addAndMakeVisible (*view);
        view->setBounds (bounds);
        return *view;
    }

    PreviewPadGrid& showPreviewGrid (int columns, int rows, juce::Rectangle<int> bounds = {0, 0, 400, 200})
    {
        auto* view = dynamic_cast<PreviewPadGrid*> (instance().createUI());
        EXPECT_NE (view, nullptr);
        // The size is set on the shared product's grid, not on the view; pumping lets the view
        // follow before it is shown.
        sharedGrid().setGridSize (columns, rows);
        pumpMessages();
        return show (view, bounds);
    }

    VornStandalone& shared() { return *instance().getSharedProduct(); }
    VornPadGrid& sharedGrid() { return shared().getInstrument().getPadGrid(); }

    /** A looping level on the shared product's pad and a note for it, as a loaded kit would give them. */
    SoundSetup& sharedLayer (VornPad& pad, const juce::String& name)
    {
        // Notes follow the pad's place in the grid: the pad at index 5 answers to note 41.
        pad.setNoteNumber (36 + sharedGrid().getVornPads().indexOf (&pad));
        auto& instrument = shared().getInstrument();
        auto& res = instrument.getOwnedResources();
        auto* sound = new BriskoSound (folder.audio (name + ".wav", level (48000, 0.2f), 32, 48000.0));
        sound->moveToList (&res.getSoundList(), -1, nullptr);
        soundFixtures::readInto (*sound, soundXml(), XmlFlags::soundSetupPreset);
        auto* layer = new SoundSetup (instrument.getLayerResources());
        // Takes the first voice group of the shared instrument, so that instrument must have at
        // least one.
        layer->getVoiceGroupLink().setItem (res.getVoiceGroups().getTypedItems()[0], nullptr);
        layer->setSound (sound, nullptr);
        layer->moveToList (&pad.getLayers(), -1, nullptr);
        layer->setName (name, false);
        return *layer;
    }

    static VornPadGUI* tileOf (PadGridGUI& view, int column, int row)
    {
        // Null when there is no tile at that place or it is of another type.
        return dynamic_cast<VornPadGUI*> (view.getTile (column, row));
    }

    void dragAndDrop (juce::Component& from, juce::Component& to, juce::ModifierKeys buttons)
    {
        DesktopGesture gesture (*panel);
        gesture.press (from, from.getLocalBounds().getCentre(), buttons);
        // A short move turns the press into a drag. It has to be active before the pointer heads
        // for the target, or the release would test a mere click.
        gesture.dragBy (10, 0);
        ASSERT_TRUE (panel->isDragAndDropActive());
        gesture.dragTo (to, to.getLocalBounds().getCentre());
        gesture.release();
        panel->finishDrags();
    }

    // Declared before the views, so that they are destroyed first even without TearDown(). The
    // panel gets no processing lock here.
    std::unique_ptr<padViewFixtures::InstrumentPanel> panel = std::make_unique<padViewFixtures::InstrumentPanel> (nullptr);
    std::vector<std::unique_ptr<juce::Component>> views;
};
} // namespace

TEST_F (PreviewViewsTest, thePlayerStripGivesPlayVolumeAndTuneAQuarterEachAndTheBusChooserTheRest)
{
    auto* strip = dynamic_cast<VornAudioFilePlayerGUI*> (product->getSortelle()->getPreviewPlayer().createUI());
    ASSERT_NE (strip, nullptr);
    // The width does not divide by four: 402 / 4 gives 100 for each of the first three items, and
    // the chooser takes the remaining 102. Below the row of 24, the overview has 100 - 24 = 76
    // left.
    show (strip, {0, 0, 402, 100});
    EXPECT_EQ (strip->getPlayer(), &product->getSortelle()->getPreviewPlayer());
    EXPECT_EQ (strip->getBusChooser().getClient(), &product->getOutputClient());
    EXPECT_EQ (strip->getBusChooser().getIcon(), "jack");

    const struct
    {
        const char* name;
        juce::Component* item;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {"play", &strip->getPlayButton(), {0, 0, 100, 24}},
        {"Volume", &strip->getVolumeSlider(), {100, 0, 100, 24}},
        {"Tune", &strip->getTuneSlider(), {200, 0, 100, 24}},
        {"bus chooser", &strip->getBusChooser(), {300, 0, 102, 24}},
        {"overview", &strip->getOverview(), {0, 24, 402, 76}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.item->getBounds(), c.bounds);
        EXPECT_TRUE (c.item->isVisible());
    }
}

TEST_F (PreviewViewsTest, choosingABusPointsTheOutputClientAtItInOneUndoableStep)
{
    auto* verb = new Bus (&busses());
    verb->moveToList (&busses(), -1, nullptr);
    verb->setName ("verb", false);
    auto& strip = show (new VornAudioFilePlayerGUI (*product), {0, 0, 400, 100});
    auto& chooser = strip.getBusChooser();

    // Picks the entry by its text, as the ids are the menu's own business; 0 stands for a menu
    // closed without a choice.
    ScopedHookAnswer<MenuHook> answer (AudioItemClientDropdown::menuHook,
                                       [&] (juce::PopupMenu& menu)
                                       {
                                           for (auto& e : menuEntries (menu))
                                               if (e.text == "verb")
                                                   return e.id;
                                           return 0;
                                       });
    DesktopGesture gesture (*panel);
    gesture.click (chooser, chooser.getLocalBounds().getCentre());

    EXPECT_EQ (product->getOutputClient().getItem(), verb);
    EXPECT_EQ (panel->history.getUndoDescription(), "change item");
    panel->history.undo();
    EXPECT_NE (product->getOutputClient().getItem(), verb);
    // Nothing is left after one undo, so the choice was a single step in the history.
    EXPECT_FALSE (panel->history.canUndo());
}

TEST_F (PreviewViewsTest, thePreviewGridCentresItsTileBlock)
{
    struct Case
    {
        const char* what;
        int columns, rows;
        int side;
        juce::Rectangle<int> block;
    };
    // The side is the smaller of width / columns and height / rows, and the space left over is
    // split evenly. For 3 x 5 that is min (133, 40) = 40, a block of 120 x 200 and a left edge at
    // (400 - 120) / 2 = 140.
    const Case cases[] = {
        {"4 x 4 in 400 x 200", 4, 4, 50, {100, 0, 200, 200}},
        {"8 x 2 in 400 x 200", 8, 2, 50, {0, 50, 400, 100}},
        {"3 x 5 in 400 x 200", 3, 5, 40, {140, 0, 120, 200}},
    };

    // One view serves all cases, so the test also covers a grid that changes its size while shown.
    auto& view = showPreviewGrid (4, 4);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        sharedGrid().setGridSize (c.columns, c.rows);
        pumpMessages();
        ASSERT_EQ (view.getNumColumns(), c.columns);
        ASSERT_EQ (view.getNumRows(), c.rows);

        juce::Rectangle<int> block;
        for (int col = 0; col < c.columns; ++col)
            for (int row = 0; row < c.rows; ++row)
            {
                auto* tile = tileOf (view, col, row);
                ASSERT_NE (tile, nullptr);
                EXPECT_EQ (tile->getWidth(), c.side);
                EXPECT_EQ (tile->getHeight(), c.side);
                // Tiles touch without gaps: in the 3 x 5 case column 2, row 4 sits at 140 + 80 and
                // 160, and ends at the block's lower right corner.
                EXPECT_EQ (tile->getPosition(), c.block.getPosition() + juce::Point<int> (col, row) * c.side);
                // The tiles here are bare: the controls that a pad's tile holds stay hidden in the
                // preview.
                for (auto* child : tile->getChildren())
                    EXPECT_FALSE (child->isVisible());
                block = block.isEmpty() ? tile->getBounds() : block.getUnion (tile->getBounds());
            }
        EXPECT_EQ (block, c.block);
        EXPECT_TRUE (view.getLocalBounds().contains (block));
    }
}

TEST_F (PreviewViewsTest, pressesOnTwoTilesStartTwoPreviewsAndTheFreeAreaNone)
{
    prepare (512);
    auto& view = showPreviewGrid (4, 4);
    sharedLayer (*sharedGrid().getVornPad (0, 0), "a");
    sharedLayer (*sharedGrid().getVornPad (2, 1), "b");
    // The tile's own menu on the right button is dismissed.
    ScopedHookAnswer<MenuHook> padMenu (AudioItemComp::menuHook, [] (juce::PopupMenu&) { return 0; });
    DesktopGesture gesture (*panel);

    // Any button: the right one previews as well.
    gesture.click (view, {20, 100});
    // The 4 x 4 block covers x from 100 to 300, so this point and the one before lie on either
    // side of it. The pause below gives a wrongly started job time to appear.
    gesture.click (view, {380, 100});
    pumpMessages (50);
    EXPECT_EQ (instance().getNumJobs(), 0);

    gesture.click (*tileOf (view, 0, 0), {25, 25});
    gesture.click (*tileOf (view, 2, 1), {25, 25}, right);
    // Previews become active as blocks are rendered, so the test plays on until both are.
    EXPECT_TRUE (playUntil ([&] { return instance().getNumActivePreviews() == 2; }));
    // One preview per press: the looping pads keep their jobs, so a second start would show.
    EXPECT_EQ (instance().getNumJobs(), 2);
}

TEST_F (PreviewViewsTest, aPadDraggedOverThePreviewGridIsRefusedAndOneDraggedFromItIsCopiedWithoutAMenu)
{
    auto& mainGrid = show (new PadGridGUI (grid()), {0, 0, 400, 300});
    auto& preview = showPreviewGrid (4, 4, {0, 310, 400, 200});
    auto& mainPad = clickPad (0, 36);
    auto& previewPad = *sharedGrid().getVornPad (1, 0);
    sharedLayer (previewPad, "snare");
    // Clears what the setup may have recorded, so that canUndo() below speaks for the drop alone.
    panel->history.clearUndoHistory();

    // Counts both the menu a drop could open and the tile's own menu. Neither may appear,
    // whichever button is used, although a right drag starts with the press that would open the
    // tile's menu.
    int menus = 0;
    ScopedHookAnswer<MenuHook> hook (VornPad::dropMenuHook, [&] (juce::PopupMenu&) { return ++menus, 1; });
    ScopedHookAnswer<MenuHook> padMenu (AudioItemComp::menuHook, [&] (juce::PopupMenu&) { return ++menus, 0; });

    // The refused drop has to leave the target's layer and the history as they were.
    dragAndDrop (*tileOf (mainGrid, 0, 0), *tileOf (preview, 1, 0), left);
    EXPECT_EQ (previewPad.getLayers().size(), 1);
    EXPECT_EQ (previewPad.getLayers().getTypedItems()[0]->getName(), "snare");
    EXPECT_FALSE (panel->history.canUndo());

    // The second round drops onto a pad that already holds the first copy. It must still end with
    // one layer, which shows that a drop replaces the pad's contents instead of adding to them.
    for (auto buttons : {left, right})
    {
        SCOPED_TRACE (buttons == left ? "left" : "right");
        panel->history.clearUndoHistory();
        dragAndDrop (*tileOf (preview, 1, 0), *tileOf (mainGrid, 0, 0), buttons);
        EXPECT_EQ (menus, 0);
        ASSERT_EQ (mainPad.getLayers().size(), 1);
        EXPECT_EQ (mainPad.getLayers().getTypedItems()[0]->getName(), "snare copy");
        EXPECT_EQ (panel->history.getUndoDescription(), "copy pad");
        EXPECT_EQ (previewPad.getLayers().size(), 1) << "the preview keeps its pad";
    }
}

TEST_F (PreviewViewsTest, thePlayerStripAndThePreviewGridOutliveTheirModels)
{
    auto& strip = show (new VornAudioFilePlayerGUI (*product), {0, 0, 400, 100});
    auto& view = showPreviewGrid (4, 4, {0, 110, 400, 200});
    auto* player = dynamic_cast<VornAudioFilePlayer*> (&product->getSortelle()->getPreviewPlayer());
    ASSERT_NE (player, nullptr);

    // Removing the product from the frame leaves the fixture's pointer dangling, so it is cleared
    // in the same step; TearDown() relies on that.
    paintAndClickAfter (view, [&] { frame->setProduct (nullptr); product = nullptr; });
    // Nothing more to delete: the product went in the step above, and the strip now has to cope
    // with its absence.
    paintAndClickAfter (strip, [] {});
    EXPECT_EQ (strip.getProduct(), nullptr);
    EXPECT_EQ (view.getInstance(), nullptr);
    EXPECT_EQ (view.getGrid(), nullptr);
}

TEST (VornAudioFilePlayer, makesNoStripWithoutAProduct)
{
    // A player may exist without a product, but then has no strip to offer, so callers of
    // createUI() must expect null.
    VornAudioFilePlayer player (nullptr);
    EXPECT_EQ (player.getProduct(), nullptr);
    EXPECT_EQ (player.createUI(), nullptr);
}

