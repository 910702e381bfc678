#include "OrboStudioFrame.h"

#include "AudioNode.h"

#include <cstring>

OrboStudioFrame::OrboStudioFrame() = default;

OrboStudioFrame::~OrboStudioFrame()
{
    holdMessageThreadUntilDestroyed();
    midiOutputPort = nullptr;
    midiInputPort = nullptr;
    audioOutputPort = nullptr;
    audioInputPort = nullptr;
}

void OrboStudioFrame::setAudioInputPort (AudioPort* port)
{
    const juce::ScopedLock sl (getCallbackLock());
    audioInputPort = port;
}

void OrboStudioFrame::setAudioOutputPort (AudioPort* port)
{
    const juce::ScopedLock sl (getCallbackLock());
    audioOutputPort = port;
    routingWeb.setRootNode (port != nullptr ? port->getOwnerNode() : nullptr);

    // The order would still hold the old root, which may go away with its port.
    if (port == nullptr)
        routingWeb.clearOrder();
}

void OrboStudioFrame::setMidiInputPort (MidiPort* port)
{
    const juce::ScopedLock sl (getCallbackLock());
    midiInputPort = port;
}

void OrboStudioFrame::setMidiOutputPort (MidiPort* port)
{
    const juce::ScopedLock sl (getCallbackLock());
    midiOutputPort = port;
}

void OrboStudioFrame::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    routingWeb.setSampleRate (sampleRate);
    routingWeb.setPreparedBlockSize (samplesPerBlock);
    OrboFrame::prepareToPlay (sampleRate, samplesPerBlock);
    routingWeb.rebuildOrder();

    const int preparedSize = juce::jmax (0, samplesPerBlock);

    // Everything the first block would otherwise allocate on the audio thread.
    if (auto* port = audioInputPort.get())
        port->getBuffer().prepare (getChannelCount(), preparedSize);

    if (auto* port = midiInputPort.get())
        port->getMidiBuffer().ensureSize (AudioNode::reservedMidiBytes);

    routingWeb.reserveNodes (preparedSize);
    routingWeb.setBlockSize (preparedSize);
}

void OrboStudioFrame::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    if (isBypassed() || getSampleRate() == 0.0)
    {
        // The input channels pass through; the outputs above them would hold whatever JUCE left.
        for (int j = getTotalNumInputChannels(); j < buffer.getNumChannels(); ++j)
            buffer.clear (j, 0, numSamples);
        return;
    }

    const juce::ScopedNoDenormals noDenormals;
    const juce::ScopedLock sl (getCallbackLock());

    routingWeb.setBlockSize (numSamples);

    if (auto* port = midiInputPort.get())
    {
        // Copied, not swapped: a swap would hand the port the host's storage every other block,
        // and the editor's queued notes would grow it on the audio thread.
        auto& portMidi = port->getMidiBuffer();
        portMidi.clear();
        for (const auto event : midi) // negative times too, which addEvents would skip
            portMidi.addEvent (event.data, event.numBytes, event.samplePosition);
        port->markWritten();
    }

    bindAudioInput (buffer, numSamples);

    routingWeb.renderBlock();

    if (auto* port = midiOutputPort.get())
        midi.swapWith (port->getMidiBuffer());
    else
        midi.clear();

    copyAudioOutput (buffer, numSamples);
    releaseAudioInput (buffer, numSamples);
}

// audio thread
void OrboStudioFrame::bindAudioInput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* port = audioInputPort.get();

    if (port == nullptr)
        return;

    auto& portBuffer = port->getBuffer();
    const int channels = getChannelCount();
    portBuffer.setSize (channels, numSamples);

    // Only channels the host has point at its memory; the others render into their own storage and
    // are dropped after the block, so nothing routed above the host's channels lands on another one.
    const int bound = juce::jmin (channels, buffer.getNumChannels());

    for (int j = bound; --j >= 0;)
    {
        portBuffer.pointChannel (j, buffer.getWritePointer (j), numSamples);
        portBuffer.markWritten (j);
    }
}

// audio thread
void OrboStudioFrame::copyAudioOutput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* port = audioOutputPort.get();

    if (port == nullptr)
        return;

    auto& portBuffer = port->getBuffer();
    const int channels = juce::jmin (portBuffer.getNumChannels(), buffer.getNumChannels());

    for (int j = channels; --j >= 0;)
    {
        const auto& descriptor = portBuffer.getDescriptor (j);

        if (descriptor.writtenCount != 0 && descriptor.data != nullptr)
        {
            auto* target = buffer.getWritePointer (j);
            const int length = juce::jmin (numSamples, descriptor.length);

            if (descriptor.data != target)
                std::memcpy (target, descriptor.data, sizeof (float) * (size_t)length);

            if (length < numSamples)
                juce::FloatVectorOperations::clear (target + length, numSamples - length);
        }
        else
        {
            buffer.clear (j, 0, numSamples);
        }
    }
}

// audio thread
void OrboStudioFrame::releaseAudioInput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto* port = audioInputPort.get();

    if (port == nullptr)
        return;

    // The host's pointers are valid only during this call; a later block must not write through them.
    auto& portBuffer = port->getBuffer();
    const int bound = juce::jmin (portBuffer.getNumChannels(), buffer.getNumChannels());

    for (int j = bound; --j >= 0;)
        portBuffer.pointChannelToOwnStorage (j, numSamples);
}
