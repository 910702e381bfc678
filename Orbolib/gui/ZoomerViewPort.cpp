/*
 * Surrounds one zoomer with navigator strips and keeps them in step with it. Change messages from
 * the zoomer and from the shown zoomed both end in refresh(), which passes them to the strips that
 * exist. Choosing new sides rebuilds all strips and runs the layout again, and the layout itself
 * ends in a refresh.
 */
#include "ZoomerViewPort.h"

#include "Zoomed.h"

ZoomerViewPort::ZoomerViewPort()
{
    addAndMakeVisible (zoomer);
    zoomer.addChangeListener (this);
    setNavigators (top);
    refresh();
}

ZoomerViewPort::~ZoomerViewPort()
{
    zoomer.removeChangeListener (this);
    if (auto* z = listenedZoomed.get())
        z->removeChangeListener (this);
    // Members are destroyed in reverse order of declaration, so the zoomer would go before the
    // strips that were built on it.
    for (auto& n : navigators)
        n.reset();
}

int ZoomerViewPort::slotOf (int sideFlag)
{
    switch (sideFlag)
    {
        case top: return 0;
        case left: return 1;
        case right: return 2;
        case bottom: return 3;
        default: return -1;
    }
}

ZoomerNavigator* ZoomerViewPort::getNavigator (int sideFlag) const
{
    const int slot = slotOf (sideFlag);
    return slot >= 0 ? navigators[(size_t)slot].get() : nullptr;
}

void ZoomerViewPort::setZoomed (Zoomed* zoomed, bool owns)
{
    // Detach first: the zoomer may delete an owned zoomed when it is replaced below.
    if (auto* old = listenedZoomed.get())
        old->removeChangeListener (this);

    listenedZoomed = zoomed;
    if (zoomed != nullptr)
        zoomed->addChangeListener (this);

    zoomer.setZoomed (zoomed, owns);
    refresh();
}

void ZoomerViewPort::setStateXml (const juce::XmlElement* state)
{
    zoomer.setStateXml (state);
    refresh();
}

void ZoomerViewPort::setNavigators (int flags)
{
    for (const int side : {top, left, right, bottom})
    {
        auto& slot = navigators[(size_t)slotOf (side)];
        slot.reset();
        if ((flags & side) != 0)
        {
            slot = std::make_unique<ZoomerNavigator> (zoomer);
            addAndMakeVisible (*slot);
        }
    }
    resized();
}

void ZoomerViewPort::refresh()
{
    for (auto& n : navigators)
        if (n != nullptr)
            n->refresh();
}

void ZoomerViewPort::resized()
{
    const int s = getLookAndFeel().getDefaultScrollbarWidth();
    auto area = getLocalBounds();

    // Top and bottom are cut first and span the full width. In 200 x 100 with strips of 10, a left
    // strip between both is 80 high.
    if (auto& n = navigators[0]) n->setBounds (area.removeFromTop (s));
    if (auto& n = navigators[3]) n->setBounds (area.removeFromBottom (s));
    if (auto& n = navigators[1]) n->setBounds (area.removeFromLeft (s));
    if (auto& n = navigators[2]) n->setBounds (area.removeFromRight (s));

    zoomer.setBounds (area);
    refresh();
}
