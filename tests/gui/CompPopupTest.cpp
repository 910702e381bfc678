/*
 * Exercises the popup window through its singleton, with an anchor component inside an editor
 * window and plain components as content. A test hands content and anchor to showFor, then reads
 * back the bounds, alpha, lock and history that result. Moves, fades and delayed closing need the
 * message loop, so tests pump messages until a condition holds or a time limit passes. The popup
 * outlives a single call and is shared by the whole process, which is why the fixture deletes it
 * after a test.
 */
#include "GestureHelpers.h"
#include "PaintHelpers.h"
#include "SliderTestPanel.h"
#include "TestHelpers.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/CompPopup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Fixed bounds for the window that supplies the lock and history which the popup is expected to
// find through its anchor.
struct EditorWindow : EditorPanel
{
    EditorWindow() : EditorPanel ({100, 100, 400, 200}) {}
};

/** Content that tells when it is deleted. */
struct Content : juce::Component
{
    // The flag is optional. When given, it must outlive the content, because the destructor writes
    // through the pointer.
    Content (int w, int h, bool* deletedFlag = nullptr) : deleted (deletedFlag) { setSize (w, h); }
    ~Content() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    bool* deleted;
};

// The destructor body runs before the members are destroyed, so the popup is deleted while its
// anchor and the editor window still exist.
struct CompPopupFixture : ::testing::Test
{
    CompPopupFixture()
    {
        anchor = std::make_unique<juce::Component>();
        anchor->setBounds (150, 50, 100, 20);
        window.addAndMakeVisible (*anchor);
    }

    ~CompPopupFixture() override
    {
        // The window is process-wide: leave it hidden and without content for the next test.
        if (auto* p = CompPopup::getInstanceWithoutCreating())
            delete p;
    }

    // Creates the window when there is none. A test that needs it absent has to use
    // getInstanceWithoutCreating before its first call here.
    CompPopup& popup() { return *CompPopup::getInstance(); }

    // Declared before the anchor and so destroyed after it: the anchor leaves its parent while
    // that parent is still alive.
    EditorWindow window;
    std::unique_ptr<juce::Component> anchor;
};

TEST_F (CompPopupFixture, wideContentIsCentredUnderTheAnchor)
{
    struct Case
    {
        // Pixels by which the popup's left edge lies left of the anchor's left edge; a negative
        // value means it starts further right.
        int anchorWidth, contentWidth, expectedLeftOfAnchor;
    };
    // The offset is half the width difference, rounded towards zero. Content 300 over anchor 100
    // gives (300 - 100) / 2 = 100, and content 51 gives -49 / 2 = -24. Equal widths line up
    // exactly.
    for (const auto& c : {Case{100, 300, 100}, Case{100, 100, 0}, Case{100, 51, -24}, Case{40, 300, 130}})
    {
        SCOPED_TRACE (juce::String (c.anchorWidth) + " " + juce::String (c.contentWidth));
        anchor->setSize (c.anchorWidth, 20);
        popup().showFor (std::make_unique<Content> (c.contentWidth, 48), anchor.get());
        // From the second round on the popup is already visible and may glide to its new place, so
        // the bounds are read after the animation.
        pumpUntil ([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating (&popup()); }, 3000);

        const auto area = anchor->getScreenBounds();
        // If the wait ran out, the current bounds would be a point on the way; the animation's
        // destination is compared instead.
        const auto bounds = juce::Desktop::getInstance().getAnimator().isAnimating (&popup())
                                ? juce::Desktop::getInstance().getAnimator().getComponentDestination (&popup())
                                : popup().getBounds();
        EXPECT_EQ (area.getX() - bounds.getX(), c.expectedLeftOfAnchor);
        EXPECT_EQ (bounds.getY(), area.getBottom());
        EXPECT_EQ (bounds.getWidth(), c.contentWidth);
        EXPECT_EQ (bounds.getHeight(), 48);
        EXPECT_TRUE (popup().isVisible());
        EXPECT_FLOAT_EQ (popup().getTargetAlpha(), CompPopup::shownAlpha);
    }
}

TEST_F (CompPopupFixture, windowOwnsItsContentAndDeletesTheReplacedOne)
{
    bool firstDeleted = false, secondDeleted = false;
    popup().showFor (std::make_unique<Content> (80, 30, &firstDeleted), anchor.get());
    // A plain pointer, good for comparison while the popup still holds this content. After the
    // replacement below it dangles and is not used again.
    auto* first = popup().getContent();
    EXPECT_EQ (first->getParentComponent(), &popup());
    EXPECT_EQ (popup().getWidth(), 80);

    popup().showFor (nullptr, anchor.get()); // shown again: the content stays
    EXPECT_EQ (popup().getContent(), first);
    EXPECT_FALSE (firstDeleted);

    popup().showFor (std::make_unique<Content> (120, 40, &secondDeleted), anchor.get());
    EXPECT_TRUE (firstDeleted);
    EXPECT_EQ (popup().getNumChildComponents(), 1);
    EXPECT_EQ (popup().getBounds().getWidth(), 120);
    EXPECT_EQ (popup().getBounds().getHeight(), 40);

    popup().getContent()->setSize (150, 60); // the window follows the content's size
    EXPECT_EQ (popup().getBounds().getWidth(), 150);
    EXPECT_EQ (popup().getBounds().getHeight(), 60);

    // Deletes the singleton directly to show that the content goes with it. The fixture's
    // destructor then relies on getInstanceWithoutCreating returning null.
    delete &popup();
    EXPECT_TRUE (secondDeleted);
}

TEST_F (CompPopupFixture, editsGoThroughTheAnchorsLockAndHistory)
{
    popup().showFor (std::make_unique<Content> (80, 30), anchor.get());
    // Addresses are compared, because an equal but separate lock would not guard the same data.
    EXPECT_EQ (&popup().getLock(), &window.lock);
    EXPECT_EQ (popup().getHistory(), &window.history);
    // A control inside the content searches from its own position, so the lookup must give the
    // same result there as on the popup itself.
    EXPECT_EQ (&findLock (popup().getContent()), &window.lock);
    EXPECT_EQ (findHistory (popup().getContent()), &window.history);
}

TEST_F (CompPopupFixture, deletedAnchorHidesThePopupAtOnce)
{
    popup().showFor (std::make_unique<Content> (80, 30), anchor.get());
    ASSERT_TRUE (popup().isVisible());

    // The anchor dies inside the callback while the popup is on show, so what follows runs against
    // a popup whose anchor is gone.
    paintAndClickAfter (popup(), [&] { anchor.reset(); });
    EXPECT_FALSE (popup().isVisible());
    // The target alpha is checked along with visibility: no fade towards the shown state may be
    // left pending.
    EXPECT_FLOAT_EQ (popup().getTargetAlpha(), 0.0f);
    EXPECT_EQ (popup().getAnchor(), nullptr);
    // Both start as true, so the false values below can come only from the call.
    bool self = true, children = true;
    popup().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (popup().getHistory(), nullptr);

    // Anchor moves and hides of a gone anchor do nothing harmful; showing again needs a new one.
    popup().hide();
    pumpMessages (50);
    EXPECT_FALSE (popup().isVisible());
}

TEST_F (CompPopupFixture, anchorTakenOutOfItsEditorHidesThePopup)
{
    // A second parent inside the same editor. Moving the anchor into it changes the parent but not
    // the lock and history that are found.
    juce::Component panel;
    panel.setBounds (0, 0, 400, 200);
    window.addAndMakeVisible (panel);

    struct Case
    {
        const char* name;
        std::function<void()> move;
        bool staysShown;
    };
    const Case cases[] = {
        {"into a panel of the same editor", [&] { panel.addAndMakeVisible (*anchor); }, true},
        {"out of the editor", [&] { window.removeChildComponent (anchor.get()); }, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Brings the anchor back under the window, since the previous round left it in the panel.
        window.addAndMakeVisible (*anchor);
        popup().showFor (std::make_unique<Content> (80, 30), anchor.get());
        ASSERT_TRUE (popup().isVisible());

        c.move();
        // Leaves time for a reaction that arrives through the message loop before the result is
        // read.
        pumpMessages (20);
        EXPECT_EQ (popup().isVisible(), c.staysShown);
        if (c.staysShown)
            EXPECT_EQ (&popup().getLock(), &window.lock);
        else
            EXPECT_FLOAT_EQ (popup().getTargetAlpha(), 0.0f);
    }
}

TEST_F (CompPopupFixture, aControlInsideThePopupAnchorsNothing)
{
    auto content = std::make_unique<Content> (120, 48);
    // Keeps ownership of the inner control in the test. It is freed when the test body ends,
    // before the fixture deletes the popup, and a component's destructor takes it out of its
    // parent.
    auto innerOwner = std::make_unique<Content> (40, 20);
    auto* inner = innerOwner.get();
    content->addAndMakeVisible (inner);
    popup().showFor (std::move (content), anchor.get());

    // Covers three depths: a control within the content, the content itself and the popup window.
    // The casts give the list one element type.
    for (auto* inside : {(juce::Component*)inner, popup().getContent(), (juce::Component*)&popup()})
    {
        popup().showFor (nullptr, inside);
        EXPECT_EQ (popup().getAnchor(), anchor.get());
        // Anchored inside itself, the window would ask itself for its lock without end.
        EXPECT_EQ (&popup().getLock(), &window.lock);
        EXPECT_EQ (&findLock (inner), &window.lock);
    }
}

TEST_F (CompPopupFixture, closesOneSecondAfterTheMouseLeavesUnlessItComesBack)
{
    popup().showFor (std::make_unique<Content> (120, 48), anchor.get());
    pumpUntil ([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating (&popup()); }, 3000);
    // The gesture goes through the desktop, so the popup needs a native window before the mouse
    // can reach it.
    ASSERT_NE (popup().getPeer(), nullptr);
    auto& content = *popup().getContent();

    DesktopGesture gesture (popup());
    gesture.moveTo (content, {60, 24});
    EXPECT_FALSE (popup().isClosing());

    // The content is 48 high, so y = 200 lies well below the window's lower edge.
    gesture.moveTo (content, {60, 200}); // out of the window
    EXPECT_TRUE (popup().isClosing());
    EXPECT_EQ (popup().getCloseTime(), CompPopup::closeDelayMs);

    gesture.moveTo (content, {60, 24}); // back in time
    EXPECT_FALSE (popup().isClosing());

    gesture.moveTo (content, {60, 200});
    // Closing has two stages: first the delay runs out and the target alpha drops to 0, then the
    // fade ends and the window becomes invisible.
    EXPECT_TRUE (pumpUntil ([&] { return popup().getTargetAlpha() == 0.0f; }, 5000));
    EXPECT_TRUE (pumpUntil ([&] { return !popup().isVisible(); }, 5000));
}

TEST_F (CompPopupFixture, closeAfterAndStopClosing)
{
    // Has to come before the first popup() call, which would create the window.
    CompPopup::closeAfter (10); // no window yet: nothing is created
    EXPECT_EQ (CompPopup::getInstanceWithoutCreating(), nullptr);

    popup().showFor (std::make_unique<Content> (80, 30), anchor.get());
    CompPopup::closeAfter (300);
    EXPECT_TRUE (popup().isClosing());
    popup().stopClosing();
    EXPECT_FALSE (popup().isClosing());
    // Pumps past the 300 ms deadline, so a close that was still scheduled would show up in the
    // alpha.
    pumpMessages (400);
    EXPECT_FLOAT_EQ (popup().getTargetAlpha(), CompPopup::shownAlpha);

    // A delay of 0 takes effect within the call: the target alpha is 0 with no messages pumped,
    // while the window itself disappears later.
    CompPopup::closeAfter (0);
    EXPECT_FLOAT_EQ (popup().getTargetAlpha(), 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return !popup().isVisible(); }, 5000));
}

TEST_F (CompPopupFixture, followsItsAnchorWhileShown)
{
    popup().showFor (std::make_unique<Content> (100, 30), anchor.get());
    anchor->setTopLeftPosition (20, 120);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    const auto target = animator.isAnimating (&popup()) ? animator.getComponentDestination (&popup()) : popup().getBounds();
    // Anchor and content are both 100 wide, so centring adds no offset and the corners must
    // coincide.
    EXPECT_EQ (target.getPosition(), anchor->getScreenBounds().getBottomLeft());

    popup().hide();
    ASSERT_TRUE (pumpUntil ([&] { return !popup().isVisible(); }, 5000));
    // Taken after the fade has finished, so a later change could come only from following the
    // anchor.
    const auto hiddenAt = popup().getBounds();
    anchor->setTopLeftPosition (60, 10);
    EXPECT_EQ (popup().getBounds(), hiddenAt);
}

TEST_F (CompPopupFixture, paintsADarkBacking)
{
    popup().showFor (std::make_unique<Content> (80, 30), anchor.get());
    const auto image = paintComponent (popup());
    // The middle of the 80 by 30 window. The content paints nothing, so the colour comes from the
    // popup.
    EXPECT_TRUE (isNear (image.getPixelAt (40, 15), juce::Colours::black));
}
} // namespace
