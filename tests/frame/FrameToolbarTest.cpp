#include "EditorHost.h"

#include "../gui/GestureHelpers.h"
#include "../gui/PaintHelpers.h"
#include "TestHelpers.h"

#include <Orbolib/audiodata/FindelFileList.h>
#include <Orbolib/core/Translate.h>
#include <Orbolib/gui/PresetListGUI.h>
#include <Orbolib/gui/ToolbarSlider.h>

#include <gtest/gtest.h>

namespace
{
/** A product toolbar with two items of its own. */
struct WiderToolbar : FrameToolbar
{
    using FrameToolbar::FrameToolbar;
    // Ten slots raise the one-row limit from 384 to 480 pixels, which makes 48 pixels per slot.
    int getNumItemSlots() const override { return 10; }
};

juce::Point<int> centreOf (juce::Component& c)
{
    return c.getLocalBounds().getCentre();
}

// The slot's content is read from the frame's LayoutStore base, so it can be checked independently
// of what the toolbar reports. Null means that no panel or dialog is open.
juce::Component* modalComponent (OrboFrame& frame)
{
    return static_cast<LayoutStore&> (frame).getModalComponent();
}
} // namespace

TEST (FrameToolbarTest, rowsAndHeightFollowTheWidthPerItemSlot)
{
    struct Case
    {
        bool presets;
        bool wider;
        int width;
        int rows;
        int height;
    };

    // The pairs 383/384 and 479/480 sit on both sides of the limit: one pixel less gives a second
    // row. Without presets there is nothing to move to a second row, so even width 1 keeps one row
    // of 28.
    for (auto c : {Case{true, false, 383, 2, 57}, Case{true, false, 384, 1, 28}, Case{true, false, 1, 2, 57},
                   Case{true, false, 2000, 1, 28}, Case{false, false, 383, 1, 28}, Case{false, false, 1, 1, 28},
                   Case{true, true, 479, 2, 57}, Case{true, true, 480, 1, 28}})
    {
        SCOPED_TRACE (juce::String (c.width) + (c.presets ? " with presets" : " without") +
                      (c.wider ? ", ten slots" : ""));
        FrameWithProduct f (c.presets);
        std::unique_ptr<FrameToolbar> toolbar (c.wider ? new WiderToolbar (*f.frame) : new FrameToolbar (*f.frame));
        EXPECT_EQ (toolbar->getPresetBar() != nullptr, c.presets);
        EXPECT_EQ (toolbar->getNumRows (c.width), c.rows);
        EXPECT_EQ (toolbar->getPreferredHeight (c.width), c.height);

        // Width 0 asks the parent, which the editor gives the toolbar.
        juce::Component parent;
        parent.setSize (c.width, 100);
        parent.addAndMakeVisible (*toolbar);
        EXPECT_EQ (toolbar->getPreferredHeight (0), c.height);

        parent.setSize (0, 100);
        EXPECT_EQ (toolbar->getPreferredHeight (0), 28) << "a parent without width gives one row";
        parent.removeChildComponent (toolbar.get());
    }
}

TEST (FrameToolbarTest, itemsLieInsideTheBarApartFromEachOther)
{
    for (bool presets : {true, false})
        for (int width : {200, 383, 384, 500, 900})
        {
            SCOPED_TRACE (juce::String (width) + (presets ? " with presets" : " without"));
            FrameWithProduct f (presets);
            EditorHost host (*f.frame, width);
            auto& toolbar = host.adopt (f.product->createToolbar());

            EXPECT_TRUE (childrenOutsideParent (toolbar).isEmpty()) << childrenOutsideParent (toolbar).joinIntoString (", ");
            EXPECT_TRUE (overlappingChildren (toolbar).isEmpty()) << overlappingChildren (toolbar).joinIntoString (", ");

            auto& about = toolbar.getAboutButton();
            auto& help = toolbar.getHelpSlider();
            auto& history = toolbar.getHistoryBar();
            // The side of the square items. Two rows are 57 high and 57 / 2 gives 28, the same as
            // the single row; the odd pixel goes to the preset bar, which gets 57 - 28 = 29.
            const int c = toolbar.getNumRows (0) == 2 ? toolbar.getHeight() / 2 : toolbar.getHeight();
            EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (width - c, 0, c, c));
            EXPECT_EQ (help.getBounds(), juce::Rectangle<int> (width - 2 * c, 0, c, c));
            EXPECT_EQ (toolbar.getPowerSlider().getBounds(), juce::Rectangle<int> (0, 0, c, c));
            EXPECT_EQ (toolbar.getSettingsButton().getBounds(), juce::Rectangle<int> (c, 0, c, c));
            EXPECT_TRUE (history.isVisible());
            EXPECT_EQ (history.getRight(), help.getX()) << "the history bar ends at the help slider";
            EXPECT_GT (history.getWidth(), 0);

            if (auto* bar = toolbar.getPresetBar(); bar != nullptr && toolbar.getNumRows (0) == 2)
                EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, c, width, toolbar.getHeight() - c));
            else if (bar != nullptr)
            {
                // Of the six squares kept free, two are for power and settings, two for help and
                // about, and two for the history bar. At width 384 the preset bar gets 384 - 168 =
                // 216 and spans 56 to 272; help starts at 328, which leaves exactly the 56 pixels
                // for undo and redo that the next check asks for. From width 588 on, the limit of
                // 420 applies.
                EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (2 * c, 0, juce::jmin (420, width - 6 * c), c));
                EXPECT_GE (history.getWidth(), 2 * c) << "room for undo and redo";
            }

            // Built and handled, never placed.
            EXPECT_EQ (toolbar.getMaximizeButton().getParentComponent(), nullptr);
            EXPECT_FALSE (history.clearButton.getBounds().intersects (history.getLocalBounds()));
        }
}

TEST (FrameToolbarTest, barIsFilledWithTheBaseColourAndNamesItsButtons)
{
    FrameWithProduct f;
    EditorHost host (*f.frame, 900);
    auto& toolbar = host.adopt (f.product->createToolbar());

    // Calling paint directly leaves the child components out, so every pixel must have the bar's
    // own colour, with a tolerance of 0.
    const auto image = paintWith (toolbar.getWidth(), toolbar.getHeight(), [&] (juce::Graphics& g) { toolbar.paint (g); });
    EXPECT_EQ (countPixelsNear (image, juce::Colour (82, 81, 80), image.getBounds(), 0),
               image.getWidth() * image.getHeight());

    EXPECT_EQ (toolbar.getSettingsButton().getComponentID(), "GlobalSettings");
    EXPECT_EQ (toolbar.getAboutButton().getComponentID(), "AboutButton");
    EXPECT_EQ (toolbar.getSettingsButton().getIcon(), "gear");
    EXPECT_EQ (toolbar.getAboutButton().getIcon(), "logo3");
    EXPECT_EQ (toolbar.getMaximizeButton().getIcon(), "maximize");
    EXPECT_EQ (toolbar.getPowerSlider().getMainParameter(), &f.frame->getPower());
    EXPECT_EQ (toolbar.getHelpSlider().getMainParameter(), &f.frame->getShowHelp());
    EXPECT_EQ (toolbar.getHistoryBar().getHistory(), &f.frame->getHistory());
    EXPECT_EQ (toolbar.findChildWithID ("GlobalSettings"), &toolbar.getSettingsButton());
    EXPECT_EQ (toolbar.findChildWithID ("AboutButton"), &toolbar.getAboutButton());
}

TEST (FrameToolbarTest, buttonTooltipsComeFromTheFramesTexts)
{
    FrameWithProduct f;
    auto* texts = Translate::getInstance();
    // The text table belongs to a singleton that other tests share, so it is put back as soon as
    // the toolbar is built. The tooltips checked afterwards still carry the temporary texts, which
    // shows that they are taken when the toolbar is created and not looked up later.
    const auto saved = texts->getTable();
    texts->setTable (juce::JSON::parse (R"({"frame": {"15": "about this product", "16": "settings of the product"}})"));
    std::unique_ptr<FrameToolbar> toolbar (f.product->createToolbar());
    texts->setTable (saved);

    EXPECT_EQ (toolbar->getAboutButton().getTooltip(), "about this product");
    EXPECT_EQ (toolbar->getSettingsButton().getTooltip(), "settings of the product");
}

TEST (FrameToolbarTest, settingsButtonOpensAndClosesThePanelOverTheProductArea)
{
    FrameWithProduct f;
    EditorHost host (*f.frame, 900, 500);
    auto& toolbar = host.adopt (f.product->createToolbar());
    host.showOnDesktop();
    auto& button = toolbar.getSettingsButton();
    // Taken before the click, as the baseline for the count of accent-coloured pixels below.
    const auto offPixels = snapshot (button);

    DesktopGesture gesture (host);
    gesture.click (button, centreOf (button));

    // The cast gives null both for an empty slot and for any other kind of component, so the
    // assertion after it covers both before the panel is used.
    auto* panel = dynamic_cast<juce::PropertyPanel*> (modalComponent (*f.frame));
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel, toolbar.getSettingsPanel());
    EXPECT_EQ (panel->getComponentID(), "AdvancedSettings");
    EXPECT_EQ (host.getSlotOwner(), f.product);
    EXPECT_EQ (host.getBackdrop().getBounds(), host.main.getBounds()) << "over the product area";
    // Subtracting the host's screen position brings the panel's bounds into the host's
    // coordinates, the ones main.getBounds() uses.
    EXPECT_TRUE (host.main.getBounds().contains (panel->getScreenBounds() - host.getScreenPosition()));
    EXPECT_FALSE (panel->isOpaque());
    EXPECT_GT (panel->getTotalContentHeight(), 0) << "the product's settings rows";
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (toolbar.isSettingsPanelOpen());

    // The toggle shows: the icon turns to the accent colour.
    const auto accent = BriskoLook::getInstance()->accentColour;
    EXPECT_GT (countPixelsNear (snapshot (button), accent, button.getLocalBounds(), 8),
               countPixelsNear (offPixels, accent, button.getLocalBounds(), 8) + 10);

    // A SafePointer turns null when its component is deleted, so the check after the second click
    // proves that closing destroys the panel and does not merely hide it.
    juce::Component::SafePointer<juce::Component> shown (panel);
    gesture.click (button, centreOf (button));
    EXPECT_EQ (modalComponent (*f.frame), nullptr);
    EXPECT_EQ (shown.getComponent(), nullptr);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (toolbar.isSettingsPanelOpen());
}

TEST (FrameToolbarTest, toggleFollowsThePanelThatReplacedTheSettings)
{
    FrameWithProduct f;
    EditorHost host (*f.frame, 900, 500);
    auto& toolbar = host.adopt (f.product->createToolbar());
    host.showOnDesktop();
    auto& button = toolbar.getSettingsButton();
    DesktopGesture gesture (host);

    gesture.click (button, centreOf (button));
    ASSERT_TRUE (button.getToggleState());

    FindelFileList list;
    FileReciever receiver;
    list.add (new FindelFile (&receiver));
    // The dialog goes into the same slot as the settings panel and pushes it out, without the
    // toolbar's button being involved.
    list.showDialog (LayoutSlotProvider::findProvider (&host));
    ASSERT_NE (list.getDialog(), nullptr);
    EXPECT_EQ (toolbar.getSettingsPanel(), nullptr) << "the slot deleted the panel it replaced";
    // The toggle is not corrected at the moment of the replacement but by a later check, so
    // messages have to run before it can be read.
    EXPECT_TRUE (pumpUntil ([&] { return !button.getToggleState(); }, 2000));

    // One click opens the panel again; it does not close the missing-file dialog's slot.
    gesture.click (button, centreOf (button));
    auto* panel = dynamic_cast<juce::PropertyPanel*> (modalComponent (*f.frame));
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getComponentID(), "AdvancedSettings");
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (list.getDialog(), nullptr);

    // Gives a check still pending from the replacement time to run; it must judge by the panel
    // that is open now and not switch the toggle off.
    pumpMessages (30);
    EXPECT_TRUE (button.getToggleState()) << "a late check still sees the panel";
}

TEST (FrameToolbarTest, aNewToolbarTakesTheToggleFromTheSlot)
{
    // The store keeps an open panel across an editor rebuild.
    FrameWithProduct f;
    {
        // The inner scope destroys this host and its toolbar while the frame lives on, as when a
        // host closes the editor window.
        EditorHost host (*f.frame, 900, 500);
        auto& toolbar = host.adopt (f.product->createToolbar());
        toolbar.buttonClicked (&toolbar.getSettingsButton());
        ASSERT_NE (modalComponent (*f.frame), nullptr);
    }

    EditorHost host (*f.frame, 900, 500);
    auto& toolbar = host.adopt (f.product->createToolbar());
    // The new toolbar has had no click, so its toggle can only come from the panel found in the
    // slot. If it stayed off, the button would be out of step with the panel it is about to close.
    host.restoreOverlays();
    EXPECT_TRUE (toolbar.getSettingsButton().getToggleState());

    toolbar.buttonClicked (&toolbar.getSettingsButton());
    EXPECT_EQ (modalComponent (*f.frame), nullptr);
    EXPECT_FALSE (toolbar.getSettingsButton().getToggleState());

    // Outside any slot provider the button only flips.
    juce::Component loose;
    // Adding the toolbar to another parent takes it out of the host, and with that away from the
    // slot provider above it.
    loose.addAndMakeVisible (toolbar);
    toolbar.buttonClicked (&toolbar.getSettingsButton());
    EXPECT_TRUE (toolbar.getSettingsButton().getToggleState());
    EXPECT_EQ (modalComponent (*f.frame), nullptr);
    toolbar.buttonClicked (&toolbar.getSettingsButton());
    EXPECT_FALSE (toolbar.getSettingsButton().getToggleState());
    loose.removeChildComponent (&toolbar);
}

TEST (FrameToolbarTest, aboutButtonRequestsTheOverlay)
{
    FrameWithProduct f;
    EditorHost host (*f.frame, 900, 500);
    auto& toolbar = host.adopt (f.product->createToolbar());
    host.showOnDesktop();
    // Counting starts just before the click, so changes sent while the toolbar was being built are
    // less likely to be mistaken for the request.
    ChangeCounter changes (*f.frame);

    DesktopGesture gesture (host);
    gesture.click (toolbar.getAboutButton(), centreOf (toolbar.getAboutButton()));
    EXPECT_TRUE (f.frame->isAboutOverlayRequested());
    // The flag is read straight after the click, while the listener is told through the message
    // loop and has to be waited for.
    EXPECT_TRUE (pumpUntil ([&] { return changes.count > 0; }, 2000));
}

TEST (FrameToolbarTest, maximizeEntersAndLeavesKioskModeWithTheEditor)
{
    FrameWithProduct f;
    // The constructor of juce::AudioProcessorEditor is protected, so a subclass is needed to
    // create one. The frame serves as its processor and must outlive it, which the order of
    // declaration ensures.
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (OrboFrame& frame)
            : juce::AudioProcessorEditor (frame)
        {
        }
    };

    // The nesting is window, editor, host, toolbar. The button has to find the editor among its
    // parents and skip the host in between.
    juce::Component window;
    window.setSize (900, 500);
    Editor editor (*f.frame);
    editor.setSize (900, 500);
    window.addAndMakeVisible (editor);
    EditorHost host (*f.frame, 900, 500);
    editor.addAndMakeVisible (host);
    auto& toolbar = host.adopt (f.product->createToolbar());
    window.addToDesktop (0);
    window.setVisible (true);

    toolbar.buttonClicked (&toolbar.getMaximizeButton());
    // The editor itself becomes the kiosk component, not the window around it, so it has to leave
    // its parent and become a desktop window of its own.
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), &editor);
    EXPECT_TRUE (editor.isOnDesktop());

    toolbar.buttonClicked (&toolbar.getMaximizeButton());
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    EXPECT_FALSE (editor.isOnDesktop());
    // Leaving kiosk mode must undo that move: without its old parent the editor would be left
    // neither on the desktop nor in the plug-in window.
    EXPECT_EQ (editor.getParentComponent(), &window);
    EXPECT_TRUE (editor.isVisible());

    // Without an editor above it the button does nothing.
    juce::Component loose;
    loose.addAndMakeVisible (toolbar);
    toolbar.buttonClicked (&toolbar.getMaximizeButton());
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    loose.removeChildComponent (&toolbar);
}

TEST (FrameToolbarTest, aToolbarWhoseFrameIsGoneDrawsAndIgnoresClicks)
{
    for (bool presets : {false, true})
        for (auto place : {"loose", "in an editor", "in an editor, panel open"})
        {
            SCOPED_TRACE (juce::String (presets ? "with presets, " : "without, ") + place);
            const juce::String where (place);
            // Held by pointer so that the frame can be destroyed in the middle of the test while
            // the host and the toolbar declared after it live on.
            auto f = std::make_unique<FrameWithProduct> (presets);
            // The open panel lives in the frame's store, which goes with the frame.
            EditorHost host (*f->frame, 383, 300);
            auto& toolbar = host.adopt (f->product->createToolbar());
            juce::Component loose;
            if (where == "loose")
            {
                loose.setSize (383, 100);
                loose.addAndMakeVisible (toolbar);
            }
            if (where.endsWith ("panel open"))
            {
                toolbar.buttonClicked (&toolbar.getSettingsButton());
                ASSERT_NE (toolbar.getSettingsPanel(), nullptr);
            }

            // The frame is deleted inside the callback, so the painting and clicking that follow
            // meet a toolbar whose frame pointer has already turned null.
            paintAndClickAfter (toolbar, [&] { f.reset(); });
            EXPECT_EQ (toolbar.getFrame(), nullptr);

            // triggerClick only posts a message, so the clicks take effect while messages are
            // pumped below, well after the frame has gone.
            for (juce::Button* b : {static_cast<juce::Button*> (&toolbar.getSettingsButton()),
                                    static_cast<juce::Button*> (&toolbar.getAboutButton()),
                                    static_cast<juce::Button*> (&toolbar.getMaximizeButton()),
                                    static_cast<juce::Button*> (&toolbar.getHistoryBar().undoButton),
                                    static_cast<juce::Button*> (&toolbar.getHistoryBar().clearButton)})
                b->triggerClick();

            pumpMessages (20);
            // The callback is called with a null source, so it may rely neither on the sender nor
            // on the frame.
            toolbar.changeListenerCallback (nullptr);
            // The new size forces a layout without a frame; with presets it also goes from the two
            // rows of width 383 to the one row of 900.
            toolbar.setSize (900, 28);
            EXPECT_FALSE (toolbar.isSettingsPanelOpen());
            EXPECT_FALSE (toolbar.getSettingsButton().getToggleState());
            EXPECT_EQ (toolbar.getSettingsPanel(), nullptr);
            snapshot (host);
            loose.removeChildComponent (&toolbar);
        }
}

TEST (FrameToolbarTest, aProductThatReplacedTheOneOfTheOpenPanelGetsAPanelOfItsOwn)
{
    FrameWithProduct f;
    EditorHost host (*f.frame, 900, 300);
    auto& toolbar = host.adopt (f.product->createToolbar());
    toolbar.buttonClicked (&toolbar.getSettingsButton());
    juce::Component::SafePointer<juce::PropertyPanel> oldPanel (toolbar.getSettingsPanel());
    ASSERT_NE (oldPanel, nullptr);

    // Creating a product on the frame puts it in the place of the earlier one, so f.product must
    // not be used from here on. The toolbar stays the same and still has the earlier product's
    // panel open.
    auto* next = new TestProduct (*f.frame, false);
    // With an unchanged product this second click would close the panel. Here it has to drop the
    // old panel and open one for the new product, and the toggle stays on.
    toolbar.buttonClicked (&toolbar.getSettingsButton());
    EXPECT_EQ (host.getSlotOwner(), next);
    EXPECT_EQ (oldPanel, nullptr) << "the gone product's rows were shown again";
    ASSERT_NE (toolbar.getSettingsPanel(), nullptr);
    EXPECT_EQ (modalComponent (*f.frame), toolbar.getSettingsPanel());
    EXPECT_TRUE (toolbar.getSettingsButton().getToggleState());
}
