/*
 * Builds the toolbar row over a product, turns button clicks into calls on it and copies its flags
 * back into the toggles. The flags live in the product: a click changes them there, and
 * changeListenerCallback reads them again. The product is held by a weak reference, so the
 * handlers look it up on each call and leave the work to the base toolbar, or do nothing, once it
 * is gone.
 */
#include "product/VornToolbar.h"
#include "product/FreezeDialog.h"
#include "product/VornStandalone.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LayoutSlotProvider.h"
#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/LayoutSlots.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"

// The product must still have its frame here, because the base class is built from the
// dereferenced getFrame().
VornToolbar::VornToolbar (VornStandalone& p)
    : FrameToolbar (*p.getFrame())
{
    auto& instrument = p.getInstrument();
    sendsSlider = std::make_unique<ParameterSlider> (2, &instrument.getBusList()->getSendsSwitch(), juce::String(), false);
    midiChannelSlider = std::make_unique<ToolbarSlider> (1, &instrument.getMidiChannelParameter(), juce::String(), false);
    product = &p;

    for (auto* b : {&renderButton, &browserButton, &mixerButton, &midiSelectButton, &clearButton})
        b->setTooltip ({});

    // The render button is placed and shown; the clear button is added but never given a size.
    for (auto* b : {&browserButton, &mixerButton, &clearButton, &midiSelectButton, &renderButton})
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    addAndMakeVisible (*midiChannelSlider);
    midiChannelSlider->setIcon ("midiChannel");

    // Called directly so that the toggles are right before the first change message arrives; it
    // reads the weak reference, which therefore has to be set above.
    changeListenerCallback (&p);
    p.addChangeListener (this);
}

VornToolbar::~VornToolbar()
{
    // If the product was deleted first the reference is null, and there is no broadcaster left to
    // unregister from.
    if (auto* p = product.get())
        p->removeChangeListener (this);

    product = nullptr;
    midiChannelSlider.reset();
    sendsSlider.reset();
}

VornStandalone* VornToolbar::getProduct() const
{
    return product.get();
}

void VornToolbar::buttonClicked (juce::Button* button)
{
    auto* p = product.get();

    if (p == nullptr)
    {
        FrameToolbar::buttonClicked (button);
        return;
    }

    auto& instrument = p->getInstrument();

    if (button == &browserButton)
        p->setBrowserVisible (!p->isBrowserVisible());
    else if (button == &mixerButton)
        p->setMixerVisible (!p->isMixerVisible());
    else if (button == &midiSelectButton)
    {
        instrument.setMidiSelect (!instrument.getMidiSelect());
        // The instrument announces only to its own listeners; the toggle follows the product.
        changeListenerCallback (p);
    }
    else if (button == &renderButton)
        openRenderDialog();
    else if (button == &clearButton)
        beginTransaction ("clear all", this);
    else
        FrameToolbar::buttonClicked (button);
}

void VornToolbar::openRenderDialog()
{
    auto* p = product.get();
    auto* provider = LayoutSlotProvider::findProvider (this);

    // Checked before a FreezeDialog is created, so none is allocated without a place to show it.
    if (p == nullptr || provider == nullptr)
        return;

    // Over the same area as the settings panel: an empty area would reuse wherever the backdrop
    // was last, which after a resize covers the toolbar.
    if (auto* slots = dynamic_cast<LayoutSlots*> (provider); slots != nullptr && slots->hasSlot (settingsSlotName))
        slots->showInNamedSlot (new FreezeDialog (p, nullptr), this, settingsSlotName, juce::BorderSize<int> (10));
    else
        provider->showInSlot (new FreezeDialog (p, nullptr), this, {}, {});
}

void VornToolbar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The base class gets the message even after the product is gone.
    FrameToolbar::changeListenerCallback (source);

    auto* p = product.get();
    if (p == nullptr)
        return;

    browserButton.setToggleStateAndUpdate (p->isBrowserVisible());
    mixerButton.setToggleStateAndUpdate (p->isMixerVisible());
    midiSelectButton.setToggleStateAndUpdate (p->getInstrument().getMidiSelect());
}

void VornToolbar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    int x = 0;

    // Puts a square of the row's height at x and moves x to its right edge: with a height of 30
    // the six items start at 0, 30, 60, 90, 120 and 150 and leave x at 180.
    auto place = [&] (juce::Component& c) {
        c.setBounds (x, 0, h, h);
        x = c.getRight();
    };

    place (getPowerSlider());
    place (settingsButton);
    const int afterSettings = x;
    place (browserButton);
    place (mixerButton);
    place (midiSelectButton);
    place (*midiChannelSlider);

    aboutButton.setBounds (w - h, 0, h, h);
    renderButton.setBounds (w - 2 * h, 0, h, h);
    // Not part of this toolbar's row.
    getHelpSlider().setBounds ({});

    int historyStart = afterSettings;
    if (presetBar != nullptr)
    {
        presetBar->setBounds (x, 0, 20 * BriskoLook::getInstance()->unitWidth, h);
        historyStart = presetBar->getRight();
    }

    // With a width of 800, a height of 30 and a preset bar ending at 380, the render button starts
    // at 740 and the history bar is 360 wide. In a narrow toolbar the difference can turn
    // negative, and the width is then held at 0.
    historyBar.setBounds (historyStart, 0, std::max (0, renderButton.getX() - historyStart), h);
}
