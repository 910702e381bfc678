/*
 * Checks the main layout and toolbar of the product's editor: which columns show, how wide they
 * are, where the toolbar's items sit and what its buttons do. Apart from the test on a lost
 * product, each test opens an editor with openEditor() and looks at its components, often after
 * clicks or drags. Visibility flags live in the product, and column and row sizes also outlast an
 * editor, so reopening must bring them back. A preset carries the sizes to the next editor as
 * well. The layout and toolbar belong to the current editor and are fetched again after reopening.
 */
#include "ProductFixtures.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include "product/FreezeDialog.h"
#include "product/Vorn3ColLayout.h"
#include "product/VornToolbar.h"

#include "Orbolib/core/LayoutStore.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/frame/MiniHistoryGUI.h"
#include "Orbolib/frame/OrboFrameGUI.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/gui/AudioItemListEditorComp.h"
#include "Orbolib/gui/ListAndEditor.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"
#include "Orbolib/tagger/SortelleGUI.h"

#include <gtest/gtest.h>

using namespace productFixtures;

namespace
{
/** The product's editor as the frame makes it, on the Xvfb desktop. */
class MainLayoutTest : public ProductTest
{
protected:
    void TearDown() override
    {
        editor.reset();
        ProductTest::TearDown();
    }

    // A second call builds the new editor before reset() deletes the old one. A failed assertion
    // here leaves this function, not the calling test.
    void openEditor()
    {
        editor.reset (dynamic_cast<OrboFrameGUI*> (frame->createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_NE (layout(), nullptr);
        ASSERT_NE (toolbar(), nullptr);
    }

    // Null if the main component has another type. The editor itself must be open.
    Vorn3ColLayout* layout() const { return dynamic_cast<Vorn3ColLayout*> (editor->getMainComponent()); }
    VornToolbar* toolbar() const { return dynamic_cast<VornToolbar*> (editor->getToolbar()); }

    void click (juce::Component& c)
    {
        DesktopGesture gesture (*editor);
        gesture.click (c, c.getLocalBounds().getCentre());
        pumpMessages();
    }

    /** The x and width of the three columns, in the layout. */
    std::vector<juce::Rectangle<int>> columns() const
    {
        // The order is browser, middle, right, and tests index by it. A hidden browser still has
        // its entry, so entries 1 and 2 keep their meaning.
        return {layout()->getBrowserPanel()->getBounds(), layout()->getMiddleColumn()->getBounds(),
                layout()->getRightColumn()->getBounds()};
    }

    /** Drags the bar between the middle and the right column sideways. */
    void dragColumnBar (int dx)
    {
        // The bar wanted is the last one, whatever bars come before it. The drag is relative to
        // the press at its centre, so a negative dx goes left.
        auto* bar = layout()->getBar (layout()->getNumBars() - 1);
        ASSERT_NE (bar, nullptr);
        DesktopGesture gesture (*editor);
        gesture.press (*bar, bar->getLocalBounds().getCentre());
        gesture.dragBy (dx, 0);
        gesture.release();
        pumpMessages();
    }

    /** The pad editor's and the busses' heights in the right column (busses shown). */
    std::pair<int, int> rightRows() const
    {
        return {layout()->getPadEditor()->getHeight(), layout()->getBusses()->getHeight()};
    }

    std::unique_ptr<OrboFrameGUI> editor;
};
} // namespace

TEST_F (MainLayoutTest, aNewProductShowsTheBrowserNotTheBussesAndTwoClicksComeBackToIt)
{
    openEditor();
    auto& browserButton = toolbar()->getBrowserButton();
    auto& mixerButton = toolbar()->getMixerButton();

    // Compares three places that must agree: the component's visibility, the button's toggle state
    // and the product's flag. A click that reached only some of them fails here.
    auto expectShown = [&] (bool browser, bool busses)
    {
        EXPECT_EQ (layout()->getBrowserPanel()->isVisible(), browser);
        EXPECT_EQ (layout()->getBusses()->isVisible(), busses);
        EXPECT_EQ (browserButton.getToggleState(), browser);
        EXPECT_EQ (mixerButton.getToggleState(), busses);
        EXPECT_EQ (product->isBrowserVisible(), browser);
        EXPECT_EQ (product->isMixerVisible(), busses);
    };

    expectShown (true, false);
    EXPECT_EQ (layout()->getComponentID(), "MainLayout");
    EXPECT_EQ (layout()->getMiddleColumn()->getComponentID(), "MiddleBar");
    EXPECT_EQ (layout()->getRightColumn()->getComponentID(), "RightBar");
    EXPECT_EQ (layout()->getBusses()->getComponentID(), "Busses");

    // From browser on and busses off, the four clicks lead to off/off, off/on, on/on and back to
    // on/off.
    click (browserButton);
    expectShown (false, false);
    click (mixerButton);
    expectShown (false, true);
    click (browserButton);
    click (mixerButton);
    expectShown (true, false);

    // Switches of the view, not edits: nothing to undo.
    EXPECT_FALSE (frame->getHistory().canUndo());
}

TEST_F (MainLayoutTest, hidingTheBrowserGivesItsSpaceToTheOtherColumns)
{
    openEditor();
    const auto before = columns();
    auto* panel = dynamic_cast<SortelleGUI*> (layout()->getBrowserPanel());
    ASSERT_NE (panel, nullptr);
    // Eight item types in a type filter 48 high.
    EXPECT_EQ (layout()->getBrowserWidth(), 8 * 48);
    // These 384 pixels are also the panel's own minimum, so both follow the number of item types:
    // a ninth would make it 432.
    EXPECT_EQ (layout()->getBrowserWidth(), panel->getMinimumWidth());
    EXPECT_FALSE (panel->getResizeBorder().isVisible());
    EXPECT_EQ (before[0].getX(), 0);
    EXPECT_EQ (before[0].getWidth(), layout()->getBrowserWidth());
    // Strictly less, because neighbouring columns have a gap between them.
    EXPECT_LT (before[0].getRight(), before[1].getX());
    EXPECT_LT (before[1].getRight(), before[2].getX());
    EXPECT_TRUE (childrenOutsideParent (*layout()).isEmpty()) << childrenOutsideParent (*layout()).joinIntoString (", ");

    click (toolbar()->getBrowserButton());
    const auto after = columns();
    EXPECT_LT (after[1].getX(), before[1].getX());
    // The sum is compared, since the test leaves open how the two columns share the gained width.
    EXPECT_GT (after[1].getWidth() + after[2].getWidth(), before[1].getWidth() + before[2].getWidth());
    EXPECT_LE (after[2].getRight(), layout()->getWidth());
    // Up to 8 pixels may stay free at the right: in a layout 1000 wide the column ends between 992
    // and 1000.
    EXPECT_GE (after[2].getRight(), layout()->getWidth() - 8);
}

TEST_F (MainLayoutTest, columnAndRowSizesComeBackAfterReopeningAndWithAPresetsUiState)
{
    // Set before the editor opens, because rightRows() is meant for a column that shows the
    // busses.
    product->setMixerVisible (true);
    openEditor();
    dragColumnBar (-60);
    const auto dragged = columns();
    const auto rows = rightRows();

    // This deletes the dragged editor, so equal bounds must have been kept outside it.
    openEditor();
    EXPECT_EQ (columns(), dragged);
    EXPECT_EQ (rightRows(), rows);

    // Made while the dragged sizes are in force, as these are what it must bring back.
    auto preset = product->createPreset (nullptr, XmlFlags::preset);
    ASSERT_NE (preset->getChildByName ("uistate"), nullptr);

    // Moves the bar away from the stored position, so that the last comparison cannot pass just
    // because nothing changed.
    dragColumnBar (90);
    EXPECT_NE (columns(), dragged);
    // No editor is open while the preset is applied, so the sizes have to reach the next one
    // through the product.
    editor.reset();

    product->applyPreset (nullptr, preset.get(), nullptr, XmlFlags::preset);
    openEditor();
    EXPECT_EQ (columns(), dragged);
    EXPECT_EQ (rightRows(), rows);
}

TEST_F (MainLayoutTest, atHeight30TheItemsSitInOneRowOfSquares)
{
    openEditor();
    auto& bar = *toolbar();
    bar.setSize (1200, 30);

    struct Case
    {
        const char* name;
        juce::Component* item;
        juce::Rectangle<int> bounds;
    };
    // Eight squares of 30 take 240 of the 1200 pixels. The other 960 are split 5 to 3 into 600 for
    // the preset chooser and 360 for the history. Items lie edge to edge: 180 + 600 = 780, and 780
    // + 360 = 1140.
    const Case cases[] = {
        {"power", &bar.getPowerSlider(), {0, 0, 30, 30}},
        {"settings", &bar.getSettingsButton(), {30, 0, 30, 30}},
        {"browser", &bar.getBrowserButton(), {60, 0, 30, 30}},
        {"mixer", &bar.getMixerButton(), {90, 0, 30, 30}},
        {"midi select", &bar.getMidiSelectButton(), {120, 0, 30, 30}},
        {"midi channel", &bar.getMidiChannelSlider(), {150, 0, 30, 30}},
        {"preset chooser", bar.getPresetBar(), {180, 0, 600, 30}},
        {"history", &bar.getHistoryBar(), {780, 0, 360, 30}},
        {"render", &bar.getRenderButton(), {1140, 0, 30, 30}},
        {"about", &bar.getAboutButton(), {1170, 0, 30, 30}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.item, nullptr);
        EXPECT_EQ (c.item->getBounds(), c.bounds);
        EXPECT_TRUE (c.item->isVisible());
        EXPECT_EQ (c.item->getParentComponent(), &bar);
    }

    EXPECT_EQ (bar.getMidiChannelSlider().getIcon(), "midiChannel");
    EXPECT_EQ (bar.getRenderButton().getIcon(), "freeze");
    EXPECT_TRUE (bar.getHelpSlider().getBounds().isEmpty());
    EXPECT_TRUE (bar.getClearButton().getBounds().isEmpty());
    // Without a parent the slider is not on show, yet it is already tied to the busses' switch.
    EXPECT_EQ (bar.getSendsSlider().getParentComponent(), nullptr);
    EXPECT_EQ (bar.getSendsSlider().getMainParameter(), &busses().getSendsSwitch());
}

TEST_F (MainLayoutTest, theRenderButtonOpensTheDialogInTheModalSlotAndCancelClosesIt)
{
    openEditor();
    auto* store = editor->getStore();
    ASSERT_NE (store, nullptr);

    click (toolbar()->getRenderButton());
    auto* dialog = dynamic_cast<FreezeDialog*> (store->getModalComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isShowing());
    EXPECT_FALSE (dialog->getBounds().isEmpty());

    click (dialog->getCancelButton());
    // The slot must be empty, not just hidden. The dialog pointer is not used after the click.
    EXPECT_EQ (store->getModalComponent(), nullptr);
}

TEST_F (MainLayoutTest, theMidiSelectButtonAndTheUnshownClearButtonChangeNothingElse)
{
    openEditor();
    clickPad (0, 36);
    auto& select = toolbar()->getMidiSelectButton();

    click (select);
    EXPECT_TRUE (instrument().getMidiSelect());
    EXPECT_TRUE (select.getToggleState());
    click (select);
    EXPECT_FALSE (instrument().getMidiSelect());
    EXPECT_FALSE (select.getToggleState());

    // Unreachable by the mouse; its handler only opens an empty "clear all".
    toolbar()->buttonClicked (&toolbar()->getClearButton());
    // The layer is still there and no undo step exists, so the handler cleared nothing by itself.
    EXPECT_EQ (grid().getVornPad (0, 0)->getLayers().size(), 1);
    EXPECT_FALSE (frame->getHistory().canUndo());
}

TEST_F (MainLayoutTest, theLayoutAndToolbarOutliveTheirProduct)
{
    // Both are built without an editor, so their lifetime is the test's and they remain when the
    // product goes.
    Vorn3ColLayout view (*product);
    VornToolbar bar (*product);
    view.setSize (900, 500);
    bar.setSize (900, 30);

    paintAndClickAfter (view, [&] { frame->setProduct (nullptr); product = nullptr; });
    // The callbacks get a null source and have no product, so they must manage without either.
    bar.changeListenerCallback (nullptr);
    view.changeListenerCallback (nullptr);
    paintAndClickAfter (bar, [] {});
    bar.buttonClicked (&bar.getBrowserButton());
    bar.buttonClicked (&bar.getRenderButton());
    EXPECT_EQ (view.getProduct(), nullptr);
    EXPECT_EQ (bar.getProduct(), nullptr);
}

// Visibility has two sources here, the product's flags and the layout stored in the preset. The
// second pair of clicks sets the flags back after the preset was made, so the two differ when it
// is applied.
TEST_F (MainLayoutTest, theColumnsFollowTheProductsFlagsWhateverARestoredLayoutSays)
{
    // A preset made with the browser hidden and the busses shown carries that in its layout.
    openEditor();
    click (toolbar()->getBrowserButton());
    click (toolbar()->getMixerButton());
    auto preset = product->createPreset (nullptr, XmlFlags::preset);
    click (toolbar()->getBrowserButton());
    click (toolbar()->getMixerButton());
    editor.reset();

    product->applyPreset (nullptr, preset.get(), nullptr, XmlFlags::preset);
    openEditor();
    // Compared with the flags, not fixed values: the test leaves open what the preset does to them
    // and asks only that the view follows.
    EXPECT_EQ (layout()->getBrowserPanel()->isVisible(), product->isBrowserVisible());
    EXPECT_EQ (layout()->getBusses()->isVisible(), product->isMixerVisible());
    EXPECT_EQ (toolbar()->getBrowserButton().getToggleState(), layout()->getBrowserPanel()->isVisible());
    EXPECT_EQ (toolbar()->getMixerButton().getToggleState(), layout()->getBusses()->isVisible());
}
