/*
 * Draws one icon of the sheet as a button whose colours are taken from the look again on each
 * state change. The button listens to itself, so clicks and hovering reach buttonStateChanged, the
 * method that setToggleStateAndUpdate and setActive call directly. Painting puts the base box
 * below the icon and the bevel above it.
 */
#include "IconButton.h"

#include "BriskoLook.h"
#include "SVGIcon.h"

IconButton::IconButton (const juce::String& id, const juce::String& name)
    : juce::ShapeButton (name.isEmpty() ? id : name, BriskoLook::getInstance()->textColour,
                         BriskoLook::getInstance()->greyColour, BriskoLook::getInstance()->blackColour)
    , iconId (id)
{
    applyIconShape();
    addListener (this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setBufferedToImage (true);
}

IconButton::~IconButton()
{
    removeListener (this);
}

void IconButton::applyIconShape()
{
    // The button keeps its own size; the icon is fitted into it with its proportions kept and a
    // drop shadow.
    setShape (SVGIcon::getInstance()->getIconPath (iconId), false, true, true);
}

void IconButton::setIcon (const juce::String& id)
{
    if (id == iconId)
        return;

    iconId = id;
    applyIconShape();
}

void IconButton::setToggleStateAndUpdate (bool state)
{
    if (state == getToggleState())
        return;

    // Without a notification the listener callback does not run, so the colours have to be
    // refreshed by the direct call after it.
    setToggleState (state, juce::dontSendNotification);
    buttonStateChanged (this);
}

void IconButton::setActive (bool active)
{
    setInterceptsMouseClicks (active, active);
    setEnabled (active);
    setMouseCursor (active ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setAlpha (active ? 1.0f : 0.3f);
    buttonStateChanged (this);
}

void IconButton::buttonStateChanged (juce::Button*)
{
    const auto* look = BriskoLook::getInstance();
    setColours (getToggleState() ? look->accentColour : look->textColour, look->greyColour,
                look->accentColour);
    repaint();
}

void IconButton::paint (juce::Graphics& g)
{
    BriskoLook::fillBaseBox (g, 0.0f, 0.0f, (float)getWidth(), (float)getHeight());
    juce::ShapeButton::paint (g);
}

void IconButton::paintOverChildren (juce::Graphics& g)
{
    const auto* look = BriskoLook::getInstance();
    BriskoLook::drawBevelBox (g, look->baseColour, 0.0f, 0.0f, (float)getWidth(), (float)getHeight(),
                              isDown() ? -10.0f : 10.0f);

    if (!isEnabled())
        g.fillAll (look->shadowColour);
}
