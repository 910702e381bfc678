/*
 * Checks the gains a stereo amplifier applies to blocks of two-lane frames, along its full
 * processing path and along the shorter gain-and-pan path, and how it is created and stored
 * through the registry. Processing works in place, so the tests compare with known input values or
 * with a copy. The oversampling test runs several amps side by side on the same signal, which
 * separates the effect of the gains from that of the filters.
 */
#include "ChainTestTypes.h"

#include "Orbolib/fx/StereoAmp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// One row of a table: the four settings, the constant input pair x1, x2 and the output pair y1, y2
// expected from them.
struct AmpCase
{
    const char* what;
    double volumeDb, pan, mid, side;
    double x1, x2;
    double y1, y2;
};

void setAll (StereoAmp& amp, const AmpCase& c)
{
    amp.getVolume().setValue (c.volumeDb);
    amp.getPan().setValue (c.pan);
    amp.getMid().setValue (c.mid);
    amp.getSide().setValue (c.side);
}

// _mm_set_pd takes the upper lane first, so the sine at 0.8 is the first lane and the cosine at
// 0.5 the second. Different shapes and levels make swapped lanes visible. The phase is in radians
// and is added to both.
SSE2Buffer sine (int n, double phase)
{
    SSE2Buffer b (n);
    for (int k = 0; k < n; ++k)
        b[k] = _mm_set_pd (0.5 * std::cos (0.05 * k + phase), 0.8 * std::sin (0.03 * k + phase));
    return b;
}
} // namespace

TEST (StereoAmp, theElementFollowsVolumePanMidAndSide)
{
    const double six = 20.0 * std::log10 (2.0);
    // Pan scales the first lane by 1 + pan and the second by 1 - pan, so pan 1 turns 0.3 into 0.6
    // and silences the other. Mid is the half sum, (0.3 - 0.7) / 2 = -0.2, and side the half
    // difference, (0.3 + 0.7) / 2 = 0.5, which the second lane gets negated.
    const AmpCase cases[] = {
        {"defaults", 0.0, 0.0, 1.0, 1.0, 0.3, -0.7, 0.3, -0.7},
        {"pan 1", 0.0, 1.0, 1.0, 1.0, 0.3, -0.7, 0.6, 0.0},
        {"pan -1", 0.0, -1.0, 1.0, 1.0, 0.3, -0.7, 0.0, -1.4},
        {"double gain", six, 0.0, 1.0, 1.0, 0.3, -0.7, 0.6, -1.4},
        {"side 0 sums to mono", 0.0, 0.0, 1.0, 0.0, 0.3, -0.7, -0.2, -0.2},
        {"mid 0 keeps the side", 0.0, 0.0, 0.0, 1.0, 0.3, -0.7, 0.5, -0.5},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StereoAmp amp;
        amp.prepare (64, 48000.0);
        setAll (amp, c);

        auto block = makeBlock (64, c.x1, c.x2);
        amp.processDoubleBlock (block);
        EXPECT_NEAR (lane (block, 10, 0), c.y1, 1e-12);
        EXPECT_NEAR (lane (block, 10, 1), c.y2, 1e-12);
    }
}

TEST (StereoAmp, applyGainAndPanUsesThePlainValuesAndLeavesUnityAlone)
{
    StereoAmp amp;

    // Untouched frames keep even a signalling NaN, which any multiplication would quieten.
    SSE2Buffer frames (4);
    auto* d = frames.getDoubles();
    const juce::uint64 signalling = 0x7ff0000000000001ull;
    // Copied as bytes, since passing the value through floating-point code could itself change the
    // bits under test.
    for (int i = 0; i < 8; ++i)
        std::memcpy (d + i, &signalling, sizeof (double));

    amp.applyGainAndPan (frames);
    for (int i = 0; i < 8; ++i)
    {
        juce::uint64 bits;
        std::memcpy (&bits, d + i, sizeof (double));
        // Compared as integers because a NaN is not equal to itself.
        EXPECT_EQ (bits, signalling);
    }

    // Pan 1: the second lane goes, the first doubles; mid and side play no part.
    amp.getPan().setValue (1.0);
    // If side 0 took part, 0.25 and 0.5 would be averaged to 0.375 and the first lane could not
    // come out as exactly 0.5.
    amp.getSide().setValue (0.0);
    auto block = makeBlock (8, 0.25, 0.5);
    amp.applyGainAndPan (block);
    EXPECT_EQ (lane (block, 3, 0), 0.5);
    EXPECT_EQ (lane (block, 3, 1), 0.0);

    amp.getPan().setValue (-0.5);
    // A gain of -128 dB is 10^(-128 / 20) = 10^-6.4, about 4e-7. It is still a gain and not a
    // mute, hence the check that the result stays above zero.
    amp.getVolume().setValue (-128.0);
    block = makeBlock (8, 1.0, 1.0);
    amp.applyGainAndPan (block);
    EXPECT_NEAR (lane (block, 0, 0), std::pow (10.0, -6.4) * 0.5, 1e-20);
    EXPECT_NEAR (lane (block, 0, 1), std::pow (10.0, -6.4) * 1.5, 1e-20);
    EXPECT_GT (lane (block, 0, 0), 0.0);
}

TEST (StereoAmp, atFactorTwoItGivesTheGainsOfFactorOne)
{
    // The oversampler's filters are linear and the gains constant: at factor 2 the amp's output is
    // the round trip of the signal times exactly the gains it applies at factor 1.
    const AmpCase c{"", 20.0 * std::log10 (1.5), 0.4, 1.0, 1.0, 0, 0, 0, 0};
    const double g1 = 1.5 * 1.4, g2 = 1.5 * 0.6;
    // The element rounds 1 + pan and 1 - pan to single precision.
    const double e1 = 1.5 * (double)(float)1.4, e2 = 1.5 * (double)(float)0.6;

    StereoAmp plain, atOne, reference, atTwo;
    for (auto* a : {&plain, &atOne, &reference, &atTwo})
        a->prepare (64, 48000.0);
    // A ratio value of 1 selects factor 2. The reference keeps its default gains of one, so its
    // output is the oversampler's round trip alone.
    for (auto* a : {&reference, &atTwo})
        a->getRealtimeOverSampler().getRatio().setValue (1.0);
    ASSERT_EQ (atTwo.getRealtimeOverSampler().getFactor(), 2);
    setAll (atOne, c);
    setAll (atTwo, c);

    // The same amps run on through four blocks, so the filters' state carried from one block to
    // the next is covered too.
    for (int blockIndex = 0; blockIndex < 4; ++blockIndex)
    {
        auto input = sine (64, blockIndex * 64.0);
        auto one = input, ref = input, two = input;
        atOne.processDoubleBlock (one);
        reference.processDoubleBlock (ref);
        atTwo.processDoubleBlock (two);

        for (int k = 0; k < 64; ++k)
        {
            EXPECT_NEAR (lane (one, k, 0), lane (input, k, 0) * e1, 1e-12);
            EXPECT_NEAR (lane (one, k, 1), lane (input, k, 1) * e2, 1e-12);
            // The looser bound leaves room for the rounding of 1.4 to single precision, an error
            // of about 2.4e-8 before scaling; against e1 the match is much tighter.
            EXPECT_NEAR (lane (one, k, 0), lane (input, k, 0) * g1, 1e-7);
            EXPECT_NEAR (lane (two, k, 0), lane (ref, k, 0) * e1, 1e-9);
            EXPECT_NEAR (lane (two, k, 1), lane (ref, k, 1) * e2, 1e-9);
        }
    }
}

TEST (StereoAmp, itsFactoryIsRegisteredOnceAndMakesAmpsFromXml)
{
    auto* factory = StereoAmp::registerFactory();
    ASSERT_EQ (StereoAmp::registerFactory(), factory);
    EXPECT_EQ (factory->getName(), "Stereo Amp");
    EXPECT_EQ (factory->getIconName(), "stereo");
    EXPECT_TRUE (factory->isAvailableInVoiceChain());

    auto* registry = MultiFXChainElemtentManager::getInstance();
    // Getting the same pointer twice does not rule out a second entry in the registry, so the
    // entries are counted as well.
    int count = 0;
    for (int i = 0; i < registry->getNumFactories(); ++i)
        count += registry->getFactory (i) == factory ? 1 : 0;
    EXPECT_EQ (count, 1);

    juce::XmlElement e ("multifxchainelement");
    e.setAttribute ("typename", "Stereo Amp");
    std::unique_ptr<MultiFXChainElement> made (registry->createElementFromXml (&e));
    auto* amp = dynamic_cast<StereoAmp*> (made.get());
    ASSERT_NE (amp, nullptr);

    EXPECT_EQ (parameterNames (amp->getParameters()), "volume,pan,mid,side");
    EXPECT_EQ (amp->getModulatedParameters().size(), 4);
    EXPECT_EQ (amp->getVolume().getDepthMin(), 0.0f);
    EXPECT_EQ (amp->getMid().getIconName(), "c_mid");

    // A stored amp comes back with its values.
    amp->getPan().setValue (-0.25);
    juce::XmlElement parent ("chain");
    amp->addToXml (&parent, XmlFlags::fullState);
    ASSERT_NE (parent.getChildElement (0), nullptr);
    EXPECT_EQ (parent.getChildElement (0)->getStringAttribute ("typename"), "Stereo Amp");
    std::unique_ptr<MultiFXChainElement> again (registry->createElementFromXml (parent.getChildElement (0)));
    ASSERT_NE (again, nullptr);
    // The type name picks the factory; the values are then read in this separate step. -0.25 has
    // an exact binary form, so the comparison needs no tolerance.
    again->readXml (parent.getChildElement (0), XmlFlags::fullState, nullptr);
    EXPECT_EQ (dynamic_cast<StereoAmp*> (again.get())->getPan().getValue(), -0.25);
}
