/*
 * Exercises the base class of the chain's effects through a small test element and real effects:
 * its defaults, its XML form, its buffer sizes and its behaviour inside a running chain. A setting
 * that changes the processing rate or the latency has to resize the buffers at that moment, so
 * that the next processDoubleBlock allocates nothing; an AllocationCounter placed around single
 * calls checks this. The chain tests prepare the chain, move an element into it, set its
 * parameters and run blocks before they change anything and look at the next block.
 */
#include "ChainTestTypes.h"

#include "AllocationCounter.h"

#include "Orbolib/fx/Bitcrusher.h"
#include "Orbolib/fx/TOLMA.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Goes through the factory, whose create returns a more general pointer, hence the dynamic_cast.
// The caller owns the result.
std::unique_ptr<TOLMA> makeTolma()
{
    return std::unique_ptr<TOLMA> (dynamic_cast<TOLMA*> (TOLMA::registerFactory()->create (nullptr)));
}

// The ratio is an exponent, not a factor: 0 is x1, 1 is x2 and 2 is x4.
void setOversampling (MultiFXChainElement& e, int ratio, int mode)
{
    e.getRealtimeOverSampler().getType().setValue (mode);
    e.getRealtimeOverSampler().getRatio().setValue (ratio);
}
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
    // A default element adds no latency of its own, so the total is just that of the oversampler.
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
    // The order itself is under test: a swapped attribute or child fails here even if it would
    // still load.
    EXPECT_EQ (childTags (*x, true).joinIntoString (","),
               "parameter:mono,parameter:dry,parameter:wet,multioversampler,"
               "offlinemultioversampler,parameters:parameters");
    // This element was never moved into a chain, so the test has to delete it.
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
    // Both loads read the same document, written with ratio 2. The preset load leaves the
    // oversampler at its default of 0 but still takes the dry value of 0.25.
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
    // getChildByName looks for the tag, not the "name" attribute, so it finds the list that is
    // then renamed to its legacy name.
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
    // Stereo needs exactly two inputs, exactly two outputs and mono off; 3/2 does not qualify
    // although it has inputs to spare.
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
    // Set before prepare, which reads the extra latency to size the dry ring.
    e.extraLatency = 5;
    e.prepare (128, 48000.0);
    EXPECT_GE (e.gain->buffer.capacity, 128);
    EXPECT_EQ (e.getDryDelayRing().getSize(), 5);

    // A processing-rate change sizes for the new factor at once.
    e.getRealtimeOverSampler().getRatio().setValue (2.0);
    // 128 frames at ratio 2, a factor of 4, make 512 processed frames. prepare is not called
    // again, so setting the ratio must do the sizing itself.
    EXPECT_GE (e.gain->buffer.capacity, 512);
    EXPECT_GE (e.getWorkBuffer().getCapacity(), 512);
}

TEST (MultiFXChainElement, theBlockAfterARateOrLatencyChangeAllocatesNothing)
{
    // A dry copy runs through a ring of the extra latency (TOLMA's look-ahead follows the
    // processing rate), and the filter path needs its histories: both must have been sized for
    // the new settings before the next block.
    constexpr int block = 256;
    constexpr int linear = MultiOverSampler::linearPhaseMode;
    constexpr int polyphase = MultiOverSampler::polyphaseMode;
    using Change = std::function<void (MultiFXChain&, MultiFXChainElement&)>;

    // Builds a change from a ratio and a mode. The inner lambda runs long after this call has
    // returned, so it must capture both by value; references would dangle.
    const auto oversampling = [] (int ratio, int mode) -> Change
    { return [=] (MultiFXChain&, MultiFXChainElement& e) { setOversampling (e, ratio, mode); }; };

    struct Case
    {
        const char* name;
        bool tolma;
        int ratio;
        int mode;
        // Gets the chain as well as the element, because a new sample rate arrives through the
        // chain's prepare while the other changes act on the element.
        Change change;
        // True where the change must lift the extra latency above the old ring size. Switching the
        // filter type at x4 does not have to, but still changes which histories are needed.
        bool growsRing;
    };

    // ratio and mode are the settings before the change. The lambda for the 96 kHz case can use
    // block without capturing it because block is a constexpr.
    const Case cases[] = {
        {"x1 to x2", true, 0, linear, oversampling (1, linear), true},
        {"x2 to x4", true, 1, linear, oversampling (2, linear), true},
        {"polyphase x2 to x4", true, 1, polyphase, oversampling (2, polyphase), true},
        {"linear to polyphase", true, 2, linear, oversampling (2, polyphase), false},
        {"polyphase to linear", true, 2, polyphase, oversampling (2, linear), false},
        {"rate 44.1 to 96 kHz", true, 1, linear,
         [] (MultiFXChain& c, MultiFXChainElement&) { c.prepare (block, 96000.0); }, true},
        {"extra latency alone", false, 1, linear,
         [] (MultiFXChain&, MultiFXChainElement& e)
         {
             // Writing the field tells nobody, so latencyChanged has to follow for the ring to be
             // resized. The cast is valid because this case has tolma set to false and thus gets a
             // CurveElement.
             static_cast<CurveElement&> (e).extraLatency = 300;
             e.latencyChanged();
         },
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MultiFXChain chain (0);
        chain.prepare (block, 44100.0);
        MultiFXChainElement* e =
            c.tolma ? static_cast<MultiFXChainElement*> (makeTolma().release()) : new CurveElement();
        e->moveToList (&chain, -1, nullptr);
        // Dry is 0 by default; a value above it brings the delayed dry copy, and with it the ring,
        // into use.
        e->getDry().setValue (0.5);
        setOversampling (*e, c.ratio, c.mode);

        const auto input = noiseBlock (block);
        // Blocks with the old settings come first, so that the measured block shows the cost of
        // the change and not of a first run.
        for (int i = 0; i < 2; ++i)
        {
            auto b = input;
            chain.processDoubleBlock (b);
        }

        const int ringBefore = e->getDryDelayRing().getSize();
        c.change (chain, *e);
        // Makes sure the change really asked for a larger ring; otherwise a count of 0 would say
        // nothing about resizing.
        if (c.growsRing)
            ASSERT_GT (e->getExtraLatency(), ringBefore);

        // Copied before the counter exists, so the copy's own allocation is not counted.
        auto b = input;
        AllocationCounter counter;
        chain.processDoubleBlock (b);
        EXPECT_EQ (counter.getCount(), 0) << counter.getLargest() << " bytes";
        // Holds for every case, also where the ring did not have to grow.
        EXPECT_EQ (e->getDryDelayRing().getSize(), e->getExtraLatency());
    }
}

TEST (MultiFXChainElement, curvesReadPerFrameFollowTheValueAndForgetARemovedConnection)
{
    struct Case
    {
        const char* name;
        std::function<MultiFXChainElement*()> make;
        // Picks the parameter under test from a base reference. The casts inside are valid only
        // for the element that make of the same case returns.
        std::function<Parameter&(MultiFXChainElement&)> parameter;
        double first, second;
    };
    const auto gainOf = [] (MultiFXChainElement& e) -> Parameter& { return *static_cast<CurveElement&> (e).gain; };
    const Case cases[] = {
        {"modulated gain", [] { return new CurveElement(); }, gainOf, 2.0, 0.5},
        {"declared gain", [] { return new CurveElement (0, false); }, gainOf, 2.0, 0.5},
        {"bit depth", [] { return new Bitcrusher(); },
         [] (MultiFXChainElement& e) -> Parameter& { return static_cast<Bitcrusher&> (e).getBits(); }, 0.3, 0.6},
    };

    constexpr int block = 64;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before the chain and so destroyed after it, which keeps the context given to
        // the element alive for as long as the chain.
        ModulationRig rig;
        MultiFXChain chain (0);
        chain.prepare (block, 44100.0);

        // The same element beside it, never connected: what the output must be without modulation.
        auto* e = c.make();
        auto* plain = c.make();
        e->moveToList (&chain, -1, nullptr);
        MultiFXChain other (0);
        other.prepare (block, 44100.0);
        plain->moveToList (&other, -1, nullptr);

        const auto input = noiseBlock (block);
        // Sends the same input through both chains and compares the results bit for bit in value,
        // without a tolerance. same tells whether they have to match; for the connected step they
        // must differ.
        const auto run = [&] (const char* step, bool same)
        {
            SCOPED_TRACE (step);
            auto ours = input, theirs = input;
            AllocationCounter counter;
            chain.processDoubleBlock (ours);
            // Read before the second chain runs, so the count covers the chain under test alone.
            // It must be 0 with a connection too.
            EXPECT_EQ (counter.getCount(), 0);
            other.processDoubleBlock (theirs);

            // Collected into one flag because a step may expect a difference, and then a single
            // differing sample among the 128 is enough.
            bool equal = true;
            for (int k = 0; k < 2 * block; ++k)
                equal = equal && ours.getDoubles()[k] == theirs.getDoubles()[k];
            EXPECT_EQ (equal, same);
        };

        c.parameter (*e).setValue (c.first);
        c.parameter (*plain).setValue (c.first);
        run ("first value", true);

        // The element hands its context to modulatedParameters only; the others get it here.
        static_cast<ModulationInfo&> (c.parameter (*e)).setFrom (rig.context);
        // Hands over 64 values of 0.5, one for each frame of the block. Without a connection the
        // following steps would prove nothing, so a null result ends the test.
        ASSERT_NE (rig.connect (c.parameter (*e), std::vector<double> (block, 0.5), 0.5), nullptr);
        run ("connected", false);

        // The value is still c.first, so matching outputs show that no modulated curve from the
        // block before is left over.
        c.parameter (*e).removeAllConnections (nullptr);
        run ("connection removed", true);

        // A new value has to reach the very next block; a curve still filled for c.first would
        // make the element differ from the plain one.
        c.parameter (*e).setValue (c.second);
        c.parameter (*plain).setValue (c.second);
        run ("second value", true);
    }
}
