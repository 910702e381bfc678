/*
 * Paints a progress bar that is driven by the render thread's change messages: each one triggers a
 * repaint, and painting reads the progress afresh through getFilledArea, so no progress value is
 * stored here.
 */
#include "MultiFxRenderThreadProgressComp.h"
#include "MultiFxRenderThread.h"

#include "Orbolib/gui/BriskoLook.h"

MultiFxRenderThreadProgressComp::MultiFxRenderThreadProgressComp (MultiFxRenderThread* t)
    : thread (t)
{
    if (t != nullptr)
        t->addChangeListener (this);
}

MultiFxRenderThreadProgressComp::~MultiFxRenderThreadProgressComp()
{
    if (auto* t = thread.get())
        t->removeChangeListener (this);
}

void MultiFxRenderThreadProgressComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

juce::Rectangle<int> MultiFxRenderThreadProgressComp::getFilledArea() const
{
    auto* t = thread.get();
    if (t == nullptr)
        return {};

    const int w = getWidth();
    const int h = getHeight();
    const double q = t->getProgress();

    // A square counts as wide. The cast drops fractions of a pixel: 200 by 20 at progress 0.333
    // gives 66.6, so 66 pixels are filled.
    if (w < h)
        return {0, 0, w, (int)(q * h)};

    return {0, 0, (int)(q * w), h};
}

void MultiFxRenderThreadProgressComp::paint (juce::Graphics& g)
{
    const auto area = getFilledArea();
    if (area.isEmpty())
        return;

    // Black, the context's colour, does not show on the base.
    g.setColour (BriskoLook::getInstance()->accentColour);
    g.fillRect (area);
}
