// Each main view of the product in its real editor, in a window on the Xvfb desktop: opened the
// way a user opens it, kept as a PNG in the build tree ("views" beside the test program) and
// checked as the user would see it.

#include "ProductFixtures.h"
#include "ViewShots.h"
#include "gui/GestureHelpers.h"

#include "product/FreezeDialog.h"
#include "product/Vorn3ColLayout.h"
#include "product/VornToolbar.h"

#include "instrument/MultiSamplerEditor.h"
#include "instrument/PadGridGUI.h"

#include "Orbolib/core/QuickEditorWindow.h"
#include "Orbolib/eq/EQScenes.h"
#include "Orbolib/eq/EQScenesGUI.h"
#include "Orbolib/frame/OrboFrameGUI.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/fx/MultiFXChainElemtentManager.h"
#include "Orbolib/gui/AudioItemListComp.h"
#include "Orbolib/gui/AudioItemListEditorComp.h"
#include "Orbolib/gui/ContextEditor.h"
#include "Orbolib/gui/ListAndEditor.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/QuickEditorFloatingWindow.h"
#include "Orbolib/gui/WidgetKit.h"

#include <gtest/gtest.h>

using namespace productFixtures;

namespace
{
/** The share of a view's pixels that must be of the look: its faces, bevels and backgrounds. */
constexpr double minimumShareOfTheLook = 0.8;

class MainViewsTest : public ProductTest
{
protected:
    void SetUp() override
    {
        ProductTest::SetUp();
        WidgetKit::install();
        // The mixer row too, so the right column holds the pad editor over the busses.
        product->setMixerVisible (true);
        addBus();

        editor.reset (dynamic_cast<OrboFrameGUI*> (frame->createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->setSize (1800, 1100);
        editor->addToDesktop (0);
        editor->setVisible (true);
        settle();
    }

    void TearDown() override
    {
        QuickEditorFloatingWindow::closeAllFor (shownOwner);
        editor.reset();
        pumpMessages (20);
        ProductTest::TearDown();
    }

    /** Lets fades, timers and async updates run their course. The modal slot shows itself only
        once its fade has ended, which a loaded machine may delay past the fixed pump. */
    static void settle()
    {
        pumpMessages (400);
        EXPECT_TRUE (pumpUntil ([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }))
            << "a fade still running";
    }

    Vorn3ColLayout* layout() const { return dynamic_cast<Vorn3ColLayout*> (editor->getMainComponent()); }
    VornToolbar* toolbar() const { return dynamic_cast<VornToolbar*> (editor->getToolbar()); }

    /** Clicks the middle of a component through the window's peer. */
    void click (juce::Component& c)
    {
        DesktopGesture gesture (*editor);
        gesture.click (c, c.getLocalBounds().getCentre());
        settle();
    }

    /** The component the modal slot shows now, or null. */
    juce::Component* modalContent() const
    {
        auto& backdrop = editor->getBackdrop();
        if (!backdrop.isVisible())
            return nullptr;
        for (auto* child : backdrop.getChildren())
            if (child->isVisible())
                return child;
        return nullptr;
    }

    /** A new element of the registry's type on the first bus's chain, or null. */
    MultiFXChainElement* addToFirstBus (const juce::String& typeName)
    {
        juce::XmlElement xml ("multifxchainelement");
        xml.setAttribute ("typename", typeName);
        auto* element = MultiFXChainElemtentManager::getInstance()->createElementFromXml (&xml);
        if (element == nullptr)
            return nullptr;
        element->moveToList (addBus(), -1, nullptr);
        return element;
    }

    /** A new bus at the end of the mixer. */
    Bus* addBus()
    {
        auto* bus = new Bus (&busses());
        bus->moveToList (&busses(), -1, nullptr);
        return bus;
    }

    /** Every check of the view's snapshot, each failure named. */
    void expectView (const juce::String& name, juce::Component& window,
                     const std::vector<viewShots::Area>& areas,
                     const std::vector<juce::Component*>& textRoots = {})
    {
        const auto report = viewShots::checkView (name, window, areas, textRoots);
        const auto list = [] (const juce::StringArray& a) { return a.joinIntoString ("; "); };
        EXPECT_TRUE (report.written) << "no PNG written for " << name;
        EXPECT_TRUE (report.missing.isEmpty()) << name << ": not on show: " << list (report.missing);
        EXPECT_TRUE (report.outside.isEmpty()) << name << ": outside the window: " << list (report.outside);
        EXPECT_TRUE (report.overlapping.isEmpty()) << name << ": overlapping: " << list (report.overlapping);
        EXPECT_GE (report.lookShare, minimumShareOfTheLook) << name << ": the look's colours do not dominate";
        EXPECT_TRUE (report.narrowTexts.isEmpty())
            << name << ": texts wider than their areas: " << list (report.narrowTexts);
    }

    std::unique_ptr<OrboFrameGUI> editor;
    const void* shownOwner = nullptr;
};
} // namespace

//==============================================================================
TEST_F (MainViewsTest, threeColumnsShowTheBrowserTheContextEditorOverTheGridAndThePadEditorOverTheBusses)
{
    auto* l = layout();
    ASSERT_NE (l, nullptr);
    ASSERT_NE (toolbar(), nullptr);

    expectView ("columns", *editor,
                {{"toolbar", toolbar()},
                 {"browser", l->getBrowserPanel()},
                 {"context editor", l->getContextEditor()},
                 {"pad grid", l->getPadGridView()},
                 {"pad editor", l->getPadEditor()},
                 {"busses", l->getBusses()},
                 {"status bar", editor->getStatusBar()}});

    // Columns side by side, left to right; in each column the upper row over the lower one.
    const auto at = [&] (juce::Component* c) { return viewShots::boundsIn (*editor, *c); };
    EXPECT_LE (at (l->getBrowserPanel()).getRight(), at (l->getContextEditor()).getX());
    EXPECT_LE (at (l->getContextEditor()).getRight(), at (l->getPadEditor()).getX());
    EXPECT_LE (at (l->getContextEditor()).getBottom(), at (l->getPadGridView()).getY());
    EXPECT_LE (at (l->getPadEditor()).getBottom(), at (l->getBusses()).getY());
}

TEST_F (MainViewsTest, instrumentEditorOpensInAQuickEditorWindowWithItsFourParts)
{
    // As a routing node opens its editor from a click: a quick editor window in the editor.
    std::unique_ptr<juce::Component> content (instrument().createEditor());
    ASSERT_NE (content, nullptr);
    content->setSize (1400, 900);
    shownOwner = &instrument();
    QuickEditorWindow::showFor (&instrument(), std::move (content), {}, {}, editor->getMainComponent());
    settle();
    const auto windows = QuickEditorFloatingWindow::getOpenWindows();
    ASSERT_EQ (windows.size(), 1);
    auto* instrumentEditor = dynamic_cast<MultiSamplerEditor*> (windows.getFirst()->getEditedContent());
    ASSERT_NE (instrumentEditor, nullptr);

    // The pad editor's texts are checked in the columns, where the layout gives it its width;
    // here it has the instrument editor's fixed 420 pixels.
    expectView ("instrument", *editor,
                {{"context editor", instrumentEditor->getContextEditor()},
                 {"pad grid", &instrumentEditor->getPadGridView()},
                 {"pad editor", &instrumentEditor->getPadEditor()},
                 {"bus row", &instrumentEditor->getBusRow()}},
                {instrumentEditor->getContextEditor(), &instrumentEditor->getPadGridView(),
                 &instrumentEditor->getBusRow()});
}

TEST_F (MainViewsTest, compressorOpensItsCurveViewsInQuickEditorWindowsInsideTheEditor)
{
    auto* compressor = addToFirstBus ("Wendel");
    ASSERT_NE (compressor, nullptr);

    // A popup click into the element's click handler (no chain row passes one on yet).
    shownOwner = compressor;
    auto& anchor = *editor->getMainComponent();
    compressor->itemClicked (makeMouseEvent (anchor, anchor.getLocalBounds().getCentre().toFloat(),
                                             juce::ModifierKeys::rightButtonModifier));
    settle();
    const auto windows = QuickEditorFloatingWindow::getOpenWindows();
    ASSERT_EQ (windows.size(), 2) << "the transfer curve and the gain follower";

    // The windows sit in the editor (their slot host), so the editor's snapshot shows them; both
    // open at the click, the last on top.
    for (auto* window : windows)
    {
        ASSERT_NE (window->getEditedContent(), nullptr);
        EXPECT_TRUE (
            viewShots::areasOutside (*window, {{"curve view", window->getEditedContent()}}).isEmpty());
    }
    expectView ("effect", *editor, {{"toolbar", toolbar()}, {"top window", windows.getLast()}});
}

TEST_F (MainViewsTest, eqEditorShowsInTheContextEditorWithItsMasterRowBandAndGraph)
{
    auto* l = layout();
    ASSERT_NE (l, nullptr);
    auto* eq = dynamic_cast<EQScenes*> (addToFirstBus ("Mirvalde"));
    ASSERT_NE (eq, nullptr);
    // As a click on the element's row shows it: on top of the frame's current scene.
    eq->showInManagerOf (l->getContextEditor());
    settle();

    auto* eqEditor = viewShots::findBelow<EQScenesGUI> (*l->getContextEditor());
    ASSERT_NE (eqEditor, nullptr);

    std::vector<viewShots::Area> areas;
    for (int i = 0; i < eqEditor->getNumRows(); ++i)
        if (auto* row = eqEditor->getRow (i);
            row != nullptr && row->component != nullptr && row->component->isVisible())
            areas.push_back ({"row " + juce::String (i), row->component.get()});
    ASSERT_GE (areas.size(), 3u) << "the master row, the selected band and the graph";
    areas.push_back ({"pad grid", l->getPadGridView()});

    expectView ("eq", *editor, areas, {l->getContextEditor()});
}

TEST_F (MainViewsTest, settingsButtonOpensTheSettingsPanelInTheModalSlot)
{
    auto* bar = toolbar();
    ASSERT_NE (bar, nullptr);
    click (bar->getSettingsButton());
    auto* panel = bar->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (modalContent(), panel);
    EXPECT_TRUE (bar->isSettingsPanelOpen());

    std::vector<viewShots::Area> areas{
        {"settings panel", panel}, {"toolbar", bar}, {"status bar", editor->getStatusBar()}};
    expectView ("settings", *editor, areas, {panel});
}

TEST_F (MainViewsTest, renderButtonOpensTheRenderDialogInTheModalSlot)
{
    auto* bar = toolbar();
    ASSERT_NE (bar, nullptr);
    click (bar->getRenderButton());
    auto* dialog = dynamic_cast<FreezeDialog*> (modalContent());
    ASSERT_NE (dialog, nullptr);

    expectView ("render", *editor,
                {{"settings rows", dialog->getPanel()},
                 {"ok", &dialog->getOkButton()},
                 {"cancel", &dialog->getCancelButton()},
                 {"toolbar", bar},
                 {"status bar", editor->getStatusBar()}},
                {dialog});

    click (dialog->getCancelButton());
    EXPECT_EQ (modalContent(), nullptr);
}
