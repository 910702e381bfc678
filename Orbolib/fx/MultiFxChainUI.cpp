/*
 * Shows one effect chain as a header line over its source list and tiles, and turns clicks and
 * drops into changes of that chain. Layout runs in two directions: resized() places the children
 * from the row's size, while componentMovedOrResized() hears from the children and, when maxHeight
 * is not 0, sets the row's height from theirs. The power button's state comes back through the
 * chain's change message rather than from the click handler.
 */
#include "MultiFxChainUI.h"
#include "MultiFXChain.h"

#include "Orbolib/core/LockSource.h"
#include "Orbolib/gui/AudioItemListComp.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/ModulationSourceListGUI.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

MultiFxChainUI::MultiFxChainUI (MultiFXChain& c)
    : TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
    , chain (&c)
{
    c.addChangeListener (this);

    tileList = std::make_unique<ListCompViewPort> (c, ViewPort::vertical);
    addAndMakeVisible (*tileList);
    tileList->addComponentListener (this);
    // A row that fits its content follows the tiles' own height, which the viewport only shows.
    if (auto* content = tileList->getContent())
        content->addComponentListener (this);

    addAndMakeVisible (clearButton);
    clearButton.addListener (this);

    addAndMakeVisible (powerButton);
    addAndMakeVisible (addButton);
    powerButton.addListener (this);
    addButton.addListener (this);

    addAndMakeVisible (titleButton);
    titleButton.addListener (this);

    sourceList = std::make_unique<ModulationSourceListGUI> (static_cast<ModulationConnectionSource*> (&c));
    sourceList->setRowHeight (rowHeight);
    addAndMakeVisible (*sourceList);
    sourceList->addComponentListener (this);

    presetBar = std::make_unique<PresetListGUI> (c.getPresetList());
    addAndMakeVisible (*presetBar);

    // Passing the row itself runs just the drag target's handling: maxHeight is still 0, and a
    // change of the row triggers no layout.
    componentMovedOrResized (*this, true, true);
    changeListenerCallback (&c);
}

MultiFxChainUI::~MultiFxChainUI()
{
    if (auto* c = chain.get())
        c->removeChangeListener (this);

    // The listeners go before the components they are attached to, so tearing down the lists
    // cannot call back into a half-destroyed row.
    sourceList->removeComponentListener (this);
    if (auto* content = tileList->getContent())
        content->removeComponentListener (this);
    tileList->removeComponentListener (this);

    titleButton.removeListener (this);
    addButton.removeListener (this);
    powerButton.removeListener (this);
    clearButton.removeListener (this);

    presetBar.reset();
    sourceList.reset();
    tileList.reset();
}

MultiFXChain* MultiFxChainUI::getChain() const
{
    return chain.get();
}

void MultiFxChainUI::setMaxHeight (int n)
{
    maxHeight = n;
    tileList->setMaxHeight (n);
    // Names the tile list as the changed component, so the row is laid out again even when its
    // height already fits.
    componentMovedOrResized (*tileList, false, true);
}

//==============================================================================
int MultiFxChainUI::getTileListHeight() const
{
    // Without a limit the viewport shows all of its content; its own self-sizing knows only limits.
    if (maxHeight < 0)
        if (auto* content = tileList->getContent())
            return content->getHeight();

    return tileList->getHeight();
}

bool MultiFxChainUI::isSourceListShown() const
{
    // Tests the list's own visible flag, not whether it is on screen, so a row inside a hidden
    // parent gets the same height.
    return sourceList != nullptr && sourceList->isVisible();
}

void MultiFxChainUI::resized()
{
    if (tileList == nullptr || presetBar == nullptr)
        return; // still being built

    const int c = rowHeight;
    const int w = getWidth();
    const int h = getHeight();

    // A row exactly as wide as one button is collapsed: the title button covers it, and the other
    // children keep their old bounds underneath.
    if (w == c)
    {
        titleButton.toFront (false);
        titleButton.setBounds (0, 0, w, h);
        return;
    }

    int x0 = 0;
    if (presetBar->isVisible() && titleButton.getButtonText().isNotEmpty())
    {
        titleButton.setBounds (0, 0, 40, c);
        x0 = 40;
    }
    else
    {
        titleButton.setBounds ({});
    }

    // With a title and a width of 300, the title takes 0 to 40, power ends at 64, add at 88, the
    // preset bar at 276 and clear at 300.
    powerButton.setBounds (x0, 0, c, c);
    addButton.setBounds (powerButton.getRight(), powerButton.getY(), c, c);

    presetBar->toFront (false);
    presetBar->setBounds (addButton.getRight(), powerButton.getY(),
                          juce::jmax (0, w - (addButton.getRight() + c)), c);
    clearButton.setBounds (presetBar->getRight(), powerButton.getY(), c, c);

    // Without a preset bar the title button takes its place, so its bounds are needed even while
    // it is hidden.
    if (!presetBar->isVisible())
        titleButton.setBounds (presetBar->getBounds());

    // A hidden source list counts as an empty one, so a row without a limit still fills its height.
    int y = presetBar->getBottom();
    if (isSourceListShown())
    {
        sourceList->setBounds (0, y, w, sourceList->getHeight());
        y = sourceList->getBottom();
    }

    // With maxHeight 0 the tiles take what is left below y, never less than zero; otherwise they
    // keep their own height and the row has to fit them.
    tileList->setBounds (0, y, w, maxHeight != 0 ? getTileListHeight() : juce::jmax (0, h - y));
}

void MultiFxChainUI::componentMovedOrResized (juce::Component& changed, bool wasMoved, bool wasResized)
{
    TallmarkDragAndDropTarget::componentMovedOrResized (changed, wasMoved, wasResized);

    if (wasResized && maxHeight != 0)
    {
        // Two source rows of 24, the header and 120 pixels of tiles want 48 + 24 + 120 = 192.
        const int wanted =
            (isSourceListShown() ? sourceList->getHeight() : 0) + rowHeight + getTileListHeight();
        if (wanted != getHeight())
        {
            // setSize calls resized() itself, which may move the lists and re-enter this method.
            // That settles, because setting unchanged bounds sends no further callback.
            setSize (getWidth(), wanted);
            return;
        }
    }

    // The row's own resize has laid it out already.
    if (&changed != this)
        resized();
}

//==============================================================================
void MultiFxChainUI::paint (juce::Graphics& g)
{
    if (chain.get() == nullptr)
    {
        // The children hold the chain weakly too, but would still draw their faces.
        for (auto* child : getChildren())
            child->setVisible (false);
        return;
    }

    BriskoLook::fillRoundedBox (g, BriskoLook::getInstance()->baseColour.withMultipliedBrightness (0.5f),
                                0.0f, 0.0f, (float)getWidth(), (float)getHeight(),
                                BriskoLook::getCornerRadius());
}

// Drawn after the children, so the drop zones stay visible above the tiles.
void MultiFxChainUI::paintOverChildren (juce::Graphics& g)
{
    if (chain.get() != nullptr)
        paintDropZones (g);
}

//==============================================================================
void MultiFxChainUI::buttonClicked (juce::Button* button)
{
    if (chain.get() == nullptr)
        return;

    // The title button is a second add button, which lets a collapsed row still add effects.
    if (button == &addButton || button == &titleButton)
        ListComp::addFromMenu (*this, chain.get(), "add FX");
    else if (button == &powerButton)
        togglePower();
    else if (button == &clearButton)
        clearUnderLock (*this, *chain, clearButton);
}

// Static and given the view, so that the lock is looked up from the component that asked,
// whichever one it is.
void MultiFxChainUI::clearUnderLock (juce::Component& view, MultiFXChain& list, juce::Button& button)
{
    // The chain's own listener dies with the chain; callers reach it only through a live one.
    const juce::ScopedLock sl (findLock (&view));
    list.getClearButtonListener().buttonClicked (&button);
}

void MultiFxChainUI::togglePower()
{
    // The lock spans both reading and setting the state, so the flip is one step. The chain must
    // be alive here; buttonClicked() has checked it.
    const juce::ScopedLock sl (findLock (this));
    chain->setEnabled (!chain->isEnabled());
}

void MultiFxChainUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* c = chain.get())
        powerButton.setToggleStateAndUpdate (c->isEnabled());
}

//==============================================================================
bool MultiFxChainUI::canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload)
{
    // The chain itself decides what it takes; a row whose chain is gone refuses everything.
    auto* c = chain.get();
    return c != nullptr && c->isInterestedInDrag (&payload);
}

void MultiFxChainUI::payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload)
{
    // Looked up again, because accepting a payload and dropping it are separate calls and the
    // chain may have gone in between.
    if (auto* c = chain.get())
        AudioItemListComp::dropIntoList (*this, static_cast<List&> (*c), x, y, payload);
}
