// The built VST3 and LV2 loaded as a host loads them (JUCE's hosting of both formats, the LV2 found
// by searching its folder), handed the kits the kit writer made, at 48 kHz in blocks of 64 and 512.
#include "KitNames.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

using namespace pluginHost;

namespace
{
constexpr double rate = 48000.0;
constexpr int pairs = 16;
// Must stay below the smallest block size, 64, because a note can only be placed in the first
// block of a recording.
constexpr int noteAt = 10;
// The latency that pad C's 0.01 s of negative predelay gives at the host's rate.
constexpr int alignment = 480;
// Long enough for any latency of these kits and the click's 512 frames behind it.
constexpr int recordFrames = 8192;
// An upper limit for each single wait, not a fixed delay: a wait ends as soon as its condition
// holds.
constexpr int loadMilliseconds = 20000;

// A file that cannot be read gives an empty block, which loadKit() turns into a failure naming the
// kit.
juce::MemoryBlock readKit (const char* name)
{
    juce::MemoryBlock bytes;
    Locations::fromEnvironment().kitFolder.getChildFile (name).loadFileAsData (bytes);
    return bytes;
}

/** The pairs (0-based) on which any channel sounds. */
std::vector<int> soundingPairs (const std::vector<std::vector<float>>& channels)
{
    std::vector<int> found;
    // Pair p is channels 2p and 2p + 1, so pair 15 is channels 30 and 31. One sounding side is
    // enough to count the pair.
    for (int p = 0; p < (int)channels.size() / 2; ++p)
        if (onset (channels[(size_t)(2 * p)]) >= 0 || onset (channels[(size_t)(2 * p + 1)]) >= 0)
            found.push_back (p);
    return found;
}

// Each test runs on its own instance for one format and block size. The helpers keep a fixed
// order: load, enable the outputs, set the state, prepare, then play until the kit answers. They
// report failures without stopping and return null, so a test must assert on the result before
// using it.
class VornHostTest : public ::testing::TestWithParam<std::tuple<Format, int>>
{
protected:
    Format format() const { return std::get<0> (GetParam()); }
    int block() const { return std::get<1> (GetParam()); }

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with
        // incomplete locations.
        const auto missing = where.check();
        ASSERT_TRUE (missing.isEmpty()) << missing;
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = pluginHost::load (format(), where, rate, block(), error);
        // The ASSERT macros need a function returning void, so this one records the failure and
        // returns the null pointer to its caller.
        EXPECT_NE (plugin, nullptr) << formatName (format()) << ": " << error;
        return plugin;
    }

    /** Loaded, every output on, given the kit through the host's state, prepared and playing it:
        null when any step failed. */
    std::unique_ptr<juce::AudioPluginInstance> loadKit (const char* kit)
    {
        auto plugin = load();
        if (plugin == nullptr)
            return {};
        if (!enableAllOutputs (*plugin))
        {
            ADD_FAILURE() << "the plug-in refused all its outputs";
            return {};
        }
        const auto state = readKit (kit);
        if (state.getSize() == 0)
        {
            ADD_FAILURE() << "no kit " << kit;
            return {};
        }
        // Built from this instance's own state, so only the processor's part differs from what the
        // plug-in just reported.
        const auto hostState = hostStateFor (*plugin, format(), state);
        plugin->setStateInformation (hostState.getData(), (int)hostState.getSize());
        return prepared (std::move (plugin));
    }

    // Takes the instance over and hands it back once it plays. On failure the instance is
    // destroyed here and the caller gets null.
    std::unique_ptr<juce::AudioPluginInstance> prepared (std::unique_ptr<juce::AudioPluginInstance> plugin)
    {
        plugin->setRateAndBufferSizeDetails (rate, block());
        plugin->prepareToPlay (rate, block());
        if (!awaitKit (*plugin))
        {
            ADD_FAILURE() << "pad A never sounded within " << loadMilliseconds << " ms";
            return {};
        }
        return plugin;
    }

    /** The samples load and the voices are made on the plug-in's own threads and timers: played
        until pad A sounds, then left to fall silent. */
    bool awaitKit (juce::AudioPluginInstance& plugin)
    {
        Player player (plugin, block());
        // Every try plays a whole recording on this thread, and between tries the message loop
        // runs for 10 ms, which gives timers and messages their turn. Only the left channel of the
        // first pair is examined.
        const bool sounds = pumpUntil (
            [&]
            {
                const auto r = player.record (kitNames::noteA, 0, recordFrames);
                return onset (r[0]) >= 0;
            },
            loadMilliseconds);
        // Renders 8192 frames without a new note, about 171 ms, so that the tail of the last try
        // does not leak into the test's first recording.
        player.record (-1, 0, recordFrames);
        return sounds;
    }

    /** The note's recording once anything sounds, flushed with silence after every silent try:
        the plug-in may re-prepare once more on its own message thread after the host prepared
        it, and its blocks stay silent until that is done. */
    static std::vector<std::vector<float>> recordSounding (Player& player, int note)
    {
        std::vector<std::vector<float>> r;
        // When the time runs out, r still holds the last silent try with all its channels, so
        // callers can index it and their expectations fail instead.
        pumpUntil (
            [&]
            {
                r = player.record (note, noteAt, recordFrames);
                if (!soundingPairs (r).empty())
                    return true;
                player.record (-1, 0, recordFrames);
                return false;
            },
            loadMilliseconds);
        // Plays out the rest of this note, so the next recording from the same player starts in
        // silence.
        player.record (-1, 0, recordFrames);
        return r;
    }

    /** The VST3 hears of a new latency through an async restart of its component. */
    static bool awaitLatency (juce::AudioPluginInstance& plugin, int latency)
    {
        // Polls while the message loop runs, because a single read could still see the old
        // latency.
        return pumpUntil ([&] { return plugin.getLatencySamples() == latency; }, loadMilliseconds);
    }

    const Locations where = Locations::fromEnvironment();
};

// Gives names such as VST3_64 and LV2_512. GoogleTest accepts only letters, digits and underscores
// here, and each name must be unique.
std::string caseName (const ::testing::TestParamInfo<VornHostTest::ParamType>& info)
{
    return std::string (formatName (std::get<0> (info.param))) + "_" + std::to_string (std::get<1> (info.param));
}
} // namespace

//==============================================================================
TEST_P (VornHostTest, loadsAsAnInstrumentWithOneInputAndSixteenOutputPairs)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (plugin->getName(), "Vorn");
    EXPECT_EQ (description.name, "Vorn");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (plugin->acceptsMidi());

    // The counts are asserted, not just expected, because getBus() below is dereferenced for each
    // index.
    ASSERT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin->getBus (true, 0)->isEnabled());

    ASSERT_EQ (plugin->getBusCount (false), pairs);
    for (int i = 0; i < pairs; ++i)
    {
        EXPECT_EQ (plugin->getBus (false, i)->getDefaultLayout(), juce::AudioChannelSet::stereo()) << "bus " << i;
        // A fresh instance has just its first output pair on. That is why the other tests call
        // enableAllOutputs() before they play.
        EXPECT_EQ (plugin->getBus (false, i)->isEnabled(), i == 0) << "bus " << i << " as loaded";
    }

    ASSERT_TRUE (enableAllOutputs (*plugin));
    for (int i = 0; i < pairs; ++i)
        EXPECT_TRUE (plugin->getBus (false, i)->isEnabled()) << "bus " << i;
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2 * pairs);
    // Enabling the outputs must leave the stereo input alone, which gives 32 channels out and 2
    // in.
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
}

TEST_P (VornHostTest, everyHostParameterHasAnIdOfItsOwn)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The 64 host slots and the bypass.
    const auto parameters = plugin->getParameters();
    EXPECT_GE (parameters.size(), 65);
    // Equal IDs collapse in the set, so one duplicate makes it smaller than the parameter list. A
    // parameter that is not a hosted one adds no ID and fails the comparison as well.
    std::set<juce::String> ids;
    for (auto* p : parameters)
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            ids.insert (hosted->getParameterID());
    EXPECT_EQ ((int)ids.size(), parameters.size());
}

TEST_P (VornHostTest, atRatioOneEachPadSoundsOnlyOnItsPairAlignedToTheLatency)
{
    auto plugin = loadKit (kitNames::x1);
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (awaitLatency (*plugin, alignment)) << plugin->getLatencySamples();
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 2 * pairs);

    // The delay is how far after its note a pad is heard. A and B are held back by the whole
    // latency and start at 10 + 480 = 490, while C's negative predelay uses it up and C starts at
    // 10.
    const struct
    {
        const char* pad;
        int note, pair, delay;
    } pads[] = {
        {"A", kitNames::noteA, 0, alignment},
        {"B", kitNames::noteB, 1, alignment},
        {"C", kitNames::noteC, 15, 0},
    };

    // One player serves all three pads in turn, which works because recordSounding() flushes each
    // note before the next.
    Player player (*plugin, block());
    for (const auto& pad : pads)
    {
        const auto r = recordSounding (player, pad.note);
        ASSERT_EQ (r.size(), (size_t)(2 * pairs));
        // Compares the complete list, so a pad leaking into a second pair fails just as one
        // missing from its own pair does.
        EXPECT_EQ (soundingPairs (r), std::vector<int> { pad.pair }) << "pad " << pad.pad;
        EXPECT_EQ (onset (r[(size_t)(2 * pad.pair)]), noteAt + pad.delay) << "pad " << pad.pad;
        EXPECT_EQ (onset (r[(size_t)(2 * pad.pair + 1)]), noteAt + pad.delay) << "pad " << pad.pad;
    }
}

TEST_P (VornHostTest, atRatioTwoTheLatencyIsWherePadAPeaks)
{
    // The tolerance is the number of frames by which the reported latency may differ from the
    // measured peak: none for the first kit, one for the second.
    const struct
    {
        const char* kit;
        int tolerance;
    } modes[] = {{kitNames::x2Linear, 0}, {kitNames::x2Polyphase, 1}};

    for (const auto& mode : modes)
    {
        auto plugin = loadKit (mode.kit);
        ASSERT_NE (plugin, nullptr) << mode.kit;

        Player player (*plugin, block());
        const auto r = recordSounding (player, kitNames::noteA);
        // Counted from the note, so a peak at frame 500 would give 490. A silent channel gives -1
        // - 10 = -11 and fails the lower bound below.
        const int peak = peakFrame (r[0]) - noteAt;
        EXPECT_GE (peak, alignment) << mode.kit;
        EXPECT_EQ (peakFrame (r[1]) - noteAt, peak) << mode.kit;
        // The peak is measured first and the host's figure is then awaited, since the latency can
        // reach the host later than the sound does.
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (plugin->getLatencySamples() - peak) <= mode.tolerance; },
                                loadMilliseconds))
            << mode.kit << ": the host reads " << plugin->getLatencySamples() << ", pad A peaks " << peak
            << " frames after its note";
        EXPECT_EQ (soundingPairs (r), std::vector<int> { 0 }) << mode.kit;
    }
}

TEST_P (VornHostTest, aSecondInstanceRestoredFromTheFirstsStateMatchesIt)
{
    auto first = loadKit (kitNames::x1);
    ASSERT_NE (first, nullptr);
    const auto firstState = processorStateOf (*first, format());
    // More than 8 bytes means that something follows the two header numbers; a state without a
    // header would come back empty.
    ASSERT_GT (firstState.getSize(), 8u);

    juce::MemoryBlock session;
    // This is the complete host state as a session would save it, passed on unchanged and not
    // rebuilt by hostStateFor().
    first->getStateInformation (session);

    auto second = load();
    ASSERT_NE (second, nullptr);
    // The same order as in loadKit(): outputs first, then the state, then preparing.
    ASSERT_TRUE (enableAllOutputs (*second));
    second->setStateInformation (session.getData(), (int)session.getSize());
    second = prepared (std::move (second));
    ASSERT_NE (second, nullptr);

    EXPECT_EQ (processorStateOf (*second, format()).toString(), firstState.toString());
    EXPECT_TRUE (awaitLatency (*first, alignment));
    EXPECT_TRUE (awaitLatency (*second, alignment));

    Player a (*first, block()), b (*second, block());
    // These two recordings are thrown away. They bring both instances past any silent blocks after
    // preparing, so the plain recordings below can be compared frame by frame.
    recordSounding (a, kitNames::noteA);
    recordSounding (b, kitNames::noteA);
    for (const int note : {kitNames::noteA, kitNames::noteB, kitNames::noteC})
    {
        // Both players get the same note at the same frame in the same order, so what still rings
        // from the note before is alike in both.
        const auto ra = a.record (note, noteAt, recordFrames);
        const auto rb = b.record (note, noteAt, recordFrames);
        ASSERT_EQ (ra.size(), rb.size());
        float largest = 0.0f;
        for (size_t ch = 0; ch < ra.size(); ++ch)
            for (size_t i = 0; i < ra[ch].size(); ++i)
                largest = std::max (largest, std::abs (ra[ch][i] - rb[ch][i]));
        EXPECT_LE (largest, 1.0e-6f) << "note " << note;
        // Two silent instances would also show no difference, so the note must be heard as well.
        EXPECT_FALSE (soundingPairs (ra).empty()) << "note " << note;
    }
}

TEST_P (VornHostTest, aDamagedEmptyOrDeeplyNestedStateChangesNothing)
{
    auto plugin = loadKit (kitNames::x1);
    ASSERT_NE (plugin, nullptr);
    const auto before = processorStateOf (*plugin, format());
    ASSERT_GT (before.getSize(), 8u);

    // Builds the layout that cutProcessorState() looks for: the number, the text's byte count, the
    // text and a zero. The text <a></a> takes 8 + 7 + 1 = 16 bytes.
    auto withHeader = [] (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int)text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    juce::String nested;
    {
        // The result is 300000 characters of opening tags followed by 400000 of closing ones. The
        // stream collects them without making a new string at each step.
        juce::MemoryOutputStream text;
        for (int i = 0; i < 100000; ++i)
            text << "<a>";
        for (int i = 0; i < 100000; ++i)
            text << "</a>";
        nested = text.toString();
    }

    auto truncated = before;
    // The header survives but now promises more than follows: a text of 100 bytes makes a state of
    // 109, and of the 54 kept only 46 are text.
    truncated.setSize (before.getSize() / 2);
    auto garbled = before;
    // Starting at 8 leaves the header intact, so only the text and its terminator are hit, at
    // bytes 8, 15, 22 and so on.
    for (size_t i = 8; i < garbled.getSize(); i += 7)
        garbled[i] = '<';

    const struct
    {
        const char* what;
        juce::MemoryBlock processorState;
    } cases[] = {
        {"0 bytes", {}},
        {"a truncated state", truncated},
        {"a garbled state", garbled},
        {"a document nested 100000 deep", withHeader (nested)},
        {"an element nested 100000 deep in the state",
         withHeader ("<Vorn>" + nested.substring (0, 3 * 100000) + "</Vorn>")},
    };

    // All cases go to the same instance one after another, so each has to leave the kit in place
    // for the next. The short pump lets work posted to the message loop run before the state is
    // read back.
    for (const auto& c : cases)
    {
        const auto hostState = hostStateFor (*plugin, format(), c.processorState);
        plugin->setStateInformation (hostState.getData(), (int)hostState.getSize());
        pump (50);
        EXPECT_EQ (processorStateOf (*plugin, format()).toString(), before.toString()) << c.what;
    }
    // The host's own state empty, as a host may hand it.
    plugin->setStateInformation (nullptr, 0);
    // Zero bytes behind a valid pointer, the other form an empty state can take besides the null
    // pointer above.
    plugin->setStateInformation ("", 0);
    pump (50);
    EXPECT_EQ (processorStateOf (*plugin, format()).toString(), before.toString()) << "an empty host state";

    // Playing is the second half of the check: pad A must still sound on the first pair only, at
    // frame 490, with the latency unchanged.
    Player player (*plugin, block());
    const auto r = recordSounding (player, kitNames::noteA);
    EXPECT_EQ (soundingPairs (r), std::vector<int> { 0 });
    EXPECT_EQ (onset (r[0]), noteAt + alignment);
    EXPECT_TRUE (awaitLatency (*plugin, alignment));
}

// Two formats times two block sizes run every test four times.
INSTANTIATE_TEST_SUITE_P (Hosts, VornHostTest,
                          ::testing::Combine (::testing::Values (Format::vst3, Format::lv2), ::testing::Values (64, 512)),
                          caseName);

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Must outlive all tests, because loading and pumping need JUCE's message manager on this
    // thread.
    const juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    // The manager is a static that would otherwise last past the end of main, after the
    // initialiser above has shut JUCE down. By now the tests have destroyed their instances.
    releaseFormats();
    return result;
}
