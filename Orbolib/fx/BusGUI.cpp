/*
 * Draws and drives one bus tile on the message thread. The sliders and the meter work directly on
 * the bus's own parameters, while the fx switch and the delete menu go through buttonClicked and
 * mouseUp. Changes come back from the bus through changeListenerCallback, which also sets the fx
 * button's state. The bus is held weakly and can go before the tile, so handlers test the
 * reference before they use it.
 */
#include "BusGUI.h"
#include "Bus.h"

#include "Orbolib/core/AudioItemList.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/SVGIcon.h"

namespace
{
int rowHeight()
{
    return BriskoLook::getInstance()->rowHeight;
}

// Climbs from the component that was hit up to the tile, because a click can land on a child
// inside a button. The tile itself is not tested.
bool startedOnButton (const juce::MouseEvent& e, const juce::Component& tile)
{
    for (auto* c = e.originalComponent; c != nullptr && c != &tile; c = c->getParentComponent())
        if (dynamic_cast<const juce::Button*> (c) != nullptr)
            return true;

    return false;
}
} // namespace

BusGUI::BusGUI (Bus& b)
    : AudioItemComp (b)
    , bus (&b)
    , outSlider (0, &b.getOut(), b.getOut().getName(), true)
    , meterView (b.getMeter())
    , volumeSlider (0, &b.getAmp().getVolume(), b.getAmp().getVolume().getName(), false)
    , panSlider (0, &b.getAmp().getPan(), b.getAmp().getPan().getName(), false)
{
    // The kit tile already hands the tile the mouse events of its label, sliders and meter
    // view; the meter view forwards nothing of its own, so each event arrives once.
    addAndMakeVisible (meterView);
    // Added after the meter view, so it lies in front of the meter in resized(), where the two
    // overlap.
    addAndMakeVisible (volumeSlider);
    addAndMakeVisible (panSlider);
    addAndMakeVisible (outSlider);

    fxButton.setIcon ("fx");
    fxButton.addListener (this);
    addAndMakeVisible (fxButton);

    addAndMakeVisible (overlay);
    overlay.toFront (false);

    setBufferedToImage (true);

    // Called by hand once, so the fx button shows the bus's state before any change message
    // arrives.
    changeListenerCallback (&b);
    getMuteButton().setMode (1);
    // Three rows wide: fx, mute and solo stand side by side, each one row square.
    setSize (3 * rowHeight(), getHeight());
}

BusGUI::~BusGUI()
{
    fxButton.removeListener (this);
}

bool BusGUI::mayDelete() const
{
    auto* b = bus.get();
    if (b == nullptr || !b->isRemovable())
        return false;

    // A bus already in the trash (its tile not yet rebuilt away) goes there only once.
    if (b->getCurrentList() == nullptr || b->getCurrentList() != getListAtConstruction())
        return false;

    // The minimum must survive the removal: with a minimum of 1, the second bus may go but the
    // last may not. A tile without a list above it has no such limit.
    auto* list = getItemList();
    return list == nullptr || list->size() > list->getMinimumItemCount();
}

juce::PopupMenu BusGUI::createBusMenu()
{
    juce::PopupMenu menu;
    if (mayDelete())
        menu.addItem (deleteId, "delete", true, false, SVGIcon::getInstance()->createIconDrawable ("delete", false));

    return menu;
}

void BusGUI::busMenuResult (int id)
{
    // The bus or its list may have changed while the menu was open.
    if (id != deleteId || !mayDelete())
        return;

    // Looked up from the tile's place in the component tree. Without a history no transaction
    // begins, and the removal is handed a null one.
    auto* history = findHistory (this);
    if (history != nullptr)
        beginTransactionOn (*history, "delete bus");

    // Taken after the transaction has begun, so audio waits for the removal alone. The bus is not
    // null here, as mayDelete() has just tested it.
    const juce::ScopedLock sl (findLock (this));
    bus->removeToTrash (history);
}

void BusGUI::paint (juce::Graphics& g)
{
    if (hideChildrenIfItemGone())
        return;

    const auto& look = *BriskoLook::getInstance();
    const float r = (float) rowHeight();
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    BriskoLook::fillRoundedBox (g, look.darkColour, 0.0f, 0.0f, w, h, BriskoLook::getCornerRadius());
    BriskoLook::fillRoundedBox (g, look.baseColour, 0.0f, h - 2.0f * r, 3.0f * r, 2.0f * r,
                                BriskoLook::getCornerRadius());
}

void BusGUI::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children, so that the dimming below covers the sliders and buttons as well as
    // the background.
    AudioItemComp::paintOverChildren (g);

    auto* b = bus.get();
    if (b == nullptr)
        return;

    const auto& look = *BriskoLook::getInstance();
    if (!getSelection().isSelected (b))
        g.fillAll (look.darkColour.withAlpha (0.5f));

    // Lit while the pointer is over a send that reaches this bus.
    if (b->isHighlighted())
        BriskoLook::fillRoundedBox (g, look.accentColour.withAlpha (0.3f), 0.0f, 0.0f, (float) getWidth(),
                                    (float) getHeight());
}

void BusGUI::resized()
{
    AudioItemComp::resized();

    const int r = rowHeight();
    const int w = getWidth();
    const int h = getHeight();
    // Four rows are taken by name, pan, buttons and output. With rows of 20 and a height of 200
    // the meter gets 120, from 20 to 140, and pan starts at 140. A tile lower than four rows gets
    // a meter of height 0.
    const int meterHeight = juce::jmax (0, h - 4 * r);

    getNameLabel().setBounds (0, 0, w, r);
    meterView.setBounds (0, r, w, meterHeight);
    volumeSlider.setBounds (r, r, r, meterHeight);
    panSlider.setBounds (0, h - 3 * r, w, r);
    fxButton.setBounds (0, h - 2 * r, r, r);
    getMuteButton().setBounds (r, h - 2 * r, r, r);
    getSoloButton().setBounds (2 * r, h - 2 * r, r, r);
    outSlider.setBounds (0, h - r, 3 * r, r);
    getDeleteButton().setBounds (3 * r, h - r, r, r);
    overlay.setBounds (getLocalBounds());
}

void BusGUI::mouseUp (const juce::MouseEvent& e)
{
    if (bus.get() == nullptr)
        return;

    if (!e.mods.isPopupMenu())
    {
        AudioItemComp::mouseUp (e);
        return;
    }

    // A slider shows its own menu, a button keeps its click: the tile adds none beside them.
    if (startedOnSlider (e) || startedOnButton (e, *this))
        return;

    auto menu = createBusMenu();
    if (menu.getNumItems() == 0)
        return;

    // The tile can be deleted while the menu is open, so no member is touched afterwards unless
    // this pointer still holds.
    juce::Component::SafePointer<BusGUI> self (this);
    const int chosen = runMenu (menu);
    if (self != nullptr)
        busMenuResult (chosen);
}

void BusGUI::buttonClicked (juce::Button* button)
{
    if (button != &fxButton)
    {
        AudioItemComp::buttonClicked (button);
        return;
    }

    auto* b = bus.get();
    if (b == nullptr)
        return;

    const juce::ScopedLock sl (findLock (this));
    // Flips the bus, not the button, whose state follows in changeListenerCallback.
    b->setChainEnabled (!b->isEnabled());
}

void BusGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* b = bus.get())
        fxButton.setToggleStateAndUpdate (b->isEnabled());

    AudioItemComp::changeListenerCallback (source);
}
