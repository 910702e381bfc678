/*
 * Drives the bus tile, its level meter and the bus editor as a user would, with synthetic clicks,
 * and then inspects bounds, pixels, menus and the undo history. The tile tests share a fixture
 * that places one tile for a mixer's first bus on a panel, and the panel's history records
 * undoable changes. Messages are pumped between a change and the check of what is displayed, so
 * that queued updates have run. The last test deletes the bus under a live view and keeps using
 * that view.
 */
#include "BusViewTypes.h"

#include "Orbolib/fx/BusEditor.h"
#include "Orbolib/fx/BusGUI.h"
#include "Orbolib/fx/MultiFxChainUI.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;
// The row height from which the expected bounds are built. A tile is three rows wide, and at a
// height of 160 the four fixed rows leave 160 - 96 = 64 for the meter and volume slider.
constexpr int r = 24;

/** A tile of 72 x 160 for the mixer's first bus, on the panel. */
struct TileFixture : SendingMixer
{
    // Only the height is imposed; the width stays as the tile's constructor chose it, so the
    // layout test can check it.
    TileFixture()
    {
        panel.addAndMakeVisible (*tile);
        tile->setTopLeftPosition (10, 10);
        tile->setSize (tile->getWidth(), 160);
    }

    juce::Colour pixel (juce::Point<int> at) { return colourAt (snapshot (*tile), at); }

    // Being a member of the derived struct, the tile is destroyed before the mixer and the bus it
    // shows.
    std::unique_ptr<BusGUI> tile = std::make_unique<BusGUI> (*first);
};

/** Sets the bus chain's switch as an undoable step, as a restored state would. */
struct EnableAction : juce::UndoableAction
{
    // Undo sets the opposite of the requested state instead of a remembered one, so it restores
    // correctly only if the switch really changed when performed. The bus is held by reference and
    // must outlive the history that owns this action.
    EnableAction (Bus& b, bool on)
        : bus (b)
        , now (on)
    {
    }
    bool perform() override { return set (now); }
    bool undo() override { return set (!now); }
    bool set (bool on)
    {
        bus.setChainEnabled (on);
        return true;
    }

    Bus& bus;
    bool now;
};
} // namespace

// The delete button is placed at x = 72, just beyond the tile's right edge, so it has bounds but
// does not show. The meter spans the full width and the volume slider covers its middle third,
// which is why their order from back to front matters.
TEST (BusGUI, isThreeRowsWideAndLaidOutByRows)
{
    TileFixture f;
    auto& t = *f.tile;
    EXPECT_EQ (t.getWidth(), 3 * r);

    const int h = 160;
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] = {
        {&t.getNameLabel(), {0, 0, 72, r}},
        {&t.getMeterView(), {0, r, 72, h - 4 * r}},
        {&t.getVolumeSlider(), {r, r, r, h - 4 * r}},
        {&t.getPanSlider(), {0, h - 3 * r, 72, r}},
        {&t.getFxButton(), {0, h - 2 * r, r, r}},
        {&t.getMuteButton(), {r, h - 2 * r, r, r}},
        {&t.getSoloButton(), {2 * r, h - 2 * r, r, r}},
        {&t.getOutSlider(), {0, h - r, 3 * r, r}},
        {&t.getDeleteButton(), {3 * r, h - r, r, r}},
    };
    for (auto& [child, bounds] : cases)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    // The meter sits behind the volume slider, the bevel in front of everything.
    EXPECT_LT (t.getIndexOfChildComponent (&t.getMeterView()), t.getIndexOfChildComponent (&t.getVolumeSlider()));
    // JUCE draws children in index order, so the last one is in front. It must let clicks through,
    // or it would swallow those meant for the controls beneath.
    auto* front = t.getChildComponent (t.getNumChildComponents() - 1);
    EXPECT_NE (dynamic_cast<BevelOverlayComp*> (front), nullptr);
    bool clicksOnSelf = true, clicksOnChildren = true;
    front->getInterceptsMouseClicks (clicksOnSelf, clicksOnChildren);
    EXPECT_FALSE (clicksOnSelf);
    EXPECT_EQ (t.getMuteButton().getMode(), 1);
    EXPECT_NE (t.getCachedComponentImage(), nullptr);
}

TEST (BusGUI, unselectedTilesAreDimmedAndTheSelectedOneIsNot)
{
    TileFixture f;
    // One point each on the meter left of the slider, the fx button, the out slider and the pan
    // slider, so the dimming is shown to cover the children and not just the tile's background.
    const juce::Point<int> points[] = {{2, r + 2}, {12, 160 - 36}, {60, 160 - 12}, {36, 160 - 60}};

    f.first->getList()->getSelection().deselectAll();
    pumpMessages();
    std::vector<juce::Colour> dimmed;
    for (auto p : points)
        dimmed.push_back (f.pixel (p));

    // The qualified name calls AudioItem's own select, even if the bus type overrides or hides it.
    f.first->AudioItem::select (true);
    pumpMessages();
    for (size_t i = 0; i < std::size (points); ++i)
    {
        const auto lit = f.pixel (points[i]);
        // Blends the expected overlay onto the lit pixel and compares it with the dimmed one; the
        // tolerance of 3 absorbs rounding in the blending.
        EXPECT_TRUE (isNear (dimmed[i], lit.overlaidWith (look().darkColour.withAlpha (0.5f)), 3))
            << points[i].toString() << " " << dimmed[i].toDisplayString (true) << " " << lit.toDisplayString (true);
    }

    // A send under the pointer lights the tile of its target.
    const auto plain = f.pixel (points[0]);
    // The bus is still selected here, so the highlight is the only difference from the plain
    // pixel.
    f.first->setHighlighted (true);
    pumpMessages();
    EXPECT_TRUE (isNear (f.pixel (points[0]), plain.overlaidWith (look().accentColour.withAlpha (0.3f)), 3));
}

// A click on the button switches the chain directly and leaves no undo step. The second half
// changes the bus through the history without touching the button, so its toggle state can only be
// right if it follows the bus.
TEST (BusGUI, fxButtonSwitchesTheChainAndFollowsItAfterAnUndo)
{
    TileFixture f;
    auto& fx = f.tile->getFxButton();
    EXPECT_TRUE (fx.getToggleState());

    DesktopGesture gesture (f.panel);
    gesture.click (fx, {12, 12});
    pumpMessages();
    EXPECT_FALSE (f.first->isEnabled());
    EXPECT_FALSE (fx.getToggleState());
    EXPECT_FALSE (f.panel.history.canUndo());

    gesture.click (fx, {12, 12});
    pumpMessages();
    EXPECT_TRUE (f.first->isEnabled());

    f.panel.history.beginNewTransaction ("switch");
    f.panel.history.perform (new EnableAction (*f.first, false));
    pumpMessages();
    EXPECT_FALSE (fx.getToggleState());
    f.panel.history.undo();
    pumpMessages();
    EXPECT_TRUE (fx.getToggleState());
}

TEST (BusGUI, deleteRemovesTheSendsToTheBusInOneStepThatUndoRestores)
{
    TileFixture f;
    f.first->AudioItem::select (true);
    // The counter answers the tile's menu with the delete id, so the right click below runs the
    // whole deletion.
    MenuCounter menus (BusGUI::deleteId, &f.panel);

    DesktopGesture gesture (f.panel);
    gesture.click (f.tile->getNameLabel(), {36, 12}, right);
    // The lock must be free while the menu is open, and held when the bus leaves the list, as
    // checked further down.
    EXPECT_EQ (menus.lockHeldDuringMenu, std::vector<bool> ({false}));

    ASSERT_EQ (menus.tileMenus.size(), 1u);
    ASSERT_EQ (menus.tileMenus[0].size(), 1u);
    EXPECT_EQ (menus.tileMenus[0][0].text, "delete");
    EXPECT_TRUE (menus.tileMenus[0][0].hasIcon);

    EXPECT_EQ (f.list.size(), 1);
    // Each of the three senders loses its send to the first bus and keeps the one to the second. A
    // single undo must bring back the bus together with all three sends.
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_EQ (f.sendOf (s, f.first), nullptr);
        EXPECT_NE (f.sendOf (s, f.second), nullptr);
    }
    EXPECT_EQ (f.panel.history.getUndoDescription(), "delete bus");
    EXPECT_EQ (f.list.lockHeldAtRemoval, std::vector<bool> ({true}));

    f.panel.history.undo();
    EXPECT_EQ (f.list.size(), 2);
    for (int s = 0; s < 3; ++s)
        EXPECT_NE (f.sendOf (s, f.first), nullptr) << s;
}

// Deletion is refused at three points: the menu is built empty, a right click opens none, and a
// delete result passed in directly has no effect. The last covers a menu answer that arrives after
// the bus has become undeletable.
TEST (BusGUI, offersNoDeleteWhileTheBusMayNotGo)
{
    const std::pair<const char*, std::function<void (SendingMixer&)>> cases[] = {
        {"locked", [] (SendingMixer& m) { m.first->getLockedParameter().setValue (1.0); }},
        {"at the minimum count", [] (SendingMixer& m) { m.list.setMinimumItemCount (2); }},
        {"already in the trash", [] (SendingMixer& m) { m.first->removeToTrash (&m.panel.history); }},
    };

    for (auto& [name, makeUndeletable] : cases)
    {
        SCOPED_TRACE (name);
        TileFixture f;
        makeUndeletable (f);
        // Counted after the case is set up, because moving the bus to the trash uses the list and
        // the history itself.
        const int busses = f.list.size();
        const int steps = f.panel.history.getNumActionsInCurrentTransaction();
        MenuCounter menus (BusGUI::deleteId);

        EXPECT_EQ (f.tile->createBusMenu().getNumItems(), 0);
        DesktopGesture gesture (f.panel);
        gesture.click (f.tile->getNameLabel(), {36, 12}, right);
        f.tile->busMenuResult (BusGUI::deleteId);

        EXPECT_TRUE (menus.tileMenus.empty());
        EXPECT_EQ (f.list.size(), busses);
        EXPECT_EQ (f.panel.history.getNumActionsInCurrentTransaction(), steps);
    }
}

// A slider answers the popup click with its own menu, and the tile must not add a second one; the
// fx button opens neither. The meter is clicked at (4, 4) because its centre, x = 36, lies under
// the volume slider, which spans 24 to 48.
TEST (BusGUI, aPopupClickReachesTheTileOnceAndNeverBesideASlidersMenu)
{
    struct Case
    {
        const char* name;
        std::function<juce::Component&(BusGUI&)> on;
        size_t tileMenus;
        int sliderMenus;
    };
    const Case cases[] = {
        {"meter", [] (BusGUI& t) -> juce::Component& { return t.getMeterView(); }, 1, 0},
        {"volume", [] (BusGUI& t) -> juce::Component& { return t.getVolumeSlider(); }, 0, 1},
        {"pan", [] (BusGUI& t) -> juce::Component& { return t.getPanSlider(); }, 0, 1},
        {"fx button", [] (BusGUI& t) -> juce::Component& { return t.getFxButton(); }, 0, 0},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TileFixture f;
        MenuCounter menus;
        auto& target = c.on (*f.tile);
        // A point of the meter beside the volume slider, the middle of everything else.
        const auto at = &target == &f.tile->getMeterView() ? juce::Point<int> (4, 4) : target.getLocalBounds().getCentre();

        DesktopGesture gesture (f.panel);
        gesture.click (target, at, right);

        EXPECT_EQ (menus.tileMenus.size(), c.tileMenus);
        EXPECT_EQ (menus.sliderMenus, c.sliderMenus);
        EXPECT_EQ (f.list.size(), 2);
    }
}

TEST (BusGUI, outSliderReadsTheOutputPair)
{
    TileFixture f;
    f.first->getOut().setValue (3.0);
    EXPECT_EQ (f.first->getOut().getText(), "Out 3");
    EXPECT_EQ (f.first->getOut().getNumOptions(), 16);
    EXPECT_EQ (f.tile->getOutSlider().getMainParameter(), &f.first->getOut());
}

TEST (MeterGUI, barsReachTheirLevelAlongTheLongerSide)
{
    struct Case
    {
        int w, h;
        bool horizontal;
    };
    // The bar runs sideways only when the width is greater than the height, so 72 x 64 is
    // horizontal while the square 30 x 30 is vertical.
    const Case cases[] = {{200, 20, true}, {72, 64, true}, {20, 200, false}, {30, 30, false}};
    const double level = 0.6;

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        Meter meter;
        MeterGUI view (meter);
        view.setSize (c.w, c.h);
        SSE2Buffer block (64);
        for (int k = 0; k < 64; ++k)
            block[k] = _mm_set1_pd (level);
        meter.process (block);

        const auto image = snapshot (view);
        const auto accent = meter.getColour();
        if (c.horizontal)
        {
            // Finds the rightmost accent pixel in row 1. Full level ends at 5/6 of the width, so
            // at 200 wide a level of 0.6 reaches 200 * 5 / 6 * 0.6 = 100.
            int edge = 0;
            for (int x = 0; x < c.w; ++x)
                if (isNear (colourAt (image, {x, 1}), accent))
                    edge = x + 1;
            EXPECT_NEAR (edge, c.w * 5.0 / 6.0 * level, 2.0);
        }
        else
        {
            // Finds the highest row with accent colour near both side edges, so a bar missing on
            // one side fails. Here full level takes the whole height: 200 * 0.6 = 120.
            int top = c.h;
            for (int y = c.h; --y >= 0;)
                if (isNear (colourAt (image, {1, y}), accent) && isNear (colourAt (image, {c.w - 2, y}), accent))
                    top = y;
            EXPECT_NEAR (c.h - top, c.h * level, 2.0);
        }
    }
}

// The eye button sits alone in the top row, and the stretcher takes the 276 below it. The receives
// get about a fifth of that, 0.2 * 276 = 55.2, with a tolerance of 8 for what the stretcher's
// layout takes or rounds.
TEST (BusEditor, showsTheReceivesAboveTheBusChainAndTheEyeHidesThem)
{
    SendingMixer m;
    auto editor = std::make_unique<BusEditor> (*m.first);
    m.panel.addAndMakeVisible (*editor);
    editor->setBounds (0, 0, 400, 300);

    EXPECT_EQ (editor->getComponentID(), "BusEditor");
    ASSERT_NE (editor->getReceives(), nullptr);
    ASSERT_NE (editor->getChainRow(), nullptr);
    EXPECT_EQ (editor->getReceives()->getComponentID(), "BusEditor.Receives");
    EXPECT_EQ (editor->getChainRow()->getTitleButton().getButtonText(), "busFX");
    EXPECT_EQ (editor->getStrecher().getComponentID(), "BusEditorStrecher");
    EXPECT_EQ (editor->getEyeButton().getBounds(), juce::Rectangle<int> (400 - r, 0, r, r));
    EXPECT_EQ (editor->getStrecher().getBounds(), juce::Rectangle<int> (0, r, 400, 300 - r));
    EXPECT_TRUE (overlappingChildren (*editor).isEmpty()) << overlappingChildren (*editor).joinIntoString (",");

    auto* strip = editor->getReceives();
    EXPECT_LT (strip->getY(), editor->getChainRow()->getY());
    EXPECT_NEAR (strip->getHeight(), 0.2 * (300 - r), 8.0);

    DesktopGesture gesture (m.panel);
    gesture.click (editor->getEyeButton(), {12, 12});
    EXPECT_FALSE (strip->isVisible());
    gesture.click (editor->getEyeButton(), {12, 12});
    EXPECT_TRUE (strip->isVisible());
}

TEST (BusViews, paintAndIgnoreClicksOnceTheBusIsGone)
{
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE (kind == 0 ? "tile" : "editor");
        SendingMixer m;
        auto* bus = m.first;
        std::unique_ptr<juce::Component> view (kind == 0 ? static_cast<juce::Component*> (new BusGUI (*bus))
                                                         : new BusEditor (*bus));
        m.panel.addAndMakeVisible (*view);
        view->setBounds (0, 0, kind == 0 ? 72 : 300, 200);

        // The bus is taken off its list and then deleted while the view still exists, so the view
        // must notice that its bus is gone. The second round has nothing left to remove and
        // repeats the check with a right click.
        paintAndClickAfter (*view, [&] { m.list.removeItem (bus); delete bus; });
        paintAndClickAfter (*view, [] {}, right);
        if (auto* tile = dynamic_cast<BusGUI*> (view.get()))
        {
            // These handlers are also called directly, since a button callback or menu answer can
            // still reach the tile after its bus has gone.
            tile->buttonClicked (&tile->getFxButton());
            tile->busMenuResult (BusGUI::deleteId);
        }
    }
}
