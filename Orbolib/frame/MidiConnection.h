#pragma once

#include "RoutingConnection.h"

class MidiPort;

/** A MIDI connection from an output port to an input port. */
class MidiConnection : public RoutingConnection
{
public:
    MidiConnection (MidiPort& output, MidiPort& input);

    MidiPort* getOutputPort() const noexcept;
    MidiPort* getInputPort() const noexcept;

    /** Adds the output's events to the input (emptied first when nobody wrote it this block) and
        counts the write. Audio thread. */
    void push() noexcept override;
};
