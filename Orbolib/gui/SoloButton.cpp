/*
 * Mirrors an item's soloed flag in the button's toggle state and flips that flag when toggled.
 */
#include "SoloButton.h"

SoloButton::SoloButton (MuteSoloItem* i)
    : MuteSoloItemButton ("solo", i)
{
    startFollowing();
}

void SoloButton::refresh()
{
    if (auto* i = getItem())
        setToggleStateAndUpdate (i->isSoloed());

    repaint();
}

void SoloButton::toggle (MuteSoloItem& i) { i.setSoloed (!i.isSoloed()); }
