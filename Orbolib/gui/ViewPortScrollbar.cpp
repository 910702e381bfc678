/*
 * Lays out two arrow buttons with the navigator between them and turns each button click into a
 * scroll step on the viewport. The layout runs along one axis, fixed at construction, and the same
 * flag picks which scroll position a click moves.
 */
#include "ViewPortScrollbar.h"

#include "BriskoLook.h"
#include "ViewPort.h"

ViewPortScrollbar::ViewPortScrollbar (ViewPort& v, bool isHorizontal)
    : firstButton (isHorizontal ? "left" : "top")
    , secondButton (isHorizontal ? "right" : "bottom")
    , navigator (v)
    , viewport (&v)
    , horizontal (isHorizontal)
{
    for (auto* b : {&firstButton, &secondButton})
    {
        b->setRepeatSpeed (100, 100);
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    addAndMakeVisible (navigator);
}

ViewPortScrollbar::~ViewPortScrollbar()
{
    firstButton.removeListener (this);
    secondButton.removeListener (this);
}

void ViewPortScrollbar::resized()
{
    const int r = BriskoLook::getInstance()->rowHeight;
    firstButton.setBounds (0, 0, r, r);

    if (horizontal)
    {
        navigator.setBounds (r, 0, juce::jmax (0, getWidth() - 2 * r), r);
        secondButton.setBounds (getWidth() - r, 0, r, r);
    }
    else
    {
        navigator.setBounds (0, r, r, juce::jmax (0, getHeight() - 2 * r));
        secondButton.setBounds (0, navigator.getBottom(), r, r);
    }
}

void ViewPortScrollbar::buttonClicked (juce::Button* button)
{
    auto* v = viewport.get();
    if (v == nullptr || v->getContent() == nullptr)
        return;

    const int extent = horizontal ? v->getContent()->getWidth() : v->getContent()->getHeight();
    if (extent <= 0)
        return;

    // The step is a fraction of the content's extent, so one click covers the same number of
    // pixels whatever the content's size: 20 pixels of a 400 pixel content give 0.05. The check
    // above keeps the division away from 0.
    const double step = (button == &firstButton ? -stepPixels : stepPixels) / extent;

    if (horizontal)
        v->setScrollPositionX (v->getScrollPositionX() + step);
    else
        v->setScrollPositionY (v->getScrollPositionY() + step);
}
