#include "Receives.h"
#include "Bus.h"
#include "Send.h"
#include "Sends.h"

#include "Orbolib/core/AudioItemClient.h"
#include "Orbolib/gui/BriskoLook.h"

Receives::Receives (Bus& b)
    : bus (&b)
{
    b.getSends().addChangeListener (this);
    b.getReceivers().addChangeListener (this);
    addAndMakeVisible (overlay);
    rebuild();
}

Receives::~Receives()
{
    if (auto* b = bus.get())
    {
        b->getSends().removeChangeListener (this);
        b->getReceivers().removeChangeListener (this);
    }

    for (int i = views.size(); --i >= 0;)
        views.remove (i);
}

juce::Array<Receives::Shown> Receives::sendsToShow() const
{
    juce::Array<Shown> result;
    auto* b = bus.get();
    if (b == nullptr)
        return result;

    const auto clients = b->getClients();
    for (auto* client : clients)
        if (auto* s = dynamic_cast<Send*> (client != nullptr ? client->getOwner() : nullptr);
            s != nullptr && s->isSourceSelected())
            result.add ({s, s->getSenderName(), s->getSourceName()});

    return result;
}

void Receives::rebuild()
{
    auto wanted = sendsToShow();

    // A gain leaving 0 changes the send list's active items and so sends a message; rebuilding
    // then would delete the slider being dragged.
    if (wanted == shown && views.size() == shown.size())
    {
        resized();
        return;
    }

    for (int i = views.size(); --i >= 0;)
        views.remove (i);

    shown = wanted;
    for (auto& s : shown)
        addAndMakeVisible (views.add (new SendGUI (*s.send.get(), s.label)));

    overlay.toFront (false);
    resized();
}

void Receives::paint (juce::Graphics&)
{
    // The columns hold their sends weakly, but would still show sends of a bus that is gone.
    if (bus.get() == nullptr)
        for (auto* v : views)
            v->setVisible (false);
}

void Receives::resized()
{
    const int u = BriskoLook::getInstance()->rowHeight;
    for (int k = 0; k < views.size(); ++k)
        views.getUnchecked (k)->setBounds (k * u, 0, u, getHeight());

    overlay.setBounds (getLocalBounds());
}

void Receives::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}
