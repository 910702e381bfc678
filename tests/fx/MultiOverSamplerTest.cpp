#include "Orbolib/fx/MultiOverSampler.h"
#include "AllocationCounter.h"
#include "Orbolib/gui/ParameterPropertyComp.h"
#include "TestHelpers.h"
#include "ToneDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace
{
constexpr int latency = 48;

struct Settings
{
    int ratio;
    int mode;
    double minRate;
};

/** Applies the settings after the base rate, so the minimum-rate rule sees it. */
void apply (MultiOverSampler& os, double baseRate, Settings s)
{
    os.setSampleRate (baseRate);
    os.getRatio().setValue (s.ratio);
    os.getType().setValue (s.mode);
    os.getMinRate().setValue (s.minRate);
}

SSE2Buffer impulse (int frames)
{
    SSE2Buffer b (frames);
    for (int i = 0; i < 2 * frames; ++i)
        b.getDoubles()[i] = 0.0;
    b.getDoubles()[0] = b.getDoubles()[1] = 1.0;
    return b;
}

/** Index of the largest magnitude of one lane. */
int peakFrame (const SSE2Buffer& b, int lane)
{
    int best = 0;
    for (int i = 1; i < b.getSize(); ++i)
        if (std::abs (b.getDoubles()[2 * i + lane]) > std::abs (b.getDoubles()[2 * best + lane]))
            best = i;
    return best;
}

struct RateListener : MultiOverSampler::Listener
{
    void processingRateChanged (double r) override
    {
        rate = r;
        ++calls;
    }
    double rate = -1.0;
    int calls = 0;
};

juce::StringArray rowNames (MultiOverSampler& os)
{
    juce::StringArray names;
    for (auto* row : os.getPropertyComponents())
    {
        std::unique_ptr<juce::PropertyComponent> owned (row);
        auto* p = dynamic_cast<ParameterPropertyComp*> (row);
        names.add (p != nullptr && p->getParameter() != nullptr ? p->getParameter()->getName() : "?");
    }
    return names;
}
} // namespace

TEST (MultiOverSampler, startsAtOneTimesInLinearPhase)
{
    MultiOverSampler os (latency);

    EXPECT_EQ (os.getFactor(), 1);
    EXPECT_EQ (os.getStages(), 0);
    EXPECT_EQ (os.getMode(), MultiOverSampler::linearPhaseMode);
    EXPECT_EQ (os.getLatencySamples(), 0);
    EXPECT_EQ (os.getName(), "Oversampler");
    EXPECT_EQ (os.getRatio().getText(), "x1");
    EXPECT_EQ (os.getType().getText(), "linearphase");
    EXPECT_EQ (os.getMinRate().getDisplayName(), "minimum sample rate");
    EXPECT_EQ (os.getRatio().getLabel(), "OverSamplingRatio");
}

TEST (MultiOverSampler, minimumRateRaisesTheFactorOnlyWhenSettingsChange)
{
    struct Case
    {
        Settings settings;
        int factor;
        int stages;
    };

    for (const auto& c :
         {Case{{0, 1, 20000.0}, 1, 0}, Case{{0, 1, 50000.0}, 2, 1}, Case{{0, 1, 100000.0}, 3, 1},
          Case{{2, 1, 100000.0}, 4, 2}, Case{{0, 0, 200000.0}, 5, 2}, Case{{3, 0, 20000.0}, 8, 3}})
    {
        MultiOverSampler os (latency);
        apply (os, 44100.0, c.settings);
        EXPECT_EQ (os.getFactor(), c.factor)
            << "ratio " << c.settings.ratio << ", minRate " << c.settings.minRate;
        EXPECT_EQ (os.getStages(), c.stages)
            << "ratio " << c.settings.ratio << ", minRate " << c.settings.minRate;
    }

    // Without a base rate the rule is skipped, and a later rate alone does not apply it.
    MultiOverSampler os (latency);
    os.getRatio().setValue (2);
    os.getMinRate().setValue (1000000.0);
    EXPECT_EQ (os.getFactor(), 4);
    os.setSampleRate (44100.0);
    EXPECT_EQ (os.getFactor(), 4);
    os.getRatio().setValue (1);
    EXPECT_EQ (os.getFactor(), 23) << "1e6 / 44100 truncates to 22";
}

TEST (MultiOverSampler, listenersHearTheEffectiveProcessingRate)
{
    MultiOverSampler source (latency), follower (latency);
    follower.setSyncSource (&source);
    RateListener listener;
    follower.addListener (&listener);
    follower.addListener (&listener);

    source.getRatio().setValue (2);
    source.setSampleRate (48000.0);
    follower.setSampleRate (44100.0);
    EXPECT_EQ (listener.rate, 4 * 48000.0) << "sync on: the source's factor and rate";
    EXPECT_EQ (listener.calls, 1) << "a listener is added once";

    follower.getSync().setValue (0.0);
    follower.getRatio().setValue (1);
    EXPECT_EQ (listener.rate, 2 * 44100.0);

    follower.removeListener (&listener);
    follower.getRatio().setValue (3);
    EXPECT_EQ (listener.rate, 2 * 44100.0);
}

TEST (MultiOverSampler, latencyFollowsTheFilterPath)
{
    // A polyphase factor that is not a power of two runs the FIR: the half-band cascade could
    // only change the rate by 2^stages while the listeners are told the factor. The half-band
    // cascade delays by its rounded group delay at 1 kHz.
    struct Case
    {
        const char* name;
        Settings settings;
        int latency;
        int factor;
        bool fir;
    };

    for (const auto& c : {Case{"linear x1", {0, 1, 20000.0}, 0, 1, false},
                          Case{"linear x2", {1, 1, 20000.0}, latency, 2, true},
                          Case{"linear x3", {0, 1, 100000.0}, latency, 3, true},
                          Case{"linear x16", {4, 1, 20000.0}, latency, 16, true},
                          Case{"polyphase x1", {0, 0, 20000.0}, 0, 1, false},
                          Case{"polyphase x2", {1, 0, 20000.0}, 3, 2, false},
                          Case{"polyphase x4", {2, 0, 20000.0}, 5, 4, false},
                          Case{"polyphase x64", {6, 0, 20000.0}, 7, 64, false},
                          Case{"polyphase x2 by minRate", {0, 0, 50000.0}, 3, 2, false},
                          Case{"polyphase x3 by minRate", {0, 0, 100000.0}, latency, 3, true},
                          Case{"polyphase x5 by minRate", {1, 0, 200000.0}, latency, 5, true}})
    {
        MultiOverSampler os (latency);
        MultiOverSampler::Renderer renderer (os);
        apply (os, 44100.0, c.settings);

        EXPECT_EQ (os.getFactor(), c.factor) << c.name;
        EXPECT_EQ (os.getLatencySamples(), c.latency) << c.name;
        EXPECT_EQ (renderer.isUsingFIR(), c.fir) << c.name << ": the renderer picks the same path";
    }
}

TEST (MultiOverSampler, aToneThroughTheRoundTripComesOutLateByTheReportedLatency)
{
    // Measured on the signal: phase at 1 kHz, the period picked by the energy centroid.
    struct Case
    {
        const char* name;
        Settings settings;
    };

    const Case cases[] = {{"linear x2", {1, 1, 20000.0}},     {"linear x4", {2, 1, 20000.0}},
                          {"linear x8", {3, 1, 20000.0}},     {"linear x16", {4, 1, 20000.0}},
                          {"linear x64", {6, 1, 20000.0}},    {"polyphase x2", {1, 0, 20000.0}},
                          {"polyphase x4", {2, 0, 20000.0}},  {"polyphase x8", {3, 0, 20000.0}},
                          {"polyphase x16", {4, 0, 20000.0}}, {"polyphase x32", {5, 0, 20000.0}},
                          {"polyphase x64", {6, 0, 20000.0}}, {"polyphase x3 by minRate", {0, 0, 100000.0}},
                          {"polyphase x1", {0, 0, 20000.0}}};

    for (const double rate : {44100.0, 48000.0})
        for (const auto& c : cases)
            for (const int lane : {0, 1})
            {
                SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (rate) + ", lane " +
                              juce::String (lane));
                MultiOverSampler os (latency);
                MultiOverSampler::Renderer renderer (os);
                apply (os, rate, c.settings);

                SSE2Buffer up;
                const auto measured = ToneDelay::measure (
                    [&] (SSE2Buffer& block)
                    {
                        renderer.upsample (block, up);
                        renderer.downsample (up, block);
                    },
                    rate, lane);

                EXPECT_NEAR (measured.gain, 1.0, 0.01);
                EXPECT_NEAR (measured.frames, os.getLatencySamples(), 0.5);
            }
}

TEST (MultiOverSampler, roundTripChangesFrameCountsByTheFactorAndDelaysByTheLatency)
{
    struct Case
    {
        const char* name;
        Settings settings;
        int factor;
    };

    constexpr int frames = 256;

    for (const auto& c : {Case{"linear x2", {1, 1, 20000.0}, 2}, Case{"linear x3", {0, 1, 100000.0}, 3},
                          Case{"linear x4", {2, 1, 20000.0}, 4}, Case{"polyphase x3", {0, 0, 100000.0}, 3}})
    {
        MultiOverSampler os (latency);
        MultiOverSampler::Renderer renderer (os);
        apply (os, 44100.0, c.settings);
        ASSERT_EQ (os.getFactor(), c.factor) << c.name;

        auto in = impulse (frames);
        SSE2Buffer up, down (frames);
        renderer.upsample (in, up);
        ASSERT_EQ (up.getSize(), frames * c.factor) << c.name;
        renderer.downsample (up, down);
        ASSERT_EQ (down.getSize(), frames) << c.name;

        EXPECT_EQ (peakFrame (down, 0), os.getLatencySamples()) << c.name;
        EXPECT_EQ (peakFrame (down, 1), latency) << c.name;
        // The round trip band-limits the impulse to 21500 Hz of the 22050 Hz band.
        EXPECT_NEAR (down.getDoubles()[2 * latency], 0.95, 0.01) << c.name;
    }
}

TEST (MultiOverSampler, halfBandCascadeChangesFrameCountsByPowersOfTwo)
{
    for (int ratio : {1, 2, 3, 4})
    {
        MultiOverSampler os (latency);
        MultiOverSampler::Renderer renderer (os);
        apply (os, 44100.0, {ratio, 0, 20000.0});
        ASSERT_FALSE (renderer.isUsingFIR());

        auto in = impulse (64);
        SSE2Buffer up, down;
        renderer.upsample (in, up);
        EXPECT_EQ (up.getSize(), 64 << ratio) << "x" << (1 << ratio);
        EXPECT_EQ (in.getSize(), 64) << "the caller's input is not used as scratch when upsampling";
        EXPECT_EQ (in.getDoubles()[0], 1.0);

        renderer.downsample (up, down);
        EXPECT_EQ (down.getSize(), 64) << "x" << (1 << ratio);
    }

    // An odd last frame is dropped.
    MultiOverSampler os (latency);
    MultiOverSampler::Renderer renderer (os);
    apply (os, 44100.0, {1, 0, 20000.0});
    SSE2Buffer odd = impulse (9), down;
    renderer.downsample (odd, down);
    EXPECT_EQ (down.getSize(), 4);
}

TEST (MultiOverSampler, oneTimesOnlyExchangesTheBuffers)
{
    MultiOverSampler os (latency);
    MultiOverSampler::Renderer renderer (os);
    apply (os, 44100.0, {0, 1, 20000.0});

    auto in = impulse (16);
    SSE2Buffer out (3);
    const auto* inData = in.getData();
    const auto* outData = out.getData();

    renderer.upsample (in, out);
    EXPECT_EQ (out.getData(), inData);
    EXPECT_EQ (out.getSize(), 16);
    EXPECT_EQ (in.getData(), outData);

    renderer.downsample (out, in);
    EXPECT_EQ (in.getData(), inData);
}

TEST (MultiOverSampler, preparedRendererAllocatesNothingForItsLargestBlock)
{
    // Without the reserve the first block grows the scratch buffer or the FIR histories on the
    // audio thread.
    constexpr int block = 512;

    for (const Settings s : {Settings{1, 1, 20000.0}, Settings{0, 0, 100000.0}, Settings{3, 1, 20000.0},
                             Settings{2, 0, 20000.0}, Settings{4, 0, 20000.0}})
    {
        MultiOverSampler os (latency);
        MultiOverSampler::Renderer renderer (os);
        renderer.setMaximumBlockSize (block);
        apply (os, 44100.0, s);

        auto in = impulse (block);
        SSE2Buffer up (block * os.getFactor()), down (block);
        AllocationCounter counter;

        for (const int frames : {block, block / 2, block})
        {
            in.setSize (frames);
            down.setSize (frames);
            renderer.upsample (in, up);
            renderer.downsample (up, down);
        }

        EXPECT_EQ (counter.getCount(), 0)
            << "ratio " << s.ratio << ", mode " << s.mode << ", minRate " << s.minRate;
    }
}

TEST (MultiOverSampler, rendererFollowsALiveSyncSource)
{
    MultiOverSampler realtime (latency), offline (latency);
    offline.setPrefix ("offline");
    offline.setSyncSource (&realtime);
    realtime.setName ("realtime oversampling");
    offline.setSyncSource (&realtime);
    EXPECT_EQ (offline.getSync().getDisplayName(), "same as: realtime oversampling");

    MultiOverSampler::Renderer renderer (offline);
    EXPECT_EQ (renderer.getOverSampler(), &realtime);

    realtime.getRatio().setValue (2);
    realtime.setSampleRate (44100.0);
    EXPECT_EQ (renderer.getFactor(), 4) << "the renderer listens to and reads the source";

    offline.getSync().setValue (0.0);
    renderer.setOverSampler (offline);
    offline.setSampleRate (44100.0);
    EXPECT_EQ (renderer.getOverSampler(), &offline);
    EXPECT_EQ (renderer.getFactor(), 1);

    realtime.getRatio().setValue (3);
    EXPECT_EQ (renderer.getFactor(), 1) << "the old binding no longer reaches the renderer";
}

TEST (MultiOverSampler, deadSyncSourceCountsAsNone)
{
    MultiOverSampler follower (latency);
    RateListener listener;
    follower.addListener (&listener);
    follower.getRatio().setValue (1);

    {
        MultiOverSampler source (latency);
        source.getRatio().setValue (3);
        source.setSampleRate (48000.0);
        follower.setSyncSource (&source);
        EXPECT_EQ (rowNames (follower), juce::StringArray ({"sync", "ratio", "type", "minRate"}));
        EXPECT_EQ (&follower.getEffective(), &source);
    }

    follower.setSampleRate (44100.0);
    EXPECT_EQ (listener.rate, 2 * 44100.0);
    EXPECT_EQ (&follower.getEffective(), &follower);
    EXPECT_EQ (rowNames (follower), juce::StringArray ({"ratio", "type", "minRate"}));
}

TEST (MultiOverSampler, writesAndReadsItsElement)
{
    MultiOverSampler os (latency);
    os.setSampleRate (44100.0);
    os.getRatio().setValue (3);
    os.getType().setValue (0);
    os.getMinRate().setValue (50000.0);
    os.getSync().setValue (0.0);

    juce::XmlElement parent ("parent");
    os.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildElement (0);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "multioversampler");

    EXPECT_EQ (attributeNames (*element), juce::StringArray ({"type", "id", "minRate", "ratio", "mode"}));
    EXPECT_EQ (element->getStringAttribute ("type"), "multioversampler");
    EXPECT_EQ (element->getIntAttribute ("ratio"), 3);
    EXPECT_EQ (element->getIntAttribute ("mode"), 0);
    EXPECT_EQ (element->getDoubleAttribute ("minRate"), 50000.0);

    auto* sync = element->getChildByName ("parameter");
    ASSERT_NE (sync, nullptr);
    EXPECT_EQ (sync->getStringAttribute ("name"), "sync");
    EXPECT_EQ (sync->getDoubleAttribute ("value", -1.0), 0.0);

    MultiOverSampler restored (latency);
    restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (restored.getId(), os.getId());
    EXPECT_EQ (restored.getRatioIndex(), 3);
    EXPECT_EQ (restored.getMode(), 0);
    EXPECT_EQ (restored.getMinRate().getValue(), 50000.0);
    EXPECT_FALSE (restored.getSync().isOn());
    EXPECT_EQ (restored.getFactor(), 8);
}

TEST (MultiOverSampler, missingOrDamagedAttributesGiveTheDefaults)
{
    struct Case
    {
        const char* xml;
        int ratio;
        int mode;
        double minRate;
    };

    for (const auto& c :
         {Case{"<p><multioversampler/></p>", 1, 1, 20000.0},
          Case{"<p><multioversampler ratio=\"99\" mode=\"-4\" minRate=\"inf\"/></p>", 6, 0, 20000.0},
          Case{"<p><multioversampler minRate=\"5e9\"/></p>", 1, 1, 1000000.0}})
    {
        MultiOverSampler os (latency);
        os.loadFromXml (juce::parseXML (c.xml).get(), XmlFlags::fullState, nullptr);
        EXPECT_EQ (os.getRatioIndex(), c.ratio) << c.xml;
        EXPECT_EQ (os.getMode(), c.mode) << c.xml;
        EXPECT_EQ (os.getMinRate().getValue(), c.minRate) << c.xml;
        EXPECT_EQ (os.getFactor(), 1 << c.ratio) << c.xml;
    }

    // The offline oversampler of a chain element has its own tag and ignores the realtime one's.
    MultiOverSampler offline (latency);
    offline.setPrefix ("offline");
    auto xml =
        juce::parseXML ("<p><multioversampler ratio=\"4\"/><offlinemultioversampler ratio=\"2\"/></p>");
    offline.loadFromXml (xml.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (offline.getTagName(), "offlinemultioversampler");
    EXPECT_EQ (offline.getRatioIndex(), 2);
}

// Processing holds the followed oversampler's lock, then the follower's. A change of the
// follower must take them in that order, or a render and the change wait on each other.
TEST (MultiOverSampler, followerChangesHoldTheSourceLockFirst)
{
    struct LockProbe : MultiOverSampler::Listener
    {
        explicit LockProbe (MultiOverSampler& s)
            : source (s)
        {
        }

        void processingRateChanged (double) override
        {
            std::thread other (
                [this]
                {
                    if (source.getLock().tryEnter())
                    {
                        source.getLock().exit();
                        sourceFree = true;
                    }
                });
            other.join();
            ++calls;
        }

        MultiOverSampler& source;
        bool sourceFree = false;
        int calls = 0;
    };

    MultiOverSampler realtime (latency), offline (latency);
    offline.setSyncSource (&realtime);
    offline.getSync().setValue (0.0);
    LockProbe probe (realtime);
    offline.addListener (&probe);

    offline.getRatio().setValue (2);
    offline.setSampleRate (48000.0);

    EXPECT_EQ (probe.calls, 2);
    EXPECT_FALSE (probe.sourceFree);
}
