/*
 * Clicks mute and solo buttons through a window on the desktop and checks what follows in the
 * item, the undo history, the painted pixels and the processing lock. The fixture owns the set,
 * two items and the window, while each test owns its buttons and places them in that window. A
 * click changes the item at once, but the button's look follows by a message, so tests pump
 * messages before they look at the button again. The window also supplies the lock and the
 * history, and a test can withhold the history to see the buttons work without one.
 */
#include "GestureHelpers.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/MuteSoloSet.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/MuteButton.h"
#include "Orbolib/gui/SoloButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
const BriskoLook& look()
{
    return *BriskoLook::getInstance();
}

/** Whether a thread other than the caller finds the lock taken. */
bool heldAgainstOtherThreads (juce::CriticalSection& lock)
{
    bool taken = false;
    // The lock is re-entrant, so a try from the calling thread would succeed even while that
    // thread holds it. Only a second thread can tell.
    std::thread other ([&]
                       {
                           if (lock.tryEnter())
                               lock.exit();
                           else
                               taken = true;
                       });
    // The join also makes the plain bool safe to read here, as the other thread has finished
    // writing it.
    other.join();
    return taken;
}

/** An editor window on the desktop with a processing lock and, when asked, a history. */
class EditorWindow : public juce::Component, public LockSource, public HistorySource
{
public:
    EditorWindow()
    {
        setBounds (40, 40, 200, 100);
        addToDesktop (0);
        setVisible (true);
    }
    ~EditorWindow() override { removeFromDesktop(); }

    juce::CriticalSection& getLock() override { return lock; }
    // The history object exists even when it is withheld, so a test can still check that nothing
    // was recorded in it.
    OrboHistory* getHistory() override { return withHistory ? &history : nullptr; }

    juce::CriticalSection lock;
    OrboHistory history;
    bool withHistory = true;
};

/** Notes whether the processing lock was held when the click reached the listeners. */
struct LockProbe : juce::Button::Listener
{
    explicit LockProbe (juce::CriticalSection& l) : lock (l) {}
    void buttonClicked (juce::Button*) override
    {
        ++clicks;
        // Runs inside the click callback. The helper thread merely tries the lock and never waits
        // for it, so joining it here cannot deadlock.
        heldAtClick = heldAgainstOtherThreads (lock);
    }
    juce::CriticalSection& lock;
    int clicks = 0;
    bool heldAtClick = false;
};

struct MuteSoloFixture : ::testing::Test
{
    MuteSoloFixture() { set.setExclusiveSolo (true); }

    // The caller's pointer keeps ownership, since adding a child does not pass it to the window.
    // Each button gets the same bounds, so a test that needs two of them apart must move one. The
    // item may be null.
    template <class ButtonType> ButtonType& place (std::unique_ptr<ButtonType>& button, MuteSoloItem* i)
    {
        button = std::make_unique<ButtonType> (i);
        button->setBounds (10, 10, 48, 48);
        window.addAndMakeVisible (*button);
        return *button;
    }

    void click (juce::Component& c)
    {
        DesktopGesture gesture (window);
        gesture.click (c, {24, 24});
        pumpMessages (); // the item's change message refreshes the button
    }

    int accentPixels (juce::Component& c)
    {
        // The wide tolerance of 24 per channel also counts pixels that are slightly off the accent
        // colour, such as blended icon edges.
        return countPixelsNear (snapshot (c), look().accentColour, c.getLocalBounds(), 24);
    }

    MuteSoloSet set;
    // Held by pointer so that a test can delete the item while its buttons live on.
    std::unique_ptr<MuteSoloItem> item = std::make_unique<MuteSoloItem> (&set);
    MuteSoloItem other{&set};
    EditorWindow window;
};

TEST_F (MuteSoloFixture, modeZeroClickMutesInOneUndoStepAndTheIconFollows)
{
    std::unique_ptr<MuteButton> mute;
    auto& button = place (mute, item.get());
    EXPECT_EQ (button.getIcon(), "power");
    EXPECT_TRUE (button.getToggleState());
    const int litPixels = accentPixels (button);
    EXPECT_GT (litPixels, 20);

    click (button);
    EXPECT_TRUE (item->isMuted());
    EXPECT_FALSE (button.getToggleState());
    // Relative to the lit icon, so the test does not depend on its exact size: with 100 lit
    // pixels, at most 24 may remain.
    EXPECT_LT (accentPixels (button), litPixels / 4);
    EXPECT_EQ (window.history.getUndoDescription(), "toggle mute");

    ASSERT_TRUE (window.history.undoLast());
    pumpMessages();
    EXPECT_FALSE (item->isMuted());
    EXPECT_TRUE (button.getToggleState());
    // One undo has emptied the history, which proves that the click made exactly one step.
    EXPECT_FALSE (window.history.canUndo());
}

TEST_F (MuteSoloFixture, modeOneLightsTheMuteIconWhileMuted)
{
    std::unique_ptr<MuteButton> mute;
    auto& button = place (mute, item.get());
    button.setMode (1);
    EXPECT_EQ (button.getIcon(), "mute");
    EXPECT_FALSE (button.getToggleState());

    // Set on the item and not by a click, so the button can learn of it only through the item's
    // message.
    item->setMuted (true);
    pumpMessages();
    EXPECT_TRUE (button.getToggleState());

    button.setMode (7); // unknown modes keep icon and state
    EXPECT_EQ (button.getIcon(), "mute");
    item->setMuted (false);
    pumpMessages();
    // Still on although the item is no longer muted: in an unknown mode the button keeps the state
    // it had before.
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (MuteSoloFixture, withoutHistoryTheClickStillTogglesWithNoUndoStep)
{
    window.withHistory = false;
    std::unique_ptr<MuteButton> mute;
    click (place (mute, item.get()));
    EXPECT_TRUE (item->isMuted());
    EXPECT_FALSE (window.history.canUndo());
}

TEST_F (MuteSoloFixture, buttonsWithoutItemAreFadedAndIgnoreClicks)
{
    std::unique_ptr<MuteButton> mute;
    std::unique_ptr<SoloButton> solo;
    // Both buttons are placed before the first round starts, one on top of the other.
    for (juce::Component* c : {(juce::Component*)&place (mute, nullptr), (juce::Component*)&place (solo, nullptr)})
    {
        EXPECT_NEAR (c->getAlpha(), 0.3f, 0.01f);
        // Both start as true, so the checks below pass only if the call really wrote false.
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        click (*c);
    }
    EXPECT_FALSE (item->isMuted());
    EXPECT_FALSE (window.history.canUndo());
}

TEST_F (MuteSoloFixture, mutedAndSoloedItemShowsTheAccentFillUnderTheBevel)
{
    std::unique_ptr<MuteButton> mute;
    auto& button = place (mute, item.get());
    button.setMode (1);
    item->setMuted (true);
    pumpMessages();
    const auto corner = juce::Point<int> (6, 40); // beside the icon, inside the bevel
    const auto mutedOnly = colourAt (snapshot (button), corner);

    item->setSoloed (true);
    pumpMessages();
    const auto both = colourAt (snapshot (button), corner);

    const auto accent = look().accentColour;
    // Sums the red, green and blue differences and leaves alpha out. If the muted button is 200
    // away from the accent, the muted and soloed one must be less than 170 away.
    const auto distance = [&] (juce::Colour c)
    { return std::abs (c.getRed() - accent.getRed()) + std::abs (c.getGreen() - accent.getGreen()) +
             std::abs (c.getBlue() - accent.getBlue()); };
    EXPECT_LT (distance (both), distance (mutedOnly) - 30) << mutedOnly.toDisplayString (true) << " "
                                                            << both.toDisplayString (true);
}

TEST_F (MuteSoloFixture, soloClickInExclusiveSetUnsolosTheOthersWithoutUndoStep)
{
    // Soloed directly on the item, so the click below has another solo to take away.
    other.setSoloed (true);
    std::unique_ptr<SoloButton> solo;
    auto& button = place (solo, item.get());
    EXPECT_FALSE (button.getToggleState());

    click (button);
    EXPECT_TRUE (item->isSoloed());
    EXPECT_FALSE (other.isSoloed());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FALSE (window.history.canUndo());

    click (button);
    EXPECT_FALSE (item->isSoloed());
    EXPECT_FALSE (window.history.canUndo());
}

TEST_F (MuteSoloFixture, clickDeliveryRunsUnderTheProcessingLock)
{
    std::unique_ptr<MuteButton> mute;
    std::unique_ptr<SoloButton> solo;
    place (mute, item.get());
    place (solo, item.get());
    // The first button spans 10 to 58 across, so starting at 70 leaves both free to be clicked.
    solo->setTopLeftPosition (70, 10);

    for (juce::Button* b : {(juce::Button*)mute.get(), (juce::Button*)solo.get()})
    {
        SCOPED_TRACE (b->getName());
        LockProbe probe (window.lock);
        b->addListener (&probe);
        click (*b);
        // The probe dies at the end of this round while the button lives on, so it must be taken
        // off the listener list first.
        b->removeListener (&probe);
        EXPECT_EQ (probe.clicks, 1);
        EXPECT_TRUE (probe.heldAtClick);
        // The lock must be free again once the click is over, or the audio thread would stay shut
        // out.
        EXPECT_FALSE (heldAgainstOtherThreads (window.lock));
    }
    EXPECT_TRUE (item->isMuted());
    EXPECT_TRUE (item->isSoloed());
}

TEST_F (MuteSoloFixture, releaseOffTheButtonChangesNothing)
{
    std::unique_ptr<MuteButton> mute;
    std::unique_ptr<SoloButton> solo;
    place (mute, item.get());
    place (solo, item.get());
    solo->setTopLeftPosition (70, 10);

    for (juce::Component* c : {(juce::Component*)mute.get(), (juce::Component*)solo.get()})
    {
        DesktopGesture gesture (window);
        gesture.press (*c, {24, 24});
        // From 24 down by 60 gives 84, well below the button's height of 48, so the release lands
        // outside it.
        gesture.dragBy (0, 60);
        gesture.release();
    }
    pumpMessages();
    EXPECT_FALSE (item->isMuted());
    EXPECT_FALSE (item->isSoloed());
    EXPECT_FALSE (window.history.canUndo());
}

TEST_F (MuteSoloFixture, deletedItemLeavesButtonsHarmless)
{
    std::unique_ptr<MuteButton> mute;
    std::unique_ptr<SoloButton> solo;
    place (mute, item.get());
    place (solo, item.get());
    solo->setTopLeftPosition (70, 10);

    // Deletes the item both buttons point to. The second call has nothing left to delete and runs
    // the same check on the solo button.
    paintAndClickAfter (*mute, [&] { item.reset(); });
    paintAndClickAfter (*solo, [] {});
    // The calls above hand mouse events straight to the button; these clicks go through the window
    // as well.
    click (*mute);
    click (*solo);
    EXPECT_FALSE (window.history.canUndo());
    EXPECT_FALSE (other.isSoloed());
}
} // namespace
