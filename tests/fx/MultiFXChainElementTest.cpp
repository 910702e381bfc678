#include "ChainTestTypes.h"

#include <gtest/gtest.h>

namespace
{
} // namespace

TEST (MultiFXChainElement, aNewElementHasTheBaseDefaults)
{
    CurveElement e;
    EXPECT_FALSE (e.getMono().isOn());
    EXPECT_EQ (e.getDry().getValue(), 0.0);
    EXPECT_EQ (e.getWet().getValue(), 1.0);
    EXPECT_EQ (e.getNumInputs(), 2);
    EXPECT_EQ (e.getNumOutputs(), 2);
    EXPECT_FALSE (e.isOffline());
    EXPECT_EQ (e.getLatencySamples(), e.getRealtimeOverSampler().getLatencySamples());
    EXPECT_EQ (e.getIconName(), "star");
    EXPECT_EQ (e.getBaseTypeName(), "routingnode");
    EXPECT_EQ (e.getPresetList(), nullptr);
}

TEST (MultiFXChainElement, xmlKeepsItsOrderOfAttributesAndChildren)
{
    auto* e = makeElement ("TestCurve");
    ASSERT_NE (e, nullptr);
    e->setName ("curve");

    juce::XmlElement parent ("parent");
    e->addToXml (&parent, XmlFlags::fullState);
    auto* x = parent.getChildElement (0);
    ASSERT_NE (x, nullptr);

    EXPECT_EQ (x->getTagName(), "multifxchainelement");
    EXPECT_EQ (attributeNames (*x).joinIntoString (","), "type,id,typename,muted,soloed,name");
    EXPECT_EQ (x->getStringAttribute ("typename"), "TestCurve");
    EXPECT_EQ (childTags (*x, true).joinIntoString (","),
               "parameter:mono,parameter:dry,parameter:wet,multioversampler,"
               "offlinemultioversampler,parameters:parameters");
    delete e;

    // Without a factory no "typename": the registry could not make it again.
    CurveElement plain;
    juce::XmlElement other ("parent");
    plain.addToXml (&other, XmlFlags::fullState);
    EXPECT_FALSE (other.getChildElement (0)->hasAttribute ("typename"));
}

TEST (MultiFXChainElement, onlyAFullStateReadsTheOversamplers)
{
    CurveElement source;
    source.getRealtimeOverSampler().getRatio().setValue (2.0);
    source.getDry().setValue (0.25);
    juce::XmlElement parent ("parent");
    source.addToXml (&parent, XmlFlags::fullState);

    struct Case
    {
        int flags;
        double ratio;
    };
    for (auto c : {Case{XmlFlags::preset, 0.0}, Case{XmlFlags::fullState, 2.0}})
    {
        SCOPED_TRACE (c.flags);
        CurveElement target;
        target.loadFromXml (&parent, c.flags, nullptr);
        EXPECT_EQ (target.getRealtimeOverSampler().getRatio().getValue(), c.ratio);
        EXPECT_EQ (target.getDry().getValue(), 0.25);
        EXPECT_EQ (target.getFlags(), XmlFlags::idle);
    }
}

TEST (MultiFXChainElement, aLegacyParameterListStillRestores)
{
    CurveElement source;
    source.gain->setValue (3.0);
    juce::XmlElement parent ("parent");
    source.addToXml (&parent, XmlFlags::fullState);
    parent.getChildElement (0)->getChildByName ("parameters")->setAttribute ("name", "pluginParameters");
    const auto before = parent.toString();

    CurveElement target;
    target.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (target.gain->getValue(), 3.0);
    EXPECT_EQ (parent.toString(), before); // the caller's document is left as it came
}

TEST (MultiFXChainElement, stereoFollowsTheConfigurationAndMono)
{
    struct Case
    {
        int in, out;
        bool mono, stereo;
    };
    for (auto c : {Case{2, 2, false, true}, Case{1, 2, false, false}, Case{3, 2, false, false},
                   Case{2, 1, false, false}, Case{2, 2, true, false}})
    {
        CurveElement e;
        e.setChannelConfiguration (c.in, c.out);
        e.getMono().setOn (c.mono);
        EXPECT_EQ (e.processesStereo(), c.stereo) << c.in << "/" << c.out << " mono " << c.mono;
    }

    // Buffers only grow: four with mono on, and a later 1/1 keeps them.
    CurveElement e;
    e.getMono().setOn (true);
    e.prepare (64, 44100.0);
    EXPECT_EQ (e.getNumRenderers(), 4);
    e.setChannelConfiguration (1, 1);
    e.getMono().setOn (false);
    e.prepare (64, 44100.0);
    EXPECT_EQ (e.getNumChannelPairBuffers(), 4);
    EXPECT_EQ (e.getNumInputPairBuffers(), 4);
}

TEST (MultiFXChainElement, prepareSizesForTheBlockAndTheFactor)
{
    CurveElement e;
    e.extraLatency = 5;
    e.prepare (128, 48000.0);
    EXPECT_GE (e.gain->buffer.capacity, 128);
    EXPECT_EQ (e.getDryDelayRing().getSize(), 5);

    // A processing-rate change sizes for the new factor at once.
    e.getRealtimeOverSampler().getRatio().setValue (2.0);
    EXPECT_GE (e.gain->buffer.capacity, 512);
    EXPECT_GE (e.getWorkBuffer().getCapacity(), 512);
}
