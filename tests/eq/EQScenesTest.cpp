/*
 * Checks the EQ element from outside: naming, saved states and presets, latency, gain, side
 * chains, allocation and undo. A typical test builds one or more instances, sets parameters, sends
 * blocks down the chain path or the routing path and compares the samples with values worked out
 * by hand or read from the element. Registered instances share one EQInstanceList, so names, ids,
 * side chain sources and Alt edits in one depend on which others are alive. Latency changes and
 * registry messages arrive later on the message thread, so tests that need them pump messages
 * before they assert.
 */
#include "AllocationCounter.h"
#include "EQScenesTestHelpers.h"

#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/eq/EQScenesChildren.h"
#include "Orbolib/fx/MultiFXChainElemtentManager.h"
#include "product/EffectRegistry.h"

#include <gtest/gtest.h>

using namespace eqtest;

namespace
{
// Counts children of every tag, not just the wanted one, so two results can be compared as
// positions in the write order. Gives the first match, or -1 when the tag is absent.
int indexOfChild (const juce::XmlElement& e, const juce::String& tag)
{
    int i = 0;
    for (auto* c : e.getChildIterator())
    {
        if (c->hasTagName (tag))
            return i;
        ++i;
    }
    return -1;
}

// Compares magnitudes, so a negative peak counts too. Of equal peaks the earliest wins, and an
// empty vector gives 0.
int peakIndex (const std::vector<double>& v)
{
    int best = 0;
    for (int i = 1; i < (int)v.size(); ++i)
        if (std::abs (v[(size_t)i]) > std::abs (v[(size_t)best]))
            best = i;
    return best;
}
} // namespace

//==============================================================================
TEST (EQScenes, elementsCreatedInARowAreNamedEQThenEQ1AndEQ2AndARenameTakesTheFirstFreeCounter)
{
    auto a = std::make_unique<EQScenes> (true);
    auto b = std::make_unique<EQScenes> (true);
    auto c = std::make_unique<EQScenes> (true);
    EXPECT_EQ (a->getName(), "EQ");
    EXPECT_EQ (b->getName(), "EQ1");
    EXPECT_EQ (c->getName(), "EQ2");

    b->setName ("other");
    // The name "EQ" is still held by a, but b has just given up "EQ1", so that is the first free
    // counter. When b then asks for "EQ", both are taken and it gets "EQ2".
    c->setName ("EQ");
    EXPECT_EQ (c->getName(), "EQ1");
    b->setName ("EQ");
    EXPECT_EQ (b->getName(), "EQ2");

    // A private instance is found by nobody, so the others' names stay free for it... and the other way.
    EQScenes hidden (false);
    // The three registered instances hold "EQ", "EQ1" and "EQ2", so a private one still steers
    // clear of their names although the registry does not list it.
    EXPECT_EQ (hidden.getName(), "EQ3");
    EXPECT_EQ (EQInstanceList::getInstance()->findByName ("EQ3"), nullptr);
}

TEST (EQScenes, theStateIsEqscenesWithTypenameMirvaldeAndItsPartsInWriteOrder)
{
    EQScenes e (true);
    // These three are switched on so that finding them off after the reload shows they were not
    // stored.
    e.getIsMaster().setValue (1.0);
    e.getInvertQWheel().setValue (1.0);
    e.getLinearPhase().setValue (1.0);

    juce::XmlElement parent ("parent");
    e.addToXml (&parent, XmlFlags::fullState);
    auto* state = parent.getChildByName ("eqscenes");
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("type"), "eqscenes");
    EXPECT_EQ (state->getStringAttribute ("typename"), "Mirvalde");
    EXPECT_EQ (state->getStringAttribute ("id"), e.getId().toString());
    EXPECT_EQ (state->getStringAttribute ("name"), e.getName());
    EXPECT_EQ (state->getStringAttribute ("color"), e.getColour().toString());
    EXPECT_TRUE (state->hasAttribute ("parent"));

    const int references = indexOfChild (*state, "eqsceneschildren");
    const int scene = indexOfChild (*state, "eqscene");
    const int taps = indexOfChild (*state, "omnilensio");
    // Only this index needs a check of its own. A missing scene would give -1 and fail the next
    // comparison, and missing taps would fail the one after it.
    ASSERT_GE (references, 0);
    EXPECT_LT (references, scene);
    EXPECT_LT (scene, taps);

    // isMaster, invertQWheel and linearPhase are not part of the state.
    EQScenes reloaded (true);
    // readXml takes the eqscenes element itself, whereas loadFromXml is given the element that
    // holds it.
    reloaded.readXml (state, XmlFlags::fullState, nullptr);
    EXPECT_FALSE (reloaded.getIsMaster().isOn());
    EXPECT_FALSE (reloaded.getInvertQWheel().isOn());
    EXPECT_FALSE (reloaded.getLinearPhase().isOn());
}

TEST (EQScenes, aFullStateReadIntoASecondInstanceGivesAFreshIdAndColourAndKeepsTheGivenElement)
{
    EQScenes a (true), p (true), b (true);
    a.setParentScenes (&p);
    a.getGridContrast().setValue (0.7);
    a.getScene().getScale().setValue (24.0);
    a.getLockParameter().setValue (1.0);
    a.getReferenceGroup().setValue (4.0);

    juce::XmlElement parent ("parent");
    a.addToXml (&parent, XmlFlags::fullState);
    // Kept as text so that the load can be shown to leave the caller's element unchanged, which
    // matters when one element is applied several times.
    const auto before = parent.toString();

    b.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (parent.toString(), before);
    EXPECT_NE (b.getId(), a.getId());
    EXPECT_NE (b.getColour(), a.getColour());
    // The parent is stored as a reference to another instance, so b ends up pointing at the same
    // live object p and not at a copy.
    EXPECT_EQ (b.getParentScenes(), &p);
    EXPECT_DOUBLE_EQ (b.getGridContrast().getValue(), 0.7);
    EXPECT_DOUBLE_EQ (b.getScene().getScale().getValue(), 24.0);
    EXPECT_TRUE (b.getLockParameter().isOn());
    EXPECT_DOUBLE_EQ (b.getReferenceGroup().getValue(), 4.0);
    // The stored id still belongs to a, which is alive. Had b adopted it, one of these two lookups
    // would return the wrong instance.
    EXPECT_EQ (EQInstanceList::getInstance()->findById (a.getId()), &a);
    EXPECT_EQ (EQInstanceList::getInstance()->findById (b.getId()), &b);

    // A second application of the same element reads the name again.
    b.setName ("other");
    b.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    // The stored name is in use by a, so b cannot take it unchanged; the test asks only that the
    // name was read again and "other" is gone.
    EXPECT_NE (b.getName(), "other");
    EXPECT_EQ (parent.toString(), before);
}

TEST (EQScenes, presetLoadsLeaveIdsDistinctAndChangeOnlyTheSceneAndTheFiveDefaults)
{
    EQScenes a (true), aParent (true);
    a.setParentScenes (&aParent);
    // Every value here is moved off its default. The scene's scale, the five defaults below it and
    // the engine order must reach b; grid contrast, reference group, lock and parent must not.
    a.getScene().getScale().setValue (30.0);
    a.getLinPhase().setValue (1.0);
    a.getDefaultQ().setValue (0.5);
    a.getGainQInteraction().setValue (1.5);
    a.getBoostRatio().setValue (-0.5);
    a.getSpectralEngine().getOrderParameter().setValue (14.0);
    a.getGridContrast().setValue (0.9);
    a.getReferenceGroup().setValue (3.0);
    a.getLockParameter().setValue (1.0);

    juce::XmlElement preset ("preset");
    a.addToXml (&preset, XmlFlags::preset);

    // Two layers made from one template, then A's preset into another instance.
    EQScenes first (true), second (true), b (true);
    const auto bName = b.getName();
    const auto bColour = b.getColour();
    for (auto* target : {&first, &second, &b})
        target->loadFromXml (&preset, XmlFlags::preset, nullptr);

    auto* list = EQInstanceList::getInstance();
    // Looking up each id must return its own instance. If two shared an id, both lookups would
    // return the same pointer and one comparison would fail.
    for (auto* s : {&a, &first, &second, &b})
        EXPECT_EQ (list->findById (s->getId()), s);
    EXPECT_NE (first.getId(), second.getId());

    EXPECT_DOUBLE_EQ (b.getScene().getScale().getValue(), 30.0);
    EXPECT_TRUE (b.getLinPhase().isOn());
    EXPECT_DOUBLE_EQ (b.getDefaultQ().getValue(), 0.5);
    EXPECT_DOUBLE_EQ (b.getGainQInteraction().getValue(), 1.5);
    EXPECT_DOUBLE_EQ (b.getBoostRatio().getValue(), -0.5);
    EXPECT_DOUBLE_EQ (b.getSpectralEngine().getOrderParameter().getValue(), 14.0);

    EXPECT_EQ (b.getName(), bName);
    EXPECT_EQ (b.getParentScenes(), nullptr);
    EXPECT_EQ (b.getColour(), bColour);
    // These are the untouched defaults of b, against 0.9, 3 and on in a.
    EXPECT_DOUBLE_EQ (b.getGridContrast().getValue(), 0.2);
    EXPECT_DOUBLE_EQ (b.getReferenceGroup().getValue(), 1.0);
    EXPECT_FALSE (b.getLockParameter().isOn());
}

TEST (EQScenes, restoredOutOfRangeValuesAreUsedWithinTheirRanges)
{
    // A damaged state: setting them would clamp, a restore stores them as read.
    EQScenes target (true);
    juce::XmlElement parent ("parent");
    target.addToXml (&parent, XmlFlags::fullState);
    auto* state = parent.getChildByName ("eqscenes");
    ASSERT_NE (state, nullptr);
    auto* sceneState = state->getChildByName ("eqscene");
    ASSERT_NE (sceneState, nullptr);
    // Overwrites one saved parameter among the direct children of holder, found by its "name"
    // attribute. The number sits either in an attribute named after the parameter or in "value",
    // so whichever is present gets changed. Returns false when no child matches, which the ASSERTs
    // turn into a failure and not a silently undamaged state.
    const auto damage = [] (juce::XmlElement& holder, Parameter& p, const char* stored)
    {
        for (auto* child : holder.getChildIterator())
            if (child->getStringAttribute ("name") == p.getName())
            {
                child->setAttribute (child->hasAttribute (p.getName()) ? p.getName() : "value", stored);
                return true;
            }
        return false;
    };
    ASSERT_TRUE (damage (*sceneState, target.getScene().getScale(), "1e6"));
    ASSERT_TRUE (damage (*sceneState, target.getScene().getScaleQParameter(), "400"));
    ASSERT_TRUE (damage (*sceneState, target.getScene().getGain(), "1e6"));
    ASSERT_TRUE (damage (*state, target.getSpectralEngine().getOrderParameter(), "30"));
    target.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    ASSERT_EQ (target.getScene().getScale().getValue(), 1.0e6) << "the restore stores as read";
    // Prepared only after the damaged state is in, so the engine is set up from the stored order
    // of 30 and has to limit it itself.
    target.prepare (512, 44100.0);

    EXPECT_DOUBLE_EQ (target.getScene().getGainRange(), 48.0);
    EXPECT_DOUBLE_EQ (target.getScene().getScaleQ(), 1.0);
    // The limit for the gain is 60 dB: 10^(60 / 20) = 1000. Taken as read, 1e6 dB would be
    // 10^50000, far beyond what a double can hold.
    EXPECT_NEAR (target.getScene().getLinearGain(), 1000.0, 1e-9);
    EXPECT_EQ (target.getScene().getEngineOrder(), 16);

    auto& band = addStaticBand (target, 1000.0, 0.5);
    EXPECT_TRUE (std::isfinite (band.getAmplitudeFactor()));
    auto block = constantBlock (512, 0.001);
    target.processStereoFrames (block, nullptr);
    EXPECT_TRUE (allFinite (block));
}

//==============================================================================
TEST (EQScenes, latencyIsTheOversamplersPlusTheScenesOverTheFactor)
{
    for (int stages : {0, 1, 2})
    {
        SCOPED_TRACE (stages);
        ChainWithElement c (44100.0, 512, stages);
        auto& e = *c.element;
        // A linear-phase band of gain 0 changes no level but still adds its delay, which is what
        // is measured here.
        addStaticBand (e, 1000.0, 0.0, true);
        ASSERT_TRUE (pumpUntil ([&] { return e.getScene().getLatencySamples() > 0; }, 5000));

        const int factor = 1 << stages;
        const int scene = e.getScene().getLatencySamples();
        // The scene counts in samples at the raised rate: 12287, 24575 and 49151 for 0, 1 and 2
        // stages. Integer division by the factors 1, 2 and 4 gives 12287 each time, so the scene's
        // share at the host rate does not depend on the oversampling.
        EXPECT_EQ (scene, 3 * (1 << (12 + stages)) - 1);
        EXPECT_EQ (e.getLatencySamples(),
                   e.getActiveOverSampler().getEffective().getLatencySamples() + scene / factor);
    }
}

TEST (EQScenes, aLinearPhaseBandDelaysAnImpulseByTheReportedLatencyInBothPaths)
{
    struct Case
    {
        const char* what;
        int stages;
        bool routing;
        // At factor 2 the scene's 24575 samples are 12287.5 at the host rate and the reported
        // figure drops the half, so the peak may land one sample off. At factor 1 it must match
        // exactly.
        int tolerance;
    };
    const Case cases[] = {{"chain path, factor 1", 0, false, 0},
                          {"routing path, factor 1", 0, true, 0},
                          {"chain path, factor 2", 1, false, 1},
                          {"routing path, factor 2", 1, true, 1}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChainWithElement holder (44100.0, 512, c.stages);
        auto& e = *holder.element;
        addStaticBand (e, 1000.0, 0.0, true);
        ASSERT_TRUE (pumpUntil ([&] { return e.getScene().getLatencySamples() > 0; }, 5000));

        const int latency = e.getLatencySamples();
        if (c.stages == 0)
            EXPECT_EQ (latency, 12287);

        std::vector<double> out;
        // Runs far enough past the expected peak to catch a late one. A latency of 12287 gives a
        // bound of 16383, thus 32 blocks or 16384 samples.
        for (int b = 0; b * 512 < latency + 4096; ++b)
        {
            if (c.routing)
            {
                juce::AudioBuffer<float> buffer (2, 512);
                buffer.clear();
                // The impulse goes into the first block alone; the later ones are silent and just
                // push it through the delay.
                if (b == 0)
                    buffer.setSample (0, 0, 1.0f), buffer.setSample (1, 0, 1.0f);
                e.processRoutingBlock (buffer);
                for (int i = 0; i < 512; ++i)
                    out.push_back (buffer.getSample (0, i));
            }
            else
            {
                auto block = constantBlock (512, 0.0);
                if (b == 0)
                    block[0] = _mm_set1_pd (1.0);
                holder.process (block);
                // Lane 1 is the left channel, the counterpart of channel 0 read in the routing
                // case.
                for (int i = 0; i < 512; ++i)
                    out.push_back (lane (block, i, 1));
            }
        }

        EXPECT_NEAR (peakIndex (out), latency, c.tolerance);
    }
}

TEST (EQScenes, theRoutingPathAppliesTheSceneGainOnceAndTheTapsGetTheProcessingRate)
{
    EQScenes e (true);
    setStages (e, 1);
    e.prepare (256, 44100.0);
    // One stage doubles the rate, 2 * 44100 = 88200, and the taps' analyser must be told this rate
    // and not the host's.
    EXPECT_DOUBLE_EQ (e.getProcessingRateValue(), 88200.0);
    EXPECT_DOUBLE_EQ (e.getTaps().getSettings().getAnalyserSettings().getSampleRate(), 88200.0);

    e.getScene().getGain().setValue (-6.0);
    // Back to factor 1 for the gain check, so that the samples can be compared one by one with no
    // oversampling filter in the way. The new stage count is followed by another prepare.
    setStages (e, 0);
    e.prepare (256, 44100.0);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, 0.5f);
    e.processRoutingBlock (buffer);
    // -6 dB is 10^(-6 / 20) = 0.501187, so 0.5 becomes about 0.2506. A gain applied twice would
    // leave about 0.1256 and fail.
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), 0.5f * 0.501187f, 1e-4f) << i;

    // 0 dB leaves the block as it came; the range's floor, -60 dB, leaves a thousandth.
    e.getScene().getGain().setValue (0.0);
    // The buffer still holds the last output, so it is zeroed first; then only channel 1 is
    // filled.
    buffer.applyGain (0.0f);
    for (int i = 0; i < 256; ++i)
        buffer.setSample (1, i, 0.25f);
    e.processRoutingBlock (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 100), 0.25f);

    // The block still carries 0.25, because the 0 dB pass left it alone. Minus infinity is held at
    // the floor, so 0.25 * 0.001 = 0.00025 is expected and not silence.
    e.getScene().getGain().setValue (-std::numeric_limits<double>::infinity());
    e.processRoutingBlock (buffer);
    EXPECT_NEAR (buffer.getMagnitude (1, 0, 256), 0.25f * 0.001f, 1e-7f);
}

TEST (EQScenes, aMutedRegistrationClearsTheRoutingBlock)
{
    EQScenes e (true);
    e.prepare (64, 44100.0);
    e.getRegistrationItem()->setMuted (true);
    juce::AudioBuffer<float> buffer (2, 64);
    // A new AudioBuffer has undefined contents. This zeroes both channels before channel 0 gets
    // its signal.
    buffer.applyGain (0.0f);
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.5f);
    e.processRoutingBlock (buffer);
    // setSample resets the buffer's cleared flag, so this holds only if the whole buffer was
    // cleared again during the call; writing zeros sample by sample would not set it.
    EXPECT_TRUE (buffer.hasBeenCleared());
}

//==============================================================================
TEST (EQScenes, anAltEditOfASharedSettingSetsEveryInstanceEachUndoableAndUndoAfterADeleteIsClean)
{
    juce::UndoManager undo;
    auto a = std::make_unique<EQScenes> (true);
    auto b = std::make_unique<EQScenes> (true);
    auto& typeA = a->getScene().getInputStage().getType();
    auto& typeB = b->getScene().getInputStage().getType();
    const double start = typeA.getValue();
    // Picks whichever end of the range differs from the start value, so the edit is a real change
    // whatever the default is.
    const double other = start == typeA.getMinimum() ? typeA.getMaximum() : typeA.getMinimum();

    {
        HeldModifiers::Override alt ({false, false, true, false});
        undo.beginNewTransaction();
        typeA.setValue (other, &undo);
    }
    EXPECT_DOUBLE_EQ (typeB.getValue(), other);

    // Without Alt only the edited instance changes.
    undo.beginNewTransaction();
    b->getDotScale().setValue (1.5, &undo);
    EXPECT_DOUBLE_EQ (a->getDotScale().getValue(), 1.0);

    // The first undo takes back the dot scale, the second the Alt edit. That edit is a single
    // transaction, so one step restores both a and b.
    undo.undo();
    undo.undo();
    EXPECT_DOUBLE_EQ (typeA.getValue(), start);
    EXPECT_DOUBLE_EQ (typeB.getValue(), start);

    undo.redo();
    // The redo has put the Alt edit back on both instances, so the history now holds an action for
    // b, which goes away. The undo must still succeed and restore a.
    b.reset();
    EXPECT_TRUE (undo.undo());
    EXPECT_DOUBLE_EQ (typeA.getValue(), start);
    undo.redo();
    EXPECT_DOUBLE_EQ (typeA.getValue(), other);
}

TEST (EQScenes, referenceGroupAndParentChangesTellTheRegistry)
{
    EQScenes a (true), b (true);
    ChangeCounter changes (*EQInstanceList::getInstance());
    // Discards what building the two instances announced, so the next count belongs to the edit
    // alone.
    changes.take();

    a.getReferenceGroup().setValue (2.0);
    EXPECT_GE (changes.take(), 1);

    a.setParentScenes (&b);
    EXPECT_GE (changes.take(), 1);
    EXPECT_EQ (a.getParentScenes(), &b);

    // Setting the parent it already has is no change and must send no message.
    a.setParentScenes (&b);
    EXPECT_EQ (changes.take(), 0);
}

TEST (EQScenes, aParentCycleEndsTheDependencyWalk)
{
    EQScenes a (true), b (true), c (true);
    a.setParentScenes (&b);
    b.setParentScenes (&c);
    // Closes the ring a, b, c, a. A walk that did not remember where it had been would never
    // return from getDependencies.
    c.setParentScenes (&a);

    const auto dependencies = a.getDependencies();
    EXPECT_TRUE (dependencies.contains (&c));
    EXPECT_TRUE (dependencies.contains (&b));
    EQScenes outsider (false);
    EXPECT_FALSE (a.dependsOn (outsider));

    const auto sorted = EQScenesChildren::sortByDependencies ({&a, &b, &c});
    // No order can satisfy a ring, so only the size is checked: sorting must end and must not drop
    // an instance.
    EXPECT_EQ (sorted.size(), 3);
}

//==============================================================================
namespace
{
/** A band of A that fades fully in once its side chain is 12 dB over the threshold. */
EQSceneBand& addSideChainedBand (EQScenes& a, const juce::String& sourceName)
{
    auto* band = a.getScene().addBand (nullptr, 7, 1000.0, 0.4);
    // The tests feed constant blocks, which a band-pass detector around 1000 Hz would filter out;
    // with it off, the detector hears their full level.
    band->setBandPassDetector (false);
    // The loud blocks of 4.0 lie 20 * log10(4) = 12.04 dB above 1.0, enough for the full fade. The
    // quiet ones of 0.1 lie 20 dB below 1.0 and leave the band out.
    band->getRatio().setValue (1.0);
    band->setSideChainSource (sourceName);
    return *band;
}
} // namespace

TEST (EQScenes, aBandNamingAnotherInstanceFollowsItsLevelAndElseItsOwnInput)
{
    enum class Then
    {
        bProcessed,
        bUnprocessed,
        bAtAnotherRate,
        bDeleted
    };
    struct Case
    {
        const char* what;
        Then then;
        bool follows;
    };
    const Case cases[] = {{"B processed this block", Then::bProcessed, true},
                          {"B not processed since", Then::bUnprocessed, false},
                          {"B at another rate", Then::bAtAnotherRate, false},
                          {"B deleted", Then::bDeleted, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto a = std::make_unique<EQScenes> (true);
        auto b = std::make_unique<EQScenes> (true);
        a->prepare (128, 88200.0);
        b->prepare (128, c.then == Then::bAtAnotherRate ? 44100.0 : 88200.0);
        auto& band = addSideChainedBand (*a, b->getName());
        // The name resolves in all four cases, even when the rates differ, so the fall back to the
        // band's own input is decided while processing and not when the source is set.
        ASSERT_EQ (band.getSideChainSource(), b->getOwnSideChainSource());
        a->prepare (128, 88200.0);

        // B is quiet, A's own input loud: following B leaves A's block dry, its own input fades the band in.
        auto quiet = constantBlock (128, 0.1);
        // b has to run before a, since a's band uses the level b left for the current block.
        b->processDoubleBlock (quiet);
        // a uses up b's block here, so the block measured below is a second one for which b has
        // delivered nothing new.
        if (c.then == Then::bUnprocessed)
        {
            auto first = constantBlock (128, 4.0);
            a->processDoubleBlock (first);
        }
        if (c.then == Then::bDeleted)
            b.reset();

        auto loud = constantBlock (128, 4.0);
        a->processDoubleBlock (loud);
        // Following the quiet b keeps the block at 4.0; otherwise the band is fully in and scales
        // it by its amplitude factor. The check starts at sample 0, so neither outcome may ramp
        // in.
        const double expected = 4.0 * (c.follows ? 1.0 : band.getAmplitudeFactor());
        for (int i = 0; i < 128; ++i)
            ASSERT_NEAR (lane (loud, i, 0), expected, 1e-9) << i;

        // The registry's change message lets the band drop a deleted source.
        pumpMessages (40);
        if (c.then == Then::bDeleted)
            EXPECT_EQ (band.getSideChainSource(), nullptr);
    }
}

TEST (EQScenes, aSourceNamedLaterOrAfterALoadResolvesAndMutualSideChainsEndTheDependencyWalk)
{
    EQScenes a (true), b (true);
    auto& fromB = addSideChainedBand (a, "not yet");
    EXPECT_EQ (fromB.getSideChainSource(), nullptr);
    b.setName ("not yet");
    // The band keeps the unresolved name. Renaming b is announced by a registry message, and only
    // once that is delivered does the band look the name up again.
    pumpMessages (40);
    EXPECT_EQ (fromB.getSideChainSource(), b.getOwnSideChainSource());

    auto& fromA = addSideChainedBand (b, a.getName());
    EXPECT_TRUE (a.dependsOn (b));
    EXPECT_TRUE (b.dependsOn (a));
    EQScenes outsider (true);
    // a and b now depend on each other, so a search for an instance that neither refers to has to
    // stop by itself instead of going round.
    EXPECT_FALSE (a.dependsOn (outsider));
    juce::ignoreUnused (fromA);

    // Its own name gives no source.
    auto& self = addSideChainedBand (a, a.getName());
    EXPECT_EQ (self.getSideChainSource(), nullptr);
}

TEST (EQScenes, afterPrepareBlocksAllocateNothing)
{
    for (int stages : {0, 2})
    {
        SCOPED_TRACE (stages);
        ChainWithElement holder (44100.0, 256, stages);
        auto& e = *holder.element;
        EQScenes other (true);
        other.prepare (256, 44100.0);

        addStaticBand (e, 300.0, 0.3);
        addStaticBand (e, 5000.0, -0.2, true);
        // Together with the two static bands this covers a minimum-phase, a linear-phase and a
        // side-chained dynamic band in the same counted blocks.
        auto& dynamic = addSideChainedBand (e, other.getName());
        dynamic.getLinearPhase().setValue (0.0);
        e.getScene().getInputStage().getMix().setValue (0.5);
        e.getScene().getOutputStage().getMix().setValue (0.5);
        ASSERT_TRUE (pumpUntil ([&] { return e.getScene().getLatencySamples() > 0; }, 5000));

        auto input = sineBlock (256, 0.03, 0.5, 0);
        auto block = input;
        juce::AudioBuffer<float> buffer (2, 256);
        // Lets anything that allocates on first use do so before the counting starts. Copying the
        // input is fine here for the same reason.
        for (int warm = 0; warm < 4; ++warm)
        {
            auto side = input;
            other.processDoubleBlock (side);
            block = input;
            holder.process (block);
            buffer.clear();
            e.processRoutingBlock (buffer);
        }

        AllocationCounter counter;
        for (int k = 0; k < 8; ++k)
        {
            // The buffers are reused in place from here on, because copying one would allocate and
            // be counted against the element.
            other.processDoubleBlock (input);
            holder.process (block);
            e.processRoutingBlock (buffer);
        }
        EXPECT_EQ (counter.getCount(), 0) << counter.getLargest();
    }
}

TEST (EQScenes, theSecondInputPairFeedsTheExternalSideChainOnlyInTheBlockThatFilledIt)
{
    EQScenes e (true);
    e.setChannelConfiguration (4, 2);
    e.prepare (128, 88200.0);
    auto* band = e.getScene().addBand (nullptr, 7, 1000.0, 0.4);
    band->setBandPassDetector (false);
    band->getRatio().setValue (1.0);
    band->setExternalSideChain (true);
    e.prepare (128, 88200.0);

    // Channels 0 and 1 are loud, 2 and 3 quiet: the band follows the second pair and stays out.
    juce::AudioBuffer<float> buffer (4, 128);
    for (int i = 0; i < 128; ++i)
        for (int c = 0; c < 4; ++c)
            buffer.setSample (c, i, c < 2 ? 4.0f : 0.1f);
    e.processRoutingBlock (buffer);
    EXPECT_NE (e.getSecondPairBuffer(), nullptr);
    // 4.0 comes back unchanged because the quiet pair keeps the band out. Had it listened to
    // channels 0 and 1, the sample would be scaled by the amplitude factor.
    EXPECT_NEAR (buffer.getSample (0, 100), 4.0, 1e-5);

    // The chain path fills one pair: the quiet pair of the last routing block is not this block's,
    // so the band hears its own loud input and fades in.
    auto block = constantBlock (128, 4.0);
    e.processDoubleBlock (block);
    // The pointer doubles as a sign that the pair belongs to the current block: set after a
    // routing block that brought four channels, null after a chain block.
    EXPECT_EQ (e.getSecondPairBuffer(), nullptr);
    for (int i = 0; i < 128; ++i)
        ASSERT_NEAR (lane (block, i, 0), 4.0 * band->getAmplitudeFactor(), 1e-9) << i;
}

TEST (EQScenes, theElementSpectrumIsTheProductOfItsStaticLinearPhaseBandsPerChannel)
{
    EQScenes e (false);
    e.prepare (128, 44100.0);
    auto& lp = addStaticBand (e, 1000.0, 0.4, true);
    auto& mid = addStaticBand (e, 3000.0, 0.3, true);
    // The checks below show where the channel values lead: 3 puts the band in lane 1 of midSide
    // alone, and 2, used for the next band, in the right lane of leftRight alone.
    mid.getChannelParameter().setValue (3.0);
    auto& right = addStaticBand (e, 8000.0, -0.2, true);
    right.getChannelParameter().setValue (2.0);
    addStaticBand (e, 5000.0, 0.5, false); // minimum phase: not in the spectrum
    pumpMessages (20);

    const int count = 64;
    SSE2Buffer leftRight (count), midSide (count);
    for (int i = 0; i < count; ++i)
        leftRight[i] = midSide[i] = _mm_set1_pd (1.0);
    e.fillSpectrum (leftRight, midSide);

    const int n = e.getSpectralEngine().getSize();
    for (int i : {1, 5, 20})
    {
        // Entry i stands for i * rate / (n - 1), so the expected magnitudes have to be taken at
        // exactly this spacing.
        const double f = i * 44100.0 / (n - 1);
        const double m = lp.getMagnitudeForFrequency (f);
        // The first lane is the right channel, the second the left.
        EXPECT_NEAR (lane (leftRight, i, 0), m * right.getMagnitudeForFrequency (f), 1e-9) << i;
        EXPECT_NEAR (lane (leftRight, i, 1), m, 1e-9) << i;
        EXPECT_NEAR (lane (midSide, i, 1), mid.getMagnitudeForFrequency (f), 1e-9) << i;
        EXPECT_NEAR (lane (midSide, i, 0), 1.0, 1e-12) << i;
        // The upper half repeats the lower: with 64 entries, 33, 37 and 52 must equal 1, 5 and 20.
        EXPECT_NEAR (lane (leftRight, count / 2 + i, 1), m, 1e-9) << i;
    }

    // Bypassed: unity.
    e.getScene().getBypass().setValue (0.0);
    e.fillSpectrum (leftRight, midSide);
    // leftRight still held the products of the first call, so reading 1.0 shows that the buffers
    // are set afresh and not multiplied further.
    EXPECT_DOUBLE_EQ (lane (leftRight, 5, 0), 1.0);
}

TEST (EQScenes, theRegistryRebuildsAMirvaldeElementAsARegisteredInstance)
{
    MultiFXChainElemtentManager registry;
    registerEffectFactories (registry);

    EQScenes original (true);
    juce::XmlElement parent ("parent");
    original.addToXml (&parent, XmlFlags::fullState);
    auto* state = parent.getChildByName ("eqscenes");
    ASSERT_NE (state, nullptr);

    // The registry hands out a raw pointer that the caller has to own. The cast below gives null
    // if another kind of element was built.
    std::unique_ptr<MultiFXChainElement> made (registry.createElementFromXml (state));
    auto* rebuilt = dynamic_cast<EQScenes*> (made.get());
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_TRUE (rebuilt->isRegistered());
    // The original is alive and keeps the stored id, so the rebuilt instance must be registered
    // under one of its own to be found.
    EXPECT_EQ (EQInstanceList::getInstance()->findById (rebuilt->getId()), rebuilt);
}

TEST (EQScenes, aStateReadWithUndoIntoAnInstanceDeletedLaterLeavesTheRestOfTheHistory)
{
    // Another instance's state is applied through its reference with the user's history; that
    // instance (another plug-in's) then goes. Undoing must skip it, not wipe the history.
    OrboHistory history;
    auto a = std::make_unique<EQScenes> (true);
    auto b = std::make_unique<EQScenes> (true);
    b->getScene().getGain().setValue (-9.0);
    b->getScene().addBand (nullptr, 0, 800.0, 0.4);
    b->getDefaultQ().setValue (2.0);
    auto state = b->createXml();
    b->writeXml (state.get(), XmlFlags::preset);
    // Puts b back to 0 dB and no bands, outside the history, so that reading the state makes a
    // real change which undo and redo can be checked against.
    b->getScene().getGain().setValue (0.0);
    b->getScene().clearBands (nullptr);

    history.beginNewTransaction ("a's gain");
    a->getScene().getGain().setValue (-3.0, &history);

    history.beginNewTransaction ("b's preset");
    b->readXml (state.get(), XmlFlags::preset, &history);
    EXPECT_EQ (b->getScene().getGain().getValue(), -9.0);
    EXPECT_EQ (b->getScene().getNumBands(), 1);

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (b->getScene().getNumBands(), 0);
    EXPECT_EQ (b->getScene().getGain().getValue(), 0.0);
    EXPECT_TRUE (history.redo());
    EXPECT_EQ (b->getScene().getNumBands(), 1);

    b.reset();
    // This step belongs to the deleted b and has nothing left to change. juce::UndoManager wipes
    // its whole history when an action reports failure, so it has to report success for a's older
    // gain edit to stay within reach.
    EXPECT_TRUE (history.undo());
    EXPECT_TRUE (history.canUndo());
    EXPECT_TRUE (history.undo());
    EXPECT_EQ (a->getScene().getGain().getValue(), 0.0);
    EXPECT_TRUE (history.redo());
    EXPECT_EQ (a->getScene().getGain().getValue(), -3.0);
}

TEST (EQScenes, aLatencyThatBandsChangeIsAnnouncedToTheChain)
{
    // The chain's change message is what bus alignment and the host's latency follow.
    ChainWithElement holder (44100.0, 512);
    auto& e = *holder.element;
    ChangeCounter chainChanges (holder.chain);
    pumpMessages (40);
    // Drops the announcements caused by setting up the chain, so a later count above zero must
    // come from the new band.
    chainChanges.take();

    addStaticBand (e, 1000.0, 0.0, true);
    ASSERT_TRUE (pumpUntil ([&] { return e.getScene().getLatencySamples() > 0; }, 5000));
    ASSERT_TRUE (pumpUntil ([&] { return chainChanges.take() > 0; }, 2000)) << "a new latency is announced";
    EXPECT_EQ (holder.chain.getLatencySamples(), e.getLatencySamples());

    const int before = e.getLatencySamples();
    e.getSpectralEngine().getOrderParameter().setValue (14.0);
    // Waits for the value itself before looking for the message, as the new engine takes effect
    // some time after the parameter is set.
    ASSERT_TRUE (pumpUntil ([&] { return e.getLatencySamples() != before; }, 5000));
    ASSERT_TRUE (pumpUntil ([&] { return chainChanges.take() > 0; }, 2000)) << "a new engine order's too";
    EXPECT_EQ (holder.chain.getLatencySamples(), e.getLatencySamples());
    // 3 * 8192 - 1 = 24575, up from the 12287 of a band at the default order: one order more
    // doubles the length.
    EXPECT_EQ (e.getScene().getLatencySamples(), 3 * (1 << 13) - 1);
}

TEST (EQScenes, theDryThroughIsDelayedLikeTheLinearPhaseBands)
{
    // Half dry, half wet through a flat linear-phase band: one impulse at the reported latency,
    // not a comb of the early dry one and the late wet one.
    ChainWithElement holder (44100.0, 512);
    auto& e = *holder.element;
    e.getDry().setValue (0.5);
    e.getWet().setValue (0.5);
    addStaticBand (e, 1000.0, 0.0, true);
    ASSERT_TRUE (pumpUntil ([&] { return e.getScene().getLatencySamples() > 0; }, 5000));
    pumpMessages (40);

    const int latency = e.getLatencySamples();
    std::vector<double> out;
    // For a latency of 12287 the bound is 14335, which takes 28 blocks and leaves 2048 samples
    // after the peak.
    for (int b = 0; b * 512 < latency + 2048; ++b)
    {
        auto block = constantBlock (512, 0.0);
        if (b == 0)
            block[0] = _mm_set1_pd (1.0);
        holder.process (block);
        for (int i = 0; i < 512; ++i)
            out.push_back (lane (block, i, 1));
    }

    EXPECT_EQ (peakIndex (out), latency);
    // The dry 0.5 and the wet 0.5 must meet on the same sample and add up to 1.0. An undelayed dry
    // path would instead leave two impulses of about 0.5, one of them at sample 0.
    EXPECT_NEAR (out[(size_t)latency], 1.0, 0.02);
    EXPECT_NEAR (out[0], 0.0, 1e-6) << "no early dry copy";
}
