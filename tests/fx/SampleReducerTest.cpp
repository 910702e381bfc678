/*
 * Tests a sample-and-hold rate reducer that adds rate / processing rate to a phase at each frame
 * and captures a new input frame when the phase reaches one. Its state is two values, the held
 * frame and the phase, which one test hands over for two voices directly and another through a
 * voice chain. Counting ramps as input make the captured frame readable from the output value. The
 * oversampled chain test measures the spacing of steps instead of exact values.
 */
#include "AllocationCounter.h"
#include "CrushTestTypes.h"

#include "Orbolib/fx/SampleReducer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
SSE2Buffer counting (int n, int from = 0)
{
    // Frame k holds k + from + 1 in lane 0 and its negative in lane 1; _mm_set_pd takes the high
    // lane first. Starting at 1 keeps captured values apart from the 0 held at the start, and from
    // lets a second block continue the ramp.
    SSE2Buffer b (n);
    for (int k = 0; k < n; ++k)
        b[k] = _mm_set_pd (-(k + from + 1.0), k + from + 1.0);
    return b;
}

// The mean distance in frames between the steps of a held ramp of the given slope: a frame
// starts a step where the rise over one frame is a local peak above 40 % of the step height.
double meanStepSpacing (const crush::Frames& out, int from, int to, double stepHeight)
{
    std::vector<int> steps;
    for (int i = from; i < to; ++i)
    {
        // The neighbours' rises reach from frame i - 2 to frame i + 1, so from must be at least 2
        // and to at most one less than the frame count. With >= on one side and > on the other,
        // two equal rises count as one step.
        auto rise = [&] (int k) { return out[(size_t)(2 * k)] - out[(size_t)(2 * k - 2)]; };
        if (rise (i) > 0.4 * stepHeight && rise (i) >= rise (i - 1) && rise (i) > rise (i + 1))
            steps.push_back (i);
    }

    if (steps.size() < 2)
        return 0.0;
    // The gaps add up to last minus first: steps at 10, 20 and 30 give 20 / 2 = 10.
    return (double)(steps.back() - steps.front()) / (double)(steps.size() - 1);
}
} // namespace

TEST (SampleReducer, halfTheRateHoldsEveryOddFrameForTwoFrames)
{
    SampleReducer r;
    r.prepare (16, 44100.0);
    r.getRate().setValue (22050.0);
    EXPECT_EQ (r.getRate().getIncrement(), 0.5);

    // The phase reaches 0.5 on even frames and 1 on odd ones: frame 0 still gives the initial 0,
    // frame 1 captures 2 and frame 2 repeats it.
    auto block = counting (16);
    r.processDoubleBlock (block);
    EXPECT_EQ (lane (block, 0, 0), 0.0);
    EXPECT_EQ (lane (block, 0, 1), 0.0);
    for (int k = 0; 2 * k + 2 < 16; ++k)
    {
        // Input frame 2k + 1 holds the value 2k + 2.
        EXPECT_EQ (lane (block, 2 * k + 1, 0), 2 * k + 2.0);
        EXPECT_EQ (lane (block, 2 * k + 2, 0), 2 * k + 2.0);
        EXPECT_EQ (lane (block, 2 * k + 2, 1), -(2 * k + 2.0));
    }

    // The hold carries over into the next block: its first frame repeats the last capture.
    auto next = counting (4, 16);
    r.processDoubleBlock (next);
    EXPECT_EQ (lane (next, 0, 0), 16.0);
    EXPECT_EQ (lane (next, 1, 0), 18.0);
}

TEST (SampleReducer, fullRatePassesAndZeroRateHoldsSilence)
{
    struct Case
    {
        const char* what;
        double rate;
        bool passes;
    };
    // At 44100 the increment is 1 and every frame is captured; at 0 the phase never moves and the
    // initial 0 stays.
    const Case cases[] = {{"default 44100", 44100.0, true}, {"rate 0", 0.0, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SampleReducer r;
        r.prepare (32, 44100.0);
        r.getRate().setValue (c.rate);
        auto block = counting (32);
        r.processDoubleBlock (block);
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ (lane (block, k, 0), c.passes ? k + 1.0 : 0.0);
    }
}

TEST (SampleReducer, eachStateHoldsAndAdvancesOnItsOwn)
{
    SampleReducer r;
    r.prepare (8, 44100.0);
    r.getRate().setValue (22050.0);

    // Two voices: one starts a frame later in phase than the other.
    __m128d voiceA[2], voiceB[2];
    r.initState (voiceA);
    r.initState (voiceB);
    // Element 1 is the phase. 0.5 + 0.5 reaches one at once, so voice B captures frames 0 and 2,
    // and voice A frames 1 and 3.
    voiceB[1] = _mm_set1_pd (0.5);

    auto a = counting (4), b = counting (4);
    r.processStereoFrames (a, voiceA);
    r.processStereoFrames (b, voiceB);
    EXPECT_EQ (lane (a, 0, 0), 0.0);
    EXPECT_EQ (lane (a, 1, 0), 2.0);
    EXPECT_EQ (lane (b, 0, 0), 1.0);
    EXPECT_EQ (lane (b, 1, 0), 1.0);
    EXPECT_EQ (lane (b, 2, 0), 3.0);
    EXPECT_EQ (_mm_cvtsd_f64 (voiceA[0]), 4.0);
    EXPECT_EQ (_mm_cvtsd_f64 (voiceB[0]), 3.0);
}

TEST (SampleReducer, theIncrementFollowsTheProcessingRate)
{
    SampleReducer r;
    EXPECT_EQ (r.getRate().getIncrement(), 0.0);
    r.prepare (64, 48000.0);
    r.getRate().setValue (12000.0);
    EXPECT_EQ (r.getRate().getIncrement(), 0.25);

    // Factor 4: four times the frames per second, a quarter of the increment.
    r.getRealtimeOverSampler().getRatio().setValue (2.0);
    // 48000 * 4 = 192000, and 12000 / 192000 = 0.0625. The ratio change renews the increment
    // without another prepare, while the rate in hertz stays.
    EXPECT_EQ (r.getProcessingRate(), 192000.0);
    EXPECT_EQ (r.getRate().getIncrement(), 0.0625);
    EXPECT_EQ (r.getRate().getValue(), 12000.0);

    r.getRealtimeOverSampler().getRatio().setValue (0.0);
    EXPECT_EQ (r.getRate().getIncrement(), 0.25);
}

TEST (SampleReducer, itsFactoryMakesItAndItsRateRoundTrips)
{
    auto* factory = SampleReducer::registerFactory();
    ASSERT_EQ (SampleReducer::registerFactory(), factory);
    EXPECT_EQ (factory->getName(), "Sample Reducer");
    EXPECT_TRUE (factory->isAvailableInVoiceChain());

    std::unique_ptr<MultiFXChainElement> made (
        dynamic_cast<MultiFXChainElement*> (factory->create (nullptr)));
    auto* r = dynamic_cast<SampleReducer*> (made.get());
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->getName(), "Reducer");
    EXPECT_EQ (r->getRate().getName(), "rate");
    EXPECT_EQ (r->getRate().getValue(), 44100.0);
    EXPECT_EQ (r->getStateSize(), 2);
    EXPECT_TRUE (r->getModulatedParameters().isEmpty());

    r->getRate().setValue (8000.0);
    juce::XmlElement parent ("chain");
    r->addToXml (&parent, XmlFlags::fullState);
    ASSERT_NE (parent.getChildElement (0), nullptr);
    // The stored typename is the factory's name, not the element's own name "Reducer".
    EXPECT_EQ (parent.getChildElement (0)->getStringAttribute ("typename"), "Sample Reducer");

    auto again = crush::roundTrip (*r);
    ASSERT_NE (dynamic_cast<SampleReducer*> (again.get()), nullptr);
    EXPECT_EQ (crush::parameterValues (*again).getDescription(),
               crush::parameterValues (*r).getDescription());
    EXPECT_EQ (dynamic_cast<SampleReducer*> (again.get())->getRate().getValue(), 8000.0);
}

TEST (SampleReducer, inAChainItHoldsForTheSameTimeAtFactorOneAndFour)
{
    SampleReducer::registerFactory();

    // 4410 Hz at 44.1 kHz holds every capture for 10 frames: a ramp becomes steps of 10 x slope.
    const double slope = 1e-4;
    crush::Frames ramp (2 * 4096);
    for (int i = 0; i < 4096; ++i)
        ramp[(size_t)(2 * i)] = ramp[(size_t)(2 * i + 1)] = slope * i;

    for (int ratio : {0, 2})
    {
        SCOPED_TRACE (ratio);
        auto* r = new SampleReducer();
        r->getRate().setValue (4410.0);
        auto out = crush::runInChain (r, ratio, ramp);
        // The increment is 0.1 at factor 1 and 0.025 at factor 4, where 40 fast frames last as
        // long as 10 plain ones. The window leaves out both ends of the ramp, and with roughly 297
        // gaps in it one misplaced edge shifts the mean by far less than 0.1.
        EXPECT_NEAR (meanStepSpacing (out, 1024, 4000, 10.0 * slope), 10.0, 0.1);
    }
}

TEST (SampleReducer, aBlockAllocatesNothing)
{
    auto* r = new SampleReducer();
    r->getRate().setValue (11025.0);
    EXPECT_EQ (allocationsOfASecondBlock (r, 2, counting (512)), 0);
}

TEST (SampleReducer, inAVoiceChainEveryVoiceHoldsItsOwnFrame)
{
    auto* factory = SampleReducer::registerFactory();
    MultiFXChain voiceChain (1);
    voiceChain.prepare (32, 44100.0);
    auto* r = dynamic_cast<SampleReducer*> (factory->create (nullptr));
    ASSERT_NE (r, nullptr);
    r->moveToList (&voiceChain, -1, nullptr);
    r->getRate().setValue (22050.0);
    ASSERT_FALSE (r->isMuted());

    VoiceChainState a (4), b (4);
    a.reserve (voiceChain);
    b.reserve (voiceChain);
    ASSERT_TRUE (a.start (voiceChain));
    ASSERT_TRUE (b.start (voiceChain));

    auto first = counting (4);
    a.render (first);
    // Voice B renders between the two blocks of voice A. With shared state A would resume from 50;
    // with its own it repeats 4 from frame 3 and then captures 6.
    auto other = makeBlock (4, 50.0, 50.0);
    b.render (other);
    auto second = counting (4, 4);
    a.render (second);

    EXPECT_EQ (lane (first, 3, 0), 4.0);
    EXPECT_EQ (lane (other, 3, 0), 50.0);
    EXPECT_EQ (lane (second, 0, 0), 4.0);
    EXPECT_EQ (lane (second, 1, 0), 6.0);
    a.end();
    b.end();
}
