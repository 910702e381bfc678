#include "AllocationCounter.h"
#include "ChainTestTypes.h"
#include "FactoryChecks.h"
#include "HeldLock.h"

#include "Orbolib/gui/ParameterPropertyComp.h"
#include "Orbolib/fx/MultiFXChain.h"
#include "Orbolib/fx/TOLMA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int blockSize = 512;
constexpr double rate = 44100.0;

std::unique_ptr<TOLMA> makeTolma()
{
    auto* made = TOLMA::registerFactory()->create (nullptr);
    return std::unique_ptr<TOLMA> (dynamic_cast<TOLMA*> (made));
}

// A constant level in both lanes through the frame processing for the given number of blocks;
// the last frame's first lane.
double settledLevel (TOLMA& t, double level, int blocks = 40)
{
    double last = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        auto block = makeBlock (blockSize, level, level);
        t.processStereoFrames (block, nullptr);
        EXPECT_EQ (lane (block, blockSize - 1, 0), lane (block, blockSize - 1, 1));
        last = lane (block, blockSize - 1, 0);
    }
    return last;
}

std::unique_ptr<juce::XmlElement> storedState (TOLMA& t)
{
    juce::XmlElement parent ("chain");
    t.addToXml (&parent, XmlFlags::fullState);
    return std::make_unique<juce::XmlElement> (*parent.getChildElement (0));
}
} // namespace

TEST (TOLMA, staticGainWithoutTheClipperFollowsTheGainComputer)
{
    struct Case
    {
        double ratio, level, expected;
        bool wild = true;
    };
    const Case cases[] = {
        {1.0, 0.5, 0.5},
        {1.0, 1.0, 0.9913},
        {1.0, 2.0, 0.9994},
        {1.0, 4.0, 0.99996},
        {0.5, 2.0, 1.4771},
        // The hard knee: G = 1 / (1 + h (e - 1)) above the threshold.
        {1.0, 1.5, 1.0, false},
        {0.5, 1.5, 1.5 / (1.0 + 0.5 * std::pow (0.5, 1.5)), false},
        {1.0, 0.9, 0.9, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ratio) + " at " + juce::String (c.level));
        auto t = makeTolma();
        t->prepare (blockSize, rate);
        t->getClipper().setValue (0.0);
        t->getFollower().getRatio().setValue (c.ratio);
        t->getFollower().getWild().setValue (c.wild ? 1.0 : 0.0);
        EXPECT_NEAR (settledLevel (*t, c.level), c.expected, 5e-5 * c.expected);
    }
}

TEST (TOLMA, theClipperBendsLanesAboveTheKnee)
{
    // Ratio 0: no compression and the knee at 0, so every lane goes through the curve (K = 1).
    struct Case
    {
        int flavor;
        double saturation, level, expected;
    };
    const double t3 = 0.25 * (27.0 + 0.0625) / (27.0 + 9.0 * 0.0625);
    const Case cases[] = {
        {3, 0.0, 0.5, std::sqrt (t3)},
        {3, 0.0, 2.0, 1.0},
        {5, 0.0, 0.5, std::sqrt (std::tanh (0.25))},
        {3, 1.0, 2.0, 1.0},
        {5, 1.0, 0.5, std::sqrt (std::tanh (0.25)) * (1.5 - 0.5 * std::tanh (0.25))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flavor) + " " + juce::String (c.saturation) + " " +
                      juce::String (c.level));
        auto t = makeTolma();
        t->prepare (blockSize, rate);
        t->getFollower().getRatio().setValue (0.0);
        t->getClipSettings().getFlavorParameter().setValue (c.flavor);
        t->getClipSettings().getSaturation().setValue (c.saturation);
        EXPECT_NEAR (settledLevel (*t, c.level, 4), c.expected, 1e-9);
        EXPECT_NEAR (settledLevel (*t, -c.level, 4), -c.expected, 1e-9);
    }
}

TEST (TOLMA, latencyGainsAndTexts)
{
    auto t = makeTolma();
    t->prepare (blockSize, rate);
    EXPECT_EQ (t->getFollower().getLookAheadLength(), 88);
    EXPECT_EQ (t->getExtraLatency(), 88);
    EXPECT_EQ (t->getLatencySamples(), 88 + t->MultiFXChainElement::getLatencySamples());

    t->getThreshold().setValue (-12.0);
    t->getAutoMakeup().setValue (1.0);
    EXPECT_NEAR (t->getOutputGain(), 3.758, 1e-3);
    t->getMonitor().setValue (1.0);
    EXPECT_EQ (t->getOutputGain(), 1.0);
    t->getMonitor().setValue (0.0);
    t->getAutoMakeup().setValue (0.0);
    t->getMakeup().setValue (6.0);
    EXPECT_NEAR (t->getOutputGain(), std::pow (10.0, 0.3), 1e-6);

    auto& hp = t->getHighPass();
    EXPECT_EQ (hp.getText(), "off");
    hp.setValue (hp.getTextReader()->textToValue (hp, "65"));
    EXPECT_DOUBLE_EQ (hp.getValue(), 0.5);
    EXPECT_EQ (hp.getText(), "65hz");
    hp.setValue (hp.getTextReader()->textToValue (hp, "500"));
    EXPECT_EQ (hp.getValue(), 1.0);

    auto& f = t->getFollower();
    f.getAttack().setValue (1.0);
    EXPECT_TRUE (f.getAttack().getText().endsWith ("(2.0ms)")) << f.getAttack().getText();
    EXPECT_NEAR (f.getAttackCoefficient(), 0.00421905, 1e-8);
    EXPECT_TRUE (f.getRelease().getText().endsWith ("(50.8ms)")) << f.getRelease().getText();
    EXPECT_NEAR (f.getReleaseCoefficient(), 0.000173961, 1e-9);
    f.getRelease().setValue (1.0);
    EXPECT_DOUBLE_EQ (f.getShownReleaseTime(), (double)195.5f);
    f.getRelease().setValue (0.0);
    EXPECT_DOUBLE_EQ (f.getShownReleaseTime(), (double)1.8f);
    EXPECT_EQ (f.getAhead().getText(), "1.000ms");

    auto rows = t->getPropertyComponents();
    ASSERT_EQ (rows.size(), 1);
    auto* row = dynamic_cast<ParameterPropertyComp*> (rows[0]);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getParameter(), &t->getCeiling());
    for (auto* r : rows)
        delete r;
}

TEST (TOLMA, theMeterModeSetsTheGaugeRange)
{
    auto t = makeTolma();
    auto& gauge = t->getMeter().getGain1();
    EXPECT_EQ (gauge.getName(), "Reduction");
    EXPECT_EQ (gauge.getMinimum(), 0.0);
    EXPECT_EQ (gauge.getMaximum(), 24.0);
    t->getPeakmeter().getMeterMode().setValue (1.0);
    EXPECT_EQ (gauge.getMinimum(), -24.0);
    EXPECT_EQ (gauge.getMaximum(), 6.0);

    // "Gr" without compression: the delayed dry equals the output, 0 dB.
    t->getPeakmeter().getMeterMode().setValue (2.0);
    t->prepare (blockSize, rate);
    t->getFollower().getRatio().setValue (0.0);
    t->getClipper().setValue (0.0);
    settledLevel (*t, 0.5, 4);
    EXPECT_DOUBLE_EQ (t->getMeter().getPeak (0), 1.0);
}

TEST (TOLMA, listsEighteenAndSavesSeventeenUnderTheirNames)
{
    auto t = makeTolma();
    EXPECT_EQ (parameterNames (t->getParameters()),
               "Threshold,Attack,Release,HighPass,Clipper,Ahead,MeterMode,Input,"
               "Softness,Saturation,Flavor,Ratio,Wild,Reduction,monitor,"
               "automakeup,ceiling,makeup");

    auto stored = storedState (*t);
    EXPECT_EQ (stored->getStringAttribute ("typename"), "TOLMA");
    auto* saved = stored->getChildByName ("parameters");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumChildElements(), 17);
    juce::StringArray names;
    for (auto* p : saved->getChildIterator())
        names.add (p->getStringAttribute ("name"));
    EXPECT_FALSE (names.contains ("Reduction"));
    EXPECT_TRUE (names.contains ("makeup"));
    EXPECT_FALSE (names.contains ("MakeUp"));

    t->getCeiling().setValue (-3.0);
    t->getFollower().getAhead().setValue (0.5);
    std::unique_ptr<MultiFXChainElement> again (
        MultiFXChainElemtentManager::getInstance()->createElementFromXml (storedState (*t).get()));
    auto* restored = dynamic_cast<TOLMA*> (again.get());
    ASSERT_NE (restored, nullptr);
    restored->readXml (storedState (*t).get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (restored->getCeiling().getValue(), -3.0);
    EXPECT_EQ (restored->getFollower().getAhead().getValue(), 0.5);
}

TEST (TOLMA, restoredValuesOutsideTheRangesNeitherHangNorOverrun)
{
    auto t = makeTolma();
    auto stored = storedState (*t);
    const std::pair<const char*, const char*> damaged[] = {
        {"Ahead", "7"}, {"Attack", "3"}, {"Release", "3"}, {"Ratio", "-1"}};
    for (auto* p : stored->getChildByName ("parameters")->getChildIterator())
        for (const auto& d : damaged)
            if (p->getStringAttribute ("name") == d.first)
                p->setAttribute ("value", d.second);

    auto r = makeTolma();
    r->readXml (stored.get(), XmlFlags::fullState, nullptr);
    auto& f = r->getFollower();
    // Stored as read; acted on as the nearest end of the range.
    EXPECT_EQ (f.getAhead().getValue(), 7.0);
    EXPECT_EQ (f.getRatio().getValue(), -1.0);
    EXPECT_DOUBLE_EQ (f.getShownAttackTime(), (double)2.0f);
    EXPECT_DOUBLE_EQ (f.getShownReleaseTime(), (double)195.5f);
    EXPECT_EQ (f.getRatioPower(), 0.0);
    EXPECT_TRUE (std::isfinite (r->getClipSettings().getGain()));

    r->prepare (blockSize, rate);
    EXPECT_EQ (f.getHoldLength(), 88);
    for (double level : {0.1, 3.0, 0.0, 8.0})
    {
        for (int b = 0; b < 20; ++b)
        {
            auto block = makeBlock (blockSize, level, -0.5 * level);
            r->processDoubleBlock (block);
            for (int k = 0; k < blockSize; ++k)
                ASSERT_TRUE (std::isfinite (lane (block, k, 0)) && std::isfinite (lane (block, k, 1)));
        }
    }
}

TEST (TOLMA, aheadSplitsTheDelayButKeepsItAtL)
{
    // An impulse comes out L frames late whatever the look-ahead, with ratio 1:1.
    for (double ahead : {0.0, 1.0, 2.0})
    {
        SCOPED_TRACE (ahead);
        auto t = makeTolma();
        t->getFollower().getAhead().setValue (ahead);
        t->getFollower().getRatio().setValue (0.0);
        t->getClipper().setValue (0.0);
        t->prepare (blockSize, rate);
        // Let the look-ahead fraction settle.
        for (int b = 0; b < 200; ++b)
        {
            auto silence = makeBlock (blockSize, 0.0, 0.0);
            t->processStereoFrames (silence, nullptr);
        }
        auto block = makeBlock (blockSize, 0.0, 0.0);
        block[10] = _mm_set_pd (0.25, 0.5);
        t->processStereoFrames (block, nullptr);
        EXPECT_NEAR (lane (block, 10 + 88, 0), 0.5, 1e-12);
        EXPECT_NEAR (lane (block, 10 + 88, 1), 0.25, 1e-12);
    }
}

TEST (TOLMA, theHighPassRemovesDC)
{
    auto t = makeTolma();
    t->prepare (blockSize, rate);
    t->getFollower().getRatio().setValue (0.0);
    t->getClipper().setValue (0.0);
    t->getHighPass().setValue (1.0);
    EXPECT_EQ (t->getSection (0).getBandType(), 5);
    EXPECT_NEAR (t->getSection (0).getFrequency().getFrequency(), 20.0 * std::pow (1000.0, 0.2), 1e-6);
    EXPECT_LT (std::abs (settledLevel (*t, 0.5, 200)), 1e-6);
}

TEST (TOLMA, aHighPassEditDuringABlockLandsWholeAfterIt)
{
    auto edited = makeTolma();
    auto fresh = makeTolma();
    for (auto* t : {edited.get(), fresh.get()})
    {
        t->prepare (blockSize, rate);
        t->getFollower().getRatio().setValue (0.0);
        t->getClipper().setValue (0.0);
    }
    fresh->getHighPass().setValue (0.6);

    // The sections a block reads change only once the block holding the lock has ended.
    EXPECT_FALSE (endsWhileLockIsHeld (
        edited->getRealtimeOverSampler().getLock(), [&] { edited->getHighPass().setValue (0.6); }, 30));

    for (int b = 0; b < 4; ++b)
    {
        auto a = makeBlock (blockSize, 0.5, -0.25);
        auto e = a;
        edited->processStereoFrames (a, nullptr);
        fresh->processStereoFrames (e, nullptr);
        for (int k = 0; k < blockSize; ++k)
            for (int l = 0; l < 2; ++l)
                ASSERT_EQ (lane (a, k, l), lane (e, k, l)) << "block " << b << " frame " << k;
    }
}

TEST (TOLMA, buffersAreSizedAtPrepareAndNoBlockAllocates)
{
    MultiFXChain chain (0);
    chain.prepare (blockSize, rate);
    auto* t = makeTolma().release();
    t->moveToList (&chain, -1, nullptr);
    t->getRealtimeOverSampler().getRatio().setValue (1);
    const int factor = t->getRealtimeOverSampler().getFactor();
    EXPECT_EQ (factor, 2);
    EXPECT_GE (t->getTolmaWorkBuffer().getCapacity(), blockSize * factor);
    EXPECT_GE (t->getDryCopy().getCapacity(), blockSize * factor);
    t->getHighPass().setValue (0.5);

    int allocations = 0;
    for (int b = 0; b < 8; ++b)
    {
        auto block = makeBlock (blockSize, 0.9, -1.3);
        AllocationCounter counter;
        chain.processDoubleBlock (block);
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0);
}

TEST (TOLMA, isRegisteredUnderDynamic)
{
    expectRegisteredOnce<TOLMA> ({"dynamic", "TOLMA", "tolmaIcon", false});
}
