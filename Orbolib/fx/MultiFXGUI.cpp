/*
 * Rebuilds a strip of sliders when an element reports a change and sizes itself to their count;
 * the constructor runs the same callback once by hand for the first build.
 */
#include "MultiFXGUI.h"
#include "MultiFXChainElement.h"

#include "Orbolib/gui/BriskoLook.h"

MultiFXGUI::MultiFXGUI (MultiFXChainElement& e)
    : element (&e)
{
    e.addChangeListener (this);
    changeListenerCallback (nullptr);
}

MultiFXGUI::~MultiFXGUI()
{
    if (auto* e = element.get())
        e->removeChangeListener (this);
}

void MultiFXGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* e = element.get();
    if (e == nullptr)
        return;

    const bool rebuilt = sliders.update (*this, e->getMainParameters());
    if (!rebuilt && sized)
        return;

    sized = true;

    const int side = (int)(BriskoLook::getInstance()->rowHeight * 1.2);
    const int width = sliders.size() * side;

    // With an equal size setSize would not call resized(), leaving replaced sliders without
    // bounds. Three sliders of side 28 need 84 by 28.
    if (getWidth() == width && getHeight() == side)
        resized();
    else
        setSize (width, side);
}

void MultiFXGUI::resized()
{
    const int h = getHeight();
    int x = 0;
    for (auto* slider : sliders.getSliders())
    {
        slider->setBounds (x, 0, h, h);
        x += h;
    }
}

void MultiFXGUI::paint (juce::Graphics&)
{
    if (element.get() == nullptr)
        hideChildrenOfEmptyEditor (*this);
}
