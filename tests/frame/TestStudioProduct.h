#pragma once

#include "TestNode.h"
#include "TestProduct.h"

#include <Orbolib/frame/OrboStudioFrame.h>

/** Wires a test node into the studio frame as the product does its instrument: 32 channels, the
    node's output port as both audio ports, its MIDI port as the MIDI input. */
class TestStudioProduct : public TestProduct
{
public:
    explicit TestStudioProduct (OrboStudioFrame& f)
        : TestProduct (f)
    {
        f.setChannelCount (32);
        f.setAudioOutputPort (node.audioOut());
        f.setAudioInputPort (node.audioOut());
        f.setMidiInputPort (node.midiIn());
    }

    TestNode node{"instrument"};
};
