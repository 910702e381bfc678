/*
 * Paints an icon button into an image and reads single pixels to check the icon, face and bevel in
 * each state, and triggers clicks to see which ones reach the listeners. Colours are compared with
 * those of the shared look within a small tolerance. The fixture makes a new button for each test,
 * so no state carries over.
 */
#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/BriskoLook.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
const BriskoLook& look()
{
    return *BriskoLook::getInstance();
}

/** Counts clicks and state changes the button reports to its listeners. */
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    void buttonStateChanged (juce::Button*) override { ++stateChanges; }
    int clicks = 0;
    int stateChanges = 0;
};

/** A 48-pixel button showing "play", whose solid middle shows the icon colour. */
struct IconButtonFixture : ::testing::Test
{
    IconButtonFixture()
    {
        button.setSize (48, 48);
        button.setVisible (true);
    }

    // Paints afresh on each call, so it shows the button's state at that moment; (24, 24) is the
    // centre of the 48-pixel square.
    juce::Colour iconColour() { return paintComponent (button).getPixelAt (24, 24); }

    IconButton button{"play"};
};

TEST (IconButton, isNamedAfterItsIconUnlessNamed)
{
    IconButton unnamed ("gear");
    EXPECT_EQ (unnamed.getName(), "gear");
    EXPECT_EQ (unnamed.getIcon(), "gear");

    IconButton named ("gear", "settings");
    EXPECT_EQ (named.getName(), "settings");
    EXPECT_EQ (named.getIcon(), "gear");
}

TEST_F (IconButtonFixture, iconColourFollowsTheToggleState)
{
    EXPECT_TRUE (isNear (iconColour(), look().textColour, 12)) << iconColour().toDisplayString (true);

    button.setToggleStateAndUpdate (true);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (isNear (iconColour(), look().accentColour, 12)) << iconColour().toDisplayString (true);

    button.setToggleStateAndUpdate (false);
    EXPECT_TRUE (isNear (iconColour(), look().textColour, 12)) << iconColour().toDisplayString (true);
}

TEST_F (IconButtonFixture, toggleUpdateSendsNoClick)
{
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    button.setToggleStateAndUpdate (true);
    // The repeated call covers the case where the state is already right; neither a change nor a
    // repeat may count as a click.
    button.setToggleStateAndUpdate (true);
    // A click posted to the message queue would arrive only here, so the count means nothing
    // before this.
    pumpMessages();

    EXPECT_EQ (clicks, 0);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (IconButtonFixture, heldDownShowsAccentIconAndSunkenBevel)
{
    const auto up = paintComponent (button);

    button.setState (juce::Button::buttonDown);
    const auto down = paintComponent (button);

    EXPECT_TRUE (isNear (down.getPixelAt (24, 24), look().accentColour, 12));
    // Raised boxes are glossy at the top, sunken ones shadowed there.
    EXPECT_LT (down.getPixelAt (24, 3).getBrightness(), up.getPixelAt (24, 3).getBrightness());
}

TEST_F (IconButtonFixture, setIconChangesTheShapeAndUnknownIconShowsNothing)
{
    button.setIcon ("close");
    EXPECT_EQ (button.getIcon(), "close");
    EXPECT_TRUE (isNear (iconColour(), look().textColour, 12)); // the cross meets in the middle too

    button.setIcon ("noSuchIcon");
    EXPECT_EQ (button.getIcon(), "noSuchIcon");
    // Without a shape to draw, the centre shows the bare face. The unknown name is still kept and
    // returned.
    EXPECT_TRUE (isNear (iconColour(), look().baseColour, 12)) << iconColour().toDisplayString (true);
}

TEST_F (IconButtonFixture, inactiveButtonIsFaintIgnoresClicksAndIsVeiled)
{
    ClickCounter counter;
    button.addListener (&counter);
    // Taken while the button is still enabled, and at x = 6 to stay clear of the icon.
    const auto enabledFace = paintComponent (button).getPixelAt (6, 24);

    button.setActive (false);
    EXPECT_NEAR (button.getAlpha(), 0.3f, 0.01f);
    EXPECT_FALSE (button.isEnabled());

    // Both start as true, so a false can only come from the call below.
    bool clicks = true, childClicks = true;
    button.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (button.getComponentAt (24, 24), nullptr);

    button.triggerClick();
    // triggerClick() posts a message, so a click that got through would be counted only after
    // this.
    pumpMessages();
    EXPECT_EQ (counter.clicks, 0);

    // The face away from the icon is darkened by the shadow veil.
    EXPECT_LT (paintComponent (button).getPixelAt (6, 24).getBrightness(), enabledFace.getBrightness());

    button.setActive (true);
    EXPECT_FLOAT_EQ (button.getAlpha(), 1.0f);
    EXPECT_EQ (button.getComponentAt (24, 24), &button);
    button.triggerClick();
    pumpMessages();
    // A total of one also shows that the click made while inactive was dropped and not just
    // delayed.
    EXPECT_EQ (counter.clicks, 1);

    // The counter is local to this test and dies before the fixture's button, which must not keep
    // a pointer to it.
    button.removeListener (&counter);
}

TEST_F (IconButtonFixture, paintsBaseFaceWithBevel)
{
    const auto image = paintComponent (button);
    // Beside the icon, in the middle band the bevel leaves alone, the face is the base colour.
    EXPECT_TRUE (isNear (image.getPixelAt (4, 24), look().baseColour, 4))
        << image.getPixelAt (4, 24).toDisplayString (true);
    EXPECT_GT (image.getPixelAt (24, 0).getAlpha(), 0);
}
} // namespace
