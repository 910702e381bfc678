/*
 * Renders the browser's preview player straight into the memory of a stereo output port. Preparing
 * sets up the player and the port's buffer for the block size, and each audio block then wraps
 * that buffer and lets the player fill it without a copy.
 */
#include "SortelleNode.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"

namespace
{
constexpr int initialBlock = 512;
}

SortelleNode::SortelleNode (std::unique_ptr<AudioFilePlayer> player)
    : AudioNode (juce::Uuid())
    , Sortelle (juce::File(), std::move (player))
{
    output = std::make_unique<AudioPort> (getOutputs(), NodePort::output);
    output->getBuffer().prepare (2, initialBlock);
    moveToList (nullptr, 0, nullptr);
    updatePortConnections();
    setName ("Sortelle");
    audioOutputs.add (output.get());
    registerFileTypes();
}

SortelleNode::~SortelleNode()
{
    // The list was given a raw pointer, so the entry goes before the port it points to.
    audioOutputs.removeFirstMatchingValue (output.get());
    output.reset();
}

void SortelleNode::prepare (int blockSize, double sampleRate)
{
    getPreviewPlayer().prepare (blockSize, sampleRate);
    output->getBuffer().prepare (2, juce::jmax (1, blockSize));
}

void SortelleNode::processAudio() // audio thread
{
    auto& buffer = output->getBuffer();
    // The cap keeps the loop below inside the 16 entries of channelPointers.
    const int channels = juce::jmin (buffer.getNumChannels(), maxChannels);
    const int samples = buffer.getNumSamples();

    for (int ch = 0; ch < channels; ++ch)
        channelPointers[(size_t)ch] = buffer.getDescriptor (ch).data;

    for (int ch = 0; ch < juce::jmin (2, channels); ++ch)
        buffer.markWritten (ch);

    if (channels < 2 || samples <= 0)
        return;

    // Refers to the port's memory; so few channel pointers live inside the buffer object.
    juce::AudioBuffer<float> wrapped (channelPointers.data(), channels, samples);
    // Clearing the wrapper clears the port itself, so nothing of the previous block remains under
    // the player's output.
    wrapped.clear();
    getPreviewPlayer().renderNextBlock (wrapped, false);
}
