#pragma once

#include "instrument/SamplerResources.h"

#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/frame/PortList.h"
#include "Orbolib/fx/Bus.h"
#include "Orbolib/fx/BusList.h"

/** The instrument node's part of the layers' resources (callback lock, one bus, ports) on shared
    resources, without the node's grid and pads. */
class NodeStandIn : public SamplerInstrumentResources
{
public:
    NodeStandIn (SamplerResources& r, OrboFrame& f)
        : SamplerInstrumentResources (r)
        , frame (f)
    {
        busses.setCallbackLock (&frame.getCallbackLock());
        (new Bus (&busses))->moveToList (&busses, -1, nullptr);
    }

    juce::CriticalSection& getCallbackLock() override { return frame.getCallbackLock(); }
    BusList* getBusList() override { return &busses; }
    PortList* getOutputPortList() override { return &outputs; }
    juce::Array<AudioPort*>* getWalkedOutputs() override { return &walked; }
    void updateLatency() override {}

    OrboFrame& frame;
    BusList busses;
    PortList outputs{nullptr};
    juce::Array<AudioPort*> walked;
};
