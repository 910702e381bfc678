/*
 * Merges the output port's MIDI events for a block into the input port's buffer.
 */
#include "MidiConnection.h"

#include "MidiPort.h"

MidiConnection::MidiConnection (MidiPort& output, MidiPort& input)
    : RoutingConnection (output, input)
{
}

MidiPort* MidiConnection::getOutputPort() const noexcept
{
    return static_cast<MidiPort*> (getOutputEnd());
}

MidiPort* MidiConnection::getInputPort() const noexcept
{
    return static_cast<MidiPort*> (getInputEnd());
}

void MidiConnection::push() noexcept
{
    auto* from = getOutputPort();
    auto* to = getInputPort();

    // Only the block's first writer clears the old events, so the counts must be reset before the
    // pushes.
    if (to->getWrittenCount() == 0)
        to->getMidiBuffer().clear();

    to->getMidiBuffer().addEvents (from->getMidiBuffer(), 0, -1, 0);
    to->markWritten();
}
