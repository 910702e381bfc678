/*
 * Decides which MIDI ports may be joined.
 */
#include "MidiPort.h"

#include "AudioNode.h"
#include "MidiConnection.h"

MidiPort::MidiPort (PortList& ownerList, int portDirection)
    : TypedNodePort<MidiConnection> (ownerList, portDirection)
    , audioNode (dynamic_cast<AudioNode*> (getOwnerNode()))
{
    colour = juce::Colour (0xff808080);
}

MidiPort::~MidiPort()
{
    // Makes weak references read null before the members are destroyed.
    masterReference.clear();
}

bool MidiPort::canConnectTo (NodePort* other)
{
    auto* otherPort = dynamic_cast<MidiPort*> (other);

    if (otherPort == nullptr)
        return false;

    auto* thisNode = getOwnerNode();
    auto* otherNode = otherPort->getOwnerNode();

    if (thisNode == nullptr || otherNode == nullptr)
        return false;

    // One-sided: it asks only whether this node depends on the other, not the reverse.
    return !thisNode->dependsOn (otherNode);
}
