/*
 * Tests the scene through a complete EQScenes object: defaults, block processing, graph mapping,
 * band creation, stored state, linear-phase grouping and smoothing. Most tests build an instance,
 * prepare it where audio or rates matter, change parameters and then read back the scene or
 * compare blocks. Band creation goes through addBand, whose type menu is replaced by a hook so
 * that no window opens. State tests write to XML and load it into a second instance, so nothing
 * can survive by staying in memory.
 */
#include "EQScenesTestHelpers.h"

#include "Orbolib/core/HeldModifiers.h"

#include <gtest/gtest.h>

using namespace eqtest;

namespace
{
SSE2Buffer rampBlock (int n)
{
    SSE2Buffer b (n);
    // _mm_set_pd takes the high lane first, so the sine lands in the high lane and the cosine in
    // the low one. The two signals differ, so swapped or mixed lanes change the result.
    for (int i = 0; i < n; ++i)
        b[i] = _mm_set_pd (0.9 * std::sin (0.05 * i), 0.9 * std::cos (0.03 * i));
    return b;
}

bool sameBlocks (const SSE2Buffer& a, const SSE2Buffer& b)
{
    if (a.getSize() != b.getSize())
        return false;
    // Each frame holds two doubles, hence twice the size. The comparison is exact, and a NaN
    // counts as a difference because it is unequal even to itself.
    for (int i = 0; i < 2 * a.getSize(); ++i)
        if (a.getDoubles()[i] != b.getDoubles()[i])
            return false;
    return true;
}

/** An input stage that audibly saturates. */
void makeStageAudible (Saturation& stage)
{
    stage.getMix().setValue (1.0);
    stage.getType().setValue (3.0);
    stage.getThreshold().setValue (-20.0);
}
} // namespace

TEST (EQScene, aNewSceneHasAMutedListenBandNoBandsBypassOnScale15AndListenAll)
{
    EQScenes e (false);
    auto& scene = e.getScene();
    EXPECT_EQ (scene.getNumBands(), 0);
    EXPECT_TRUE (scene.getListenBand().isListenBand());
    EXPECT_TRUE (scene.getListenBand().isMuted());
    EXPECT_EQ (scene.getListenBand().getLimitedBandType(), 3);
    // The switch reads the other way round from its name: on means that the bands are processed,
    // off means that the block passes untouched.
    EXPECT_TRUE (scene.getBypass().isOn());
    EXPECT_DOUBLE_EQ (scene.getScale().getValue(), 15.0);
    EXPECT_TRUE (scene.getListen().getAll().isOn());
    EXPECT_EQ (scene.getName(), "EQBand");
    EXPECT_EQ (scene.getMasterParameters().size(), 7);
    // The position in the list is checked as well as the size, so inserting a parameter ahead of
    // it fails here.
    EXPECT_EQ (scene.getMasterParameters()[3], &scene.getBypass());
}

TEST (EQScene, bypassOffPassesTheBlockAndOnRestoresTheBandsAndAMutedStageIsSkipped)
{
    EQScenes e (false);
    e.prepare (256, 44100.0);
    auto& scene = e.getScene();
    addStaticBand (e, 2000.0, 0.6);
    makeStageAudible (scene.getInputStage());

    const auto input = rampBlock (256);
    auto block = input;

    // The input stage was made audible above, so an exact match afterwards proves that off skips
    // the stage as well as the bands.
    scene.getBypass().setValue (0.0);
    EXPECT_TRUE (scene.getProcessingBands().isEmpty());
    scene.process (block);
    EXPECT_TRUE (sameBlocks (block, input));

    scene.getBypass().setValue (1.0);
    EXPECT_EQ (scene.getProcessingBands().size(), 1);
    block = input;
    scene.process (block);
    EXPECT_FALSE (sameBlocks (block, input));

    // Only the stage: the band flat, the stage muted, then audible.
    scene.getBand (0)->getGain().setValue (0.0);
    e.prepare (256, 44100.0);
    scene.getInputStage().setMuted (true);
    block = input;
    scene.process (block);
    // The flat band may leave rounding errors, so this allows 1e-9 instead of asking for identical
    // bits. ASSERT stops at the first bad sample rather than reporting up to 512 of them.
    for (int i = 0; i < 2 * 256; ++i)
        ASSERT_NEAR (block.getDoubles()[i], input.getDoubles()[i], 1e-9) << i;

    scene.getInputStage().setMuted (false);
    block = input;
    scene.process (block);
    EXPECT_FALSE (sameBlocks (block, input));
}

TEST (EQScene, theGraphMappingFollowsScaleAndTheFrequencyRatio)
{
    EQScenes e (false);
    auto& scene = e.getScene();
    const double ratio = scene.getFrequencyRatio();
    ASSERT_GT (ratio, 1.0);

    struct Case
    {
        double scale, decibels, position;
    };
    // Position is 0.5 - decibels / (2 * scale): 24 dB at scale 48 gives 0.5 - 0.25 = 0.25, and a
    // gain equal to the scale gives 0, the top. Scale 0 would divide by zero, so there the
    // expected answer is the centre for a gain of 12 dB.
    const Case cases[] = {
        {15.0, 15.0, 0.0}, {15.0, -15.0, 1.0}, {15.0, 0.0, 0.5}, {0.0, 12.0, 0.5}, {48.0, 24.0, 0.25}};
    for (const auto& c : cases)
    {
        scene.getScale().setValue (c.scale);
        EXPECT_DOUBLE_EQ (scene.gainToPosition (c.decibels), c.position) << c.scale << " " << c.decibels;
    }

    EXPECT_DOUBLE_EQ (scene.positionToFrequency (1.0), 22000.0);
    EXPECT_NEAR (scene.positionToFrequency (0.0), 22000.0 / ratio, 1e-9);
    // The scale is still 48 from the last case, yet the top position gives 1.0: the gain returned
    // here is a fraction of the scale, not decibels.
    const auto [f, g] = scene.positionToFrequencyAndGain (1.0, 0.0);
    EXPECT_DOUBLE_EQ (f, 22000.0);
    EXPECT_DOUBLE_EQ (g, 1.0);
}

TEST (EQScene, addBandClampsTheTypeTakesTheDefaultsAndTheListenChannel)
{
    EQScenes e (false);
    e.prepare (128, 44100.0);
    auto& scene = e.getScene();
    e.getDefaultQ().setValue (1.0);

    struct Case
    {
        int type, storedType;
        double q;
    };
    // With the default Q at 1.0, types 4 and 5 get a width of 0.15 and the other cases 0.1. Types
    // outside the range are clamped, not refused: 12 is stored as 10 and -3 as 0.
    const Case cases[] = {{4, 4, 0.15}, {5, 5, 0.15}, {0, 0, 0.1}, {12, 10, 0.1}, {-3, 0, 0.1}};
    for (const auto& c : cases)
    {
        auto* band = scene.addBand (nullptr, c.type, 1000.0, 0.0);
        ASSERT_NE (band, nullptr);
        EXPECT_EQ ((int)band->getType().getValue(), c.storedType) << c.type;
        EXPECT_NEAR (band->getWidthParameter().getWidth(), c.q, 1e-9) << c.type;
        EXPECT_TRUE (scene.isInBandList (*band));
    }

    // Two listen switches are turned on in turn, but a band stores a single channel; the expected
    // value is 3. The frequency argument is in hertz and must arrive unchanged.
    scene.getListen().getLeft().setValue (1.0);
    scene.getListen().getMid().setValue (1.0);
    auto* band = scene.addBand (nullptr, 0, 500.0, 0.2);
    EXPECT_EQ ((int)band->getChannelParameter().getValue(), 3);
    EXPECT_NEAR (band->getFrequency().getFrequency(), 500.0, 1e-6);
}

TEST (EQScene, ctrlAsksForTheTypeThroughTheMenuAndShiftInvertsTheLinearPhaseDefault)
{
    EQScenes e (false);
    auto& scene = e.getScene();
    int shownItems = -1;
    scene.showTypeMenu = [&] (juce::PopupMenu& menu)
    {
        shownItems = menu.getNumItems();
        return 3; // the third option
    };

    {
        HeldModifiers::Override ctrl ({false, true, false, true});
        auto* band = scene.addBand (nullptr, 0, 1000.0, 0.0);
        EXPECT_GT (shownItems, 0);
        // Menu results count from one, so the 3 returned by the hook selects the option at index 2
        // and overrides the type 0 passed to addBand.
        EXPECT_DOUBLE_EQ (band->getType().getValue(), band->getType().getOptions()[2]->getValue());
        EXPECT_TRUE (band->isLinearPhase());
    }

    // The modifiers are the same as in the first half; just the two settings differ, and both
    // outcomes flip. With choosing on by default, ctrl suppresses the menu, so shownItems stays -1
    // and the requested type 2 is kept. With linear phase on by default, the new band is not
    // linear phase.
    e.getChooseOnCreate().setValue (1.0);
    e.getLinPhase().setValue (1.0);
    shownItems = -1;
    {
        HeldModifiers::Override ctrlShift ({false, true, false, true});
        auto* band = scene.addBand (nullptr, 2, 1000.0, 0.0);
        EXPECT_EQ (shownItems, -1);
        EXPECT_EQ ((int)band->getType().getValue(), 2);
        EXPECT_FALSE (band->isLinearPhase());
    }
}

TEST (EQScene, anInstanceClosedWhileTheTypeMenuIsOpenGetsNoBandAndNothingFreedIsTouched)
{
    auto e = std::make_unique<EQScenes> (false);
    auto& scene = e->getScene();
    // The hook destroys the instance and then returns 1, a valid choice, so the null result must
    // come from the instance being gone and not from a cancelled menu. After the reset the hook
    // reads none of its captures, and the test must not use scene once addBand has returned.
    scene.showTypeMenu = [&] (juce::PopupMenu&) { return e.reset(), 1; };

    HeldModifiers::Override ctrl ({false, true, false, false});
    EXPECT_EQ (scene.addBand (nullptr, 0, 1000.0, 0.0), nullptr);
    EXPECT_EQ (e, nullptr);
}

TEST (EQScene, withoutAnInputStageElementBothStagesReadTheOneStoredStageAndDriveIsNotStored)
{
    EQScenes e (false);
    auto& scene = e.getScene();
    // The two thresholds differ so that the loaded value tells which stored stage was read: -12
    // for the output, -3 for the input.
    scene.getOutputStage().getThreshold().setValue (-12.0);
    scene.getInputStage().getThreshold().setValue (-3.0);
    scene.getDrive().setValue (0.7);
    scene.getScale().setValue (20.0);

    juce::XmlElement parent ("parent");
    scene.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildByName ("eqscene");
    ASSERT_NE (element, nullptr);
    ASSERT_NE (element->getChildByName ("inputsaturationmultifxchainelement"), nullptr);

    {
        EQScenes copy (false);
        copy.getScene().loadFromXml (&parent, XmlFlags::fullState, nullptr);
        EXPECT_DOUBLE_EQ (copy.getScene().getInputStage().getThreshold().getValue(), -3.0);
        // The source had 0.7, so 0.0 shows that the drive was left out of the state.
        EXPECT_DOUBLE_EQ (copy.getScene().getDrive().getValue(), 0.0);
        EXPECT_DOUBLE_EQ (copy.getScene().getScale().getValue(), 20.0);
        EXPECT_EQ (copy.getScene().getInputStage().getPrefix(), "inputSaturation");
    }

    // Passing true deletes the child as well as unlinking it. What remains is a state with one
    // stage, from which both stages must load -12.
    element->removeChildElement (element->getChildByName ("inputsaturationmultifxchainelement"), true);
    EQScenes copy (false);
    copy.getScene().loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_DOUBLE_EQ (copy.getScene().getInputStage().getThreshold().getValue(), -12.0);
    EXPECT_DOUBLE_EQ (copy.getScene().getOutputStage().getThreshold().getValue(), -12.0);
    // Falling back to the other stage's data must not take over its prefix, or the input stage
    // would lose its own name.
    EXPECT_EQ (copy.getScene().getInputStage().getPrefix(), "inputSaturation");
}

TEST (EQScene, bandsRoundTripThroughTheSceneState)
{
    EQScenes e (false);
    e.prepare (128, 44100.0);
    auto& scene = e.getScene();
    scene.addBand (nullptr, 0, 300.0, 0.3);
    scene.addBand (nullptr, 6, 3000.0, -0.2);

    juce::XmlElement parent ("parent");
    scene.addToXml (&parent, XmlFlags::fullState);

    EQScenes copy (false);
    copy.prepare (128, 44100.0);
    copy.getScene().loadFromXml (&parent, XmlFlags::fullState, nullptr);
    ASSERT_EQ (copy.getScene().getNumBands(), 2);
    EXPECT_NEAR (copy.getScene().getBand (0)->getFrequency().getFrequency(), 300.0, 1e-6);
    EXPECT_EQ ((int)copy.getScene().getBand (1)->getType().getValue(), 6);
    EXPECT_EQ (copy.getScene().getProcessingBands().size(), 2);

    // A second read replaces the bands; the block never meets a band of the first read.
    copy.getScene().loadFromXml (&parent, XmlFlags::fullState, nullptr);
    // Two bands and not four: loading clears the earlier bands before adding the stored ones.
    EXPECT_EQ (copy.getScene().getNumBands(), 2);
    auto block = rampBlock (128);
    copy.getScene().process (block);
    EXPECT_TRUE (allFinite (block));
}

TEST (EQScene, staticLinearPhaseBandsFormRunsSplitOnlyByDynamicBands)
{
    enum class Between
    {
        nothing,
        dynamic,
        minimumPhase
    };
    struct Case
    {
        const char* what;
        Between between;
        bool cHeads;
    };
    // C is the last band added. Without a band in between, or with a static minimum-phase one, it
    // joins the run headed by A. A dynamic band ends that run, so C heads a second one and needs
    // its own engine.
    const Case cases[] = {{"A B C: one run", Between::nothing, false},
                          {"a dynamic band between B and C splits", Between::dynamic, true},
                          {"a static minimum-phase band does not", Between::minimumPhase, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EQScenes e (false);
        e.prepare (512, 44100.0);
        auto& a = addStaticBand (e, 200.0, 0.3, true);
        auto& b = addStaticBand (e, 1000.0, 0.3, true);
        if (c.between != Between::nothing)
        {
            auto& m = addStaticBand (e, 3000.0, 0.3, false);
            if (c.between == Between::dynamic)
                m.getRatio().setValue (1.0);
        }
        auto& last = addStaticBand (e, 8000.0, 0.3, true);
        // Lets pending messages run first, so that the grouping is read once it has settled.
        pumpMessages (50);

        EXPECT_TRUE (a.isRunHead());
        EXPECT_TRUE (a.getEngine().isActiveRequested());
        EXPECT_FALSE (b.isRunHead());
        // A band inside a run leaves the work to the head's engine, so being head and requesting
        // an engine must agree.
        EXPECT_EQ (last.isRunHead(), c.cHeads);
        EXPECT_EQ (last.getEngine().isActiveRequested(), c.cHeads);
    }
}

TEST (EQScene, theHolderSizesOneSmoothedStatePerBand)
{
    EQScenes e (false);
    for (int i = 0; i < 5; ++i)
        addStaticBand (e, 100.0 * (i + 1), 0.1);

    auto& holder = e.getHolder();
    // Prepared after the bands were added, so the count has to cover the five of them; more states
    // are allowed, and the loop checks those too.
    holder.prepare (128, 48000.0);
    ASSERT_GE (holder.getNumBandStates(), 5);
    for (int i = 0; i < holder.getNumBandStates(); ++i)
    {
        // The step follows the sample rate: 44.1 / 48000 is 0.00091875, where 44100 Hz would give
        // 0.001. The two coefficients add up to 1.
        EXPECT_DOUBLE_EQ (holder.getBandState (i)->approach, 44.1 / 48000.0);
        EXPECT_DOUBLE_EQ (holder.getBandState (i)->keep, 1.0 - 44.1 / 48000.0);
    }
}
