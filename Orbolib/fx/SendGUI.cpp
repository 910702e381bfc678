/*
 * Lays out a send's mute button above its gain slider and lights the target bus during hover. The
 * hover callback drives setTargetLit, which remembers the bus it lit. Send and bus are held
 * weakly, as either may go before the column.
 */
#include "SendGUI.h"
#include "Send.h"

#include "Orbolib/gui/BriskoLook.h"

SendGUI::SendGUI (Send& s, const juce::String& label)
    : AudioItemComp (s)
    , send (&s)
    , slider (s, label)
    , hover (*this, [this] (bool on) { setTargetLit (on); })
{
    addAndMakeVisible (slider);
    getMuteButton().setIcon (s.getSourceName());

    // Only the mute button and the slider are laid out.
    getNameLabel().setVisible (false);
    getSoloButton().setVisible (false);
    getDeleteButton().setVisible (false);
}

SendGUI::~SendGUI() = default;

void SendGUI::setTargetLit (bool on)
{
    // Puts out the bus that was lit, not the current target, which may have changed during the
    // hover.
    if (auto* lit = litTarget.get())
        lit->setHighlighted (false);

    litTarget = nullptr;

    auto* s = send.get();
    if (!on || s == nullptr)
        return;

    if (auto* target = s->getTargetBus())
    {
        target->setHighlighted (true);
        litTarget = target;
    }
}

void SendGUI::paint (juce::Graphics& g)
{
    if (hideChildrenIfItemGone())
        return;

    BriskoLook::fillBaseBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight());
}

void SendGUI::resized()
{
    const int u = BriskoLook::getInstance()->rowHeight;
    getMuteButton().setBounds (0, 0, u, u);
    // A column lower than one row gives the slider height 0 instead of a negative one.
    slider.setBounds (0, u, getWidth(), juce::jmax (0, getHeight() - u));
}
