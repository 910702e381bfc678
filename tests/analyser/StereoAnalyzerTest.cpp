/*
 * Pins down the levels a renderer derives from pushed stereo frames: left, right, mid and side
 * magnitudes, and how they react to an order change, a removed analyser or a restored state. The
 * fixture ties settings, analyser and renderer together; a test pushes a block through the
 * analyser and reads the spectra back from the renderer. The last test sends its block through a
 * tap of a pair instead, which covers the route from a float buffer to the spectrum.
 */
#include "AnalyserTestHelpers.h"

#include "Orbolib/analyser/omnilensIO.h"

#include <gtest/gtest.h>

using namespace analyserTest;

namespace
{
struct RendererFixture : ::testing::Test
{
    RendererFixture()
    {
        // Order 8 means a transform of 2^8 = 256 frames, the value n holds. Change the two
        // together, or a block of n frames no longer fills exactly one transform.
        settings.getOrderParameter().setValue (8.0);
        settings.setSampleRate (44100.0);
    }

    // The result refers to a buffer that lives in the renderer, so read its values before pushing
    // the next block.
    const juce::AudioBuffer<float>& spectraOf (const juce::AudioBuffer<float>& block)
    {
        pushBlock (analyser, block);
        return renderer.getSpectra();
    }

    static constexpr int n = 256;
    // The order of these members matters: analyser and renderer take the addresses of those above
    // them and are destroyed before them.
    AnalyserSettings settings;
    StereoAnalyzer analyser{&settings};
    StereoAnalyzerRenderer renderer{&analyser, &settings};
};
} // namespace

TEST_F (RendererFixture, aToneAtBinKGivesItsMagnitudeWhateverItsPhase)
{
    const int k = 10;
    struct Case
    {
        const char* what;
        double phase;
    };
    // A cosine lands in the real part of its bin, a sine in the imaginary part, and the inverted
    // cosine makes the real part negative. A level taken from one part alone, or one that kept the
    // sign, fails in at least one row.
    const Case cases[] = {{"cosine", 0.0},
                          {"sine", -juce::MathConstants<double>::halfPi},
                          {"inverted cosine", juce::MathConstants<double>::pi}};

    for (const auto& c : cases)
    {
        const auto& spectra = spectraOf (stereoBlock (n, tone (k, n, 1.0, c.phase), silence()));
        ASSERT_EQ (spectra.getNumChannels(), 4);
        ASSERT_EQ (spectra.getNumSamples(), n);
        // A real tone of amplitude 1 is shared between bin k and its mirror, which leaves 0.5
        // here. Mid and side also give 0.5 with a silent right channel, so they are the plain sum
        // and difference, not halved.
        EXPECT_NEAR (spectra.getSample (StereoAnalyzerRenderer::leftSpectrum, k), 0.5f, 1e-5f) << c.what;
        EXPECT_NEAR (spectra.getSample (StereoAnalyzerRenderer::rightSpectrum, k), 0.0f, 1e-6f) << c.what;
        EXPECT_NEAR (spectra.getSample (StereoAnalyzerRenderer::midSpectrum, k), 0.5f, 1e-5f) << c.what;
        EXPECT_NEAR (spectra.getSample (StereoAnalyzerRenderer::sideSpectrum, k), 0.5f, 1e-5f) << c.what;
        EXPECT_NEAR (spectra.getSample (StereoAnalyzerRenderer::leftSpectrum, k + 1), 0.0f, 1e-5f) << c.what;
    }
}

TEST_F (RendererFixture, oppositeChannelsCancelInMidAndDoubleInSide)
{
    const int k = 5;
    // The inverted right tone makes the bins 0.5 and -0.5 before magnitudes are taken: their sum
    // is 0, their difference 1.0.
    const auto& spectra = spectraOf (stereoBlock (n, tone (k, n), tone (k, n, -1.0)));
    EXPECT_NEAR (spectra.getSample (StereoAnalyzerRenderer::midSpectrum, k), 0.0f, 1e-6f);
    EXPECT_NEAR (spectra.getSample (StereoAnalyzerRenderer::sideSpectrum, k), 1.0f, 1e-5f);
    EXPECT_NEAR (spectra.getSample (StereoAnalyzerRenderer::rightSpectrum, k), 0.5f, 1e-5f);
}

TEST_F (RendererFixture, indicesAboveHalfTheTransformHoldZero)
{
    // Noise fills every bin; the packed imaginary parts must not show up as levels.
    juce::Random random (3);
    const auto& spectra = spectraOf (stereoBlock (n, [&] (int) { return random.nextFloat() - 0.5f; },
                                                  [&] (int) { return random.nextFloat() - 0.5f; }));
    for (int ch = 0; ch < 4; ++ch)
    {
        // Shows that the transform ran; a buffer that was never filled would pass the zero checks
        // below.
        EXPECT_GT (spectra.getSample (ch, n / 4), 0.0f);
        // Starts at 129 for n = 256, because index 128 is the last valid bin.
        for (int i = n / 2 + 1; i < n; ++i)
            ASSERT_EQ (spectra.getSample (ch, i), 0.0f) << ch << " " << i;
    }
}

TEST_F (RendererFixture, spectraChangeOnlyAfterAPushAndGoClearWithoutAnalyser)
{
    const int k = 7;
    spectraOf (stereoBlock (n, tone (k, n), silence()));
    // Reading the spectra has used up the new-samples flag.
    EXPECT_FALSE (renderer.hasNewSamples());

    // Frames written without a push notification are not seen.
    analyser.write (SSE2Buffer (n));
    // The ring has taken n more frames by now, yet the level is still that of the tone pushed
    // before.
    EXPECT_NEAR (renderer.getSpectra().getSample (0, k), 0.5f, 1e-5f);

    // Detaching must also take the renderer off the listener list, not just drop the 0.5 it held a
    // moment ago.
    renderer.setAnalyzer (nullptr);
    EXPECT_EQ (analyser.getNumListeners(), 0);
    const auto& cleared = renderer.getSpectra();
    EXPECT_TRUE (cleared.hasBeenCleared());
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < cleared.getNumSamples(); ++i)
            ASSERT_EQ (cleared.getSample (ch, i), 0.0f);
}

TEST_F (RendererFixture, anOrderChangeZeroesTheRingAndTheNextTransformUsesTheNewSize)
{
    // Both channels carry the tone because the zero check below reads just the low lane of each
    // frame.
    pushBlock (analyser, stereoBlock (n, tone (3, n), tone (3, n)));
    EXPECT_EQ (analyser.getPosition(), n);

    settings.getOrderParameter().setValue (9.0);
    // No messages are pumped after setValue(), so the ring has to be zeroed within that call. The
    // write position is left where it was.
    for (int i = 0; i < analyser.getSize(); ++i)
        ASSERT_EQ (_mm_cvtsd_f64 (analyser[i]), 0.0) << i;
    EXPECT_EQ (analyser.getPosition(), n);
    EXPECT_EQ (analyser.getSize(), StereoAnalyzer::ringFrames) << "the ring is never resized";

    // Bin 6 of 512 is the same frequency as bin 3 of 256, so a transform still running at the old
    // size would show the tone at index 3.
    const auto& spectra = spectraOf (stereoBlock (2 * n, tone (6, 2 * n), silence()));
    EXPECT_EQ (spectra.getNumSamples(), 2 * n);
    EXPECT_NEAR (spectra.getSample (0, 6), 0.5f, 1e-5f);
}

TEST_F (RendererFixture, aRestoredHugeOrderReadsNoMoreThanTheRing)
{
    // The order is changed in the stored XML so that it comes in by the load path. Taken
    // literally, 30 would ask for 2^30 frames.
    juce::XmlElement parent ("parent");
    settings.addToXml (&parent, XmlFlags::fullState);
    for (auto* p : parent.getFirstChildElement()->getChildWithTagNameIterator ("parameter"))
        if (p->getStringAttribute ("name") == "order")
            p->setAttribute ("value", 30);
    settings.loadFromXml (&parent, XmlFlags::fullState, nullptr);

    pushBlock (analyser, stereoBlock (100, tone (1, 100), silence()));
    // The result stops at 2^16 = 65536 frames, although only 100 have been pushed.
    EXPECT_EQ (renderer.getSpectra().getNumSamples(), 65536);
}

TEST (StereoAnalyzer, switchesStartOnWithAllShowingMidAndTheTypeStaysAnalyser)
{
    AnalyserSettings settings;
    StereoAnalyzer analyser (&settings);
    auto& switches = analyser.getSwitches();
    EXPECT_TRUE (switches.getMid().isOn());
    EXPECT_EQ (switches.getSwitch ("all"), &switches.getMid());
    EXPECT_EQ (analyser.getNumChannels(), 4);
    EXPECT_EQ (analyser.getTagName(), "analyser");
    EXPECT_EQ (analyser.createReferenceChannel (0, nullptr), nullptr);
}

TEST (StereoAnalyzer, leavesTheOrderListenersWhenDestroyed)
{
    AnalyserSettings settings;
    {
        StereoAnalyzer analyser (&settings);
    }
    // A listener left behind would be called freed here (ASan).
    settings.getOrderParameter().setValue (9.0);
    SUCCEED();
}

TEST (StereoAnalyzerTap, aLeftOnlyBlockThroughPushAudioGivesMidAndSideEqualToLeft)
{
    omnilensIO pair;
    auto& settings = pair.getSettings().getAnalyserSettings();
    // Tap and renderer work from the pair's one settings object, so this order holds for both and
    // the 256 frames below fill one transform.
    settings.getOrderParameter().setValue (8.0);
    auto& tap = pair.getPost();
    StereoAnalyzerRenderer renderer (&tap.getAnalyser(), &settings);

    const int n = 256, k = 12;
    tap.pushAudio (stereoBlock (n, tone (k, n), silence()));
    const auto& spectra = renderer.getSpectra();
    for (int i = 0; i <= n / 2; ++i)
    {
        // With nothing on the right, left + right and left - right both equal left in every bin.
        // Swapped channels would show up here as a level in the right spectrum.
        ASSERT_NEAR (spectra.getSample (StereoAnalyzerRenderer::rightSpectrum, i), 0.0f, 1e-9f) << i;
        ASSERT_FLOAT_EQ (spectra.getSample (StereoAnalyzerRenderer::midSpectrum, i), spectra.getSample (0, i)) << i;
        ASSERT_FLOAT_EQ (spectra.getSample (StereoAnalyzerRenderer::sideSpectrum, i), spectra.getSample (0, i)) << i;
    }
    EXPECT_NEAR (spectra.getSample (0, k), 0.5f, 1e-5f);
}
