/*
 * Tests of the preview instance, one behaviour at a time: which items it handles, the MIDI a
 * preview gets, how previews sound, stop and fade, and what a render writes. A listen starts a job
 * that loads the preview and then joins the list the main block pulls from. Two kinds of wait keep
 * these steps apart: listed and pumpFor only pump, so pending MIDI can still be read, while
 * playUntil and jobsEnded also render blocks, which consumes it and lets voices and fades run out.
 * Tests therefore inspect the MIDI first and play afterwards.
 */
#include "SlaveInstanceFixtures.h"

#include "AllocationCounter.h"

#include "Orbolib/tagger/Sortelle.h"
#include "Orbolib/tagger/TaggedItemType.h"

#include <gtest/gtest.h>

using previewFixtures::PreviewTest;

namespace
{
// One MIDI message in plain values, with its sample position in the block. Note and velocity are
// meaningful for note messages only.
struct Event
{
    bool noteOn, noteOff;
    int note, velocity, position;
};

juce::Array<Event> eventsOf (const juce::MidiBuffer& midi)
{
    juce::Array<Event> events;
    for (const auto meta : midi)
    {
        const auto m = meta.getMessage();
        // With false, a note-on of velocity 0 does not count as a note-off; such a message would
        // have both flags false and fail the checks.
        events.add ({m.isNoteOn(), m.isNoteOff (false), m.getNoteNumber(), m.getVelocity(), meta.samplePosition});
    }
    return events;
}
} // namespace

//==============================================================================
TEST_F (PreviewTest, handlesExactlyTheProductItemTypesCaseSensitively)
{
    const struct
    {
        const char* type;
        bool handled;
    } cases[] = {{"VornPad", true}, {"SoundSetup", true}, {"Vorn", true}, {"vornpad", false}, {"WAV file", false}};

    for (const auto& c : cases)
    {
        SimpleTaggedItem item (juce::File(), c.type, "x");
        EXPECT_EQ (instance().canHandleTaggedItem (item), c.handled) << c.type;
    }

    // The browser hands the product's own items to the instance.
    for (auto* type : {"VornPad", "Vorn", "SoundSetup"})
    {
        // The product registers its types with a handler; without this link a click in the browser
        // would not reach the instance, even though it accepts the item.
        auto* entry = product->getSortelle()->findType (type);
        ASSERT_NE (entry, nullptr) << type;
        EXPECT_EQ (entry->getHandler(), &instance()) << type;
    }
}

TEST_F (PreviewTest, aPreviewProductHasNoInstance)
{
    OrboStudioFrame previewFrame;
    // The second argument makes this a preview product. It must have no instance of its own, or
    // each preview could hold further previews.
    auto* preview = new VornStandalone (&previewFrame, true);
    EXPECT_EQ (preview->getSlaveInstance(), nullptr);
}

TEST_F (PreviewTest, padPresetPlaysItsNoteOnceAndEndsAfterItsVoices)
{
    prepare (512);
    // 2400 frames are 50 ms, a little under five blocks of 512. As a one-shot the sound ends
    // without any stop.
    auto& p = levelPad (0, 0.5f, 2400, false);
    const auto file = padPreset (p, "pad.xml");

    listen (file, "VornPad");
    // No soundsReady is needed here: the job waits for its samples before it joins the list.
    ASSERT_TRUE (listed (1));

    // Read before the first block, since the pull empties this buffer.
    const auto events = eventsOf (instance().getPendingMidi (0));
    ASSERT_EQ (events.size(), 1);
    EXPECT_TRUE (events[0].noteOn);
    EXPECT_EQ (events[0].note, 36);
    EXPECT_EQ (events[0].velocity, 80);
    EXPECT_EQ (events[0].position, 0);

    EXPECT_GT (block(), 0.01f) << "the pull renders the preview into the main block";

    // 2400 frames at 48 kHz: silent within a few blocks; the job's poll then lets it go.
    ASSERT_TRUE (playUntil ([&] { return peak (0) == 0.0f; }));
    const auto silentAt = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (playUntil ([&] { return instance().getNumActivePreviews() == 0; }));
    // The job notices the silence only when it polls, so it may stay listed for a while after the
    // last sound. The bound is 500 ms in all.
    EXPECT_LT (juce::Time::getMillisecondCounter() - silentAt, 100u + 400u) << "left at its next poll";
    ASSERT_TRUE (jobsEnded());
    // Leaving the list is not the end of a job: the loaded frame has to go as well.
    EXPECT_EQ (instance().getNumLoadedJobs(), 0) << "its frame is gone";
}

TEST_F (PreviewTest, layerPresetIsAppendedAndReleasedAtOnce)
{
    prepare (512);
    auto& p = levelPad (0, 0.5f, 4800, false);
    auto* layer = p.getLayers().getTypedItems().getFirst();
    auto element = layer->createXml();
    // Adds the layer's preset form to the element, which is then written as a file of its own,
    // without a pad around it.
    layer->writeXml (element.get(), XmlFlags::preset);
    const auto file = write ("layer.xml", *element);
    // Fresh products take their notes from the default pad map.
    auto map = grid().getPadMaps().getUserFolder().getChildFile ("default.xml");
    map.getParentDirectory().createDirectory();
    // The current grid, where pad 0 has note 36, becomes the default map. Without a map the fresh
    // product's first pad might have no note to play.
    grid().createPreset (nullptr, XmlFlags::preset)->getElement().writeTo (map, {});

    listen (file, "SoundSetup");
    ASSERT_TRUE (listed (1));

    auto* preview = instance().getPreviewProduct (0);
    ASSERT_NE (preview, nullptr);
    auto* first = preview->getInstrument().getPadGrid().getVornPads().getFirst();
    // The note is taken from the preview itself, so the MIDI is compared with what its pad really
    // listens to.
    const int note = first->getNoteNumber();
    ASSERT_GE (note, 0);
    EXPECT_EQ (first->getLayers().size(), 1) << "appended to the fresh product's first pad";

    const auto events = eventsOf (instance().getPendingMidi (0));
    // Unlike a pad preset, which gets a note-on alone, a layer gets note-on and note-off at the
    // same position. The order matters: the note must have started before it can be released.
    ASSERT_EQ (events.size(), 2);
    EXPECT_TRUE (events[0].noteOn);
    EXPECT_TRUE (events[1].noteOff);
    for (const auto& e : events)
    {
        EXPECT_EQ (e.note, note);
        EXPECT_EQ (e.position, 0);
    }
    EXPECT_EQ (events[0].velocity, 102);

    EXPECT_GT (block(), 0.0f) << "the release sounds after the note-off";
    EXPECT_TRUE (jobsEnded());
}

TEST_F (PreviewTest, kitListensWalkThePadsWithLayers)
{
    prepare (512);
    // Layers on pads 0 and 5 only, so the walk has gaps to skip.
    levelPad (0, 0.5f, 480, false);
    levelPad (5, 0.5f, 480, false);
    const auto kit = product->createPreset (nullptr, XmlFlags::preset);
    const auto lower = write ("kit.xml", kit->getElement());
    // Another file on Linux, though it differs only in case.
    const auto upper = write ("KIT.xml", kit->getElement());

    // Each row gives the pad that a listen should play and the pad from which the next one
    // searches. After pad 0 the search starts at 1 and finds 5; from 6 on no pad has a layer, so
    // it ends at the last pad, 15. That leaves 16, past the end, and the next listen starts again
    // at 0.
    const struct
    {
        juce::File file;
        int chosen, next;
    } listens[] = {
        {lower, 0, 1}, {lower, 5, 6}, {lower, 15, 16}, // the last pad, though it has no layer
        {lower, 0, 1},                                 // round again
        {upper, 0, 1},                                 // a new kit starts at its first pad
    };

    for (const auto& l : listens)
    {
        listen (l.file, "Vorn");
        ASSERT_TRUE (jobsEnded());

        auto* shared = instance().getSharedProduct();
        ASSERT_NE (shared, nullptr);
        // The full path identifies the kit, so an identical kit in another file restarts the walk:
        // next was 1 before the last row, yet pad 0 is chosen again.
        EXPECT_EQ (instance().getLastKit(), l.file.getFullPathName());
        EXPECT_EQ (instance().getNextPad(), l.next) << l.file.getFileName() << " " << l.chosen;
        auto* chosen = shared->getInstrument().getPadGrid().getTypedItems()[l.chosen];
        // The activity level shows which pad was struck, even for pad 15, which makes no sound.
        EXPECT_FLOAT_EQ (chosen->getActivityLevel(), 0.8f);
    }
}

TEST_F (PreviewTest, aNewListenStopsAndFadesALoopedPreview)
{
    // Small blocks give the fade a shape: 480 frames span 7.5 blocks of 64, where a single block
    // of 512 would swallow it whole.
    prepare (64);
    auto& p = levelPad (0, 0.5f, 4800, true);
    listen (padPreset (p, "loop.xml"), "VornPad");
    ASSERT_TRUE (listed (1));
    float steady = 0.0f;
    ASSERT_TRUE (playUntil (
        [&]
        {
            // Settled means two blocks in a row with the same peak above zero. The level is
            // compared before steady is overwritten with the new peak.
            const bool settled = peak (0) > 0.0f && peak (0) == steady;
            steady = peak (0);
            return settled;
        },
        10000, 64));

    // Of no product type: nothing plays, but the listen stops what does.
    listen (write ("other.wav", "x"), "WAV file");
    // Read straight after the listen, with no pump or block between: the stop has to be queued by
    // the time the call returns.
    const auto events = instance().getPendingMidi (0);
    ASSERT_EQ (events.getNumEvents(), 1);
    const auto stop = (*events.begin()).getMessage();
    // Controller 120 is the MIDI message All Sound Off.
    EXPECT_TRUE (stop.isControllerOfType (120));
    EXPECT_EQ (stop.getControllerValue(), 0);
    EXPECT_EQ (stop.getChannel(), 1);
    EXPECT_EQ ((*events.begin()).samplePosition, 0);

    juce::Array<float> peaks;
    ASSERT_TRUE (playUntil (
        [&]
        {
            // The condition runs before each block, so the first value is still the steady peak
            // from before the stop.
            peaks.add (peak (0));
            return instance().getNumActivePreviews() == 0;
        },
        10000, 64));

    // Steady until the fade, 10 ms (480 frames, under 9 blocks of 64) down, then silence.
    int fading = 0, silent = 0;
    // Values within 0.1 percent of the steady peak count as neither fading nor silent. The fade
    // may start inside a block and so touch up to nine: from frame 40 of a block it ends at frame
    // 520, in the ninth.
    for (auto value : peaks)
    {
        if (value == 0.0f)
            ++silent;
        else if (value < steady * 0.999f)
        {
            EXPECT_EQ (silent, 0) << "the fade runs in one piece";
            ++fading;
        }
    }
    EXPECT_GE (fading, 1);
    EXPECT_LE (fading, 9);
    // Silent blocks must follow the fade, which shows that the preview was not dropped from the
    // list while it still sounded.
    EXPECT_GT (silent, 0);
    EXPECT_TRUE (jobsEnded());
}

TEST_F (PreviewTest, previewsAddUpAndKeepWhatTheBufferHeld)
{
    prepare (512);
    auto& a = levelPad (0, 0.2f, 48000, true);
    auto& b = levelPad (1, 0.1f, 48000, true);
    ASSERT_TRUE (soundsReady());

    // Each alone, then both: previewPad keeps the earlier one.
    auto steadyOf = [&] (std::initializer_list<VornPad*> pads)
    {
        for (auto* p : pads)
            instance().previewPad (p);
        EXPECT_TRUE (listed ((int)pads.size()));
        EXPECT_TRUE (playUntil ([&] { return peak (0) > 0.0f; }));
        // The first audible block may begin partway or still be rising, so one more is rendered
        // and thrown away before the value is taken.
        block();
        const float value = block();
        instance().stopPreviews();
        EXPECT_TRUE (jobsEnded());
        return value;
    };

    const float alone = steadyOf ({&a}) + steadyOf ({&b});
    const float both = steadyOf ({&a, &b});
    // Both loops hold a constant level, so their peaks add up whatever their positions in the
    // loop. The tolerance is relative to the sum.
    EXPECT_NEAR (both, alone, 1.0e-4f * alone);

    // The pull adds: what the buffer held (the browser's file preview) stays.
    instance().previewPad (&a);
    ASSERT_TRUE (listed (1));
    juce::AudioBuffer<float> held (32, 512);
    held.clear();
    juce::FloatVectorOperations::fill (held.getWritePointer (0), 0.3f, 512);
    juce::FloatVectorOperations::fill (held.getWritePointer (1), -0.3f, 512);
    for (int i = 0; i < 8; ++i)
    {
        // Refilled in each pass because the pull adds to the buffer; otherwise eight previews
        // would pile up on the held level.
        held.clear();
        juce::FloatVectorOperations::fill (held.getWritePointer (0), 0.3f, 512);
        juce::FloatVectorOperations::fill (held.getWritePointer (1), -0.3f, 512);
        instance().renderPreviews (held);
    }
    // The last sample of the eighth block, by when the level is steady. Taking off the held 0.3
    // leaves the preview's share.
    const float previewLevel = held.getSample (0, 511) - 0.3f;
    EXPECT_GT (previewLevel, 0.0f);
    // Channel 1 held the opposite sign, so the same preview level on both channels shows that each
    // kept its own content.
    EXPECT_NEAR (held.getSample (1, 511) + 0.3f, previewLevel, 1.0e-4f) << "the held channel 1 stays";
    for (int ch = 2; ch < 32; ++ch)
        EXPECT_EQ (held.getMagnitude (ch, 0, 512), 0.0f) << ch;

    // After the whole block, nothing of a preview is left above the first pair.
    render (512);
    for (int ch = 2; ch < 32; ++ch)
        EXPECT_EQ (peak (ch), 0.0f) << ch;

    instance().stopPreviews();
    EXPECT_TRUE (jobsEnded());
}

//==============================================================================
TEST_F (PreviewTest, nothingPlaysBeforeTheFirstPrepare)
{
    // No prepare has been called, so there is no sample rate or block size to load a preview with.
    // The job has to end without joining the list.
    auto& p = levelPad (0, 0.5f, 480, false);
    listen (padPreset (p, "pad.xml"), "VornPad");

    ASSERT_TRUE (pumpFor ([&] { return instance().getNumJobs() == 0; }));
    EXPECT_EQ (instance().getNumActivePreviews(), 0);
    EXPECT_EQ (instance().getSharedProduct(), nullptr);
}

TEST_F (PreviewTest, aPrepareWhileLoadingReachesTheJob)
{
    prepare (512, 48000.0);
    // A layer whose sample never arrives keeps the job loading (it waits for the data) long
    // enough to prepare again before it joins.
    auto& p = levelPad (0, 0.5f, 480, false);
    // This file is never created, so the sound gets no data.
    auto* missing = new BriskoSound (presets.getChildFile ("missing.wav"));
    missing->moveToList (&resources().getSoundList(), -1, nullptr);
    addLayer (p, missing);
    listen (padPreset (p, "pad.xml"), "VornPad");
    // Loaded but not yet listed: the preview's frame exists while the job still waits for its
    // samples. This is the moment at which the second prepare has to reach it.
    ASSERT_TRUE (pumpFor ([&] { return instance().getNumLoadedJobs() == 1; }));
    ASSERT_EQ (instance().getNumActivePreviews(), 0);

    prepare (512, 96000.0);
    // The wait for the missing data is limited: the job joins in the end with the layer that did
    // load.
    ASSERT_TRUE (listed (1));
    auto* preview = instance().getPreviewProduct (0);
    ASSERT_NE (preview, nullptr);
    // Had the job kept the settings from its start, this would still be 48000.
    EXPECT_EQ (preview->getInstrument().getSampleRate(), 96000.0);
    EXPECT_TRUE (jobsEnded());
}

TEST_F (PreviewTest, presetsThatCannotPlaySendNothingAndEnd)
{
    prepare (512);
    auto& p = levelPad (0, 0.5f, 480, false);
    auto noNote = p.createPreset (nullptr, XmlFlags::preset);
    // A key of -1 stands for a pad without a note, so there is nothing to send although the preset
    // itself loads.
    noNote->setAttribute ("key", -1);

    // The cases fail at different stages: text that does not parse, very deep nesting, a valid
    // element of another type, a pad without a note, and a path with no file. In the last row
    // gone.xml is written, but the item gets its sibling none.xml, which is not on disk.
    const struct
    {
        const char* what;
        juce::File file;
        const char* type;
    } cases[] = {
        {"no parse", write ("broken.xml", "<vornpad type=\"vornpad\""), "VornPad"},
        {"nested deep", write ("deep.xml", nestedXmlText ("a", 100000)), "VornPad"},
        {"another type", write ("eq.xml", "<preset type=\"eq\"/>"), "VornPad"},
        {"a pad without note", write ("nonote.xml", noNote->getElement()), "VornPad"},
        {"a layer on a missing file", write ("gone.xml", "<x/>").getSiblingFile ("none.xml"), "SoundSetup"},
    };

    for (const auto& c : cases)
    {
        listen (c.file, c.type);
        // Pumping is enough, as no preview is expected to join and need blocks to finish.
        ASSERT_TRUE (pumpFor ([&] { return instance().getNumJobs() == 0; })) << c.what;
        EXPECT_EQ (instance().getNumActivePreviews(), 0) << c.what;
    }
}

TEST_F (PreviewTest, renderPadNeedsAPadAWriterAndARate)
{
    auto& p = levelPad (0, 0.5f, 480, false);
    juce::WavAudioFormat wav;
    // A fresh writer for each call, since renderPad takes ownership of the one it is given. The
    // writer in turn owns the memory stream.
    auto writer = [&]
    {
        return std::unique_ptr<juce::AudioFormatWriter> (
            wav.createWriterFor (new juce::MemoryOutputStream(), 48000.0, 2, 24, {}, 0));
    };

    EXPECT_FALSE (instance().renderPad (&p, writer())) << "before the first prepare";
    prepare (512);
    EXPECT_FALSE (instance().renderPad (&p, nullptr));
    EXPECT_FALSE (instance().renderPad (nullptr, writer()));
    // A refused call must not leave a job behind.
    EXPECT_EQ (instance().getNumJobs(), 0);
    EXPECT_TRUE (instance().renderPad (&p, writer()));
    EXPECT_TRUE (jobsEnded());
}

TEST_F (PreviewTest, thePullAllocatesNothingWhilePreviewsPlayAndFade)
{
    prepare (64);
    auto& a = levelPad (0, 0.2f, 48000, true);
    auto& b = levelPad (1, 0.1f, 48000, true);
    ASSERT_TRUE (soundsReady());

    instance().previewPad (&a);
    instance().previewPad (&b);
    ASSERT_TRUE (listed (2));
    // Counting starts only once both are listed and sound is coming out, so that loading and
    // joining are not measured.
    ASSERT_TRUE (playUntil ([&] { return peak (0) > 0.0f; }, 10000, 64));

    auto allocationsOfBlocks = [&]
    {
        // The counter lives only as long as this lambda, so allocations by the assertions around
        // it are not counted.
        const AllocationCounter counter;
        for (int i = 0; i < 4; ++i)
            render (64);
        return counter.getCount();
    };

    EXPECT_EQ (allocationsOfBlocks(), 0) << "two playing";

    instance().stopPreviews();
    // Pumping renders no blocks, so the fade is still ahead when the count starts. The four blocks
    // then use 256 of its 480 frames.
    ASSERT_TRUE (pumpFor ([&] { return instance().getNumFadingPreviews() == 2; }));
    EXPECT_EQ (allocationsOfBlocks(), 0) << "two fading";
    EXPECT_GT (peak (0), 0.0f) << "4 blocks of 64 are within the fade";

    EXPECT_TRUE (jobsEnded());
}

TEST_F (PreviewTest, aPadOnTheSecondPairIsHeardInChannelZero)
{
    prepare (512);
    auto& p = levelPad (0, 0.5f, 48000, true);
    routeToSecondPair (p);

    listen (padPreset (p, "routed.xml"), "VornPad");
    ASSERT_TRUE (listed (1));

    // The pull alone: the preview's second pair, both channels.
    juce::AudioBuffer<float> pulled (32, 512);
    // Several pulls let the level settle, so that sample 511 of the last one can be compared with
    // the same sample of a later block.
    for (int i = 0; i < 4; ++i)
    {
        pulled.clear();
        instance().renderPreviews (pulled);
    }
    EXPECT_GT (pulled.getMagnitude (2, 0, 512), 0.0f);
    EXPECT_GT (pulled.getMagnitude (3, 0, 512), 0.0f);
    const float pair = pulled.getSample (2, 511) + pulled.getSample (3, 511);

    // The whole block folds both into channel 0 and leaves nothing above the first pair.
    render (512);
    // The fold is a plain sum without any gain: channel 0 gets left plus right of the second pair.
    EXPECT_NEAR (audio.getSample (0, 511), pair, 1.0e-4f);
    // Starts at 1, not 2: this pad puts nothing on the first pair, so channel 1 has to stay silent
    // too.
    for (int ch = 1; ch < 32; ++ch)
        EXPECT_EQ (peak (ch), 0.0f) << ch;

    instance().stopPreviews();
    EXPECT_TRUE (jobsEnded());
}

TEST_F (PreviewTest, aRenderWritesEveryOutputPairIntoTheFile)
{
    prepare (512);
    auto& p = levelPad (0, 0.5f, 2400, false);
    ASSERT_TRUE (soundsReady());

    juce::WavAudioFormat wav;
    // Renders the pad into a WAV file in memory and reads it back. The block of data is local, so
    // the job has to be finished before the lambda returns.
    auto renderedFile = [&]
    {
        juce::MemoryBlock data;
        auto* stream = new juce::MemoryOutputStream (data, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 48000.0, 2, 24, {}, 0));
        EXPECT_TRUE (instance().renderPad (&p, std::move (writer)));
        // The file is complete only when the job has deleted its writer, which finishes the
        // header; reading earlier could find a wrong length.
        EXPECT_TRUE (jobsEnded());

        juce::AudioBuffer<float> file;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (data, false), true));
        // Without a reader the buffer stays empty, and the channel count check further down fails.
        if (reader != nullptr)
        {
            file.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
            reader->read (&file, 0, file.getNumSamples(), 0, true, true);
        }
        return file;
    };

    // The same pad is rendered before and after the routing, so the first file is the reference
    // and only the output pair differs.
    const auto onFirstPair = renderedFile();
    routeToSecondPair (p);
    const auto onSecondPair = renderedFile();

    ASSERT_EQ (onSecondPair.getNumChannels(), 2);
    ASSERT_GT (onSecondPair.getNumSamples(), 0);
    ASSERT_EQ (onSecondPair.getNumSamples(), onFirstPair.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_GT (onSecondPair.getMagnitude (ch, 0, onSecondPair.getNumSamples()), 0.1f) << "channel " << ch;
        // A render that took only the first pair would give silence here, and one that doubled a
        // pair would be off by more than the tolerance.
        for (int i = 0; i < onSecondPair.getNumSamples(); ++i)
            ASSERT_NEAR (onSecondPair.getSample (ch, i), onFirstPair.getSample (ch, i), 1.0e-4f)
                << "channel " << ch << " sample " << i;
    }
}

TEST_F (PreviewTest, aPreviewFollowsTheMastersTransport)
{
    prepare (512);
    auto& p = levelPad (0, 0.5f, 48000, true);
    listen (padPreset (p, "pad.xml"), "VornPad");
    ASSERT_TRUE (listed (1));

    // Without a host play head the master keeps its own record, which the preview reports.
    auto& master = instrument().getPositionInfo();
    master.setBpm (93.0);
    master.setIsPlaying (true);
    // One main block passes the master's record on to the preview.
    render (512);

    auto& followed = instance().getPreviewProduct (0)->getInstrument().getPositionInfo();
    // A tempo that was never set gives the fallback 0.0 and fails the check.
    EXPECT_EQ (followed.getBpm().orFallback (0.0), 93.0);
    EXPECT_TRUE (followed.getIsPlaying());

    instance().stopPreviews();
    EXPECT_TRUE (jobsEnded());
}

TEST_F (PreviewTest, theUiMakesTheSharedProductOnce)
{
    // No prepare is needed for this: the shared product is made on demand by the first UI. The
    // caller owns the component.
    std::unique_ptr<juce::Component> first (instance().createUI());
    ASSERT_NE (first, nullptr);
    auto* shared = instance().getSharedFrame();
    ASSERT_NE (shared, nullptr);
    ASSERT_NE (instance().getSharedProduct(), nullptr);
    // The shared product is a preview product too, so it has no instance of its own.
    EXPECT_EQ (instance().getSharedProduct()->getSlaveInstance(), nullptr);

    // The first UI is still alive, so both have to work on the same frame.
    std::unique_ptr<juce::Component> second (instance().createUI());
    EXPECT_EQ (instance().getSharedFrame(), shared);
}

TEST_F (PreviewTest, aLoopedRenderEndsWhenItsWriterFails)
{
    struct FullDisk : juce::AudioFormatWriter
    {
        explicit FullDisk (int& c)
            : juce::AudioFormatWriter (nullptr, "full", 48000.0, 2, 24)
            , calls (c)
        {
        }
        // Accepts two blocks and refuses the third.
        bool write (const int**, int) override { return ++calls < 3; }
        int& calls;
    };

    prepare (512);
    // A loop never falls silent, so only the failed write can end this render.
    auto& p = levelPad (0, 0.5f, 4800, true);
    ASSERT_TRUE (soundsReady());

    int calls = 0;
    ASSERT_TRUE (instance().renderPad (&p, std::make_unique<FullDisk> (calls)));
    ASSERT_TRUE (pumpFor ([&] { return instance().getNumJobs() == 0; }));
    // Exactly three calls: the job stops at the first failure and does not try again.
    EXPECT_EQ (calls, 3);
}
