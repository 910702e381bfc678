/*
 * Keeps a grid of sliders in step with an element's parameters. A change message updates the
 * slider set, and the grid is laid out again only when that set reports a difference.
 */
#include "MultiFXEditor.h"
#include "MultiFXChainElement.h"

#include "Orbolib/gui/BriskoLook.h"

MultiFXEditor::MultiFXEditor (MultiFXChainElement& e)
    : element (&e)
{
    e.addChangeListener (this);
    changeListenerCallback (nullptr);
}

MultiFXEditor::~MultiFXEditor()
{
    if (auto* e = element.get())
        e->removeChangeListener (this);
}

void MultiFXEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* e = element.get();
    if (e == nullptr)
        return;

    if (sliders.update (*this, e->getParameters()))
        resized();
}

int MultiFXEditor::sideFor (int width, int height)
{
    const int rowHeight = BriskoLook::getInstance()->rowHeight;
    return juce::jmin ((int)(width * (1.0 / 3.0)), (int)(height * (1.0 / 3.0)), 3 * rowHeight);
}

void MultiFXEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int n = sliders.size();

    // Below one pixel a side would divide by zero.
    const int s = sideFor (w, h);
    if (n == 0 || w <= 0 || h <= 0 || s < 1)
        return;

    // For 5 sliders in 300 by 200 with a row height of 30, the side is min(100, 66, 90) = 66,
    // giving 4 columns and 2 rows that start at (18, 34). The loop wraps after the fourth slider,
    // as 264 + 66 exceeds 300.
    const int columns = juce::jmin (w / s, n);
    const int rows = (n + columns - 1) / columns;
    const int x0 = (w - columns * s) / 2;
    const int y0 = (h - rows * s) / 2;

    int x = 0;
    int y = 0;
    for (auto* slider : sliders.getSliders())
    {
        slider->setBounds (x0 + x, y0 + y, s, s);
        x += s;
        if (x + s > w)
        {
            x = 0;
            y += s;
        }
    }
}

void MultiFXEditor::paint (juce::Graphics&)
{
    if (element.get() == nullptr)
        hideChildrenOfEmptyEditor (*this);
}
