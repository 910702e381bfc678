/*
 * Lays out a sub-chain's connection list, tiles and buttons, and turns clicks into edits of the
 * nested chain. Size changes of the connection list and change messages from the sub-chain both
 * end in resized, which recomputes the whole layout. The sub-chain may die first, so clicks and
 * the destructor check it for null.
 */
#include "MultiFXBar.h"
#include "MultiFXSubChain.h"
#include "MultiFxChainUI.h"

#include "Orbolib/gui/ContextModulationConnectionsListGUI.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ListCompViewPort.h"

MultiFXBar::MultiFXBar (MultiFXSubChain& s)
    : subChain (&s)
{
    auto& nested = s.getNestedChain();

    connectionList = std::make_unique<ContextModulationConnectionsListGUI> (
        static_cast<ModulationConnectionSource*> (&nested));
    addAndMakeVisible (*connectionList);
    // The list sizes itself to the connections; the tiles take what it leaves.
    connectionList->addComponentListener (this);

    tileList = std::make_unique<ListCompViewPort> (nested, ViewPort::vertical);
    addAndMakeVisible (*tileList);

    // The nested chain's own button listeners die with it: the bar listens and forwards.
    for (juce::Button* b : {static_cast<juce::Button*> (&fxButton), static_cast<juce::Button*> (&addButton),
                            static_cast<juce::Button*> (&clearButton)})
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    s.addChangeListener (this);
    // Runs the first layout at once instead of waiting for the sub-chain's first message.
    changeListenerCallback (&s);
}

MultiFXBar::~MultiFXBar()
{
    if (auto* s = subChain.get())
        s->removeChangeListener (this);

    clearButton.removeListener (this);
    addButton.removeListener (this);
    fxButton.removeListener (this);
    connectionList->removeComponentListener (this);

    tileList.reset();
    connectionList.reset();
}

MultiFXSubChain* MultiFXBar::getSubChain() const
{
    return subChain.get();
}

void MultiFXBar::resized()
{
    const int c = rowHeight;
    const int w = getWidth();
    const int h = getHeight();

    connectionList->setBounds (0, 0, w, connectionList->getHeight());
    // In a bar of 200 by 300 with a list 60 high, the tiles get 300 - 24 - 60 = 216 and the
    // buttons start at y 276; jmax stops a negative height when the bar is too low for both.
    tileList->setBounds (0, connectionList->getBottom(), w,
                         juce::jmax (0, h - c - connectionList->getHeight()));
    addButton.setBounds (tileList->getX(), tileList->getBottom(), c, c);
    clearButton.setBounds (w - c, addButton.getY(), c, c);
    fxButton.setBounds (addButton.getRight(), addButton.getY(), juce::jmax (0, clearButton.getX() - c), c);
}

void MultiFXBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    resized();
}

void MultiFXBar::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Moves need no new layout. The setBounds in resized can lead back here, but that ends
    // quickly, since unchanged bounds send no callback.
    if (wasResized)
        resized();
}

void MultiFXBar::buttonClicked (juce::Button* button)
{
    auto* s = subChain.get();
    if (s == nullptr)
        return;

    // The other two buttons, "add" and "+FX", open the same menu.
    if (button == &clearButton)
        MultiFxChainUI::clearUnderLock (*this, s->getNestedChain(), clearButton);
    else
        ListComp::addFromMenu (*this, &s->getNestedChain(), "add item");
}
