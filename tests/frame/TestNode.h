#pragma once

#include <Orbolib/frame/AudioNode.h>
#include <Orbolib/frame/AudioPort.h>
#include <Orbolib/frame/MidiPort.h>

#include <functional>
#include <memory>
#include <vector>

/** The ports a test node makes. */
struct TestNodePorts
{
    int audioIns = 0;
    int audioOuts = 1;
    int midiIns = 1;
    int midiOuts = 0;
};

/**
    A node that stands in for the instrument: it makes the ports it is asked for (by default one
    MIDI input and one audio output, as the instrument does), counts its blocks and runs an
    optional hook as its block work.
*/
class TestNode : public AudioNode
{
public:
    using Ports = TestNodePorts;

    explicit TestNode (const juce::String& nodeName = {}, Ports ports = {})
        : AudioNode (juce::Uuid())
    {
        setName (nodeName);

        for (int i = 0; i < ports.midiIns; ++i)
            ownedPorts.push_back (std::make_unique<MidiPort> (getInputs(), NodePort::input));
        for (int i = 0; i < ports.audioIns; ++i)
            ownedPorts.push_back (std::make_unique<AudioPort> (getInputs(), NodePort::input));
        for (int i = 0; i < ports.audioOuts; ++i)
            ownedPorts.push_back (std::make_unique<AudioPort> (getOutputs(), NodePort::output));
        for (int i = 0; i < ports.midiOuts; ++i)
            ownedPorts.push_back (std::make_unique<MidiPort> (getOutputs(), NodePort::output));

        updatePortConnections();

        for (auto& port : ownedPorts)
        {
            if (auto* audio = dynamic_cast<AudioPort*> (port.get()))
                (audio->isInputPort() ? audioInputs : audioOutputs).add (audio);
            else if (auto* midi = dynamic_cast<MidiPort*> (port.get()))
                (midi->isInputPort() ? midiInputs : midiOutputs).add (midi);
        }
    }

    ~TestNode() override
    {
        // The ports go before the node, as the instrument destroys its own.
        while (!ownedPorts.empty())
            ownedPorts.pop_back();
    }

    void processAudio() override
    {
        ++blocks;
        if (log != nullptr)
            log->push_back (this);
        if (onProcess)
            onProcess (*this);
    }

    int getLatency() override { return latency; }

    AudioPort* audioIn (int i = 0) const { return audioInputs[i]; }
    AudioPort* audioOut (int i = 0) const { return audioOutputs[i]; }
    MidiPort* midiIn (int i = 0) const { return midiInputs[i]; }
    MidiPort* midiOut (int i = 0) const { return midiOutputs[i]; }

    int blocks = 0;
    int latency = 0;
    std::vector<TestNode*>* log = nullptr;
    std::function<void (TestNode&)> onProcess;

private:
    std::vector<std::unique_ptr<NodePort>> ownedPorts;
};
