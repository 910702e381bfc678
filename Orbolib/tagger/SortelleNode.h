#pragma once

#include "Sortelle.h"

#include "Orbolib/frame/AudioNode.h"
#include "Orbolib/frame/AudioPort.h"

#include <array>
#include <memory>

/**
    The sample browser as the product holds it: an audio node of the routing graph with one
    stereo output into which it renders the preview player, and the browser model itself. Its
    element carries the node's identity and the browser's settings.
*/
class SortelleNode : public AudioNode, public Sortelle
{
    ORBO_XMLABLE (SortelleNode)

public:
    /** The most output channels the node renders into. */
    static constexpr int maxChannels = 16;

    /** Opens "default.db" and registers the five sample file types; the model owns the player. */
    explicit SortelleNode (std::unique_ptr<AudioFilePlayer> player);

    /** The port goes first, then the browser model with its player, then the node. */
    ~SortelleNode() override;

    /** Hands block size and rate to the preview player and sizes the output for the block. */
    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override {}

    /** The preview player replaces the output's content; channels 0 and 1 count as written.
        Audio thread. */
    void processAudio() override;

    void writeXml (juce::XmlElement* element, int xmlFlags) override
    {
        Sortelle::writeXml (element, xmlFlags);
    }
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override
    {
        Sortelle::readXml (element, xmlFlags, undoManager);
    }

    AudioPort& getOutput() noexcept { return *output; }

private:
    std::unique_ptr<AudioPort> output;
    std::array<float*, maxChannels> channelPointers{};

    JUCE_DECLARE_NON_COPYABLE (SortelleNode)
};
