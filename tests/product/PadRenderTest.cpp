/*
 * Exercises rendering a grid's pads to audio files: how pad names turn into file names, how long
 * the written audio is, what happens to files already in the folder and how pads that cannot start
 * are reported. Most tests name some pads, prepare the product and wait for the sounds, then start
 * the renders, which return the failures at once while jobs of the preview instance do the
 * writing. A test therefore waits for those jobs to end before it reads a file back and compares
 * it. Failures and targets come in the order of the grid walk, from the last pad to the first.
 */
#include "PadRenderFixtures.h"

#include <unistd.h>

using namespace padRenderFixtures;

namespace
{
using PadRenderTest = PadRenderFixture;

//==============================================================================
TEST_F (PadRenderTest, padNamesBecomeLegalDistinctFilesDirectlyInTheFolder)
{
    // Each row's index equals its position in the table; the reversed lookup further down depends
    // on that, so a new row has to continue the numbering.
    struct Case
    {
        int index;
        const char* name;
        const char* file;
    };
    // The grid is walked from the last pad to the first: later pads keep the plain name.
    const Case cases[] = {
        {0, "kick", "kick (3).wav"}, {1, "../evil", "evil.wav"},   {2, "..", "pad2.wav"},
        {3, "", "pad3.wav"},         {4, "/abs/x", "absx.wav"},    {5, "kick", "kick (2).wav"},
        {6, "KICK.old", "KICK.wav"}, {7, ".hidden", "hidden.wav"}, {8, "snare.v2", "snare.wav"},
        {9, "a\tb\nc", "abc.wav"},   {10, ".", "pad10.wav"},       {11, "  . ", "pad11.wav"},
    };
    for (const auto& c : cases)
        namedPad (c.index, juce::CharPointer_UTF8 (c.name));
    // A name alone makes no target: this pad has no layer, and the size check below would count
    // thirteen instead of twelve if it were included.
    pad (12).setName ("no layers");

    // The extension is given without its dot here and with it for the single pad below; both
    // spellings have to lead to the same kind of name.
    const auto targets = PadRender::findTargets (*product, nullptr, target, "wav");
    ASSERT_EQ (targets.size(), (int)std::size (cases));

    juce::StringArray seen;
    for (int i = 0; i < targets.size(); ++i)
    {
        // Targets run against the table: with twelve rows, target 0 is compared with row 11 and
        // target 11 with row 0. On that walk pad 6 claims "KICK.wav" first, so pad 5 gets "kick
        // (2).wav" and pad 0 "kick (3).wav".
        const auto& c = cases[std::size (cases) - 1 - (size_t)i];
        const auto& t = targets.getReference (i);
        const auto name = t.file.getFileName();
        EXPECT_EQ (t.pad, &pad (c.index)) << c.name;
        EXPECT_EQ (name, juce::String (c.file)) << c.name;
        EXPECT_EQ (t.file.getParentDirectory(), target) << c.name;
        EXPECT_EQ (juce::File::createLegalFileName (name), name) << c.name;
        // Compared without regard to case, since "KICK.wav" and "kick.wav" would be one file on a
        // file system that ignores case.
        EXPECT_FALSE (seen.contains (name, true)) << c.name;
        seen.add (name);
    }

    // One given pad goes where the path says, with the format's extension.
    const auto single =
        PadRender::findTargets (*product, &pad (1), target.getChildFile ("take.aiff"), ".wav");
    // The pad's own name, "../evil", plays no part here: the stem comes from the given path, and
    // its "aiff" is replaced.
    ASSERT_EQ (single.size(), 1);
    EXPECT_EQ (single[0].file, target.getChildFile ("take.wav"));
}

TEST (PadRenderNames, firstFreeNameCountsInBracketsFromTheStemsOwnNumber)
{
    struct Case
    {
        const char* stem;
        juce::StringArray taken;
        const char* expected;
    };
    // A bracketed number at the end of the stem is where counting goes on, with or without a space
    // before it: "x(2)" is taken, "x (3)" too, so "x (4)" results. A stem that is nothing but a
    // bracket, or whose bracket holds no number, counts as plain text and gets a " (2)" of its
    // own.
    const Case cases[] = {
        {"x", {}, "x.wav"},
        {"x", {"x.wav", "x (2).wav"}, "x (3).wav"},
        {"x (7)", {"x (7).wav"}, "x (8).wav"},
        {"x(2)", {"x(2).wav", "x (3).wav"}, "x (4).wav"},
        {"(4)", {"(4).wav"}, "(4) (2).wav"},
        {"take (a)", {"take (a).wav"}, "take (a) (2).wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (PadRender::firstFreeName (c.stem, ".wav",
                                             [&] (const juce::String& n) { return c.taken.contains (n); }),
                   juce::String (c.expected))
            << c.stem;
}

//==============================================================================
TEST_F (PadRenderTest, aOneShotPadGivesWholeBlocksFromTheNoteToTheBlockWhereItsVoiceEnded)
{
    // Ratio 0 keeps the host's 48 kHz and ratio 1 doubles it, so a host block of 256 frames
    // becomes 512 at 96 kHz. With equal block sizes, the blocks counted while playing can be
    // compared directly with the length of the file.
    struct Case
    {
        const char* what;
        int ratio, hostBlock;
        double processingRate;
    };
    // Host blocks that make 512 frames at the processing rate, as the render's blocks are.
    const Case cases[] = {{"1x", 0, 512, 48000.0}, {"2x", 1, 256, 96000.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        namedPad (0, "shot", 3000);
        prepare (c.hostBlock, 48000.0, c.ratio);
        // The new rate may still be pending after the call above, so the instance's rate is read
        // after the messages have been pumped.
        ASSERT_TRUE (pumpUntil ([&] { return !product->isPreparePending(); }, 2000));
        ASSERT_EQ (instance().getRate(), c.processingRate);
        ASSERT_TRUE (soundsReady());

        EXPECT_TRUE (renderPads (PadRender::overwriteSilently).isEmpty());
        ASSERT_TRUE (jobsEnded());
        EXPECT_TRUE (alerts.messages.isEmpty());

        // The product itself playing the pad: the blocks until its voice has ended.
        add (on (36, 80), 0);
        // Rendering comes before the test of the voices because the note starts in the first
        // block; testing first would count no blocks at all. The limit of 100 ends the loop if the
        // voice should hang.
        int blocks = 0;
        do
        {
            render (c.hostBlock);
            ++blocks;
        } while (instrument().anyVoiceActive() && blocks < 100);

        const Written wav (target.getChildFile ("shot.wav"));
        ASSERT_TRUE (wav.error.isEmpty()) << wav.error;
        EXPECT_EQ (wav.channels, 2);
        EXPECT_EQ (wav.bits, 24);
        EXPECT_EQ (wav.rate, c.processingRate);
        // The length is rounded up to blocks: at 2x the 3000 frames become 6000, which need at
        // least 12 blocks of 512.
        EXPECT_EQ (wav.length, blocks * renderBlock);

        // The sound lasts 3000 frames at 48 kHz, all of it from the note on.
        const int soundFrames = juce::roundToInt (3000 * c.processingRate / 48000.0);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto [first, last] = wav.sounding (ch);
            EXPECT_EQ (first, 0) << ch;
            EXPECT_GE (last, soundFrames - 8) << ch;
            EXPECT_LE (last, soundFrames + 8) << ch;
        }

        // The next case names pad 0 again and writes the same file name, so it needs a product
        // without the first layer and an empty folder.
        remake();
        target.deleteRecursively();
        target.createDirectory();
    }
}

TEST_F (PadRenderTest, aLoopingPadStopsAtTheBoundInWholeBlocks)
{
    namedPad (0, "loop", 500, true);
    prepare (512);
    ASSERT_TRUE (soundsReady());
    // One frame more than five blocks: the bound is rounded up to a whole sixth block, not cut off
    // inside it.
    instance().setMaximumRenderLength (5 * renderBlock + 1);

    EXPECT_TRUE (renderPads (PadRender::overwriteSilently).isEmpty());
    ASSERT_TRUE (jobsEnded());

    const Written wav (target.getChildFile ("loop.wav"));
    ASSERT_TRUE (wav.error.isEmpty()) << wav.error;
    EXPECT_EQ (wav.length, 6 * renderBlock);
    // Still sounding in the last block: the bound ended it, not the voice.
    EXPECT_EQ (wav.sounding (0).second, wav.length);
}

//==============================================================================
TEST_F (PadRenderTest, incrementNameTakesTheNextFreeBracketAndKeepsTheExistingFiles)
{
    namedPad (0, "x");
    prepare (512);
    ASSERT_TRUE (soundsReady());
    // Plain text stands in for the earlier takes, so any write to them would show when they are
    // loaded as strings below.
    target.getChildFile ("x.wav").replaceWithText ("first");
    target.getChildFile ("x (2).wav").replaceWithText ("second");

    EXPECT_TRUE (renderPads (PadRender::incrementName).isEmpty());
    ASSERT_TRUE (jobsEnded());

    EXPECT_EQ (target.getChildFile ("x.wav").loadFileAsString(), "first");
    EXPECT_EQ (target.getChildFile ("x (2).wav").loadFileAsString(), "second");
    const Written wav (target.getChildFile ("x (3).wav"));
    EXPECT_TRUE (wav.error.isEmpty()) << wav.error;
    EXPECT_GT (wav.length, 0);
}

TEST_F (PadRenderTest, overwriteReplacesOnlyARegularFileOfTheFolder)
{
    const auto outside = folders.root.getChildFile ("outside.wav");
    outside.replaceWithText ("not ours");
    target.getChildFile ("kick.wav").replaceWithText ("old take");
    target.getChildFile ("snare.wav").createDirectory();
    target.getChildFile ("snare.wav").getChildFile ("keep").replaceWithText ("keep");
    ASSERT_TRUE (outside.createSymbolicLink (target.getChildFile ("hat.wav"), false));
    // A link to a file that does not exist looks like a free name to a check that follows links,
    // yet writing through it would create the file outside the folder.
    ASSERT_TRUE (folders.root.getChildFile ("nowhere.wav")
                     .createSymbolicLink (target.getChildFile ("tom.wav"), false));

    namedPad (0, "kick");
    namedPad (1, "snare");
    namedPad (2, "hat");
    namedPad (3, "tom");
    prepare (512);
    ASSERT_TRUE (soundsReady());

    const auto failures = renderPads (PadRender::overwriteSilently);
    ASSERT_TRUE (jobsEnded());

    juce::StringArray failed;
    for (const auto& f : failures)
    {
        failed.add (f.pad);
        EXPECT_TRUE (f.reason.isNotEmpty()) << f.pad;
    }
    // One alert covers all three failures, listed from the last pad to the first; the kick still
    // renders although the others are refused.
    EXPECT_EQ (failed, juce::StringArray ({"tom", "hat", "snare"}));

    EXPECT_GT (Written (target.getChildFile ("kick.wav")).length, 0);
    EXPECT_EQ (target.getChildFile ("snare.wav").getChildFile ("keep").loadFileAsString(), "keep");
    EXPECT_EQ (outside.loadFileAsString(), "not ours");
    EXPECT_TRUE (target.getChildFile ("hat.wav").isSymbolicLink());
    EXPECT_FALSE (folders.root.getChildFile ("nowhere.wav").exists());
    ASSERT_EQ (alerts.messages.size(), 1);
    for (const auto& name : failed)
        EXPECT_TRUE (alerts.messages[0].contains ("\"" + name + "\"")) << name;
}

TEST_F (PadRenderTest, aGridWithoutLayersWritesAndShowsNothing)
{
    prepare (512);
    pad (0).setName ("empty");

    EXPECT_TRUE (renderPads (PadRender::overwriteSilently).isEmpty());
    // Checked without waiting: no job may have been started in the first place.
    EXPECT_EQ (instance().getNumJobs(), 0);
    EXPECT_TRUE (fileNames (target).isEmpty());
    EXPECT_TRUE (alerts.messages.isEmpty());
}

//==============================================================================
TEST_F (PadRenderTest, aPadThatCannotStartLeavesNoFileAndIsAnsweredAndShownWithItsReason)
{
    // The folder function receives the fixture's own folder and may alter it or return another
    // one. Without preparation the product has no processing rate, which is the last case's reason
    // to fail.
    struct Case
    {
        const char* what;
        int format;
        std::function<juce::File (juce::File& target)> folder;
        bool prepared;
    };
    const Case cases[] = {
        {"an unwritable folder", wavIndex,
         [] (juce::File& t)
         {
             // Permission bits do not bind every user: a folder no one can create files in.
             if (geteuid() == 0)
                 return juce::File ("/sys");
             t.setReadOnly (true);
             return t;
         },
         true},
        {"a format that writes nothing", 4, [] (juce::File& t) { return t; }, true},
        {"a missing folder", wavIndex, [] (juce::File& t) { return t.getChildFile ("gone"); }, true},
        {"no processing rate yet", wavIndex, [] (juce::File& t) { return t; }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        namedPad (0, "kick");
        namedPad (1, "snare");
        if (c.prepared)
        {
            prepare (512);
            ASSERT_TRUE (soundsReady());
        }
        const auto folder = c.folder (target);
        // The listing is compared with this one rather than with an empty one, as the folder used
        // for root has entries of its own.
        const auto before = fileNames (folder);
        // Every case expects exactly one alert, so those of the case before must not be counted.
        alerts.messages.clear();

        const auto failures =
            PadRender::render (*product, nullptr, folder, c.format, PadRender::overwriteSilently);
        EXPECT_EQ (instance().getNumJobs(), 0);

        ASSERT_EQ (failures.size(), 2);
        EXPECT_EQ (failures[0].pad, "snare");
        EXPECT_EQ (failures[1].pad, "kick");
        for (const auto& f : failures)
            EXPECT_TRUE (f.reason.isNotEmpty());
        EXPECT_EQ (fileNames (folder), before);

        ASSERT_EQ (alerts.messages.size(), 1);
        for (const auto& f : failures)
            EXPECT_TRUE (alerts.messages[0].contains ("\"" + f.pad + "\" (" + f.file.getFullPathName() +
                                                      "): " + f.reason))
                << alerts.messages[0];

        // Later cases use the same folder and must not fail for lack of permission. The fresh
        // product is also what leaves the last case unprepared.
        target.setReadOnly (false, true);
        remake();
    }
}
} // namespace
