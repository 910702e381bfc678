#pragma once

#include "Orbolib/gui/BevelOverlayComp.h"
#include "Orbolib/core/HelpRenderer.h"

/**
    The bar at the bottom of the editor that hover help is placed in. Clicks pass through it to
    its children; the editor frame does the rendering.
*/
class StatusBar : public HelpRenderer, public BevelOverlayComp
{
public:
    StatusBar();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusBar)
};
