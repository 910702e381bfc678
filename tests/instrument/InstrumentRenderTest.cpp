/*
 * Feeds MIDI events and transport positions to the module, mostly as whole host blocks through the
 * frame, and checks what voices, note state, parameters and output channels make of them. Some
 * tests start a probe voice, which logs the offset, length, held notes and transport of each
 * slice; others play layers on pads and measure the host channels. Those prepare first and then
 * fill the voice pools, since notes need ready voices. Queued events last for one render, but the
 * log grows until it is cleared. Two tests render on a thread of their own to count allocations,
 * and two more cover saved states.
 */
#include "InstrumentFixtures.h"

#include "AllocationCounter.h"

#include "Orbolib/modulation/MidiModulationConnection.h"
#include "Orbolib/modulation/MidiModulationNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using namespace instrumentFixtures;

namespace
{
juce::MidiMessage on (int note, int velocity = 100)
{
    // The cast picks the overload with a 0 to 127 velocity; a plain int would be ambiguous with
    // the one that takes a float from 0 to 1.
    return juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity);
}
juce::MidiMessage off (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}
juce::MidiMessage cc (int number, int value)
{
    return juce::MidiMessage::controllerEvent (1, number, value);
}

// Reads the first size entries only: the log is a fixed array whose clear() resets just the size,
// so older slices may still lie behind them.
std::vector<std::pair<int, int>> slicesOf (const SliceLog& log)
{
    std::vector<std::pair<int, int>> s;
    for (int i = 0; i < log.size; ++i)
        s.emplace_back (log.slices[(size_t)i].offset, log.slices[(size_t)i].frames);
    return s;
}

std::vector<int> heldOf (const SliceLog& log)
{
    std::vector<int> h;
    for (int i = 0; i < log.size; ++i)
        h.push_back (log.slices[(size_t)i].held);
    return h;
}

class InstrumentRenderTest : public InstrumentTest
{
};
} // namespace

//==============================================================================
TEST_F (InstrumentRenderTest, eventsCutTheBlockAndApplyBetweenSlices)
{
    prepare (512);
    // One probe serves every case below, because its render() never reports an end. It is started
    // after prepare() so that it joins a group that is ready to render.
    startProbe();

    // held: the note-ons applied before the slice rendered.
    const struct
    {
        const char* what;
        std::vector<int> noteOnsAt;
        // Offset and length of each slice; the lengths add up to the block. Events at 300 and 700
        // give 300 + 212 = 512: the first cuts the block, the second lies past its end and neither
        // cuts nor counts.
        std::vector<std::pair<int, int>> slices;
        std::vector<int> held;
    } cases[] = {
        {"no events", {}, {{0, 512}}, {0}},
        {"0, 100, 100: one applied, 100 frames, two applied, 412 frames",
         {0, 100, 100},
         {{0, 100}, {100, 412}},
         {1, 3}},
        {"an event at the block's end is dropped", {512}, {{0, 512}}, {0}},
        {"one behind the block too", {300, 700}, {{0, 300}, {300, 212}}, {0, 1}},
        {"a negative position applies at the current position", {-5}, {{0, 512}}, {1}},
        {"a negative one before a later one", {-5, 10}, {{0, 10}, {10, 502}}, {1, 2}},
        {"the last frame", {511}, {{0, 511}, {511, 1}}, {0, 1}},
    };

    for (const auto& c : cases)
    {
        // Held notes would otherwise carry over from case to case: the second one leaves three,
        // and the next expects to start from 0.
        resources().getMidiSources().resetNoteState();
        int note = 40;
        for (int at : c.noteOnsAt)
            add (on (note++), at);
        log.clear();

        render (512);

        EXPECT_EQ (slicesOf (log), c.slices) << c.what;
        EXPECT_EQ (heldOf (log), c.held) << c.what;
        // Only the final slice of a block carries the last flag, so a block without events has it
        // on its single slice.
        for (int i = 0; i < log.size; ++i)
            EXPECT_EQ (log.slices[(size_t)i].last, i == log.size - 1) << c.what << " slice " << i;
    }
}

TEST_F (InstrumentRenderTest, noteStateCountsHeldNotesNeverBelowZeroAndAllNotesOffResetsIt)
{
    prepare (512);
    startProbe();
    // Attached before the first note. The render only asks for the change message, which arrives
    // through the message loop, hence the pumping further down.
    ChangeCounter changes (notes().getBroadcaster());

    add (on (60, 90), 0);
    add (on (64, 70), 10);
    render (512);
    EXPECT_EQ (notes().getHeldCount(), 2);
    EXPECT_EQ (notes().getVelocity (60), 90);
    EXPECT_EQ (notes().getVelocity (64), 70);
    EXPECT_EQ (notes().getLastNote(), 64);
    EXPECT_TRUE (pumpUntil ([&] { return changes.count > 0; }, 2000)) << "the keyboard hears it";

    // Three note-offs for two notes (one was held before the plug-in started).
    add (off (60), 0);
    // In MIDI a note-on with velocity 0 is a note-off. The count goes from 2 to 1 with note 60 and
    // to 0 here; the note-off for 61, which was not held, must leave it at 0 and not make it -1.
    add (juce::MidiMessage::noteOn (1, 64, (juce::uint8)0), 1);
    add (off (61), 2);
    render (512);
    EXPECT_EQ (notes().getHeldCount(), 0);
    EXPECT_EQ (notes().getVelocity (60), 0);
    EXPECT_EQ (notes().getVelocity (64), 0);

    // Controller 123 is all notes off and 120 all sound off. Both are expected to act alike here:
    // they reset the note state, including the last note, and leave the voices alone.
    for (int controller : {123, 120})
    {
        add (on (50), 0);
        add (on (51), 0);
        render (512);
        // The probe keeps this above 0, so the comparison after the controller cannot pass merely
        // because nothing was sounding.
        const int sounding = group().getActiveVoiceCount();
        ASSERT_GT (sounding, 0);

        add (cc (controller, 0), 5);
        render (512);
        EXPECT_EQ (notes().getHeldCount(), 0) << controller;
        EXPECT_EQ (notes().getVelocity (50), 0) << controller;
        EXPECT_EQ (notes().getLastNote(), -1) << controller;
        EXPECT_EQ (group().getActiveVoiceCount(), sounding) << "voices keep sounding";
    }
}

TEST_F (InstrumentRenderTest, pitchWheelSetsTheBendOfItsSideOnly)
{
    prepare (512);
    auto& set = resources().getMidiSources().getMidiSourceSet();

    const struct
    {
        // The centre is 8192 and the steps build on each other. 8191 sets down to 8192 - 8191 = 1;
        // 8193 then sets up to 1 and leaves down at 1. Only the centre itself clears both sides.
        // The extremes are not symmetric: 0 gives 8192 down, 16383 gives 8191 up.
        int wheel, up, down;
    } steps[] = {{8191, 0, 1}, {8193, 1, 1}, {8192, 0, 0}, {0, 0, 8192}, {16383, 8191, 8192}};

    for (const auto& s : steps)
    {
        add (juce::MidiMessage::pitchWheel (1, s.wheel), 3);
        render (512);
        EXPECT_EQ (set.getBendUp()->getIndex(), s.up) << s.wheel;
        EXPECT_EQ (set.getBendDown()->getIndex(), s.down) << s.wheel;
    }
}

TEST_F (InstrumentRenderTest, cutOffOrDamagedChannelMessagesChangeNothing)
{
    prepare (512);
    auto* pad = grid().getVornPad (0, 0);
    // The pad listens to the note used in the damaged messages, so a note-on that was wrongly
    // accepted would show in its activity level.
    pad->setNoteNumber (36);
    auto* sound = addSound (50000, 1, 44106.0);
    sound->getCrossfade().setValue (1.0);
    // With the scratch window filled, a modulation wheel can move the position; without it the
    // scratch comparison below would prove little.
    sound->fillScratchWindow();
    const double scratch = sound->getScratchPosition();
    auto& set = resources().getMidiSources().getMidiSourceSet();
    const int key = set.getKey()->getIndex();

    const struct
    {
        const char* what;
        // Raw bytes, status first: 0x90 is a note-on, 0xe0 the pitch wheel and 0xb0 a controller,
        // here number 1, the modulation wheel, all on channel 1. A valid data byte is at most
        // 0x7f, so 0xa4, 0xc0 and 0xff are out of range.
        std::vector<juce::uint8> bytes;
    } cases[] = {
        {"a note-on without its velocity", {0x90, 36}},
        {"a note-on of its status alone", {0x90}},
        {"a note-on with a velocity above 127", {0x90, 36, 0xc0}},
        {"a note-on above note 127", {0x90, 0xa4, 0x40}},
        {"a wheel without its high byte", {0xe0, 0x10}},
        {"a wheel with a high byte above 127", {0xe0, 0x00, 0xc0}},
        {"a modulation wheel without its value", {0xb0, 0x01}},
        {"a modulation wheel above 127", {0xb0, 0x01, 0xff}},
    };

    for (const auto& c : cases)
    {
        // The overload for raw bytes passes on a message that is too short as it stands, whereas
        // on() and cc() can only build whole ones. No state is reset between the cases, so one
        // that changed anything would also fail those after it.
        midi.addEvent (c.bytes.data(), (int)c.bytes.size(), 5);
        render (512);

        EXPECT_EQ (notes().getHeldCount(), 0) << c.what;
        EXPECT_EQ (notes().getLastNote(), -1) << c.what;
        EXPECT_EQ (set.getKey()->getIndex(), key) << c.what;
        EXPECT_EQ (pad->getActivityLevel(), 0.0f) << c.what;
        EXPECT_EQ (set.getBendUp()->getIndex(), 0) << c.what;
        EXPECT_EQ (set.getBendDown()->getIndex(), 0) << c.what;
        EXPECT_EQ (sound->getScratchPosition(), scratch) << c.what;
    }

    // A whole message after them still applies.
    add (on (36, 127), 5);
    render (512);
    EXPECT_EQ (notes().getHeldCount(), 1);
    // Velocity 127 gives the full level of 1. It also shows that note 36 does reach this pad, so
    // the zeros above come from the messages being ignored.
    EXPECT_FLOAT_EQ (pad->getActivityLevel(), 1.0f);
}

TEST_F (InstrumentRenderTest, modulationWheelMovesEverySoundsScratchPosition)
{
    prepare (512);
    // A window of one second of a 44106 Hz file: 44 106 frames.
    auto* first = addSound (50000, 1, 44106.0);
    auto* second = addSound (50000, 1, 44106.0);
    for (auto* s : {first, second})
    {
        s->getCrossfade().setValue (1.0);
        s->fillScratchWindow();
        ASSERT_EQ (s->getScratchWindowFrames(), 44106);
    }

    const struct
    {
        int value;
        // The wheel spans 44106 - 6 = 44100 frames, starting at frame 3: position = 44100 * value
        // / 127 + 3. Value 0 gives 3, 127 gives 44103 and 64 about 22226.6, so three frames stay
        // free at either end of the window.
        double position;
    } steps[] = {{127, 44103.0}, {0, 3.0}, {64, 44100.0 * 64.0 / 127.0 + 3.0}};

    for (const auto [value, position] : steps)
    {
        add (cc (1, value), 7);
        render (512);
        EXPECT_DOUBLE_EQ (first->getScratchPosition(), position) << value;
        EXPECT_DOUBLE_EQ (second->getScratchPosition(), position) << value;
    }
}

TEST_F (InstrumentRenderTest, learnedControllersSetOrStepTheirConnectionsWithinTheirTables)
{
    prepare (512);
    auto& set = resources().getMidiSources().getMidiSourceSet();
    auto* absolute = set.getOrCreateController (20);
    auto* encoder = set.getOrCreateController (21);
    // Controller 20 keeps its default mode, in which the value itself becomes the index; 21 is
    // switched to steps before anything is connected to it.
    encoder->setMode (ControllerModulationSource::encoderMode);

    auto makeTarget = [&] (const char* name)
    {
        auto p = std::make_unique<SimpleParameter> (name, 0.0, 1.0, 0.5);
        p->setFrom (resources().getModulationInfo());
        return p;
    };
    auto a = makeTarget ("a");
    auto b = makeTarget ("b");
    auto t = makeTarget ("t");
    auto* set20 = dynamic_cast<MidiModulationConnection*> (a->createConnection (absolute, 0, nullptr));
    auto* low = dynamic_cast<MidiModulationConnection*> (b->createConnection (encoder, 0, nullptr));
    auto* top = dynamic_cast<MidiModulationConnection*> (t->createConnection (encoder, 0, nullptr));
    ASSERT_TRUE (set20 != nullptr && low != nullptr && top != nullptr);
    const int highest = top->getEntryCount() - 1;
    // top starts at the last entry of its table while low starts at 0, so the same encoder events
    // test the limit at both ends.
    top->setIndex (highest);

    const struct
    {
        // Expected indices after each event. An encoder value of 65 or 127 steps up by one and 0,
        // 1, 30 or 64 down by one, whatever its size. After 65 low is 1 and top is back at
        // highest; 127 then moves low to 2, while top is already at its limit. Value 30 finds low
        // at 0 and leaves it there.
        int number, value, absolute, low, top;
    } steps[] = {
        {20, 99, 99, 0, highest},     {21, 64, 99, 0, highest - 1}, {21, 65, 99, 1, highest},
        {21, 127, 99, 2, highest},    {21, 0, 99, 1, highest - 1},  {21, 1, 99, 0, highest - 2},
        {21, 30, 99, 0, highest - 3}, {20, 0, 0, 0, highest - 3},
    };

    for (const auto& s : steps)
    {
        add (cc (s.number, s.value), 11);
        render (512);
        EXPECT_EQ (set20->getCurrentIndex(), s.absolute) << s.number << " " << s.value;
        EXPECT_EQ (low->getCurrentIndex(), s.low) << s.number << " " << s.value;
        EXPECT_EQ (top->getCurrentIndex(), s.top) << s.number << " " << s.value;
    }

    // The connections join these local parameters to controllers that belong to the resources, so
    // they are removed while both ends still exist.
    for (auto* p : {a.get(), b.get(), t.get()})
        p->removeAllConnections (nullptr);
}

//==============================================================================
TEST_F (InstrumentRenderTest, transportRunsFreeWhenStoppedFollowsTheHostWhenPlayingAndKeepsBadValues)
{
    prepare (480);
    frame->setPlayHead (&playHead);
    startProbe();

    // A host that reports tempo 0 from the start leaves the record's 120.
    juce::AudioPlayHead::PositionInfo zeroTempo;
    zeroTempo.setBpm (0.0);
    playHead.info = zeroTempo;
    log.clear();
    // 480 frames at 48 kHz are 0.01 s, and at 120 bpm that makes 0.02 beats, the position the
    // first slice is expected to see.
    render (480);
    ASSERT_EQ (log.size, 1);
    EXPECT_EQ (log.slices[0].bpm, 120.0);
    EXPECT_NEAR (log.slices[0].ppq, 0.02, 1e-12) << "and the position runs on at 120";

    // At 120 bpm and 48 kHz a beat is 24 000 frames: 240 frames are 0.01 beats.
    juce::AudioPlayHead::PositionInfo stopped;
    stopped.setBpm (120.0);
    stopped.setPpqPosition (8.0);
    stopped.setIsPlaying (false);
    playHead.info = stopped;

    add (on (40), 240);
    log.clear();
    render (480);
    render (480);
    ASSERT_EQ (log.size, 3);
    // The position moves on by a slice's own length before the voices see it. The event at 240
    // cuts the first block in two: 0.02 + 0.01 = 0.03, then 0.04. The uncut second block adds 0.02
    // and gives 0.06.
    EXPECT_NEAR (log.slices[0].ppq, 0.03, 1e-12) << "the free-running position ignores the stopped host";
    EXPECT_NEAR (log.slices[1].ppq, 0.04, 1e-12);
    EXPECT_NEAR (log.slices[2].ppq, 0.06, 1e-12);

    juce::AudioPlayHead::PositionInfo playing = stopped;
    playing.setIsPlaying (true);
    playing.setPpqPosition (16.0);
    playHead.info = playing;
    add (on (41), 100);
    add (on (42), 300);
    log.clear();
    render (480);
    ASSERT_EQ (log.size, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (log.slices[(size_t)i].ppq, 16.0) << "every slice sees the block's position";
    // At 24 000 frames a beat, position 16 is sample 384 000; the sample position is derived from
    // beats and tempo, as the host reports none here.
    EXPECT_NEAR (module().getPositionInfo().positionInSamples, 16.0 * 24000.0, 1e-6);

    const double nan = std::nan ("");
    const struct
    {
        const char* what;
        // An empty Optional stands for a value the host does not report. Tempo and position are
        // judged separately: the row with the infinite position still takes the new tempo of 100
        // and keeps position 6. Each row expects what the rows before it left, so their order
        // matters.
        juce::Optional<double> bpm, ppq;
        double expectedBpm, expectedPpq;
    } cases[] = {
        {"good values", 90.0, 4.0, 90.0, 4.0},
        {"bpm 0 keeps the last", 0.0, 5.0, 90.0, 5.0},
        {"a negative bpm too", -60.0, 6.0, 90.0, 6.0},
        {"a non-finite bpm and ppq", nan, nan, 90.0, 6.0},
        {"an infinite ppq", 100.0, std::numeric_limits<double>::infinity(), 100.0, 6.0},
        {"missing values", {}, {}, 100.0, 6.0},
    };

    for (const auto& c : cases)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (c.bpm);
        info.setPpqPosition (c.ppq);
        playHead.info = info;
        log.clear();
        render (480);
        ASSERT_EQ (log.size, 1) << c.what;
        EXPECT_EQ (log.slices[0].bpm, c.expectedBpm) << c.what;
        EXPECT_EQ (log.slices[0].ppq, c.expectedPpq) << c.what;
        EXPECT_TRUE (std::isfinite (module().getPositionInfo().positionInSamples)) << c.what;
    }

    // Without a host position the record keeps what it had.
    playHead.info = {};
    log.clear();
    render (480);
    ASSERT_EQ (log.size, 1);
    // 100 is the last tempo that was accepted, in the row with the infinite position.
    EXPECT_EQ (log.slices[0].bpm, 100.0);
}

TEST_F (InstrumentRenderTest, blocksOfAnotherSizeThanPreparedPlayTheirNotes)
{
    auto* pad = grid().getVornPad (0, 0);
    pad->setNoteNumber (36);
    addLayer (*pad, addSound (20000, 1));
    prepare (256);
    // Filled after prepare() and before the first note, so that a voice is ready when the note
    // arrives in the block's last frame.
    ASSERT_TRUE (fillPools());

    // Hosts may send longer or shorter blocks than they announced; the busses grow for them.
    for (int n : {1024, 17, 3000, 256})
    {
        // At n - 1 the note has a single frame left in its block, and the check below reads
        // exactly that frame. The sound is a ramp that begins at 1 and not at 0, so even its first
        // frame can be heard.
        add (on (36), n - 1);
        render (n);
        EXPECT_GT (audio.getMagnitude (0, n - 1, 1), 0.0f) << n << ": the note of the last frame";
        render (n);
        EXPECT_GT (peak (0), 0.0f) << n;
        EXPECT_GT (peak (1), 0.0f) << n;
        EXPECT_EQ (peak (2), 0.0f) << n;

        add (off (36), 0);
        {
            const juce::ScopedLock sl (frame->getCallbackLock());
            // Voices are shared with the frame's callback, so they are choked under its lock. The
            // note-off queued above only takes effect with the next render.
            group().chokeAll();
        }
        // Choked voices may need some blocks to end, and the shortest size here gives 40 * 17 =
        // 680 frames for it. The assertion after the loop keeps a leftover voice from passing the
        // next size's checks.
        for (int i = 0; i < 40 && module().anyVoiceActive(); ++i)
            render (n);
        ASSERT_FALSE (module().anyVoiceActive()) << n;
    }
}

TEST_F (InstrumentRenderTest, atRateZeroTheRenderOnlyClearsTheOutputs)
{
    prepare (256);
    startProbe();
    // Only the module is told the rate of 0; the frame keeps its valid one. The block is therefore
    // rendered by calling the module directly, with its own MIDI buffer and output buffer instead
    // of the host's.
    module().prepare (256, 0.0);

    auto& out = module().getAudioOutput().getBuffer();
    out.setSize (32, 256);
    // Ones in every channel make the clearing visible; a buffer that was silent from the start
    // would pass without it.
    for (int ch = 0; ch < 32; ++ch)
        juce::FloatVectorOperations::fill (out.getChannelData (ch), 1.0f, 256);
    module().getMidiInput().getMidiBuffer().addEvent (on (40), 10);

    log.clear();
    {
        const juce::ScopedLock sl (frame->getCallbackLock());
        out.resetCounts();
        // The steps that precede a render are done by hand here: the output's counts are reset and
        // the busses begin their block, all under the callback lock.
        module().getBusList()->beginBlock (256);
        module().renderInstrumentBlock();
    }

    EXPECT_EQ (log.size, 0);
    EXPECT_EQ (notes().getHeldCount(), 0);
    for (int ch = 0; ch < 32; ++ch)
        EXPECT_EQ (juce::FloatVectorOperations::findMaximum (out.getChannelData (ch), 256), 0.0f) << ch;
}

//==============================================================================
TEST_F (InstrumentRenderTest, aPadToTheMasterSoundsOnOneAndTwoAndAPadOnAListBusOnItsPair)
{
    auto& busses = *module().getBusList();
    auto* listBus = new Bus (&busses);
    listBus->moveToList (&busses, -1, nullptr);
    // Output 3 is the third stereo pair, channels 4 and 5 counted from 0, as the check on
    // getLeftChannel() confirms. Pad A gets no target and so goes to the master on channels 0 and
    // 1.
    listBus->getOut().setValue (3.0);

    auto* padA = grid().getVornPad (0, 0);
    auto* padB = grid().getVornPad (1, 0);
    ASSERT_TRUE (padA != nullptr && padB != nullptr);
    padA->setNoteNumber (36);
    padB->setNoteNumber (38);
    padB->getBus().getTarget().setItem (listBus, nullptr);
    ASSERT_EQ (padB->getBus().getTargetBus(), listBus);
    ASSERT_EQ (listBus->getLeftChannel(), 4);
    addLayer (*padA, addSound (4000, 1));
    addLayer (*padB, addSound (4000, 1));
    prepare (512);
    ASSERT_TRUE (fillPools());

    const struct
    {
        int note;
        std::vector<int> sounding;
    } cases[] = {{36, {0, 1}}, {38, {4, 5}}};

    for (const auto& c : cases)
    {
        add (on (c.note), 0);
        render (512);
        render (512);

        for (int ch = 0; ch < 32; ++ch)
        {
            const bool expected = std::find (c.sounding.begin(), c.sounding.end(), ch) != c.sounding.end();
            // render() fills all 32 channels with 0.25 before the block, so a channel counts as
            // silent only if the block overwrote that input with zeros.
            EXPECT_EQ (peak (ch) > 0.0f, expected) << "note " << c.note << " channel " << ch;
        }

        // Silence the pad before the next case.
        add (off (c.note), 0);
        {
            const juce::ScopedLock sl (frame->getCallbackLock());
            group().chokeAll();
        }
        for (int i = 0; i < 20 && module().anyVoiceActive(); ++i)
            render (512);
        ASSERT_FALSE (module().anyVoiceActive());
    }
}

//==============================================================================
TEST_F (InstrumentRenderTest, fromTheFirstBlockNothingIsAllocatedOrPosted)
{
    for (int i = 0; i < 16; ++i)
    {
        auto* pad = grid().getVornPads()[i];
        pad->setNoteNumber (36 + i);
        addLayer (*pad, addSound (200000, 1));
    }

    // Learned controllers with connections: their values and change messages move on every event.
    auto& set = resources().getMidiSources().getMidiSourceSet();
    auto* absolute = set.getOrCreateController (20);
    auto* encoder = set.getOrCreateController (21);
    encoder->setMode (ControllerModulationSource::encoderMode);
    SimpleParameter learnedA ("a", 0.0, 1.0, 0.5), learnedB ("b", 0.0, 1.0, 0.5);
    learnedA.setFrom (resources().getModulationInfo());
    learnedB.setFrom (resources().getModulationInfo());
    ASSERT_NE (learnedA.createConnection (absolute, 0, nullptr), nullptr);
    ASSERT_NE (learnedB.createConnection (encoder, 0, nullptr), nullptr);

    // Note pairs spread over the block and the pads; or the wheel, the modulation wheel, learned
    // controllers and all notes off between them.
    const struct
    {
        const char* what;
        bool controllers;
    } kinds[] = {{"note pairs", false}, {"notes and controllers", true}};

    for (int blockSize : {64, 512})
    {
        prepare (blockSize);
        ASSERT_TRUE (fillPools());
        auto* layer = grid().getVornPads()[0]->getLayers().getTypedItems()[0];
        auto& pad = *grid().getVornPads()[1];

        for (const auto& kind : kinds)
            for (int events : {0, 16, 128})
            {
                auto fillEvents = [&]
                {
                    for (int e = 0; e < events; ++e)
                    {
                        // Events e and e + 1 share a note, so each note-on is followed by its own
                        // note-off: 36, 36, 37, 37 and so on up to 51. With controllers mixed in,
                        // notes come only at every eighth pair of events, which gives 36, 40, 44
                        // and 48.
                        const int note = 36 + (e / 2) % 16;
                        // Spreads the events evenly: 16 events in 64 frames come 4 frames apart,
                        // while 128 events put two on each frame.
                        const int at = (e * blockSize) / juce::jmax (1, events);
                        switch (kind.controllers ? e % 8 : e % 2)
                        {
                            case 0:
                                add (on (note), at);
                                break;
                            case 1:
                                add (off (note), at);
                                break;
                            case 2:
                                add (juce::MidiMessage::pitchWheel (1, (e * 997) % 16384), at);
                                break;
                            case 3:
                                add (cc (1, e % 128), at);
                                break;
                            case 4:
                                add (cc (20, e % 128), at);
                                break;
                            case 5:
                                add (cc (21, e % 2 == 0 ? 70 : 10), at);
                                break;
                            case 6:
                                add (juce::MidiMessage::allNotesOff (1), at);
                                break;
                            default:
                                add (juce::MidiMessage::allSoundOff (1), at);
                                break;
                        }
                    }
                };

                // Starts at -1, so a thread that never got to its count fails the check for 0.
                int allocations = -1;
                bool asked = false;
                std::thread audioThread (
                    [&]
                    {
                        // The counter starts before the first block, so a buffer that grows on
                        // first use would be counted. Queuing the events is counted too, but the
                        // fixture has reserved room for them and for the audio.
                        AllocationCounter counter;
                        for (int b = 0; b < 5; ++b)
                        {
                            fillEvents();
                            render (blockSize);
                        }
                        // A host write of a layer's or a pad's predelay only asks for the latency.
                        layer->getPredelay().setValue (-0.01);
                        pad.getPredelay().setValue (-0.02);
                        allocations = counter.getCount();
                        asked = module().isLatencyUpdatePending();
                    });
                // The results are plain locals written by the thread; they may be read only after
                // the join.
                audioThread.join();

                EXPECT_EQ (allocations, 0) << blockSize << " frames, " << events << " events, " << kind.what;
                EXPECT_TRUE (asked) << "the latency waits for the notifier";
                EXPECT_TRUE (pumpUntil ([&] { return module().getLatencySamples() == 19; }, 2000))
                    << module().getLatencySamples();
                // Both predelays return to 0 and the messages are pumped, so that the next round's
                // pending request comes from its own writes.
                layer->getPredelay().setValue (0.0);
                pad.getPredelay().setValue (0.0);
                pumpMessages (40);
            }
    }

    learnedA.removeAllConnections (nullptr);
    learnedB.removeAllConnections (nullptr);
}

//==============================================================================
TEST_F (InstrumentRenderTest, oldStatesBringTheirGroupsAndSoundsAlongNewOnesDoNot)
{
    // A 1.7 layout: groups and sounds as children of the instrument's element.
    InstrumentTest::addSound (1000, 1)->setName ("legacy", false);
    // A second group makes the cases distinguishable: a fresh module has one, so finding at least
    // two proves that they came from the state.
    auto* extra = resources().getVoiceGroups().createItemFromXml (nullptr, nullptr, XmlFlags::fullState);
    ASSERT_NE (extra, nullptr);
    const int groups = resources().getVoiceGroups().getTypedItems().size();
    ASSERT_GE (groups, 2);

    juce::XmlElement legacy ("vorn");
    resources().getVoiceGroups().addToXml (&legacy, XmlFlags::fullState);
    resources().getSoundList().addToXml (&legacy, XmlFlags::fullState);

    const struct
    {
        const char* version;
        // Version 1.8 ignores the same children that 1.7 and 1.6 read, which leaves no sounds and
        // the single group of a fresh module. The version attribute is all that differs between
        // the rounds.
        int sounds, groups;
    } cases[] = {{"1.7", 1, groups}, {"1.6", 1, groups}, {"1.8", 0, 1}};

    for (const auto [version, expectSounds, expectGroups] : cases)
    {
        OrboStudioFrame other;
        // Belongs to the frame, which is local to the round, so each version is read into a module
        // that has seen no other state.
        auto* fresh = new InstrumentProduct (other);
        legacy.setAttribute ("version", version);
        fresh->module.readXml (&legacy, XmlFlags::fullState, nullptr);

        auto& r = fresh->module.getOwnedResources();
        EXPECT_EQ (r.getSoundList().getTypedItems().size(), expectSounds) << version;
        EXPECT_EQ (r.getVoiceGroups().getTypedItems().size(), expectGroups) << version;
        if (expectSounds == 1)
            EXPECT_EQ (r.getSoundList().getTypedItems()[0]->getName(), "legacy") << version;
    }
}

TEST_F (InstrumentRenderTest, aLearnedBindingOfASoundSurvivesReadingTheSameStateOverIt)
{
    prepare (512);
    auto* sound = InstrumentTest::addSound (1000, 1);
    auto& set = resources().getMidiSources().getMidiSourceSet();
    ASSERT_NE (sound->getVoiceParameters().getOwnVolume().createConnection (set.getOrCreateController (74), 0,
                                                                            nullptr),
               nullptr);

    juce::XmlElement state ("vorn");
    state.setAttribute ("version", "1.8");
    module().writeXml (&state, XmlFlags::fullState);

    {
        const juce::ScopedLock sl (frame->getCallbackLock());
        module().readXml (&state, XmlFlags::fullState, nullptr);
    }
    prepare (512);

    // The read may have replaced the sound and the connection, so both are looked up again and the
    // pointers from before it are not used.
    auto& sounds = resources().getSoundList().getTypedItems();
    ASSERT_EQ (sounds.size(), 1);
    auto* cc74 = set.findController (74);
    ASSERT_NE (cc74, nullptr);
    auto* binding = dynamic_cast<MidiModulationConnection*> (
        sounds[0]->getVoiceParameters().getOwnVolume().findConnection (cc74, 0));
    ASSERT_NE (binding, nullptr);

    add (cc (74, 77), 0);
    render (512);
    EXPECT_EQ (binding->getCurrentIndex(), 77) << "the controller still reaches the sound";
}

TEST_F (InstrumentRenderTest, aLearningPadTakesTheNoteOfABlockAndPlaysItFromThen)
{
    prepare (512);
    auto* pad = grid().getVornPad (2, 3);
    auto* other = grid().getVornPad (0, 0);
    // The other pad holds note 77 beforehand, so learning has to take it away and not merely
    // assign it.
    other->setNoteNumber (77);
    pad->getLearn().setValue (1.0);
    ASSERT_TRUE (pad->isListening());

    add (on (77), 20);
    int allocations = -1;
    std::thread audioThread (
        [&]
        {
            // Learn rewrites the note map and switches learn off from the audio thread.
            AllocationCounter counter;
            render (512);
            allocations = counter.getCount();
        });
    audioThread.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (pad->getNoteNumber(), 77);
    EXPECT_EQ (other->getNoteNumber(), -1) << "a note belongs to one pad";
    EXPECT_FALSE (pad->getLearn().isOn());
    EXPECT_GT (pad->getActivityLevel(), 0.0f) << "the block's own note already reaches it";
}

TEST_F (InstrumentRenderTest, onlyAudiblePadsAreTriggeredAndNotesWithoutAPadOnlyMoveTheNoteState)
{
    prepare (512);
    auto* muted = grid().getVornPad (0, 0);
    auto* playing = grid().getVornPad (0, 1);
    muted->setNoteNumber (40);
    playing->setNoteNumber (41);
    muted->setMuted (true);
    // Lets the messages that follow from muting run before the notes are played.
    pumpMessages (10);

    add (on (40, 127), 0);
    add (on (41, 127), 1);
    // No pad has note 90, yet it counts like the other two: three held notes, with 90 as the last
    // note and as the key source's index.
    add (on (90, 127), 2);
    render (512);

    EXPECT_EQ (muted->getActivityLevel(), 0.0f);
    EXPECT_FLOAT_EQ (playing->getActivityLevel(), 1.0f);
    EXPECT_EQ (notes().getHeldCount(), 3);
    EXPECT_EQ (notes().getLastNote(), 90);
    EXPECT_EQ (resources().getMidiSources().getMidiSourceSet().getKey()->getIndex(), 90);
    muted->setMuted (false);
}
