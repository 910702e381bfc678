/*
 * Opens, replaces and closes panels in layout slots, and checks who owns the panel, where the
 * backdrop lies and whether it can be seen. A small editor acts as both host and slot provider, a
 * store remembers the open panel across editors, and panels report their own deletion through a
 * flag. The store, the editor and the panel are destroyed in different orders to show that none of
 * them is left with a stale link. The backdrop fades over time, so tests pump messages until the
 * animation ends before they check that it is hidden.
 */
#include "Orbolib/gui/LayoutSlots.h"
#include "Orbolib/audiodata/FindelFileDialog.h"
#include "Orbolib/audiodata/FindelFileList.h"
#include "Orbolib/core/LayoutStore.h"
#include "Orbolib/gui/BriskoLook.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
/** An editor that offers layout slots over itself, with a sidebar and a main area as named slots. */
struct Editor : juce::Component, LayoutSlots
{
    // Hands itself to LayoutSlots as the host. That works because juce::Component is the first
    // base and is fully built by then.
    explicit Editor (LayoutStore& store)
        : LayoutSlots (&store, *this)
    {
        addAndMakeVisible (beneath);
        setVisible (true);
        // Calls resized(), so sidebar and main already have their bounds before registerAreas()
        // adds them.
        setSize (400, 300);
        beneath.setBounds (getLocalBounds());
    }

    // Kept out of the constructor, so that a test can choose an editor without named slots. Both
    // areas go to the back, behind beneath, which therefore still answers hit tests in an editor
    // with no panel open.
    void registerAreas()
    {
        addAndMakeVisible (sidebar);
        addAndMakeVisible (main);
        sidebar.setBounds (0, 0, 100, getHeight());
        main.setBounds (100, 0, getWidth() - 100, getHeight());
        sidebar.toBack();
        main.toBack();
        registerSlot (&sidebar, "sidebar");
        registerSlot (&main, "main");
    }

    // Moves only the two areas. beneath keeps the 400 by 300 it was given at the start, and a
    // backdrop over a named slot has to follow the slot by itself.
    void resized() override
    {
        sidebar.setBounds (0, 0, 100, getHeight());
        main.setBounds (100, 0, getWidth() - 100, getHeight());
    }

    juce::Component beneath, sidebar, main;
};

/** Notes its own deletion. */
struct Panel : juce::Component
{
    // The default size of 0 by 0 makes an unsized panel, which fills the backdrop instead of being
    // centred in it.
    explicit Panel (bool& d, int w = 0, int h = 0)
        : deleted (d)
    {
        setSize (w, h);
    }
    // The flag lets a test see the deletion without touching the panel. It is never set back, so
    // where panels share one flag it tells only that at least one has gone.
    ~Panel() override { deleted = true; }
    bool& deleted;
};

struct LayoutSlotsTest : ::testing::Test
{
    LayoutSlotsTest() { BriskoLook::getInstance(); }

    /** Runs the animator until the backdrop's fade has settled. */
    bool fadeSettles (Editor& editor)
    {
        return pumpUntil (
            [&] { return !juce::Desktop::getInstance().getAnimator().isAnimating (&editor.getBackdrop()); },
            5000);
    }

    // Belongs to the fixture, so it outlives the editors made in the test bodies. Tests that need
    // the store to go first, or want one for each case, make their own.
    LayoutStore store;
};
} // namespace

// The owner is just an address that tells one requester from another; here it is that of a local
// int. The same address a second time means close, as with a button that toggles its panel.
TEST_F (LayoutSlotsTest, theSameOwnerAskingTwiceOpensThenClosesAndTheSecondPanelIsDeleted)
{
    Editor editor (store);
    bool firstDeleted = false, secondDeleted = false;
    int button = 0;

    auto* first = new Panel (firstDeleted, 50, 40);
    editor.showInSlot (first, &button, {}, {});
    EXPECT_EQ (store.getModalComponent(), first);
    EXPECT_EQ (first->getParentComponent(), &editor.getBackdrop());
    EXPECT_EQ (editor.getSlotOwner(), &button);
    EXPECT_TRUE (editor.getBackdrop().isVisible());

    // This panel is never shown, yet the slot takes it over and deletes it, so the caller has
    // nothing to clean up.
    editor.showInSlot (new Panel (secondDeleted, 50, 40), &button, {}, {});
    EXPECT_TRUE (firstDeleted);
    EXPECT_TRUE (secondDeleted) << "a panel passed while the slot closes belongs to the slot";
    EXPECT_EQ (store.getModalComponent(), nullptr);
    EXPECT_EQ (editor.getSlotOwner(), nullptr);
    // The store and the owner are cleared at once, but the backdrop is hidden only when its fade
    // has ended.
    EXPECT_TRUE (fadeSettles (editor));
    EXPECT_FALSE (editor.getBackdrop().isVisible());
}

// Three ways to close must come to the same end. A null component closes the slot whoever asks,
// even an owner other than the one that opened it.
TEST_F (LayoutSlotsTest, closingRequestsEmptyTheSlot)
{
    struct Case
    {
        const char* name;
        std::function<void (Editor&)> close;
    };
    const Case cases[] = {
        {"null component", [] (Editor& e) { e.showInSlot (nullptr, nullptr, {}, {}); }},
        {"null from another owner", [] (Editor& e) { e.showInSlot (nullptr, &e, {}, {}); }},
        {"hideSlot", [] (Editor& e) { e.hideSlot(); }},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Editor editor (store);
        bool deleted = false;
        int owner = 0;
        editor.showInSlot (new Panel (deleted, 10, 10), &owner, {}, {});

        c.close (editor);
        EXPECT_TRUE (deleted);
        EXPECT_EQ (store.getModalComponent(), nullptr);
        EXPECT_TRUE (fadeSettles (editor));
        EXPECT_FALSE (editor.getBackdrop().isVisible());
    }
}

// A request from a different owner swaps the panel instead of closing the slot: the first panel is
// deleted and the backdrop stays up with the second as its one child.
TEST_F (LayoutSlotsTest, aNewOwnerReplacesThePanelAndKeepsTheBackdrop)
{
    Editor editor (store);
    bool firstDeleted = false, secondDeleted = false;
    int a = 0, b = 0;
    editor.showInSlot (new Panel (firstDeleted, 10, 10), &a, {}, {});
    auto* second = new Panel (secondDeleted, 10, 10);
    editor.showInSlot (second, &b, {}, {});

    EXPECT_TRUE (firstDeleted);
    EXPECT_FALSE (secondDeleted);
    EXPECT_EQ (store.getModalComponent(), second);
    EXPECT_EQ (editor.getBackdrop().getNumChildComponents(), 1);
    EXPECT_TRUE (editor.getBackdrop().isVisible());
}

// Moves one editor between a whole-host slot and a named one, resizing after each request. Each
// request has a different owner, because a repeated one would close the slot.
TEST_F (LayoutSlotsTest, theBackdropFollowsTheHostOrItsNamedSlotWhenResized)
{
    Editor editor (store);
    editor.registerAreas();
    bool deleted = false;
    int owner = 0;

    editor.showInSlot (new Panel (deleted, 10, 10), &owner, {}, {});
    editor.setSize (500, 350);
    EXPECT_EQ (editor.getBackdrop().getBounds(), juce::Rectangle<int> (0, 0, 500, 350));

    editor.showInNamedSlot (new Panel (deleted, 10, 10), &editor, "main", {});
    // Right after the request the backdrop must cover main, which is 400 by 350 in the 500-wide
    // editor.
    EXPECT_EQ (editor.getBackdrop().getBounds(), editor.main.getBounds());
    editor.setSize (640, 480);
    // main starts at x = 100, so a width of 640 leaves it 540.
    EXPECT_EQ (editor.getBackdrop().getBounds(), juce::Rectangle<int> (100, 0, 540, 480));
    EXPECT_EQ (store.getModalSlotName(), "main");

    // A plain request afterwards covers the whole host again.
    editor.showInSlot (new Panel (deleted, 10, 10), &deleted, {}, {});
    editor.setSize (600, 400);
    EXPECT_EQ (editor.getBackdrop().getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
}

// Even a refused request takes the panel over: it is deleted, and no backdrop appears.
TEST_F (LayoutSlotsTest, anUnknownNamedSlotShowsNothingAndDeletesThePanel)
{
    Editor editor (store);
    editor.registerAreas();
    bool deleted = false;
    editor.showInNamedSlot (new Panel (deleted, 10, 10), &editor, "nowhere", {});

    EXPECT_TRUE (deleted);
    EXPECT_EQ (store.getModalComponent(), nullptr);
    EXPECT_FALSE (editor.getBackdrop().isVisible());
    EXPECT_TRUE (editor.hasSlot ("main"));
    EXPECT_FALSE (editor.hasSlot ("nowhere"));
}

TEST_F (LayoutSlotsTest, insetsPlaceThePanelInTheBackdrop)
{
    struct Case
    {
        juce::Point<int> size;
        juce::BorderSize<int> insets;
        juce::Rectangle<int> expected;
    };
    // In the 400 by 300 editor a 100 by 50 panel is centred at (400 - 100) / 2 = 150 and (300 -
    // 50) / 2 = 125. The last insets are top 1, left 2, bottom 3 and right 4, so x = 2, y = 1, the
    // width loses 6 and the height 4.
    const Case cases[] = {
        {{100, 50}, {}, {150, 125, 100, 50}},                        // sized: centred
        {{0, 0}, {}, {0, 0, 400, 300}},                              // unsized: fills
        {{100, 0}, {}, {0, 0, 400, 300}},                            // no height counts as unsized
        {{100, 50}, juce::BorderSize<int> (10), {10, 10, 380, 280}}, // insets win over the size
        {{0, 0}, {1, 2, 3, 4}, {2, 1, 400 - 6, 300 - 4}},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expected.toString());
        Editor editor (store);
        bool deleted = false;
        auto* panel = new Panel (deleted, c.size.x, c.size.y);
        // The address of the case serves as the owner, since any distinct address will do.
        editor.showInSlot (panel, &c, {}, c.insets);
        EXPECT_EQ (panel->getBounds(), c.expected);
        EXPECT_TRUE (overlappingChildren (editor.getBackdrop()).isEmpty());
        EXPECT_TRUE (childrenOutsideParent (editor.getBackdrop()).isEmpty());
    }
}

TEST_F (LayoutSlotsTest, aPanelDeletedElsewhereHidesTheBackdropAndIsNotDeletedAgain)
{
    Editor editor (store);
    bool deleted = false;
    int owner = 0;
    auto* panel = new Panel (deleted, 10, 10);
    editor.showInSlot (panel, &owner, {}, {});

    delete panel;
    EXPECT_EQ (store.getModalComponent(), nullptr);
    // Hidden at once this time, without waiting for a fade; the check is repeated below in case a
    // running fade brings the backdrop back.
    EXPECT_FALSE (editor.getBackdrop().isVisible());
    EXPECT_TRUE (fadeSettles (editor));
    EXPECT_FALSE (editor.getBackdrop().isVisible());

    // The store lets go of it: a later request and the store's destructor leave it alone (ASan).
    bool nextDeleted = false;
    // The same owner asks again, and the slot must open: the deletion has already emptied it, so
    // this does not count as a second press.
    editor.showInSlot (new Panel (nextDeleted, 10, 10), &owner, {}, {});
    EXPECT_NE (store.getModalComponent(), nullptr);
}

// Checks the finished fade by its pixels and by hit tests, then the way back after closing.
TEST_F (LayoutSlotsTest, theBackdropFadesInToNineTenthsDimsTheHostAndTakesItsClicks)
{
    Editor editor (store);
    bool deleted = false;
    int owner = 0;
    editor.showInSlot (new Panel (deleted, 100, 50), &owner, {}, {});
    EXPECT_TRUE (editor.getBackdrop().isVisible());

    // Waits for the alpha itself, as the pixels can be compared only once it has come within 0.01
    // of 0.9.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (editor.getBackdrop().getAlpha() - 0.9f) < 0.01f; }, 5000));

    const auto image = snapshot (editor);
    const auto dark = BriskoLook::getInstance()->darkColour;
    EXPECT_PRED3 (isNear, colourAt (image, {5, 5}), dark.withAlpha (0.9f), 6);
    // The centred panel begins at y = 125, so the top 100 rows show only the backdrop and all
    // 40000 pixels must match.
    EXPECT_EQ (countPixelsNear (image, dark.withAlpha (0.9f), {0, 0, 400, 100}), 400 * 100);

    // Nothing beneath the backdrop is reached.
    EXPECT_EQ (editor.getComponentAt (5, 5), &editor.getBackdrop());
    // (200, 150) is the middle of the editor and lies inside the panel, which covers 150 to 249
    // across and 125 to 174 down.
    EXPECT_EQ (editor.getComponentAt (200, 150), store.getModalComponent());

    editor.hideSlot();
    ASSERT_TRUE (pumpUntil ([&] { return !editor.getBackdrop().isVisible(); }, 5000));
    EXPECT_EQ (editor.getBackdrop().getAlpha(), 0.0f);
    EXPECT_EQ (editor.getComponentAt (5, 5), &editor.beneath);
}

// The editor dies with its panel open, and a second editor on the same store takes the panel up
// again. The store keeps the panel, its slot name and its insets in between.
TEST_F (LayoutSlotsTest, aPanelOpenAcrossAnEditorRebuildComesBack)
{
    struct Case
    {
        const char* slot;
        juce::Rectangle<int> backdrop;
    };
    const Case cases[] = {{"", {0, 0, 400, 300}}, {"main", {100, 0, 300, 300}}};

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        LayoutStore frame;
        bool deleted = false;
        auto* panel = new Panel (deleted, 0, 0);
        {
            // The inner scope destroys this editor while the panel is still open. The panel must
            // survive that without a parent.
            Editor first (frame);
            first.registerAreas();
            if (juce::String (c.slot).isEmpty())
                first.showInSlot (panel, &frame, {}, juce::BorderSize<int> (10));
            else
                first.showInNamedSlot (panel, &frame, c.slot, juce::BorderSize<int> (10));
        }
        EXPECT_FALSE (deleted);
        EXPECT_EQ (frame.getModalComponent(), panel);
        EXPECT_EQ (panel->getParentComponent(), nullptr);

        Editor second (frame);
        // Named slots have to be registered before restoreOverlays(), which looks up the stored
        // name.
        second.registerAreas();
        second.restoreOverlays();
        EXPECT_EQ (panel->getParentComponent(), &second.getBackdrop());
        EXPECT_TRUE (second.getBackdrop().isVisible());
        EXPECT_EQ (second.getBackdrop().getBounds(), c.backdrop);
        // The panel's bounds are relative to the backdrop, hence the zero origin. For main, {100,
        // 0, 300, 300} becomes {10, 10, 280, 280}.
        EXPECT_EQ (panel->getBounds(), c.backdrop.withZeroOrigin().reduced (10)) << "the stored insets hold";

        // The new backdrop hears of the panel's deletion (attached when the editor laid out).
        delete panel;
        EXPECT_EQ (frame.getModalComponent(), nullptr);
        EXPECT_FALSE (second.getBackdrop().isVisible());
    }
}

// The search starts at the component itself and climbs through its parents. It gives null for a
// component with no provider above it, and for null.
TEST_F (LayoutSlotsTest, findProviderTestsTheComponentFirstThenItsParents)
{
    Editor editor (store);
    juce::Component child, loose;
    // Added without being made visible, as the search needs only the parent link.
    editor.addChildComponent (child);

    EXPECT_EQ (LayoutSlotProvider::findProvider (&editor), static_cast<LayoutSlotProvider*> (&editor));
    EXPECT_EQ (LayoutSlotProvider::findProvider (&child), static_cast<LayoutSlotProvider*> (&editor));
    EXPECT_EQ (LayoutSlotProvider::findProvider (&loose), nullptr);
    EXPECT_EQ (LayoutSlotProvider::findProvider (nullptr), nullptr);
}

// Uses a real dialog instead of a test panel, found and shown through the provider interface
// alone.
TEST_F (LayoutSlotsTest, theMissingFileDialogShowsInARealSlotAndItsCloseEmptiesIt)
{
    Editor editor (store);
    FindelFileList list;
    FileReciever receiver;
    list.add (new FindelFile (&receiver));

    list.showDialog (LayoutSlotProvider::findProvider (&editor));
    auto* dialog = dynamic_cast<FindelFileDialog*> (store.getModalComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), &editor.getBackdrop());
    // The dialog is taller than the editor. Centred on (200, 150), its 600 pixels start at y =
    // -150, so it reaches past the backdrop at the top and bottom.
    EXPECT_EQ (
        dialog->getBounds(),
        juce::Rectangle<int> (0, 0, 400, 600).withCentre (editor.getBackdrop().getLocalBounds().getCentre()));

    dialog->buttonClicked (dialog->getButton ("cancel"));
    EXPECT_EQ (store.getModalComponent(), nullptr);
    // The list must forget the dialog too, or it would keep a pointer to a deleted component.
    EXPECT_EQ (list.getDialog(), nullptr);
    EXPECT_TRUE (fadeSettles (editor));
    EXPECT_FALSE (editor.getBackdrop().isVisible());
}

// Once the store is gone the provider can show nothing. It still takes over the panels it is given
// and deletes them, and the other calls must do nothing.
TEST_F (LayoutSlotsTest, aProviderOutlivedByItsStoreDeletesWhatItIsGiven)
{
    auto gone = std::make_unique<LayoutStore>();
    Editor editor (*gone);
    gone.reset();

    bool deleted = false;
    editor.showInSlot (new Panel (deleted, 10, 10), &editor, {}, {});
    EXPECT_TRUE (deleted);
    editor.hideSlot();
    editor.restoreOverlays();
    // Resizing lays out the slots as well, so this path too has to cope without the store.
    editor.setSize (10, 10);
    EXPECT_EQ (editor.getSlotOwner(), nullptr);
}

// Opens a panel while the fade-out of the last one is still running, and makes sure that the end
// of the old fade does not hide the new panel.
TEST_F (LayoutSlotsTest, aPanelShownWhileTheBackdropFadesOutStaysVisible)
{
    Editor editor (store);
    bool deleted = false;
    int a = 0, b = 0;
    editor.showInSlot (new Panel (deleted, 10, 10), &a, {}, {});
    ASSERT_TRUE (fadeSettles (editor));

    editor.hideSlot();
    editor.showInSlot (new Panel (deleted, 10, 10), &b, {}, {});
    ASSERT_TRUE (fadeSettles (editor));
    // Pumps on for a while after the fade has settled, to give a late hide from the first closing
    // the chance to show up.
    pumpMessages (60);
    EXPECT_TRUE (editor.getBackdrop().isVisible());
    EXPECT_NEAR (editor.getBackdrop().getAlpha(), 0.9f, 0.01f);
}

// The reverse of an editor rebuild: the store goes first and takes its panel with it, so the
// editor must hide its backdrop by itself.
TEST_F (LayoutSlotsTest, aStoreDeletedWithItsPanelShownLeavesNoEmptyBackdrop)
{
    auto frame = std::make_unique<LayoutStore>();
    Editor editor (*frame);
    bool deleted = false;
    editor.showInSlot (new Panel (deleted, 10, 10), frame.get(), {}, {});
    ASSERT_TRUE (editor.getBackdrop().isVisible());

    // The store is destroyed inside the helper, so that the editor is painted and clicked in the
    // state right after it.
    paintAndClickAfter (editor, [&] { frame.reset(); });
    EXPECT_TRUE (deleted);
    EXPECT_FALSE (editor.getBackdrop().isVisible());
    EXPECT_EQ (editor.getSlotOwner(), nullptr);
}

// Uses LayoutSlots on a plain component. The host gets its size before the provider exists and no
// resize follows, so the backdrop can't wait for one to find its bounds.
TEST_F (LayoutSlotsTest, aProviderMadeForAnAlreadySizedHostCoversItAtOnce)
{
    juce::Component host;
    host.setSize (320, 200);
    LayoutSlots slots (&store, host);
    bool deleted = false;
    slots.showInSlot (new Panel (deleted, 0, 0), &host, {}, {});
    EXPECT_EQ (slots.getBackdrop().getBounds(), host.getLocalBounds());
    EXPECT_EQ (store.getModalComponent()->getBounds(), host.getLocalBounds());
}
