#include "Dsp/ButterworthFilter.h"
#include "Orbolib/core/SSE2Buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using Filter = Dsp::ButterworthFilter;
constexpr double pi = 3.14159265358979323846;

struct Design
{
    const char* name;
    Filter::Type type;
    int order;
};

const Design designs[] = {
    {"high pass 3", Filter::Type::highPass, 3},
    {"high pass 1", Filter::Type::highPass, 1},
    {"low pass 1", Filter::Type::lowPass, 1},
};

const double rates[] = {32000.0, 44100.0, 96000.0};
const double cutoffs[] = {20.0, 250.0, 1000.0, 9000.0, 15000.0};

// The analog prototype's magnitude under the bilinear transform with prewarping.
double prototypeMagnitude (const Design& d, double w, double w0)
{
    const double omega = std::tan (w / 2.0) / std::tan (w0 / 2.0);
    const double x = d.type == Filter::Type::lowPass ? omega : 1.0 / omega;
    return 1.0 / std::sqrt (1.0 + std::pow (x, 2.0 * d.order));
}

SSE2Buffer zeros (int frames)
{
    SSE2Buffer x (frames);
    for (int i = 0; i < frames; ++i)
        x[i] = _mm_setzero_pd();
    return x;
}

SSE2Buffer noise (int frames, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> v (-1.0, 1.0);
    SSE2Buffer x (frames);
    for (int i = 0; i < frames; ++i)
        x[i] = _mm_set_pd (v (random), v (random));
    return x;
}

SSE2Buffer impulseResponse (Filter& f, int frames)
{
    auto x = zeros (frames);
    x[0] = _mm_set1_pd (1.0);
    f.process (x.getData(), frames);
    return x;
}

double lane (const __m128d& v, int l)
{
    alignas (16) double d[2];
    _mm_store_pd (d, v);
    return d[l];
}

bool sameFrames (const SSE2Buffer& a, const SSE2Buffer& b)
{
    if (a.getSize() != b.getSize())
        return false;
    for (int i = 0; i < a.getSize(); ++i)
        if (lane (a[i], 0) != lane (b[i], 0) || lane (a[i], 1) != lane (b[i], 1))
            return false;
    return true;
}
} // namespace

// Every design, cutoff and rate: the response matches the prototype, and a sine through process
// comes out scaled and shifted by that response on both lanes.
TEST (DspButterworth, responseMatchesThePrototypeAndASineThroughProcessAgrees)
{
    for (const auto& d : designs)
        for (double rate : rates)
            for (double cutoff : cutoffs)
            {
                SCOPED_TRACE (testing::Message() << d.name << " at " << cutoff << " Hz, rate " << rate);
                Filter f (d.type, 441);
                f.setParameters (rate, d.order, cutoff);
                const double w0 = 2.0 * pi * cutoff / rate;

                for (double fraction : {0.0003, 0.01, 0.05, 0.13, 0.25, 0.37, 0.49})
                {
                    const auto h = f.response (fraction);
                    EXPECT_NEAR (std::abs (h), prototypeMagnitude (d, 2.0 * pi * fraction, w0), 1e-9) << fraction;
                }

                for (double fraction : {100.0 / rate, 0.021, 0.3})
                {
                    Filter g (d.type, 441);
                    g.setParameters (rate, d.order, cutoff);
                    const double w = 2.0 * pi * fraction;
                    const auto h = g.response (fraction);
                    const int settle = 80000, check = 256;
                    SSE2Buffer x (settle + check);
                    for (int n = 0; n < settle + check; ++n)
                        x[n] = _mm_set_pd (std::cos (w * n), std::sin (w * n)); // left cos, right sin
                    g.process (x.getData(), settle + check);

                    for (int n = settle; n < settle + check; ++n)
                    {
                        const double phase = w * n + std::arg (h);
                        ASSERT_NEAR (lane (x[n], 0), std::abs (h) * std::sin (phase), 1e-7) << fraction << " " << n;
                        ASSERT_NEAR (lane (x[n], 1), std::abs (h) * std::cos (phase), 1e-7) << fraction << " " << n;
                    }
                }
            }
}

// The first set applies at once; a later change walks the normalised cutoff linearly and lands
// on the new design after exactly the transition's frames.
TEST (DspButterworth, cutoffChangeReachesTheNewResponseAfterExactlyTheTransition)
{
    constexpr int transition = 480;
    const struct
    {
        double rate, from, to;
    } changes[] = {{48000.0, 200.0, 4000.0}, {44100.0, 12000.0, 80.0}, {32000.0, 1000.0, 1500.0}};

    for (const auto& d : designs)
        for (const auto& c : changes)
        {
            SCOPED_TRACE (testing::Message() << d.name << " " << c.from << " -> " << c.to);
            Filter target (d.type, 0);
            target.setParameters (c.rate, d.order, c.to);
            const auto wanted = impulseResponse (target, 64);

            Filter first (d.type, transition);
            first.setParameters (c.rate, d.order, c.to);
            EXPECT_EQ (first.getRemainingTransition(), 0);
            EXPECT_TRUE (sameFrames (impulseResponse (first, 64), wanted)) << "the first set applies at once";

            // Silence keeps the state at zero, so an impulse shows the coefficients of its frame on:
            // the transition's last frame is the first with the new design.
            for (int silent : {transition - 2, transition - 1})
            {
                Filter f (d.type, transition);
                f.setParameters (c.rate, d.order, c.from);
                f.setParameters (c.rate, d.order, c.to);
                EXPECT_EQ (f.getRemainingTransition(), transition);
                auto silence = zeros (silent);
                f.process (silence.getData(), silent);
                EXPECT_EQ (f.getRemainingTransition(), transition - silent);
                EXPECT_EQ (sameFrames (impulseResponse (f, 64), wanted), silent == transition - 1) << silent;
                EXPECT_EQ (f.getRemainingTransition(), 0);
            }

            // Halfway the frame's design is the one of the mean normalised cutoff: b0 is the first output.
            Filter half (d.type, transition);
            half.setParameters (c.rate, d.order, c.from);
            half.setParameters (c.rate, d.order, c.to);
            auto silence = zeros (transition / 2 - 1);
            half.process (silence.getData(), silence.getSize());
            Filter mean (d.type, 0), to (d.type, 0);
            mean.setParameters (c.rate, d.order, 0.5 * (c.from + c.to));
            to.setParameters (c.rate, d.order, c.to);
            const double meanB0 = lane (impulseResponse (mean, 1)[0], 0), toB0 = lane (impulseResponse (to, 1)[0], 0);
            EXPECT_NEAR (lane (impulseResponse (half, 1)[0], 0), meanB0, 1e-12);

            // A change halfway starts from there: one step from the mean back towards the start.
            Filter turned (d.type, transition);
            turned.setParameters (c.rate, d.order, c.from);
            turned.setParameters (c.rate, d.order, c.to);
            auto halfway = zeros (transition / 2);
            turned.process (halfway.getData(), halfway.getSize());
            turned.setParameters (c.rate, d.order, c.from);
            EXPECT_EQ (turned.getRemainingTransition(), transition);
            EXPECT_LT (std::abs (lane (impulseResponse (turned, 1)[0], 0) - meanB0), 0.1 * std::abs (toB0 - meanB0));
        }
}

// Non-finite cutoffs and rates, and a repeated set, leave the running filter exactly as it was.
TEST (DspButterworth, nonFiniteParametersAndRepeatedSetsChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double rate, cutoff;
    } bad[] = {{44100.0, nan}, {44100.0, inf}, {44100.0, -inf}, {nan, 500.0}, {inf, 500.0}, {0.0, 500.0}, {-44100.0, 500.0}};

    for (const auto& d : designs)
        for (const auto& b : bad)
        {
            SCOPED_TRACE (testing::Message() << d.name << " rate " << b.rate << " cutoff " << b.cutoff);
            Filter a (d.type, 441), ref (d.type, 441);
            a.setParameters (44100.0, d.order, 700.0);
            ref.setParameters (44100.0, d.order, 700.0);

            auto x = noise (2000, 7);
            auto y = x;

            a.process (x.getData(), 1000);
            ref.process (y.getData(), 1000);
            a.setParameters (b.rate, d.order, b.cutoff);
            a.setParameters (44100.0, d.order, 700.0); // the same again: no transition
            EXPECT_EQ (a.getRemainingTransition(), 0);
            a.process (x.getData() + 1000, 1000);
            ref.process (y.getData() + 1000, 1000);
            EXPECT_TRUE (sameFrames (x, y));
            EXPECT_DOUBLE_EQ (a.getCutoffFrequency(), 700.0);
        }
}

// Cutoffs at and above half the rate are limited to 0.4995 x rate, and the filter stays bounded
// through every transition into and out of them; 44.1 kHz and up are unchanged at 20 kHz.
TEST (DspButterworth, cutoffAboveHalfTheRateIsLimitedAndStaysFinite)
{
    Filter at44 (Filter::Type::highPass, 441);
    at44.setParameters (44100.0, 3, 20000.0);
    EXPECT_DOUBLE_EQ (at44.getCutoffFrequency(), 20000.0);

    for (const auto& d : designs)
        for (double cutoff : {20000.0, 15990.0, 16000.0, 40000.0, 1.0e12})
        {
            SCOPED_TRACE (testing::Message() << d.name << " " << cutoff);
            Filter f (d.type, 320);
            f.setParameters (32000.0, d.order, cutoff);
            EXPECT_LE (f.getCutoffFrequency(), 0.4995 * 32000.0 + 1e-9);
            EXPECT_TRUE (std::isfinite (std::abs (f.response (0.25))));

            double peak = 0.0;
            for (int round = 0; round < 20; ++round)
            {
                f.setParameters (32000.0, d.order, round % 2 == 0 ? 50.0 : cutoff);
                auto x = noise (4000, (unsigned)round);
                f.process (x.getData(), x.getSize());
                for (int i = 0; i < x.getSize(); ++i)
                    for (int l = 0; l < 2; ++l)
                    {
                        ASSERT_TRUE (std::isfinite (lane (x[i], l)));
                        peak = std::max (peak, std::abs (lane (x[i], l)));
                    }
            }
            EXPECT_LT (peak, 10.0);
        }
}

// A zero or negative cutoff gives a valid design rather than a division by zero.
TEST (DspButterworth, zeroCutoffStaysFinite)
{
    for (const auto& d : designs)
    {
        Filter f (d.type, 10);
        f.setParameters (48000.0, d.order, 0.0);
        f.setParameters (48000.0, d.order, -5.0);
        auto x = impulseResponse (f, 100);
        for (int i = 0; i < x.getSize(); ++i)
            EXPECT_TRUE (std::isfinite (lane (x[i], 0)) && std::isfinite (lane (x[i], 1))) << d.name;
    }
}
