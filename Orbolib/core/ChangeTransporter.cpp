#include "ChangeTransporter.h"

ChangeTransporter::Listener::~Listener()
{
    // Targets (pads) die before the manager they relay from; a pointer left behind would be
    // called on the next change.
    const auto registered = transporters;
    for (auto& t : registered)
        if (auto* transporter = t.get())
            transporter->removeTarget (this);
}

// The targets' references to this transporter go null by themselves.
ChangeTransporter::~ChangeTransporter() = default;

void ChangeTransporter::addTarget (Listener* listener)
{
    if (listener != nullptr && targets.addIfNotAlreadyThere (listener))
        listener->transporters.add (this);
}

void ChangeTransporter::removeTarget (Listener* listener)
{
    if (listener == nullptr)
        return;

    targets.removeAllInstancesOf (listener);
    listener->transporters.removeAllInstancesOf (this);
}

void ChangeTransporter::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sendChangeMessage();

    // A target may remove itself (or others) while it is told.
    for (int i = targets.size(); --i >= 0;)
        if (auto* target = targets[i])
            target->transporterChanged (this);
}
