/*
 * Puts test elements into chains and checks the audio, the reported latency and state size, the
 * stored XML, presets and the rules for drops. Elements are created with new and handed to a chain
 * by moving them into its list, after which the tests do not delete them. Where audio runs, the
 * chain is prepared with a block size and a rate first. Elements may join before or after that,
 * and the chain's figures have to follow either way.
 */
#include "ChainTestTypes.h"
#include "ToneDelay.h"

#include <gtest/gtest.h>

namespace
{
// A chain whose first element delays by the linear-phase oversampler's latency.
void makeLatent (MultiFXChainElement& e)
{
    e.getRealtimeOverSampler().getType().setValue (MultiOverSampler::linearPhaseMode);
    // The ratio counts doublings, so 1 means twice the rate and 3 means eight times.
    e.getRealtimeOverSampler().getRatio().setValue (1.0);
}
} // namespace

TEST (MultiFXChain, emptyAndDisabledChainsPassAudioThrough)
{
    MultiFXChain empty (0);
    empty.prepare (32, 44100.0);
    auto block = makeBlock (32, 0.5, -0.25);
    empty.processDoubleBlock (block);
    EXPECT_EQ (lane (block, 7, 0), 0.5);
    EXPECT_EQ (lane (block, 7, 1), -0.25);
    EXPECT_EQ (empty.getLatencySamples(), 0);
    EXPECT_EQ (empty.getTotalStateSize(), 0);

    MultiFXChain disabled (0);
    disabled.prepare (32, 44100.0);
    auto* e = new CurveElement (3);
    e->gain->setValue (2.0);
    e->moveToList (&disabled, -1, nullptr);
    makeLatent (*e);
    disabled.setEnabled (false);

    // The block still holds 0.5 from the first pass. Had the element run, its gain of 2 would have
    // changed that, and its call counter would not be zero.
    disabled.processDoubleBlock (block);
    EXPECT_EQ (lane (block, 7, 0), 0.5);
    EXPECT_EQ (e->calls, 0);
    // Disabling stops the processing but not the reports: the element's 48 samples of latency and
    // its state size of 3 still count.
    EXPECT_EQ (disabled.getLatencySamples(), 48);
    EXPECT_EQ (disabled.getTotalStateSize(), 3);

    // A muted element is not counted.
    e->setMuted (true);
    EXPECT_EQ (disabled.getLatencySamples(), 0);
}

TEST (MultiFXChain, itsLatencyIsTheMeasuredDelayOfItsElements)
{
    // The dry copy is taken and added at the processing rate, so it shares the round trip.
    constexpr int polyphase = MultiOverSampler::polyphaseMode;
    constexpr int linear = MultiOverSampler::linearPhaseMode;

    struct Oversampling
    {
        int ratio, mode;
    };

    struct Case
    {
        const char* name;
        std::vector<Oversampling> elements;
        double dry;
    };

    const Case cases[] = {{"x1", {{0, polyphase}}, 0.0},
                          {"polyphase x2", {{1, polyphase}}, 0.0},
                          {"polyphase x4 with dry", {{2, polyphase}}, 0.5},
                          {"linear x8 with dry", {{3, linear}}, 0.5},
                          {"polyphase x4, then linear x2", {{2, polyphase}, {1, linear}}, 0.0}};

    for (const double rate : {44100.0, 48000.0})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (rate));
            MultiFXChain chain (0);
            chain.prepare (256, rate);
            for (const auto& o : c.elements)
            {
                auto* e = new CurveElement();
                // The element joins a chain that is already prepared and gets its oversampling
                // afterwards, so the latency has to follow changes made while it is in the chain.
                e->moveToList (&chain, -1, nullptr);
                e->getDry().setValue (c.dry);
                e->getRealtimeOverSampler().getType().setValue (o.mode);
                e->getRealtimeOverSampler().getRatio().setValue (o.ratio);
            }

            const auto measured =
                ToneDelay::measure ([&] (SSE2Buffer& block) { chain.processDoubleBlock (block); }, rate, 0);
            // The dry signal is added to a wet signal of gain 1, so an element with dry 0.5 gives
            // 1.5 and one without gives 1. Elements in series multiply, hence the power.
            EXPECT_NEAR (measured.gain, std::pow (1.0 + c.dry, (double)c.elements.size()), 0.01);
            // Half a sample is the most that rounding a filter's delay to whole samples can be
            // off.
            EXPECT_NEAR (measured.frames, chain.getLatencySamples(), 0.5);
        }
}

TEST (MultiFXChain, anUnknownTypeIsSkippedAndTheOthersLoadInOrder)
{
    // The types must be registered before loading, or the two known names would be skipped like
    // the unknown one.
    ensureTestEffects();
    juce::XmlElement parent ("parent");
    auto* x = parent.createNewChildElement ("multifxchain");
    x->setAttribute ("type", "multifxchain");
    const char* types[] = {"TestCurve", "NoSuchEffect", "TestPlain"};
    for (auto* t : types)
    {
        auto* c = x->createNewChildElement ("multifxchainelement");
        c->setAttribute ("typename", t);
        c->setAttribute ("name", juce::String ("named ") + t);
    }

    MultiFXChain chain (0);
    chain.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    // Three children are stored and two must arrive. The check stops the test here on another
    // count, before the list is indexed.
    ASSERT_EQ (chain.getTypedItems().size(), 2);
    EXPECT_EQ (chain.getTypedItems()[0]->getName(), "named TestCurve");
    EXPECT_EQ (chain.getTypedItems()[1]->getName(), "named TestPlain");
}

TEST (MultiFXChain, legacyMutedMeansDisabled)
{
    struct Case
    {
        const char* attributes;
        bool enabled, muted;
    };
    // A stored muted flag without an enabled flag also switches the chain off. When both are
    // stored, the enabled flag decides by itself, and the chain is muted but enabled.
    for (auto c : {Case{"muted=\"1\"", false, true}, Case{"muted=\"1\" enabled=\"1\"", true, true},
                   Case{"enabled=\"0\"", false, false}})
    {
        SCOPED_TRACE (c.attributes);
        // Loading takes the parent and looks for the chain's element inside it, hence the wrapping
        // element.
        auto xml = juce::parseXML (juce::String ("<p><multifxchain ") + c.attributes + "/></p>");
        MultiFXChain chain (0);
        chain.loadFromXml (xml.get(), XmlFlags::fullState, nullptr);
        EXPECT_EQ (chain.isEnabled(), c.enabled);
        EXPECT_EQ (chain.isMuted(), c.muted);
    }
}

TEST (MultiFXChain, xmlAttributesComeInOrder)
{
    MultiFXChain chain (0);
    chain.setName ("bus");
    juce::XmlElement parent ("p");
    chain.addToXml (&parent, XmlFlags::fullState);
    auto* x = parent.getChildElement (0);
    // A juce::XmlElement keeps its attributes in the order they were added, so this string also
    // fixes the order of writing.
    EXPECT_EQ (attributeNames (*x).joinIntoString (","), "type,id,muted,soloed,name,enabled");
}

TEST (MultiFXChain, aPresetOfAPrefixedChainAppliesToAnOrdinaryOne)
{
    ensureTestEffects();
    MultiFXChain branch (0);
    branch.setPrefix ("a");
    branch.setName ("A");
    makeElement ("TestCurve")->moveToList (&branch, -1, nullptr);
    makeElement ("TestPlain")->moveToList (&branch, -1, nullptr);

    auto preset = branch.createPreset (&branch.getPresetList(), XmlFlags::preset);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getTagName(), "multifxchain");
    // The preset must use the plain tag inside as well as outside; a nested tag with the prefix
    // would not be found by a chain without it. The branch itself keeps its prefixed tag.
    ASSERT_NE (preset->getChildByName ("multifxchain"), nullptr);
    EXPECT_EQ (branch.getTagName(), "amultifxchain");

    MultiFXChain ordinary (0);
    ordinary.setName ("bus chain");
    ordinary.applyPreset (&ordinary.getPresetList(), preset.get(), nullptr, XmlFlags::preset);
    EXPECT_EQ (ordinary.getTypedItems().size(), 2);
    // The preset brings the elements but not the name, although the branch it came from was called
    // A.
    EXPECT_EQ (ordinary.getName(), "bus chain");
    EXPECT_EQ (ordinary.getTagName(), "multifxchain");
}

TEST (MultiFXChain, dragsFollowTheVoiceChainRule)
{
    OrboHistory history;
    MultiFXChain bus (0), voice (1);
    auto* fromBus = new CurveElement();
    auto* fromVoice = new CurveElement();
    fromBus->moveToList (&bus, -1, nullptr);
    fromVoice->moveToList (&voice, -1, nullptr);

    // An effect from an ordinary chain may be unable to run per voice, so the voice chain refuses
    // it, while the opposite direction is open.
    TestPayload busDrag (fromBus, &history), voiceDrag (fromVoice, &history);
    EXPECT_FALSE (voice.isInterestedInDrag (&busDrag));
    EXPECT_TRUE (bus.isInterestedInDrag (&voiceDrag));
    EXPECT_TRUE (fromBus->isInterestedInDrag (&voiceDrag));
    EXPECT_FALSE (fromVoice->isInterestedInDrag (&voiceDrag)); // onto itself

    // A refused drop changes nothing; an accepted one moves the element.
    voice.itemDropped (0, 0, &busDrag);
    EXPECT_EQ (fromBus->getChain(), &bus);
    bus.itemDropped (0, 0, &voiceDrag);
    EXPECT_EQ (fromVoice->getChain(), &bus);
    EXPECT_EQ (bus.getTypedItems().size(), 2);

    // An element in no chain counts as one from an ordinary chain.
    CurveElement loose;
    TestPayload looseDrag (&loose);
    EXPECT_FALSE (voice.isInterestedInDrag (&looseDrag));
    EXPECT_TRUE (bus.isInterestedInDrag (&looseDrag));

    // Anything but an element is refused.
    TestPayload chainDrag (&voice);
    EXPECT_FALSE (bus.isInterestedInDrag (&chainDrag));
}

TEST (MultiFXChain, anElementReadWithAConnectionKeepsItInALiveChain)
{
    ModulationRig rig;
    juce::XmlElement stored ("p");
    {
        CurveElement source;
        static_cast<ModulationInfo&> (source).setFrom (rig.context);
        // The source is in no chain that could pass the modulation context down, so it is passed
        // to the gain by hand before the connection is made.
        source.propagateModulationContext();
        ASSERT_NE (rig.connect (*source.gain, {1.0}, 0.5), nullptr);
        source.addToXml (&stored, XmlFlags::fullState);
        // Removed after saving, so the stored XML is all that is left of the connection when the
        // second element is read.
        source.gain->removeAllConnections (nullptr);
    }

    MultiFXChain chain (0);
    static_cast<ModulationInfo&> (chain).copyFrom (rig.context);

    // As a chain reads its children: the element reads itself, then joins.
    auto* e = new CurveElement();
    e->readXml (stored.getChildElement (0), XmlFlags::fullState, nullptr);
    // Outside a chain the element has no context in which to find the modulation source, so the
    // connection it has read waits until it joins.
    EXPECT_TRUE (e->gain->getConnections().isEmpty());
    e->moveToList (&chain, -1, nullptr);

    ASSERT_EQ (e->gain->getConnections().size(), 1);
    EXPECT_EQ (chain.getModulationConnections().size(), 1);
}

TEST (MultiFXChain, parametersAndGrowthReports)
{
    TestVoiceOwner owner;
    MultiFXChain voice (1);
    voice.setVoiceOwner (&owner);
    voice.prepare (64, 44100.0);
    // The exchange reads the flag and clears it in one step, so the next check sees only growth
    // reported after this point. Preparing reports it even for an empty chain.
    EXPECT_TRUE (owner.grew.exchange (false));

    auto* a = new CurveElement (4);
    auto* b = new CurveElement (2);
    a->moveToList (&voice, -1, nullptr);
    EXPECT_TRUE (owner.grew.exchange (false));
    b->moveToList (&voice, -1, nullptr);

    // State sizes add up over the elements, here 4 + 2.
    EXPECT_EQ (voice.getTotalStateSize(), 6);
    EXPECT_EQ (voice.getNumParameters(), 2);
    // Each element brings one parameter and the index runs through them in chain order, so 1 is
    // the second element's gain. An index past the last gives null.
    EXPECT_EQ (voice.getParameter (1), b->gain);
    EXPECT_EQ (voice.getParameter (2), nullptr);
    EXPECT_EQ (a->getBlockSize(), 64); // joined with the chain's block size
}
