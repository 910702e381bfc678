#pragma once

#include "DelayMatrix.h"
#include "RoutingConnection.h"

class AudioPort;

/** An audio connection from an output port to an input port, with a delay matrix for latency compensation. */
class AudioConnection : public RoutingConnection
{
public:
    AudioConnection (AudioPort& output, AudioPort& input);

    AudioPort* getOutputPort() const noexcept;
    AudioPort* getInputPort() const noexcept;

    /**
        Hands each written output channel to the input channel of the same index and marks it
        written: the first writer copies into the input's own storage, later writers add to it.
        Audio thread.
    */
    void push() noexcept override;

    /** Sizes the delay matrix to the channel counts of both ends. */
    void update() override;

    /** Every cell of the matrix gets the delay. */
    void setDelay (int samples) { matrix.setDelay (samples); }

    /** The delay of the first cell, 0 for an empty matrix. */
    int getDelay() const;

    DelayMatrix& getDelayMatrix() noexcept { return matrix; }

private:
    DelayMatrix matrix;
};
