/*
 * Moves audio along one edge of the routing graph and keeps that edge's delay matrix fitted to its
 * ports. The written counts of the target's channels decide whether push copies or adds, so they
 * have to be zero again before a new block's first push.
 */
#include "AudioConnection.h"

#include "AudioPort.h"

#include <cstring>

AudioConnection::AudioConnection (AudioPort& output, AudioPort& input)
    : RoutingConnection (output, input)
{
    update();
}

AudioPort* AudioConnection::getOutputPort() const noexcept
{
    return static_cast<AudioPort*> (getOutputEnd());
}

AudioPort* AudioConnection::getInputPort() const noexcept
{
    return static_cast<AudioPort*> (getInputEnd());
}

void AudioConnection::push() noexcept
{
    auto& source = getOutputPort()->getBuffer();
    auto& target = getInputPort()->getBuffer();
    const int channels = juce::jmin (source.getNumChannels(), target.getNumChannels());

    for (int i = channels; --i >= 0;)
    {
        const auto& from = source.getDescriptor (i);

        // An unwritten source channel leaves the target's count alone, so a later writer can still
        // be the first and copy.
        if (from.writtenCount == 0 || from.length <= 0 || from.data == nullptr)
            continue;

        auto& to = target.getDescriptor (i);

        if (to.writtenCount == 0)
        {
            // Grows only for a block larger than the node was prepared for.
            to.ensureCapacity (from.length);
            to.useOwnStorage (from.length);
            std::memcpy (to.data, from.data, sizeof (float) * (size_t)from.length);
        }
        else
        {
            // Only the overlap is summed: 256 samples arriving on 512 change the first 256.
            juce::FloatVectorOperations::add (to.data, from.data, juce::jmin (to.length, from.length));
        }

        target.markWritten (i);
    }
}

void AudioConnection::update()
{
    const int rows = getOutputPort()->getNumChannels();
    const int columns = getInputPort()->getNumChannels();

    if (rows != matrix.getNumRows() || columns != matrix.getNumColumns())
    {
        // Read before resizing, since it comes from cell (0, 0), then given to the whole resized
        // matrix.
        const int delay = getDelay();
        matrix.setSize (rows, columns);
        matrix.setDelay (delay);
    }
}

int AudioConnection::getDelay() const
{
    auto* cell = matrix.getCell (0, 0);
    return cell != nullptr ? cell->getDelay() : 0;
}
