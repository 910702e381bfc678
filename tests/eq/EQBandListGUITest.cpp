/*
 * Exercises the list row of a band, the side-chain and parent choosers, and how rows and editors
 * paint hover, mute and the instance colour. Tests get their instances, bands and panel from the
 * shared editor setup, change the model or trigger a widget, pump the message loop so pending
 * updates arrive, and then read back both sides. Menus are tested in two ways: a test fills a
 * juce::PopupMenu with buildMenu and passes an id to applyMenu, or it sets a static menuHook that
 * answers in place of the user. The fixture owns the rows it creates and resets the hook when a
 * test ends.
 */
#include "EQEditorTestHelpers.h"

#include "Orbolib/eq/EQBandListGUI.h"
#include "Orbolib/eq/EQInstanceList.h"
#include "Orbolib/eq/ParentChooser.h"
#include "Orbolib/eq/SideChainSourceChooser.h"

#include <gtest/gtest.h>

#include <memory>

using namespace eqeditor;

namespace
{
struct RowFixture : public ::testing::Test, public EditorSetup
{
    ~RowFixture() override
    {
        rows.clear();
        // The hook is static and outlives the test, while the lambdas stored in it capture locals
        // by reference; left set, a later menu would call into a finished test.
        InstanceChooserLabel::menuHook = nullptr;
    }

    // Expects createComponent to return an EQBandListGUI and takes ownership of it through rows.
    // The reference stays valid when more rows are added, since a growing vector moves only the
    // pointers, and ends with rows.clear().
    EQBandListGUI& rowOf (EQSceneBand& b)
    {
        auto* row = dynamic_cast<EQBandListGUI*> (b.createComponent());
        rows.emplace_back (row);
        panel.addAndMakeVisible (*row);
        return *row;
    }

    // Drops the separators, so sizes and indexes in the tests count only real entries.
    static std::vector<MenuEntry> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> items;
        for (auto& e : menuEntries (menu))
            if (!e.isSeparator)
                items.push_back (e);
        return items;
    }

    /** The mean of one colour channel over the image. */
    static double meanOf (const juce::Image& image, juce::uint8 (juce::Colour::*channel)() const noexcept)
    {
        // The channel is a pointer to a juce::Colour getter, so one loop serves red, green and
        // blue; the mean lies between 0 and 255.
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += (image.getPixelAt (x, y).*channel)();
        // An empty image gives 0 / 1 = 0 instead of dividing by zero.
        return sum / juce::jmax (1, image.getWidth() * image.getHeight());
    }

    // Destroying a juce component also takes it out of its parent, so clearing this detaches the
    // rows from the panel.
    std::vector<std::unique_ptr<juce::Component>> rows;
};
} // namespace

TEST_F (RowFixture, aFreshRowIs144SquareWithItsSixLinesInsideAndApart)
{
    auto& b = band (*own, 0.5, 0.5);
    auto& row = rowOf (b);
    ASSERT_EQ (row.getBounds().getWidth(), 144);
    ASSERT_EQ (row.getHeight(), 144);

    EXPECT_TRUE (childrenOutsideParent (row).isEmpty()) << childrenOutsideParent (row).joinIntoString (", ");
    EXPECT_TRUE (overlappingChildren (row).isEmpty()) << overlappingChildren (row).joinIntoString (", ");

    // Six lines of 24, the last one ending at the bottom.
    for (auto* c : row.getSliders())
    {
        EXPECT_EQ (c->getHeight(), 24);
        EXPECT_EQ (c->getY() % 24, 0);
    }
    EXPECT_EQ (row.getSliders().getLast()->getBottom(), 144);
    EXPECT_EQ (row.getNameLabel().getBounds(), juce::Rectangle<int> (24, 0, 96, 24));
    // The chooser sits on the fifth line: y = 96 is 4 * 24.
    EXPECT_EQ (row.getSideChainChooser().getBounds(), juce::Rectangle<int> (72, 96, 36, 24));
    EXPECT_EQ (row.getComponentID(), "SelectBandEditor");
    EXPECT_EQ (row.getSideChainChooser().getComponentID(), "DynamicKeySource");
}

TEST_F (RowFixture, theMoveAndDeleteButtonsActOnlyOnTheirBandInOneUndoStep)
{
    struct Case
    {
        const char* name;
        int bandIndex;               // of three
        int button;                  // 0 left, 1 right, 2 delete
        std::vector<int> orderAfter; // original indexes in list order
    };
    // The two directions differ at the ends: left on the first wraps round to the last place,
    // right on the last stays put. In the delete case bands 0 and 2 are selected and the row
    // belongs to band 1, so a delete that followed the selection would leave {1} instead of {0,
    // 2}.
    const Case cases[] = {
        {"right on the last keeps it last", 2, 1, {0, 1, 2}}, {"right on the first", 0, 1, {1, 0, 2}},
        {"left on the first moves it last", 0, 0, {1, 2, 0}}, {"left on the last", 2, 0, {0, 2, 1}},
        {"delete removes only its band", 1, 2, {0, 2}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        own->getScene().clearBands (nullptr);
        // Steps of the previous case must not remain, or the description and the undo below could
        // concern them.
        panel.history.clearUndoHistory();
        EQSceneBand* bands[] = {&band (*own, 0.2, 0.5), &band (*own, 0.5, 0.5), &band (*own, 0.8, 0.5)};
        auto& scene = own->getScene();
        // Selecting the others shows the delete acts on the row's band alone.
        scene.getSelection().selectOnly (bands[0]);
        scene.getSelection().addToSelection (bands[2]);

        auto& row = rowOf (*bands[c.bandIndex]);
        juce::Button* buttons[] = {&row.getPreviousButton(), &row.getNextButton(), &row.getDeleteButton()};
        buttons[c.button]->triggerClick();
        // triggerClick only posts a message; the button acts once the loop runs.
        pumpMessages (5);

        ASSERT_EQ (scene.size(), (int)c.orderAfter.size());
        // orderAfter maps a position to an original index: for {1, 2, 0}, position 0 must hold
        // bands[1] and position 2 bands[0].
        for (int k = 0; k < scene.size(); ++k)
            EXPECT_EQ (scene.getItem (k), bands[c.orderAfter[(size_t)k]]) << k;
        // The first case leaves the order as it was, yet "move band" is expected there too.
        EXPECT_EQ (panel.history.getUndoDescription(), c.button == 2 ? "delete band" : "move band");

        // A single undo must bring back all three bands in order. Pointers are compared, so a
        // deleted band has to return as the same object, not as a copy.
        panel.history.undo();
        ASSERT_EQ (scene.size(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (scene.getItem (k), bands[k]) << "undone " << k;
        // The row goes before the next round clears the band it shows.
        rows.clear();
    }
}

TEST_F (RowFixture, theSideChainChooserIsEnabledOnlyWhileTheBandIsDynamic)
{
    auto& b = band (*own, 0.5, 0.5);
    auto& row = rowOf (b);
    EXPECT_FALSE (row.getSideChainChooser().isEnabled());

    b.getRatio().setValue (0.5);
    b.handleNotification();
    pumpMessages (10);
    EXPECT_TRUE (row.getSideChainChooser().isEnabled());

    // A release on it opens its menu; the choice applies after the menu returned.
    own->setChannelConfiguration (4, 2);
    int menus = 0;
    // Stands in for the user: it receives the finished menu and returns the id to choose, here
    // that of the external entry.
    InstanceChooserLabel::menuHook = [&] (juce::PopupMenu& menu)
    {
        ++menus;
        return menuEntryWithId (menu, SideChainSourceChooser::externalId).id;
    };
    DesktopGesture gesture (panel);
    auto& chooser = row.getSideChainChooser();
    gesture.click (chooser, chooser.getLocalBounds().getCentre());
    pumpMessages (10);
    EXPECT_EQ (menus, 1);
    EXPECT_TRUE (b.usesExternalSideChain());
    EXPECT_EQ (chooser.getText(), "external");

    // The ratio stays at 0.5, so the bypass alone has to disable the chooser.
    b.getBypassDynamics().setValue (1.0);
    b.handleNotification();
    pumpMessages (10);
    EXPECT_FALSE (chooser.isEnabled());
    gesture.click (chooser, chooser.getLocalBounds().getCentre());
    EXPECT_EQ (menus, 1) << "a disabled chooser opens nothing";
}

TEST_F (RowFixture, theSideChainMenuOffersInstancesOnlyUnderAParentAndItsChoicesExcludeEachOther)
{
    auto& parent = add ("parent");
    auto& dependent = add ("dependent");
    auto& b = band (*own, 0.5, 0.5, 0, true);
    SideChainSourceChooser chooser (&b);

    {
        SCOPED_TRACE ("no parent, no side-chain input: only none");
        juce::PopupMenu menu;
        chooser.buildMenu (menu);
        const auto items = itemsOf (menu);
        ASSERT_EQ (items.size(), 1u);
        EXPECT_EQ (items[0].id, SideChainSourceChooser::noneId);
        EXPECT_TRUE (items[0].ticked);
    }

    own->setChannelConfiguration (4, 2);
    {
        SCOPED_TRACE ("no parent, side-chain input: external and none");
        juce::PopupMenu menu;
        chooser.buildMenu (menu);
        const auto items = itemsOf (menu);
        ASSERT_EQ (items.size(), 2u);
        EXPECT_EQ (items[0].text, "external");
        EXPECT_EQ (items[1].text, "none");
    }

    chooser.applyMenu (SideChainSourceChooser::externalId);
    pumpMessages (10);
    EXPECT_EQ (chooser.getText(), "external");
    {
        juce::PopupMenu menu;
        chooser.buildMenu (menu);
        // Exactly the external entry may be ticked; each other one must be clear.
        for (auto& e : itemsOf (menu))
            EXPECT_EQ (e.ticked, e.text == "external") << e.text;
    }
    chooser.applyMenu (SideChainSourceChooser::noneId);
    pumpMessages (10);
    EXPECT_EQ (chooser.getText(), "-");
    EXPECT_FALSE (b.usesExternalSideChain());

    // Under a parent the other instances are listed, last registered first; one that depends on
    // the band's instance (its band keyed by it) cannot
    // feed it.
    own->setParentScenes (&parent);
    auto& keyed = band (dependent, 0.5, 0.5, 0, true);
    keyed.setSideChainSource ("own");
    add ("free");
    EQInstances::settle();
    // Confirms the loop that the disabled entry depends on: if "dependent" fed this band, each
    // instance would wait on the other.
    ASSERT_TRUE (dependent.dependsOn (*own));
    juce::PopupMenu menu;
    chooser.buildMenu (menu);
    const auto items = itemsOf (menu);
    // Registration ran parent, dependent, free, so the list starts free, dependent, parent;
    // external and one more entry make five.
    ASSERT_EQ (items.size(), 5u);
    EXPECT_EQ (items[0].text, "free");
    EXPECT_TRUE (items[0].enabled);
    EXPECT_EQ (items[1].text, "dependent");
    EXPECT_FALSE (items[1].enabled);
    EXPECT_EQ (items[2].text, "parent");
    EXPECT_EQ (items[3].text, "external");

    chooser.applyMenu (items[0].id);
    pumpMessages (10);
    EXPECT_EQ (b.getSideChainSourceName(), "free");
    EXPECT_FALSE (b.usesExternalSideChain());
    EXPECT_EQ (chooser.getText(), "free");
}

TEST_F (RowFixture, aChooserMenuActsOnTheInstanceItListedEvenWhenTheRegistryShiftedMeanwhile)
{
    auto& parent = add ("parent");
    auto& first = add ("first");
    auto& second = add ("second");
    own->setParentScenes (&parent);
    EQInstances::settle();
    auto& b = band (*own, 0.5, 0.5, 0, true);
    SideChainSourceChooser sideChain (&b);
    ParentChooser parentChooser (own);

    juce::PopupMenu sideMenu, parentMenu;
    sideChain.buildMenu (sideMenu);
    parentChooser.buildMenu (parentMenu);
    // Returns 0 when no entry has the text, which the assertions below use to detect a missing
    // one.
    auto idOf = [] (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (auto& e : menuEntries (menu))
            if (e.text == text)
                return e.id;
        return 0;
    };
    // The ids are taken before the removal and applied after it, as when a menu stays open
    // meanwhile.
    const int sideSecond = idOf (sideMenu, "second"), parentSecond = idOf (parentMenu, "second");
    const int sideFirst = idOf (sideMenu, "first"), parentFirst = idOf (parentMenu, "first");
    ASSERT_NE (sideSecond, 0);
    ASSERT_NE (parentSecond, 0);

    // "first" closes while the menus are open: the registry shifts, "second" takes its index.
    instances.remove (first);
    EQInstances::settle();

    // Were ids plain registry positions, the id of "first" would now select "second". It has to be
    // ignored, leaving the band without a source and the parent as it was.
    sideChain.applyMenu (sideFirst);
    parentChooser.applyMenu (parentFirst);
    EXPECT_FALSE (b.hasSideChainSource()) << "a gone instance changes nothing";
    EXPECT_EQ (own->getParentScenes(), &parent);

    // The id of "second" must still find its instance although that has moved in the registry.
    sideChain.applyMenu (sideSecond);
    parentChooser.applyMenu (parentSecond);
    EXPECT_EQ (b.getSideChainSourceName(), "second");
    EXPECT_EQ (own->getParentScenes(), &second);
}

TEST_F (RowFixture, theParentMenuTicksTheCurrentParentAndNoneClearsIt)
{
    auto& parent = add ("parent");
    auto& child = add ("child");
    child.setParentScenes (own); // this instance cannot take its own child as parent
    own->setParentScenes (&parent);
    EQInstances::settle();
    ParentChooser chooser (own);
    pumpMessages (10);
    EXPECT_EQ (chooser.getText(), "parent");

    juce::PopupMenu menu;
    chooser.buildMenu (menu);
    const auto items = itemsOf (menu);
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].text, "child");
    EXPECT_EQ (items[1].text, "parent");
    EXPECT_TRUE (items[1].ticked);
    EXPECT_FALSE (items[0].ticked);
    EXPECT_EQ (items[2].id, ParentChooser::noneId);
    EXPECT_FALSE (items[2].ticked);

    chooser.applyMenu (ParentChooser::noneId);
    pumpMessages (10);
    EXPECT_EQ (own->getParentScenes(), nullptr);
    EXPECT_EQ (chooser.getText(), "-");

    // 0 is what a juce menu returns when dismissed without a choice, so it must change nothing.
    chooser.applyMenu (0);
    EXPECT_EQ (own->getParentScenes(), nullptr);
}

TEST_F (RowFixture, aRowAndItsChoosersPaintAndTakeClicksAfterTheirModelIsGone)
{
    auto& other = add ("other");
    auto& b = band (other, 0.5, 0.5);
    auto& row = rowOf (b);
    auto parentChooser = std::make_unique<ParentChooser> (&other);
    panel.addAndMakeVisible (*parentChooser);
    parentChooser->setBounds (0, 200, 60, 24);
    int menus = 0;
    // Counts the call and then, through the comma operator, returns 0 for no choice.
    SideChainSourceChooser::menuHook =
        ParentChooser::menuHook = [&] (juce::PopupMenu&) { return ++menus, 0; };

    // The callback removes the instance, and its band with it, while the row still exists. The
    // parent chooser gets an empty callback next because its instance is already gone by then.
    paintAndClickAfter (row, [&] { instances.remove (other); });
    paintAndClickAfter (*parentChooser, [] {});
    EXPECT_EQ (menus, 0);
}

TEST_F (RowFixture, rowAndEditorTintWhileHoveredVeilWhileMutedAndFrameInTheInstancesColour)
{
    own->setColour (juce::Colour (0xffff0000));
    auto& b = band (*own, 0.5, 0.5);
    std::unique_ptr<juce::Component> editor (b.createEditorComponent());
    panel.addAndMakeVisible (*editor);
    editor->setBounds (0, 200, 600, 48);
    auto& row = rowOf (b);

    for (auto* view : {static_cast<juce::Component*> (&row), editor.get()})
    {
        SCOPED_TRACE (view == &row ? "row" : "editor");
        const auto plain = snapshot (*view);
        // Samples one pixel in from the left edge at half height, where the frame runs.
        const auto framed = colourAt (plain, {1, view->getHeight() / 2});
        EXPECT_GT (framed.getRed(), framed.getGreen() + 20) << "the instance's red frame";

        // Whole-view means: the tint and the veil cover every child.
        b.setHighlighted (true);
        const auto hovered = snapshot (*view);
        // Hover ends before muting starts, so each picture shows one effect; unmuting afterwards
        // gives the second view a plain start.
        b.setHighlighted (false);
        b.setMuted (true);
        const auto veiled = snapshot (*view);
        b.setMuted (false);

        // Compares how far blue exceeds red with the same figure for the plain picture, which
        // cancels the view's own colours, including the red frame.
        EXPECT_GT (meanOf (hovered, &juce::Colour::getBlue) - meanOf (hovered, &juce::Colour::getRed),
                   meanOf (plain, &juce::Colour::getBlue) - meanOf (plain, &juce::Colour::getRed) + 5.0)
            << "accent tint";
        // Three quarters of the way from what shows to the dark base.
        const double dark = BriskoLook::getInstance()->darkColour.getGreen();
        // A veil of three quarters leaves a quarter of the distance to the dark base, and 0.4
        // allows some slack. With a base of 30 and a plain mean of 110, the distance of 80 shrinks
        // to about 20, below the limit of 32.
        EXPECT_LT (meanOf (veiled, &juce::Colour::getGreen) - dark,
                   0.4 * (meanOf (plain, &juce::Colour::getGreen) - dark))
            << "dark veil";
    }
}
