#pragma once

#include "TestHelpers.h"

#include "Orbolib/core/HostModulationSource.h"
#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/modulation/OwnedModulationSourceList.h"

#include <memory>

// A per-sample source; it can pose as block-rate or polyphonic.
class TestSource : public ModulationSource
{
public:
    explicit TestSource (const juce::String& sourceName = "lfo") { setName (sourceName); }

    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override
    {
        ++createCalls;
        return new ModulationConnection (this, target, targetIndex);
    }

    ModulationSourceRenderer* createRenderer() override { return nullptr; }

    void setBlockRate (bool b) { blockRate = b; }

    int createCalls = 0;
};

// An LFO-like source with a parameter of its own that can be modulated (also by itself).
class TestLfo : public TestSource
{
    ORBO_XMLABLE (TestLfo)

public:
    TestLfo()
        : TestSource ("lfo")
    {
    }

    void writeXml (juce::XmlElement* element, int flags) override
    {
        TestSource::writeXml (element, flags);
        rate.addToParentXml (*element, flags);
    }

    void readXml (const juce::XmlElement* element, int flags, juce::UndoManager* um) override
    {
        TestSource::readXml (element, flags, um);
        if (element != nullptr)
            rate.restoreFromParentXml (*element, flags, um);
    }

    juce::Array<ModulationConnection*> getInnerConnections() override { return rate.getConnections(); }

    SimpleParameter rate{"rate", 0.0, 10.0, 1.0};
};

// The double of a host-automation slot: it counts the connections it was asked for, and its
// connection writes the slot's value into the target as it is made, as a host binding does.
class TestHostSource : public HostModulationSource
{
public:
    explicit TestHostSource (const juce::Uuid& fixedId)
    {
        setId (fixedId);
        setName ("host");
    }

    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override
    {
        ++createCalls;
        if (auto* p = dynamic_cast<Parameter*> (target))
            p->setValue (slotValue);

        return new ModulationConnection (this, target, targetIndex);
    }

    ModulationSourceRenderer* createRenderer() override { return nullptr; }

    int createCalls = 0;
    double slotValue = 0.75;
};

// The LFO list: it makes TestLfo sources from "testlfo" elements only.
class TestSourceList : public OwnedModulationSourceList
{
public:
    TestSourceList() { setName ("lfos"); }

    AudioItem* createNewItem (const juce::XmlElement* element) override
    {
        if (element != nullptr && !element->hasTagName ("testlfo"))
            return nullptr;

        auto* lfo = new TestLfo();
        if (contextForNewSources != nullptr)
            lfo->rate.setFrom (*contextForNewSources);

        return lfo;
    }

    TestLfo* addLfo()
    {
        auto* lfo = dynamic_cast<TestLfo*> (createNewItem (nullptr));
        lfo->moveToList (this, -1, nullptr);
        return lfo;
    }

    ModulationInfo* contextForNewSources = nullptr;
};

// A list that offers host sources it does not own and never makes one from XML.
class TestHostList : public ModulationSourceList
{
public:
    int getNumSources() override { return sources.size(); }
    ModulationSource* getSource (int index) override { return sources[index]; }

    juce::OwnedArray<TestHostSource> sources;
};

// One instrument's modulation context: the list, an LFO list and the host slots.
struct ModulationRig
{
    ModulationRig()
    {
        context.setModulationList (&list);
        context.addSourceList (&hosts);
        context.addSourceList (&lfos);
        lfos.contextForNewSources = &context;
    }

    ~ModulationRig() { context.detachFrom (context); }

    std::unique_ptr<SimpleParameter> makeParameter (const juce::String& name = "cutoff",
                                                    bool withContext = true)
    {
        auto p = std::make_unique<SimpleParameter> (name, 0.0, 1.0, 0.5);
        if (withContext)
            p->setFrom (context);
        return p;
    }

    TestHostSource* addHost (int slot)
    {
        // Fixed ids, as the host slots have.
        return hosts.sources.add (new TestHostSource (juce::Uuid ("hostparameter" + juce::String (slot))));
    }

    ModulationList list;
    TestHostList hosts;
    TestSourceList lfos;
    ModulationInfo context;
    OrboHistory history;
};
