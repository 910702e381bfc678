/*
 * Extends the element tile of a sub-chain with the row of its nested chain. Height flows upward:
 * the tile listens to the row and refits itself when the row changes size, and getWantedHeight()
 * adds the row's height to that of the plain tile. Width flows downward: resized() gives the row
 * its place and width but leaves its height alone.
 */
#include "SubChainUI.h"
#include "MultiFXSubChain.h"
#include "MultiFxChainUI.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ContextModulationConnectionsListGUI.h"

SubChainUI::SubChainUI (MultiFXSubChain& s)
    : MultiFXChainElemtGUI (s)
    , subChain (&s)
{
    nestedRow = std::make_unique<MultiFxChainUI> (s.getNestedChain());
    nestedRow->setMaxHeight (-1);
    addAndMakeVisible (*nestedRow);

    // The row's events stay its own: the tile neither selects, drags nor opens its menu for them.
    ignoreChildMouseEvents (*nestedRow);

    nestedRow->addComponentListener (this);
    // Resizes of the row before the listener was added went unheard, so the height is fitted once
    // here.
    fitHeight();
}

SubChainUI::~SubChainUI()
{
    // Unhooked first, so that nothing the row does while being destroyed reaches the tile.
    nestedRow->removeComponentListener (this);
    nestedRow.reset();
}

MultiFXSubChain* SubChainUI::getSubChain() const
{
    return subChain.get();
}

void SubChainUI::resized()
{
    // The base lays out first, since the row hangs from the bottom of the connection list.
    MultiFXChainElemtGUI::resized();
    if (nestedRow == nullptr)
        return; // still being built

    const int c = BriskoLook::getInstance()->rowHeight;
    nestedRow->setBounds (c, getConnectionList().getBottom(), juce::jmax (0, getWidth() - 3 * c),
                          nestedRow->getHeight());
}

int SubChainUI::getWantedHeight()
{
    if (nestedRow == nullptr)
        return MultiFXChainElemtGUI::getWantedHeight(); // still being built

    return nestedRow->getHeight() + MultiFXChainElemtGUI::getWantedHeight();
}

void SubChainUI::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    if (nestedRow != nullptr && &component == nestedRow.get())
    {
        // resized() moves the row itself, and a mere move needs no new height.
        if (wasResized)
            fitHeight();
        return;
    }

    MultiFXChainElemtGUI::componentMovedOrResized (component, wasMoved, wasResized);
}

void SubChainUI::paintOverChildren (juce::Graphics& g)
{
    // Neither the drop highlight nor the voice veil of the element tile: only the bevel.
    if (subChain.get() == nullptr)
        return;

    const auto& look = *BriskoLook::getInstance();
    const float c = (float)look.rowHeight;
    BriskoLook::drawBevelBox (g, look.baseColour, c, (float)getConnectionList().getBottom(),
                              (float)getWidth() - c, (float)nestedRow->getHeight(), 10.0f,
                              BriskoLook::getCornerRadius());
}
