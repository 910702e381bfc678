/*
 * Paints the shared bevel through BriskoLook::drawBevelBox after any children: depth 10 gives a
 * raised edge, and no face is filled.
 */
#include "BevelOverlayComp.h"

#include "BriskoLook.h"

BevelOverlayComp::BevelOverlayComp()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void BevelOverlayComp::paintOverChildren (juce::Graphics& g)
{
    BriskoLook::drawBevelBox (g, BriskoLook::getInstance()->baseColour, 0.0f, 0.0f, (float)getWidth(),
                              (float)getHeight(), 10.0f, BriskoLook::getCornerRadius());
}
