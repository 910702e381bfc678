/*
 * Drives an editor built on a frame and a test product, and checks layout, help display, keyboard
 * commands, stored state, saving and teardown through what a user or host would see. Tests use the
 * fixture to make a product first and an editor second, because the editor takes its toolbar, main
 * area and status bar from the product the frame holds. Tests that need real mouse or key events
 * then move the editor into a desktop window, which takes over its ownership. Changes that reach
 * the editor through messages or timers are polled with a time limit instead of being checked at
 * once. The editor has to be gone before its frame, and the teardown code keeps to that order.
 */
#include "TestDataFolders.h"
#include "TestHelpers.h"
#include "TestProduct.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include <Orbolib/frame/DocTool.h>
#include <Orbolib/frame/FrameToolbar.h>
#include <Orbolib/frame/OrboFrameGUI.h>
#include <Orbolib/frame/RichTextComp.h>
#include <Orbolib/gui/BriskoLook.h>
#include <Orbolib/gui/ParameterAnalyzer.h>
#include <Orbolib/gui/ToolbarSlider.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
/** A button with a tooltip, optionally holding a child that is a tooltip client of its own. */
struct TipButton : juce::TextButton
{
    // With an empty id the button has no help key, so the help shown over it has to come from its
    // tooltip or from a parent's key.
    TipButton (const juce::String& id, const juce::String& tip)
    {
        setComponentID (id);
        setTooltip (tip);
    }
};

/** The main area of the help tests: a button whose ID is a help key (with a child without a
    key), and far from it a button with only a tooltip. */
struct HelpPanel : juce::Component
{
    HelpPanel()
    {
        addAndMakeVisible (keyed);
        // Being a child of the keyed button is what matters here: moving onto this one stays
        // inside the same help component, although it has a tooltip of its own.
        keyed.addAndMakeVisible (inner);
        addAndMakeVisible (plain);
        addAndMakeVisible (wide);
        addAndMakeVisible (noted);
    }

    void resized() override
    {
        keyed.setBounds (10, 10, 120, 60);
        // Covers x 60 to 99 and y 20 to 49 of the keyed button, so test points such as (5, 5) and
        // (20, 50) hit the parent and not this child.
        inner.setBounds (60, 20, 40, 30);
        // Offsets from the bottom right corner keep these three in one row: at a width of 900 they
        // start at x = 770, 640 and 510, which leaves points such as (300, 200) free as a neutral
        // place for the mouse.
        plain.setBounds (getWidth() - 130, getHeight() - 70, 120, 60);
        wide.setBounds (getWidth() - 260, getHeight() - 70, 120, 60);
        noted.setBounds (getWidth() - 390, getHeight() - 70, 120, 60);
    }

    TipButton keyed{"keyed", "keyed tip"};
    TipButton inner{"", "inner tip"};
    TipButton plain{"", "short tip"};
    // 24 characters repeated 20 times make 480, too many for a status bar 900 pixels wide.
    TipButton wide{"", juce::String::repeatedString ("a much too long tooltip ", 20)};
    TipButton noted{"noted", "noted tip"};
};

class HelpProduct : public TestProduct
{
public:
    using TestProduct::TestProduct;

    juce::Component* createMainComponent() override { return new HelpPanel(); }
};

/** An edit of the product's content as one undoable action. */
struct ContentChange : juce::UndoableAction
{
    ContentChange (TestProduct& p, juce::String v)
        : product (p)
        , value (std::move (v))
    {
    }

    bool perform() override { return swap(); }
    bool undo() override { return swap(); }

    // One exchange serves both directions: with content "a" and value "b", performing leaves
    // content "b" and keeps "a" here, and undoing puts "a" back. This holds as long as perform and
    // undo alternate, which is how an undo history calls them.
    bool swap()
    {
        std::swap (product.content, value);
        return true;
    }

    // A reference, so the product must still exist whenever the history runs this action.
    TestProduct& product;
    juce::String value;
};

/** A product without a toolbar of its own. */
class NoToolbarProduct : public TestProduct
{
public:
    using TestProduct::TestProduct;

    // Null stands for "no toolbar"; the editor then gives that room to the main area.
    FrameToolbar* createToolbar() override { return nullptr; }
};

/** A product whose main area keeps the aspect of 800 x 400. */
class FixedAspectProduct : public TestProduct
{
public:
    using TestProduct::TestProduct;

    bool hasFixedAspectRatio() const override { return true; }
    // The 2:1 ratio sets the main area's height, and the 800 x 400 size also decides how large a
    // new editor opens.
    juce::Rectangle<float> getAspectRatioBounds() const override { return {0.0f, 0.0f, 800.0f, 400.0f}; }
};

/** Marks the process as a standalone application before the application base is made. */
struct StandaloneMark
{
    // JUCE takes a process for a standalone application when this function pointer is set, and the
    // application base asserts that on construction. The function itself is not meant to create
    // anything, so returning null is enough.
    StandaloneMark()
        : previous (std::exchange (juce::JUCEApplicationBase::createInstance,
                                   []() -> juce::JUCEApplicationBase* { return nullptr; }))
    {
    }
    // Bases are destroyed in reverse order, so the application base is already gone when the old
    // pointer comes back and later tests see the process as it was.
    ~StandaloneMark() { juce::JUCEApplicationBase::createInstance = previous; }

    juce::JUCEApplicationBase::CreateInstanceFunction previous;
};

/** The application instance of a standalone, for as long as it lives; it records quit requests. */
struct QuittingApplication : StandaloneMark, juce::JUCEApplicationBase
{

    const juce::String getApplicationName() override { return "app"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    // Counts the request and keeps running, so a test can look at the session after "quit".
    void systemRequestedQuit() override { ++quitRequests; }
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    int quitRequests = 0;
};

/** A desktop window the editor is placed in, so that gestures go through the peer. */
struct HostWindow : juce::Component
{
    // The content becomes child 0, which is where placeOnDesktop looks for it. Style flags of 0
    // give a plain window without a title bar, so the content's coordinates start at the window's
    // own corner.
    explicit HostWindow (juce::Component& content, int w = 1100, int h = 800)
    {
        setBounds (30, 30, w, h);
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }
    ~HostWindow() override
    {
        // Deletes the content too, so no other owner may hold it by now. A test's local window
        // goes before the fixture's destructor runs, which makes the editor die before its frame.
        deleteAllChildren();
        removeFromDesktop();
    }
};

class OrboFrameGUITest : public ::testing::Test
{
protected:
    // Members are initialised before this body, so the folders and the frame exist already; the
    // help file is in place before a test makes its product. A "#key/title" line opens an entry
    // and the lines after it are its text. The 880 characters for "keyed" overflow the status bar,
    // while "noted help" fits.
    OrboFrameGUITest()
    {
        folders.common.getChildFile ("Testprod").createDirectory();
        folders.common.getChildFile ("Testprod/help.txt")
            .replaceWithText ("#keyed/Keyed title\n" + juce::String::repeatedString ("help words ", 80) +
                              "\n#noted/Noted\nnoted help\n");
    }

    // The editor works on a reference to the frame and has to go first. When the editor was handed
    // to a window, the first reset finds null and does nothing.
    ~OrboFrameGUITest() override
    {
        editor.reset();
        frame.reset();
    }

    // The product is tied to the frame through its constructor, and the fixture keeps a plain
    // pointer that it does not delete. Calling this again on the same frame replaces the product,
    // and `product` then points to the new one.
    template <class P = TestProduct> P& makeProduct (bool withPresetList = false)
    {
        auto* p = new P (*frame, withPresetList);
        product = p;
        return *p;
    }

    // Needs a product in the frame to have parts to show. A test that swaps the frame must have no
    // editor left in `editor`, since that one would still refer to the old frame.
    OrboFrameGUI& makeEditor()
    {
        editor = std::make_unique<OrboFrameGUI> (*frame);
        return *editor;
    }

    /** One "add item" transaction that changes the product's content. */
    void addItem (const juce::String& value = "edited")
    {
        // A new transaction per call makes two calls two undo steps; without it they would merge
        // into one. The name comes back in the undo command's text as "undo: add item".
        frame->getHistory().beginNewTransaction ("add item");
        // The history takes ownership of the action.
        frame->getHistory().perform (new ContentChange (*product, value));
    }

    /** The editor in a window of its own on the desktop, at the given size. */
    std::unique_ptr<HostWindow> placeOnDesktop (int w, int h)
    {
        // The window is 100 pixels larger than the editor in both directions, which leaves room to
        // drag the editor's border outwards.
        auto host = std::make_unique<HostWindow> (*editor, w + 100, h + 100);
        // Giving up the pointer prevents a double delete. From here on a test reaches the editor
        // through `owned`, as `editor` is null.
        editor.release(); // the window deletes its children
        owned = dynamic_cast<OrboFrameGUI*> (host->getChildComponent (0));
        owned->setBounds (0, 0, w, h);
        return host;
    }

    // Declared first and so destroyed last, after the frame and the editor that use the folders.
    TestDataFolders folders;
    std::unique_ptr<OrboFrame> frame = std::make_unique<OrboFrame>();
    TestProduct* product = nullptr;
    std::unique_ptr<OrboFrameGUI> editor;
    // Set by placeOnDesktop and valid only while the window it returned is alive.
    OrboFrameGUI* owned = nullptr;
};

// Searches depth first, starting with the root itself, and answers the first match or null. JUCE's
// own findChildWithID looks at direct children only, which would miss buttons inside the toolbar.
juce::Component* findWithID (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* c : root.getChildren())
        if (auto* found = findWithID (*c, id))
            return found;
    return nullptr;
}
} // namespace

TEST (OrboFrameGUISizes, statusBarHeightFollowsTheReferenceWidth)
{
    // The widths sit on both sides of each step: 301 gives 28 but 300 gives 48, 201 gives 48 but
    // 200 gives 72, and 151 gives 72 but 150 gives 96. Zero and negative widths count as "not laid
    // out yet" and get the normal 28 instead of the tallest bar.
    const struct
    {
        int width, height;
    } cases[] = {{0, 28},   {-5, 28},  {301, 28}, {900, 28}, {300, 48},
                 {201, 48}, {200, 72}, {151, 72}, {150, 96}};

    for (const auto& c : cases)
        EXPECT_EQ (OrboFrameGUI::getStatusBarHeightFor (c.width), c.height) << "width " << c.width;
}

TEST (OrboFrameGUISizes, popupWidthIsAThirdWithinLimits)
{
    // The rows fit a third of the width, at least 300, and then at most four fifths of the editor:
    // 1200 / 3 = 400, 375 / 3 = 125 is raised to 300, and at 300 the cap of 240 wins over the
    // minimum. The cap has to come last, or width 0 would give 300.
    const struct
    {
        int editorWidth, popupWidth;
    } cases[] = {{900, 300}, {375, 300}, {1200, 400}, {300, 240}, {0, 0}};

    for (const auto& c : cases)
        EXPECT_EQ (OrboFrameGUI::getPopupWidthFor (c.editorWidth), c.popupWidth)
            << "editor " << c.editorWidth;
}

TEST_F (OrboFrameGUITest, theFrameAnswersTheEditorWithItsNamedParts)
{
    makeProduct();
    // Goes through the frame's factory, as a host does, where makeEditor calls the constructor
    // directly.
    editor.reset (dynamic_cast<OrboFrameGUI*> (frame->createEditor()));
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getComponentID(), "UI");
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 556);
    for (auto* id : {"InlineHelpBar", "GlobalSettings", "AboutButton", "UndoButton"})
        EXPECT_NE (findWithID (*editor, id), nullptr) << id;

    ASSERT_NE (editor->getToolbar(), nullptr);
    ASSERT_NE (editor->getMainComponent(), nullptr);
    ASSERT_NE (editor->getStatusBar(), nullptr);
    EXPECT_EQ (editor->getStatusBar()->getComponentID(), "InlineHelpBar");
    EXPECT_EQ (editor->getStatusBar()->getHeight(), 28);

    // The order is top to bottom, and the position checks further down rely on it: index 0 is the
    // toolbar, 1 the main area, 2 the status bar.
    const juce::Rectangle<int> areas[] = {editor->getToolbar()->getBounds(),
                                          editor->getMainComponent()->getBounds(),
                                          editor->getStatusBar()->getBounds()};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (editor->getLocalBounds().contains (areas[i])) << i;
        EXPECT_FALSE (areas[i].isEmpty()) << i;
        for (int j = i + 1; j < 3; ++j)
            EXPECT_FALSE (areas[i].intersects (areas[j])) << i << "/" << j;
    }
    EXPECT_EQ (areas[0].getY(), 0);
    EXPECT_EQ (areas[2].getBottom(), 556);
    // Main area and status bar meet without a gap, here at 556 - 28 = 528.
    EXPECT_EQ (areas[1].getBottom(), areas[2].getY());
}

TEST_F (OrboFrameGUITest, aNewEditorTakesTheStoredSizeEvenBelowTheMinimum)
{
    makeProduct();
    const struct
    {
        int w, h;
    } cases[] = {{1000, 700}, {500, 300}, {900, 556}};

    for (const auto& c : cases)
    {
        // The size travels inside the frame's state, so the test edits a saved state and restores
        // it before the editor opens.
        auto state = frame->createStateXml();
        state->setAttribute ("guiw", c.w);
        state->setAttribute ("guih", c.h);
        frame->setStateFromXml (*state);

        auto& e = makeEditor();
        EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h)) << c.w;
        // A stored 500 x 300 opens as it is, although the minimum is 900: the limits bind later
        // resizing by the user and do not correct a restored size.
        EXPECT_EQ (e.getSizeLimits().getMinimumWidth(), 900) << "the limits act from the first layout on";
        // Opening the editor must not write a clamped size back into the state.
        EXPECT_EQ (frame->createStateXml()->getIntAttribute ("guiw"), c.w);
        // Closing it here makes the next size apply to a newly opened editor and not to one that
        // is already laid out.
        editor.reset();
    }
}

TEST_F (OrboFrameGUITest, statusBarKeepsAHeightAtWidthZeroAndGrowsWhenNarrow)
{
    makeProduct();
    auto& e = makeEditor();

    const struct
    {
        int width, statusHeight;
    } cases[] = {{0, 28}, {250, 48}, {301, 28}, {1200, 28}};

    for (const auto& c : cases)
    {
        // setSize does not pass through the size limits, so widths below the minimum of 900 can be
        // reached here.
        e.setSize (c.width, 600);
        EXPECT_EQ (e.getStatusBar()->getHeight(), c.statusHeight) << "width " << c.width;
        EXPECT_EQ (e.getStatusBar()->getBottom(), 600) << "width " << c.width;
    }
}

TEST_F (OrboFrameGUITest, toolbarHeightFollowsTheToolbarsRowRule)
{
    // 383 and 384 lie on the two sides of the row rule: a toolbar with a preset bar breaks into a
    // second row below 384 and grows from 28 to 57. Without a preset bar it stays at one row, even
    // at 200.
    const struct
    {
        bool presetBar;
        int width, height;
    } cases[] = {{true, 383, 57}, {true, 384, 28}, {true, 900, 28}, {false, 383, 28}, {false, 200, 28}};

    for (const auto& c : cases)
    {
        // The editor refers to the frame that the next line replaces, so it is destroyed first.
        editor.reset();
        frame = std::make_unique<OrboFrame>();
        makeProduct (c.presetBar);
        auto& e = makeEditor();
        e.setSize (c.width, 700);

        ASSERT_NE (e.getToolbar(), nullptr);
        EXPECT_EQ (e.getToolbar()->getHeight(), c.height) << c.presetBar << " " << c.width;
        EXPECT_EQ (e.getMainComponent()->getY(), c.height) << c.presetBar << " " << c.width;
    }
}

TEST_F (OrboFrameGUITest, withoutAToolbarTheMainAreaStartsAtTheTop)
{
    makeProduct<NoToolbarProduct>();
    auto& e = makeEditor();
    EXPECT_EQ (e.getToolbar(), nullptr);
    // The main area gets the toolbar's room too: 556 minus the status bar's 28 leaves 528.
    EXPECT_EQ (e.getMainComponent()->getBounds(), juce::Rectangle<int> (0, 0, 900, 556 - 28));
    // Paints once, since painting must also cope with the null toolbar.
    snapshot (e);
}

TEST_F (OrboFrameGUITest, powerOffVeilsEverythingAndOnRemovesTheVeil)
{
    makeProduct();
    auto& e = makeEditor();
    const auto inMain = e.getMainComponent()->getBounds().getCentre();
    const auto inStatus = e.getStatusBar()->getBounds().getCentre();

    const auto before = snapshot (e);
    // At an alpha of 0.75 a quarter of the picture remains: a channel of 200 under a veil channel
    // of 20 ends near 50 + 15 = 65. Colours are rounded to 8 bits, hence the tolerance of 3 in the
    // comparisons.
    const auto veil = BriskoLook::getInstance()->baseColour.withMultipliedBrightness (0.5f).withAlpha (0.75f);

    frame->getPower().setValue (0.0);
    // The editor follows the parameter through messages, so the picture is taken again until it
    // matches or time runs out.
    ASSERT_TRUE (pumpUntil (
        [&] {
            return isNear (colourAt (snapshot (e), inMain), colourAt (before, inMain).overlaidWith (veil), 3);
        },
        3000));
    const auto veiled = snapshot (e);
    // The same veil has to lie over the status bar, not just over the main area.
    EXPECT_TRUE (isNear (colourAt (veiled, inStatus), colourAt (before, inStatus).overlaidWith (veil), 3));

    frame->getPower().setValue (1.0);
    // Compared exactly, without a tolerance, because no trace of the veil may remain.
    ASSERT_TRUE (
        pumpUntil ([&] { return colourAt (snapshot (e), inMain) == colourAt (before, inMain); }, 3000));
}

TEST_F (OrboFrameGUITest, borderDragStopsAtTheMinimumAndTheStateKeepsTheSize)
{
    makeProduct();
    makeEditor();
    auto host = placeOnDesktop (1000, 700);
    auto& e = *owned;
    ASSERT_EQ (e.getWidth(), 1000);

    {
        DesktopGesture gesture (e);
        // Two pixels inside the bottom right corner of 1000 x 700, where the resizer takes the
        // mouse. The drag asks for 600 x 300 and is held at 900 x 556.
        gesture.press (e, {998, 698});
        gesture.dragBy (-400, -400);
        gesture.release();
    }

    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 556);
    const auto state = frame->createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("guiw"), 900);
    EXPECT_EQ (state->getIntAttribute ("guih"), 556);

    {
        DesktopGesture gesture (e);
        // The corner has moved with the first drag, so the grip is now near (900, 556). Dragging
        // by (50, 30) gives 950 x 586, which shows that the limits block shrinking but not
        // growing.
        gesture.press (e, {898, 554});
        gesture.dragBy (50, 30);
        gesture.release();
    }
    EXPECT_EQ (frame->createStateXml()->getIntAttribute ("guiw"), 950);
    EXPECT_EQ (frame->createStateXml()->getIntAttribute ("guih"), 586);
}

TEST_F (OrboFrameGUITest, helpPopupOpensWithShowHelpOrCtrlAltAndStaysWithinOneHelpComponent)
{
    makeProduct<HelpProduct>();
    makeEditor();
    auto host = placeOnDesktop (900, 600);
    auto& e = *owned;
    auto& panel = *dynamic_cast<HelpPanel*> (e.getMainComponent());
    const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);

    DesktopGesture gesture (e);
    // Hovering alone must not open the popup while showHelp is off; the next step differs by the
    // held keys.
    gesture.moveTo (panel.keyed, {5, 5});
    EXPECT_EQ (e.getHelpPopup(), nullptr) << "showHelp is off";

    // A press without buttons is a move with the keys held.
    gesture.press (panel.keyed, {6, 6}, ctrlAlt);
    ASSERT_NE (e.getHelpPopup(), nullptr);
    EXPECT_EQ (e.getPopupTarget(), &panel.keyed);
    ASSERT_NE (e.getPopupText(), nullptr);
    EXPECT_EQ (e.getPopupText()->getMaximumWidth(), 300);
    EXPECT_LE (e.getPopupText()->getWidth(), 300);
    EXPECT_GT (e.getPopupText()->getWidth(), 200) << "the long help text fills the width";
    EXPECT_TRUE (e.isParentOf (e.getHelpPopup()));
    // The popup is a child of the editor, so the target's bounds are converted to the editor's
    // coordinates before the two are compared.
    const auto targetArea = e.getLocalArea (&panel.keyed, panel.keyed.getLocalBounds());
    EXPECT_TRUE (e.getLocalBounds().contains (e.getHelpPopup()->getBounds()));
    // The box's margin and arrow tip reach a few pixels over the target's edge.
    EXPECT_FALSE (e.getHelpPopup()->getBounds().intersects (targetArea.reduced (8)))
        << "it points at the target, not over it";

    // A rebuilt popup may take the freed one's address: the safe pointer tells them apart.
    juce::Component::SafePointer<juce::CallOutBox> popup (e.getHelpPopup());
    // Still on the keyed button but outside its child: the popup has to be the same object, not a
    // new one with the same text.
    gesture.moveTo (panel.keyed, {20, 50});
    EXPECT_EQ (e.getHelpPopup(), popup.getComponent());
    gesture.moveTo (panel.inner, {5, 5});
    EXPECT_EQ (e.getHelpPopup(), popup.getComponent()) << "a child without a key of its own keeps the popup";

    // Alt alone keeps the popup over a component without help; without keys it goes.
    gesture.press (panel, {400, 300}, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_NE (popup.getComponent(), nullptr);
    EXPECT_EQ (e.getHelpPopup(), popup.getComponent());
    gesture.press (panel, {401, 300}, {});
    EXPECT_EQ (e.getHelpPopup(), nullptr);
    EXPECT_EQ (e.getPopupTarget(), nullptr);

    // The parameter replaces the keys: the same kind of plain move that did nothing at the start
    // now opens the popup.
    frame->getShowHelp().setValue (1.0);
    gesture.moveTo (panel.keyed, {8, 8});
    EXPECT_NE (e.getHelpPopup(), nullptr) << "showHelp on needs no keys";
}

TEST_F (OrboFrameGUITest, statusBarShowsHelpAfterTheDelay)
{
    makeProduct<HelpProduct>();
    // Given in seconds, so this is 50 ms; set before the editor is made.
    product->getHelpDelay().setValue (0.05);
    makeEditor();
    auto host = placeOnDesktop (900, 600);
    auto& e = *owned;
    auto& panel = *dynamic_cast<HelpPanel*> (e.getMainComponent());
    const auto labelText = [&]
    {
        auto* label = dynamic_cast<juce::Label*> (e.getStatusBar()->getChildComponent (0));
        return label != nullptr ? label->getText().trim() : juce::String ("<none>");
    };

    // The help file's text comes before the tooltip; a text wider than the bar shows as "...".
    const struct
    {
        juce::Component* component;
        juce::String expected;
    } cases[] = {{&panel.plain, "short tip"},
                 {&panel.noted, "noted help"},
                 {&panel.wide, "..."},
                 {&panel.keyed, "..."},
                 {&panel.plain, "short tip"}};

    DesktopGesture gesture (e);
    for (const auto& c : cases)
    {
        // A stop over the free part of the panel makes the following move a fresh entry into the
        // component, also when the same one is visited again.
        gesture.moveTo (panel, {300, 200});
        const auto before = labelText();
        gesture.moveTo (*c.component, {3, 3});
        // If the bar already shows the expected text, an early change could not be told from no
        // change, so the check is skipped.
        if (before != c.expected)
            EXPECT_EQ (labelText(), before) << "nothing changes before the delay";
        EXPECT_TRUE (pumpUntil ([&] { return labelText() == c.expected; }, 3000))
            << c.expected << " / " << labelText();
        // New help replaces the old one; a second child would mean that the bar piles up labels.
        ASSERT_EQ (e.getStatusBar()->getNumChildComponents(), 1);
        auto* label = dynamic_cast<juce::Label*> (e.getStatusBar()->getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), e.getStatusBar()->getLocalBounds());
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    }

    // Moving into the bar itself starts nothing: what it shows stays.
    gesture.moveTo (*e.getStatusBar(), {5, 5});
    // Pumps well beyond the 50 ms delay, so that a timer started by the bar itself would have
    // fired and changed the text.
    pumpMessages (120);
    EXPECT_EQ (labelText(), "short tip");
}

TEST_F (OrboFrameGUITest, popupTextWidthFollowsTheEditorWidth)
{
    const struct
    {
        int editorWidth, popupWidth;
    } cases[] = {{900, 300}, {1200, 400}, {300, 240}};

    for (const auto& c : cases)
    {
        // No editor is left on the old frame here: the previous round's window owned it and was
        // destroyed at the end of that round.
        frame = std::make_unique<OrboFrame>();
        makeProduct<HelpProduct>();
        makeEditor();
        auto host = placeOnDesktop (c.editorWidth, 600);
        auto& panel = *dynamic_cast<HelpPanel*> (owned->getMainComponent());

        DesktopGesture gesture (*owned);
        gesture.moveTo (panel, {300, 200});
        gesture.press (
            panel.keyed, {4, 4},
            juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
        ASSERT_NE (owned->getPopupText(), nullptr) << c.editorWidth;
        // The maximum has to match exactly, while the text itself may turn out narrower.
        EXPECT_EQ (owned->getPopupText()->getMaximumWidth(), c.popupWidth) << c.editorWidth;
        EXPECT_LE (owned->getPopupText()->getWidth(), c.popupWidth) << c.editorWidth;
    }
}

TEST_F (OrboFrameGUITest, sliderHelpFillsTheBarAndActivatingItEditsTheValue)
{
    makeProduct();
    product->getHelpDelay().setValue (0.02);
    makeEditor();
    auto host = placeOnDesktop (900, 600);
    auto& e = *owned;
    auto& slider = e.getToolbar()->getPowerSlider();

    DesktopGesture gesture (e);
    gesture.moveTo (*e.getMainComponent(), {300, 200});
    gesture.moveTo (slider, slider.getLocalBounds().getCentre());
    // A slider with a parameter gets an editable row in the bar where other components get a
    // label, and it too appears after the delay.
    ASSERT_TRUE (pumpUntil (
        [&] { return dynamic_cast<ParameterAnalyzer*> (e.getStatusBar()->getChildComponent (0)) != nullptr; },
        3000));
    auto* analyzer = dynamic_cast<ParameterAnalyzer*> (e.getStatusBar()->getChildComponent (0));
    EXPECT_EQ (analyzer->getBounds(), e.getStatusBar()->getLocalBounds());
    ASSERT_NE (analyzer->getSlider(), nullptr);

    // Opening the value's editor sends the hovered slider a mouse exit: the bar keeps the row
    // being typed in (ASan: the row used to be deleted inside its own call).
    e.activateHelp();
    // Comparing the pointer shows that the row survived; a rebuilt row would have lost the text
    // being typed.
    ASSERT_EQ (e.getStatusBar()->getChildComponent (0), analyzer);
    EXPECT_TRUE (analyzer->getSlider()->isBeingEdited());
    // Asking again for the help of the same slider during editing must not rebuild the row either.
    e.showHelpForComponent (&slider);
    EXPECT_EQ (e.getStatusBar()->getChildComponent (0), analyzer);

    analyzer->getSlider()->hideEditor (true);
    EXPECT_FALSE (analyzer->getSlider()->isBeingEdited());

    // Leaving the slider asks for its help to go: the bar is left empty.
    gesture.moveTo (slider, slider.getLocalBounds().getCentre() + juce::Point<int> (1, 0));
    gesture.moveTo (*e.getMainComponent(), {300, 200});
    EXPECT_EQ (e.getStatusBar()->getNumChildComponents(), 0);
    // Nothing is checked afterwards: the call just has to return when the bar holds no row to
    // activate.
    e.activateHelp();
}

TEST_F (OrboFrameGUITest, restoredHelpDelayIsLimitedToTwoSeconds)
{
    makeProduct<HelpProduct>();
    makeEditor();

    // Stored in seconds, read back in milliseconds. Values that are not finite fall back to 500, a
    // huge one is cut to 2000 and a negative one becomes 0. The test on finiteness matters because
    // NaN compares false with both limits.
    const struct
    {
        const char* stored;
        int delay;
    } cases[] = {{"0.5", 500}, {"nan", 500}, {"inf", 500}, {"1e12", 2000}, {"-3", 0}};

    for (const auto& c : cases)
    {
        auto state = frame->createStateXml();
        for (auto* p : state->getChildWithTagNameIterator ("parameter"))
            if (p->getStringAttribute ("name") == "helpDelay")
                p->setAttribute ("value", c.stored);
        frame->setStateFromXml (*state);

        // The editor was open during the restore, so the new delay must reach it without
        // reopening.
        EXPECT_EQ (editor->getHelpDelay(), c.delay) << c.stored;
    }

    auto host = placeOnDesktop (900, 600);
    auto state = frame->createStateXml();
    for (auto* p : state->getChildWithTagNameIterator ("parameter"))
        if (p->getStringAttribute ("name") == "helpDelay")
            p->setAttribute ("value", "1e12");
    frame->setStateFromXml (*state);

    auto& panel = *dynamic_cast<HelpPanel*> (owned->getMainComponent());
    DesktopGesture gesture (*owned);
    gesture.moveTo (panel, {300, 200});
    gesture.moveTo (panel.plain, {3, 3});
    // Hovering started the timer, so its interval shows that the limited value is really used and
    // not just reported. The qualified call names the HelpRenderer part of the editor.
    EXPECT_EQ (owned->HelpRenderer::getTimerInterval(), 2000);
}

TEST_F (OrboFrameGUITest, onlyCommandsWithKeysAreRegistered)
{
    makeProduct();
    // The first five IDs have a default key and are known to the frame even without an editor. The
    // others have none and are not registered, yet IDs 6, 7, 8 and 13 can still be invoked
    // directly on an editor.
    const struct
    {
        int id;
        bool registered;
        juce::KeyPress key;
    } cases[] = {{5, true, juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)},
                 {9, true, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)},
                 {10, true, juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0)},
                 {12, true, juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0)},
                 {15, true, juce::KeyPress (juce::KeyPress::F11Key)},
                 {6, false, {}},
                 {7, false, {}},
                 {8, false, {}},
                 {13, false, {}},
                 {200, false, {}},
                 {201, false, {}}};

    for (const auto& c : cases)
    {
        EXPECT_EQ (frame->getCommandForID (c.id) != nullptr, c.registered) << c.id;
        if (c.registered)
            EXPECT_TRUE (frame->getKeyMappings()->containsMapping (c.id, c.key)) << c.id;
    }
}

TEST_F (OrboFrameGUITest, restoredKeyMappingsSurviveTheEditor)
{
    makeProduct();
    const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::ctrlModifier, 0),
        ctrlU ('u', juce::ModifierKeys::ctrlModifier, 0);
    // Moves command 9 from Ctrl+Z to Ctrl+U. Both halves are checked later, since a restore that
    // merely added keys would bring Ctrl+Z back from the defaults.
    frame->getKeyMappings()->removeKeyPress (ctrlZ);
    frame->getKeyMappings()->addKeyPress (9, ctrlU);
    const auto state = frame->createStateXml();

    // The state is an XML tree of its own, so it outlives the frame it came from.
    frame = std::make_unique<OrboFrame>();
    makeProduct();
    frame->setStateFromXml (*state);
    // Opening an editor must not reset the mappings to their defaults.
    makeEditor();

    EXPECT_TRUE (frame->getKeyMappings()->containsMapping (9, ctrlU));
    EXPECT_FALSE (frame->getKeyMappings()->containsMapping (9, ctrlZ));
}

TEST_F (OrboFrameGUITest, ctrlZInTheWindowUndoesOneTransaction)
{
    makeProduct();
    auto& history = frame->getHistory();
    addItem ("first");
    addItem ("second");

    juce::DocumentWindow window ("editor", juce::Colours::black, 0);
    makeEditor();
    // The fixture keeps ownership; `true` makes the window take the editor's size.
    window.setContentNonOwned (editor.get(), true);
    window.addToDesktop();
    window.setVisible (true);

    juce::ApplicationCommandInfo info (9);
    editor->getCommandInfo (9, info);
    EXPECT_EQ (info.shortName, "undo: add item");
    EXPECT_EQ (info.categoryName, "edit");

    {
        DesktopGesture gesture (window);
        // The key goes in at the window, so this also covers the path from there to the frame's
        // key mappings.
        EXPECT_TRUE (gesture.key (*editor, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    }
    EXPECT_EQ (product->content, "first");
    // Undo and redo are both possible now, which shows that one of the two transactions was undone
    // and not both.
    EXPECT_TRUE (history.canUndo());
    EXPECT_TRUE (history.canRedo());

    // The second argument asks for a synchronous call, so the effect can be checked on the next
    // line.
    EXPECT_TRUE (frame->invokeDirectly (10, false));
    EXPECT_EQ (product->content, "second");

    // The window holds a plain pointer to the editor and has to let go of it before the editor is
    // deleted.
    window.clearContentComponent();
    editor.reset();
    window.removeFromDesktop();
}

TEST_F (OrboFrameGUITest, keyMappingsLeaveTheWindowWithTheEditor)
{
    makeProduct();
    juce::DocumentWindow window ("editor", juce::Colours::black, 0);
    makeEditor();
    window.setContentNonOwned (editor.get(), true);
    window.addToDesktop();
    window.setVisible (true);

    // Takes editor and frame down while the window lives on, in the order of use: window, editor,
    // frame.
    window.clearContentComponent();
    editor.reset();
    frame.reset();

    // With the mappings still listening, this key reaches the deleted frame (ASan).
    juce::TextButton focusable;
    focusable.setSize (100, 30);
    focusable.setWantsKeyboardFocus (true);
    window.setContentNonOwned (&focusable, true);
    {
        DesktopGesture gesture (window);
        EXPECT_FALSE (gesture.key (focusable, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    }
    // The button is declared after the window and so is destroyed before it; the window must not
    // keep a pointer to it.
    window.clearContentComponent();
    window.removeFromDesktop();
}

TEST_F (OrboFrameGUITest, fullScreenTwiceLeavesTheFlag)
{
    makeProduct();
    makeEditor();
    EXPECT_FALSE (frame->isFullScreen());
    // Command 15 toggles, so the same call sets the flag and then clears it.
    EXPECT_TRUE (frame->invokeDirectly (15, false));
    EXPECT_TRUE (frame->isFullScreen());
    EXPECT_TRUE (frame->invokeDirectly (15, false));
    EXPECT_FALSE (frame->isFullScreen());
}

TEST_F (OrboFrameGUITest, commandsThatDoNothingSucceedAndNewClearsTheSession)
{
    makeProduct();
    makeEditor();
    product->content = "kept";
    // Leaves one undoable step, so that a command which clears the history by mistake is noticed.
    addItem();

    // These report success without touching content or history.
    for (auto id : {6, 8, 13})
    {
        EXPECT_TRUE (editor->invokeDirectly (id, false)) << id;
        EXPECT_EQ (product->content, "edited") << id;
        EXPECT_TRUE (frame->getHistory().canUndo()) << id;
    }

    // Command 7 empties both: the old steps would otherwise be undone against content that no
    // longer exists.
    EXPECT_TRUE (editor->invokeDirectly (7, false));
    EXPECT_EQ (product->content, "");
    EXPECT_FALSE (frame->getHistory().canUndo());
}

TEST_F (OrboFrameGUITest, quitWithoutAnApplicationIsInactiveAndClearsNothing)
{
    // A precondition: with an application instance left over from another test, the quit command
    // would be active.
    ASSERT_EQ (juce::JUCEApplicationBase::getInstance(), nullptr);
    makeProduct();
    makeEditor();
    addItem();

    juce::ApplicationCommandInfo info (12);
    editor->getCommandInfo (12, info);
    EXPECT_EQ (info.shortName, "quit");
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    // A disabled command is refused, and the session stays as it was.
    EXPECT_FALSE (frame->invokeDirectly (12, false));
    EXPECT_EQ (product->content, "edited");
    EXPECT_TRUE (frame->getHistory().canUndo());
}

TEST_F (OrboFrameGUITest, quitAsksTheApplicationWhichSavesTheSessionUncleared)
{
    makeProduct();
    makeEditor();
    product->content = "session";
    addItem();

    // Its constructor makes it the process's application instance, which turns the quit command on
    // for an editor that is already open.
    QuittingApplication app;
    juce::ApplicationCommandInfo info (12);
    editor->getCommandInfo (12, info);
    EXPECT_EQ (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    EXPECT_TRUE (frame->invokeDirectly (12, false));
    // The session must still be complete when the application is asked to quit, because saving it
    // comes afterwards.
    EXPECT_EQ (app.quitRequests, 1);
    EXPECT_EQ (product->content, "edited");
    EXPECT_TRUE (frame->getHistory().canUndo());
}

TEST_F (OrboFrameGUITest, fixedAspectProductsSizeTheEditorAndKeepTheMainAspect)
{
    makeProduct<FixedAspectProduct>();
    auto& e = makeEditor();

    // Toolbar (one row at 800) + main + status bar.
    EXPECT_EQ (e.getWidth(), 800);
    EXPECT_EQ (e.getHeight(), 28 + 400 + 28);
    EXPECT_EQ (frame->getEditorHeight(), 456);

    // The main area's height is half the width in each row, whatever height the editor is given.
    const struct
    {
        int width, mainHeight;
    } cases[] = {{800, 400}, {1000, 500}, {400, 200}};

    for (const auto& c : cases)
    {
        e.setSize (c.width, 900);
        EXPECT_EQ (e.getMainComponent()->getHeight(), c.mainHeight) << c.width;
        EXPECT_EQ (e.getMainComponent()->getY(), e.getToolbar()->getHeight()) << c.width;
        // The bars keep their height while the main area scales, so the ratio of the whole editor
        // changes with its width: 800 / 456 is about 1.754, and 1000 / (28 + 28 + 500) about
        // 1.799. The cast keeps this from being an integer division, which would give 1.
        const double expected = c.width / (double)(e.getToolbar()->getHeight() + 28 + c.mainHeight);
        EXPECT_NEAR (e.getSizeLimits().getFixedAspectRatio(), expected, 1e-6) << c.width;
    }
}

TEST_F (OrboFrameGUITest, saveWritesTheProductElementAndReportsAnUnwritableFile)
{
    makeProduct();
    makeEditor();
    product->content = "saved content";
    ErrorAlertCatcher alerts;

    const auto target = folders.user.getChildFile ("export.xml");
    // A plain file used as a parent folder makes a path that cannot be created.
    const auto blocker = folders.user.getChildFile ("plain file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto unwritable = blocker.getChildFile ("export.xml");

    int asked = 0;
    juce::File answer;
    // Stands in for the file dialog. It captures by reference, so assigning `answer` before a
    // command decides what the "user" picks.
    editor->chooseFileToSave = [&]
    {
        ++asked;
        return answer;
    };

    // An empty file means that the dialog was cancelled.
    answer = juce::File();
    EXPECT_TRUE (frame->invokeDirectly (5, false));
    EXPECT_EQ (asked, 1);
    EXPECT_TRUE (alerts.messages.isEmpty()) << "cancel reports nothing";

    answer = target;
    EXPECT_TRUE (frame->invokeDirectly (5, false));
    const auto written = juce::parseXML (target);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "Testprod");
    // The root carries the product's name, and the product's own element is its single child.
    ASSERT_EQ (written->getNumChildElements(), 1);
    EXPECT_EQ (written->getFirstChildElement()->getTagName(), product->getTagName());
    EXPECT_EQ (written->getFirstChildElement()->getStringAttribute ("content"), "saved content");
    EXPECT_TRUE (alerts.messages.isEmpty());

    answer = unwritable;
    // The command still counts as handled; the failure is reported through one alert that names
    // the path.
    EXPECT_TRUE (frame->invokeDirectly (5, false));
    EXPECT_EQ (alerts.messages, juce::StringArray ("could not write: " + unwritable.getFullPathName()));
    EXPECT_FALSE (unwritable.exists());
}

TEST_F (OrboFrameGUITest, aboutButtonShowsTheOverlayAndAClickClosesItForGood)
{
    makeProduct();
    makeEditor();
    auto host = placeOnDesktop (900, 600);
    auto& e = *owned;
    auto* overlay = e.getAboutOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_FALSE (overlay->isVisible());

    auto* about = findWithID (*e.getToolbar(), "AboutButton");
    ASSERT_NE (about, nullptr);
    {
        DesktopGesture gesture (e);
        gesture.click (*about, about->getLocalBounds().getCentre());
    }
    // The overlay is waited for, as the button's click travels through the frame's request flag
    // and messages.
    ASSERT_TRUE (pumpUntil ([&] { return overlay->isVisible(); }, 3000));
    EXPECT_EQ (overlay->getBounds(), e.getLocalBounds());
    auto* text = findWithID (*overlay, "AboutArea");
    ASSERT_NE (text, nullptr);
    EXPECT_TRUE (overlay->getLocalBounds().contains (text->getBounds()));
    EXPECT_GT (text->getWidth(), 0);
    // The topmost component at the centre is the overlay itself and not its text, so a click there
    // reaches it and closes it.
    EXPECT_EQ (e.getComponentAt (e.getLocalBounds().getCentre()), overlay) << "the overlay is on top";

    {
        DesktopGesture gesture (e);
        gesture.click (*overlay, overlay->getLocalBounds().getCentre());
    }
    EXPECT_FALSE (overlay->isVisible());
    // Hiding alone is not enough: a request still set in the frame would bring the overlay back
    // with its next change message, which is what the following step provokes.
    EXPECT_FALSE (frame->isAboutOverlayRequested());

    frame->sendChangeMessage();
    pumpMessages (50);
    EXPECT_FALSE (overlay->isVisible());
}

TEST_F (OrboFrameGUITest, servicesAreFoundFromBelow)
{
    makeProduct();
    auto& e = makeEditor();
    // The lookups start at a component inside the editor and climb through its parents, so content
    // can find its services without knowing the frame.
    auto* inner = e.getMainComponent();
    ASSERT_NE (inner, nullptr);

    EXPECT_EQ (findHistory (inner), &frame->getHistory());
    EXPECT_EQ (&findLock (inner), &frame->getCallbackLock());
    // The cast converts to the interface's own address within the editor, which may differ from
    // the editor's address under multiple inheritance.
    EXPECT_EQ (findUIStateSource (inner), static_cast<UIStateSource*> (&e));
    EXPECT_EQ (e.getUIState ({}, 0), &product->getUIState());
    EXPECT_EQ (e.getProduct(), product);
    EXPECT_EQ (e.getContextEditorManager(), &frame->getContextEditorManager());
    EXPECT_EQ (LayoutSlotProvider::findProvider (inner), static_cast<LayoutSlotProvider*> (&e));
    EXPECT_TRUE (e.hasSlot ("product"));
}

TEST_F (OrboFrameGUITest, editorOfAReplacedProductPaintsAndTakesClicks)
{
    makeProduct();
    makeEditor();
    auto host = placeOnDesktop (900, 600);
    auto& e = *owned;

    // The product is replaced while its editor is on screen, so parts made for the old product
    // must not reach back into it when painting or clicked.
    paintAndClickAfter (e, [&] { makeProduct(); });
    pumpMessages (50);
    snapshot (e);

    // A frame without a product gives an editor with nothing to show, that still paints.
    OrboFrame bare;
    OrboFrameGUI empty (bare);
    empty.setSize (300, 200);
    EXPECT_EQ (empty.getToolbar(), nullptr);
    EXPECT_EQ (empty.getStatusBar(), nullptr);
    paintAndClickAfter (empty, [] {});
}

TEST (StatusBarLook, drawsTheKitsBevelAndPassesClicksToItsChildren)
{
    TestDataFolders folders;
    OrboFrame frame;
    auto* product = new TestProduct (frame);
    // The caller owns the created bar. It is declared after the frame and so goes before the
    // product and the frame do.
    std::unique_ptr<juce::Component> bar (product->createStatusBar());
    bar->setBounds (0, 0, 200, 28);

    const auto image = paintComponent (*bar);
    EXPECT_FALSE (paintedBounds (image).isEmpty());
    // Rows 1 and 26 of 28 each lie one pixel inside an edge, where the two sides of the bevel
    // differ.
    const auto top = colourAt (image, {100, 1});
    const auto bottom = colourAt (image, {100, 26});
    EXPECT_NE (top, bottom) << "a bevel lights one edge and shades the other";

    // Both start as the opposite of what is expected, so the checks pass only if the call really
    // writes them.
    bool selfClicks = true, childClicks = false;
    bar->getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);
}
