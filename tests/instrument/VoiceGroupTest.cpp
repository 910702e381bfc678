/*
 * Checks how voices travel between a source's pool and a voice group. A source fills its pool with
 * up to twice its limit. A start moves a free voice into the group's active voices, and a finished
 * voice returns to the pool or, if the pool was cleared meanwhile, waits to be deleted on the
 * message thread. Released and choked voices normally stay active until a render finishes them,
 * which is why many tests render before they count. The last tests cover a list of groups: mute
 * and solo, saving and loading, and dropping a group.
 */
#include "VoiceGroupFakes.h"

#include "AllocationCounter.h"
#include "TestHelpers.h"

#include "instrument/VoiceGroupList.h"

#include "fx/ChainTestTypes.h"

#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/HeldModifiers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <variant>

namespace
{
// The member order matters: source is declared last, so it is destroyed first and takes voices
// that are still playing out of a group that still exists. DestroyedGroupFinishesItsVoices covers
// the opposite order.
struct PreparedGroup
{
    // The group's limit and the pool's limit are independent. With the default poolLimit of 8 the
    // source makes 16 voices, so a test can go over a small group limit without emptying the pool.
    explicit PreparedGroup (int limit, int poolLimit = 8)
        : source (poolLimit)
    {
        group.setVoiceLimit (limit, false);
        group.prepare (512, 44100.0);
        source.ensurePoolSize();
    }

    // Returns whatever voice holds the slot afterwards. If the pool is empty and the slot was
    // already held, the older voice comes back, so a non-null result alone does not prove that a
    // new voice started.
    FakeVoice* start (int slot)
    {
        const auto before = group.getActiveVoiceCount();
        group.startVoiceOnNoteSlot (slot, nullptr, source);
        return group.getActiveVoiceCount() > before || group.getVoiceOnSlot (slot) != nullptr
                   ? fake (group.getVoiceOnSlot (slot))
                   : nullptr;
    }

    // The sample count comes first and the start position second, the opposite order to
    // renderVoiceGroups on the list.
    void render (int n = 64) { group.renderVoiceGroup (n, 0, noTransport(), true); }

    VoiceGroup group;
    FakeSource source;
};

struct Start
{
    int slot;
};
struct Limit
{
    int value;
};
struct Choke
{
    // Index into the voices started so far, from 0, not a slot number: Choke{0} after Start{1}
    // chokes the voice on slot 1.
    int voiceIndex;
};
using Step = std::variant<Start, Limit, Choke>;

struct LimitCase
{
    const char* name;
    int limit;
    std::vector<Step> steps;
    std::vector<int> expectedChokes; // per started voice, in start order
};
} // namespace

// What the limit chokes: only the oldest stretch, only voices on a slot that are not fading,
// and a lowered limit waits for the next start.
TEST (VoiceGroup, LimitChokesOnlyTheOldestStretchAtTheNextStart)
{
    // No case renders, so choked voices stay active and still count. In the second case, with a
    // limit of 2, the third start makes 3 voices, one too many, and voice 0 is choked. The fourth
    // makes 4, two too many, so the oldest two are considered: voice 0 is already fading and is
    // passed over, voice 1 is choked. A fading voice uses up a place in that stretch, so no
    // younger voice is choked in its stead.
    const LimitCase cases[] = {
        {"three notes over a limit of two choke the oldest", 2, {Start{1}, Start{2}, Start{3}}, {1, 0, 0}},
        {"a fading oldest voice is skipped, not made up for",
         2,
         {Start{1}, Start{2}, Start{3}, Start{4}},
         {1, 1, 0, 0}},
        {"a lowered limit chokes nothing by itself", 4, {Start{1}, Start{2}, Start{3}, Limit{1}}, {0, 0, 0}},
        {"the next start after lowering chokes the excess",
         4,
         {Start{1}, Start{2}, Start{3}, Limit{1}, Start{4}},
         {1, 1, 1, 0}},
        {"a limit of zero acts as one", 0, {Start{1}, Start{2}}, {1, 0}},
        {"a voice choked by hand is not choked again",
         3,
         {Start{1}, Choke{0}, Start{2}, Start{3}, Start{4}},
         {1, 0, 0, 0}},
    };

    for (const auto& c : cases)
    {
        PreparedGroup g (c.limit);
        g.group.setVoiceLimit (c.limit, false);
        std::vector<FakeVoice*> started;

        for (const auto& step : c.steps)
        {
            // A failed start adds a null pointer, which keeps the indexes in step with
            // expectedChokes until the loop below reports it.
            if (auto* s = std::get_if<Start> (&step))
                started.push_back (g.start (s->slot));
            else if (auto* l = std::get_if<Limit> (&step))
                g.group.setVoiceLimit (l->value, false);
            else if (auto* k = std::get_if<Choke> (&step))
                started[(size_t)k->voiceIndex]->choke();
        }

        // Stops here if a case lists a different number of expectations than starts, since the
        // loop indexes both vectors together.
        ASSERT_EQ (started.size(), c.expectedChokes.size()) << c.name;
        for (size_t i = 0; i < started.size(); ++i)
        {
            ASSERT_NE (started[i], nullptr) << c.name;
            EXPECT_EQ (started[i]->chokes, c.expectedChokes[i]) << c.name << ", voice " << i;
        }
    }
}

TEST (VoiceGroup, SlotHitTwiceReleasesTheFirstWithItsElapsedDelay)
{
    PreparedGroup g (8);
    auto* first = g.start (60);
    ASSERT_NE (first, nullptr);
    // The start delay is 10 samples with 4 still to go, so 10 - 4 = 6 have passed. The second hit
    // has to pass that 6 to the first voice's release.
    first->setDelay (10, 4);

    auto* second = g.start (60);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);
    EXPECT_EQ (first->releasedWith, 6);
    EXPECT_EQ (g.group.getVoiceOnSlot (60), second);

    // The first keeps sounding until its release ends, keeping its slot number.
    EXPECT_TRUE (g.group.isVoiceActive (first));
    EXPECT_EQ (first->getNoteSlot(), 60);

    // 32 samples are enough to end the fake's release. The finishing voice still carries slot 60,
    // so the group has to check who holds the slot before emptying it; otherwise the second voice
    // could no longer be released by its slot.
    g.render (32);
    EXPECT_FALSE (g.group.isVoiceActive (first));
    EXPECT_EQ (first->getNoteSlot(), -1);
    EXPECT_EQ (g.group.getVoiceOnSlot (60), second) << "the finished voice must not clear the new one's slot";
}

TEST (VoiceGroup, SlotsOutsideTheTableStartNothing)
{
    // The slot table covers 0 to 127, so -1 and 128 are the nearest values outside it, and the
    // others lie far beyond.
    for (int slot : {-1, 128, 1000, std::numeric_limits<int>::min()})
    {
        PreparedGroup g (8);
        g.group.startVoiceOnNoteSlot (slot, nullptr, g.source);
        EXPECT_EQ (g.group.getActiveVoiceCount(), 0) << slot;
        // A voice taken from the pool before the slot was checked, and then not given back, would
        // show here as one free voice too few.
        EXPECT_EQ (g.source.getNumFreeVoices(), g.source.getPoolSize()) << slot;
        g.group.releaseNoteSlot (slot); // must not touch the table
    }

    // Both ends of the table, 0 and 127, are valid slots.
    PreparedGroup edge (8);
    edge.group.startVoiceOnNoteSlot (0, nullptr, edge.source);
    edge.group.startVoiceOnNoteSlot (127, nullptr, edge.source);
    EXPECT_EQ (edge.group.getActiveVoiceCount(), 2);
}

TEST (VoiceGroup, ChokeFadeFollowsTimeAndRateClamped)
{
    struct Case
    {
        double chktime, rate;
        int length;
        float step;
    };
    // The length is the time, clamped to 0..1 s, multiplied by the rate, and at least one sample;
    // the step is 1 / length. So 0.01 s at 48000 gives 480 samples, while -3 s clamps to 0 and is
    // raised to 1 sample, which keeps the step finite at 1.0.
    const Case cases[] = {
        {0.0, 44100.0, 1, 1.0f},
        {0.01, 48000.0, 480, 1.0f / 480.0f},
        {0.5, 96000.0, 48000, 1.0f / 48000.0f},
        {7.0, 48000.0, 48000, 1.0f / 48000.0f}, // a restored value beyond 1 s acts as 1 s
        {-3.0, 48000.0, 1, 1.0f},
    };

    for (const auto& c : cases)
    {
        VoiceGroup group;
        // The time is set before prepare, which works out the fade for the given rate.
        group.getChokeTime().setValue (c.chktime);
        group.prepare (256, c.rate);
        EXPECT_EQ (group.getFadeLength(), c.length) << c.chktime << " s at " << c.rate;
        EXPECT_FLOAT_EQ (group.getFadeStep(), c.step) << c.chktime << " s at " << c.rate;
    }
}

TEST (VoiceGroup, ChokeTimeZeroSilencesFromTheFirstFadedSample)
{
    PreparedGroup g (8);
    g.group.getChokeTime().setValue (0.0);
    // Prepared a second time because the constructor already prepared the group with the default
    // choke time.
    g.group.prepare (512, 44100.0);
    auto* v = g.start (5);
    v->choke();
    // With a fade one sample long and a step of 1, a single rendered sample has to end the voice.
    g.render (1);
    EXPECT_EQ (g.group.getActiveVoiceCount(), 0);
}

TEST (VoiceGroup, VoicesAttributeIsWrittenAsStoredAndUsedClamped)
{
    struct Case
    {
        const char* xml;
        int limit;
        int stored;
    };
    // The first number is the limit in use, the second the one written back, so a load followed by
    // a save leaves -5 or 99999999 unchanged. A missing attribute reads as 8, not as the 64 that a
    // new group starts with. The text "lots" reads as 0, which acts as 1.
    const Case cases[] = {
        {R"(<voicegroup voices="64"/>)", 64, 64}, {R"(<voicegroup/>)", 8, 8},
        {R"(<voicegroup voices="-5"/>)", 1, -5},  {R"(<voicegroup voices="99999999"/>)", 128, 99999999},
        {R"(<voicegroup voices="lots"/>)", 1, 0},
    };

    for (const auto& c : cases)
    {
        auto element = GuardedReader::parseXml (juce::String (c.xml));
        ASSERT_NE (element, nullptr);

        VoiceGroup group;
        group.readXml (element.get(), XmlFlags::fullState, nullptr);
        group.prepare (512, 44100.0);
        EXPECT_EQ (group.getVoiceLimit(), c.limit) << c.xml;

        FakeSource source (group.getVoiceLimit());
        source.ensurePoolSize();
        // The pool is sized from the clamped limit: the stored 99999999 acts as 128 and gives 256
        // voices.
        EXPECT_EQ (source.getPoolSize(), 2 * c.limit) << c.xml;

        juce::XmlElement parent ("p");
        group.addToXml (&parent, XmlFlags::fullState);
        auto* written = parent.getChildByName ("voicegroup");
        ASSERT_NE (written, nullptr);
        // The fallback of -12345 matches no case, so an attribute that was not written cannot pass
        // by accident.
        EXPECT_EQ (written->getIntAttribute ("voices", -12345), c.stored) << c.xml;
    }
}

// A stored "chktime" outside 0..1 (or not a number) reaches the group unclamped by the
// parameter; the fade must still act as if it were clamped.
TEST (VoiceGroup, ChokeTimeReadFromAStateIsUsedClamped)
{
    struct Case
    {
        const char* value; // null: no chktime element
        int length;        // at 48 kHz
    };
    // Finite values are clamped: "7" and "1e300" act as 1 s, or 48000 samples, and "-3" acts as 0,
    // raised to one sample. "inf" and "nan" are not clamped but fall back to the default 0.01 s,
    // or 480 samples, just as a missing element does. "soon" reads as 0.
    const Case cases[] = {
        {"0.01", 480}, {"0", 1},     {"7", 48000}, {"-3", 1},      {"1e300", 48000},
        {"inf", 480},  {"nan", 480}, {"soon", 1},  {nullptr, 480},
    };

    for (const auto& c : cases)
    {
        juce::XmlElement element ("voicegroup");
        element.setAttribute ("voices", 8);
        if (c.value != nullptr)
        {
            auto* parameter = element.createNewChildElement ("parameter");
            parameter->setAttribute ("name", "chktime");
            parameter->setAttribute ("value", c.value);
        }
        // Gives the failure messages a text for the case whose value is a null pointer.
        const juce::String name (c.value != nullptr ? c.value : "none");

        VoiceGroup group;
        group.readXml (&element, XmlFlags::fullState, nullptr);
        group.prepare (512, 48000.0);
        EXPECT_EQ (group.getFadeLength(), c.length) << name;
        EXPECT_FLOAT_EQ (group.getFadeStep(), 1.0f / (float)c.length) << name;

        // A choked voice still finishes within the clamped fade.
        FakeSource source (8);
        source.ensurePoolSize();
        group.startVoiceOnNoteSlot (3, nullptr, source);
        auto* v = fake (group.getVoiceOnSlot (3));
        ASSERT_NE (v, nullptr) << name;
        v->choke();
        // Renders in blocks of the prepared size until the voice ends, or until 94 blocks, 48128
        // samples, have passed. That covers the longest allowed fade of 48000 samples, so a fade
        // that never ends fails the check below instead of hanging the test.
        for (int rendered = 0; rendered < 48000 && group.getActiveVoiceCount() > 0; rendered += 512)
            group.renderVoiceGroup (512, 0, noTransport(), true);
        EXPECT_EQ (group.getActiveVoiceCount(), 0) << name;
    }

    // A new group writes its default time.
    VoiceGroup fresh;
    juce::XmlElement parent ("p");
    fresh.addToXml (&parent, XmlFlags::fullState);
    auto* written = parent.getChildByName ("voicegroup");
    ASSERT_NE (written, nullptr);
    const juce::XmlElement* chktime = nullptr;
    // Parameters share one tag, so the choke time has to be found by its name attribute.
    for (auto* child : written->getChildWithTagNameIterator ("parameter"))
        if (child->getStringAttribute ("name") == "chktime")
            chktime = child;
    ASSERT_NE (chktime, nullptr);
    EXPECT_DOUBLE_EQ (chktime->getDoubleAttribute ("value"), 0.01);
}

TEST (VoiceGroup, NewGroupWritesItsDefaults)
{
    VoiceGroup group;
    juce::XmlElement parent ("p");
    group.addToXml (&parent, XmlFlags::fullState);
    auto* e = parent.getChildByName ("voicegroup");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getStringAttribute ("type"), "voicegroup");
    EXPECT_EQ (e->getIntAttribute ("voices"), 64);
    EXPECT_TRUE (e->hasAttribute ("id"));

    VoiceGroup back;
    // Starts from a value other than the default, so that a load which skipped the choke time
    // would leave 0.3 and fail.
    back.getChokeTime().setValue (0.3);
    back.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_DOUBLE_EQ (back.getChokeTime().getValue(), 0.01);
    EXPECT_EQ (back.getId(), group.getId());
    // The fullState flag passed to the load must not stay set on the group afterwards.
    EXPECT_EQ (back.getFlags(), XmlFlags::idle);
}

//==============================================================================
TEST (VoicePool, FillsToTwiceTheClampedLimitAtMost256)
{
    struct Case
    {
        int limit;
        bool fillable;
        int expected;
    };
    // The limit is capped at 128 before doubling, so 500 gives 256, not 1000. Zero and negative
    // limits give an empty pool here, whereas a group treats a limit of zero as one. A source that
    // cannot be filled stays empty whatever its limit.
    const Case cases[] = {{4, true, 8}, {128, true, 256}, {500, true, 256},
                          {0, true, 0}, {-3, true, 0},    {8, false, 0}};

    for (const auto& c : cases)
    {
        FakeSource source (c.limit);
        source.fillable = c.fillable;
        source.ensurePoolSize();
        EXPECT_EQ (source.getPoolSize(), c.expected) << c.limit;
        // made counts the voices created so far, so a repeated fill has to measure what the pool
        // already holds.
        source.ensurePoolSize();
        EXPECT_EQ (source.made, c.expected) << "a second fill makes nothing";
    }
}

TEST (VoicePool, NoteOnsAfterPrepareAndClearAllocateNothing)
{
    PreparedGroup g (8);
    g.source.clearVoices();
    g.source.ensurePoolSize();
    g.group.prepare (512, 44100.0);

    // Counting starts after the pool is filled and the group prepared, so allocations made there
    // do not count.
    AllocationCounter counter;
    // Plays 20 notes from a pool of 16 voices, so it also relies on voices returning: the second
    // render ends the release and frees the voice for a later note.
    for (int i = 0; i < 20; ++i)
    {
        g.group.startVoiceOnNoteSlot (i % 128, nullptr, g.source);
        g.render (512);
        g.group.releaseNoteSlot (i % 128);
        g.render (512);
    }
    g.group.chokeAll();
    g.render (512);
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (VoicePool, EmptyPoolDropsTheNoteCountsItAndTopsUp)
{
    VoiceGroup group;
    group.prepare (512, 44100.0);
    FakeSource source (2);
    source.fillable = false;

    group.startVoiceOnNoteSlot (10, nullptr, source);
    group.startVoiceOnNoteSlot (11, nullptr, source);
    EXPECT_EQ (group.getActiveVoiceCount(), 0);
    EXPECT_EQ (source.getNumMissedStarts(), 2);
    EXPECT_EQ (group.getVoiceOnSlot (10), nullptr);

    // A slot already held stays as it was when the next note finds no voice.
    source.fillable = true;
    // Makes 2 * 2 = 4 voices. Slot 10 and slots 20 to 22 use them up, so the second start on slot
    // 10 misses.
    source.ensurePoolSize();
    group.startVoiceOnNoteSlot (10, nullptr, source);
    auto* held = fake (group.getVoiceOnSlot (10));
    ASSERT_NE (held, nullptr);
    for (int s = 20; s < 23; ++s)
        group.startVoiceOnNoteSlot (s, nullptr, source);
    EXPECT_EQ (source.getNumFreeVoices(), 0);
    group.startVoiceOnNoteSlot (10, nullptr, source);
    EXPECT_EQ (group.getVoiceOnSlot (10), held);
    // The group has to obtain a new voice before it releases the one on the slot. In the other
    // order a missed start would also silence the held note. A releasedWith of -1 means that
    // release was not called.
    EXPECT_EQ (held->releasedWith, -1);
    EXPECT_EQ (source.getNumMissedStarts(), 3);

    // The top-up came through the notifier: the pool grows on the message thread.
    source.preferred = 4;
    EXPECT_TRUE (pumpUntil ([&] { return source.getPoolSize() == 8; }, 5000));
}

TEST (VoicePool, ClearedPoolRetiresPlayingVoicesAndDeletesThemOnceFinished)
{
    PreparedGroup g (8);
    auto* playing = g.start (1);
    g.start (2);
    g.group.releaseNoteSlot (2);
    // Releasing slot 2 does not take its voice out of the group; that needs a render. So both
    // voices are still out when the pool is cleared.
    ASSERT_EQ (g.group.getActiveVoiceCount(), 2);

    g.source.clearVoices();
    EXPECT_EQ (g.source.getPoolSize(), 0);
    EXPECT_EQ (g.source.getNumRetiredVoices(), 2);

    g.render (8); // the released voice finishes: it stays retired until the message thread deletes it
    EXPECT_EQ (g.group.getActiveVoiceCount(), 1);
    EXPECT_TRUE (pumpUntil ([&] { return g.source.getNumRetiredVoices() == 1; }, 5000));

    // The pointer is still valid because this voice has not finished. After the render and the
    // pump below it has been deleted and must not be used.
    playing->release (0);
    g.render (8);
    EXPECT_TRUE (pumpUntil ([&] { return g.source.getNumRetiredVoices() == 0; }, 5000));
    EXPECT_EQ (g.group.getActiveVoiceCount(), 0);
}

TEST (VoicePool, EveryFinishedVoiceIsResetAlsoWithoutSlot)
{
    PreparedGroup g (8);
    // A voice started this way holds no slot, so releaseNoteSlot cannot reach it and the test
    // finishes it directly.
    auto* slotless = fake (g.group.startVoice (g.source));
    ASSERT_NE (slotless, nullptr);
    EXPECT_FALSE (slotless->isOnNoteSlot());

    finishVoice (*slotless);
    // The reset has to happen exactly once, and must not depend on there being a slot to clear.
    EXPECT_EQ (slotless->resets, 1);
    EXPECT_FALSE (g.group.isVoiceActive (slotless));
    EXPECT_EQ (g.source.getNumFreeVoices(), g.source.getPoolSize());
}

TEST (VoicePool, OwnerIsRetainedWhileAVoiceIsOut)
{
    struct Owner : DeferredDeletable
    {
    } owner;

    VoiceGroup group;
    group.prepare (512, 44100.0);
    {
        FakeSource source (4, &owner);
        source.ensurePoolSize();
        // Filling the pool does not mark the owner as used; the hold begins when a voice is taken
        // out.
        EXPECT_FALSE (owner.isUsedByAudio());

        group.startVoiceOnNoteSlot (3, nullptr, source);
        group.startVoiceOnNoteSlot (4, nullptr, source);
        EXPECT_TRUE (owner.isUsedByAudio());

        group.releaseNoteSlot (3);
        group.renderVoiceGroup (4, 0, noTransport(), true);
        // The voice of slot 3 has finished, but the one on slot 4 is still out, so the first
        // return must not drop the hold.
        EXPECT_TRUE (owner.isUsedByAudio());

        source.clearVoices(); // a retired voice still holds the owner
        EXPECT_TRUE (owner.isUsedByAudio());
        group.releaseNoteSlot (4);
        group.renderVoiceGroup (4, 0, noTransport(), true);
        // No messages are pumped here, so the hold has to end when the last voice finishes, not
        // when the retired voice is deleted.
        EXPECT_FALSE (owner.isUsedByAudio());
    }
}

TEST (VoicePool, SourceDestroyedMidNoteTakesItsVoicesOutOfTheGroup)
{
    VoiceGroup group;
    group.prepare (512, 44100.0);
    {
        FakeSource source (4);
        source.ensurePoolSize();
        group.startVoiceOnNoteSlot (3, nullptr, source);
        // Leaves two kinds of playing voice: the one on slot 3 is retired, while the one on slot 5
        // comes from the refilled pool. The source's destructor has to remove both from the group.
        source.clearVoices();
        group.startVoiceOnNoteSlot (4, nullptr, source); // misses: the pool is empty
        source.ensurePoolSize();
        group.startVoiceOnNoteSlot (5, nullptr, source);
        EXPECT_EQ (group.getActiveVoiceCount(), 2);
    }
    EXPECT_EQ (group.getActiveVoiceCount(), 0);
    EXPECT_EQ (group.getVoiceOnSlot (3), nullptr);
    EXPECT_EQ (group.getVoiceOnSlot (5), nullptr);
    // Renders once more after the source is gone; a pointer to one of its voices left in the group
    // would be used here.
    group.renderVoiceGroup (64, 0, noTransport(), true);
}

TEST (VoiceGroup, ReleaseResourcesReturnsEveryVoiceAndPrepareClearsSlots)
{
    PreparedGroup g (8);
    for (int s = 0; s < 5; ++s)
        g.start (s);

    g.group.releaseResources();
    EXPECT_EQ (g.group.getActiveVoiceCount(), 0);
    // The limit in use drops to 0 while the stored number stays, so the prepare below brings back
    // 8 without another setVoiceLimit.
    EXPECT_EQ (g.group.getVoiceLimit(), 0);
    EXPECT_EQ (g.source.getNumFreeVoices(), g.source.getPoolSize());

    g.group.prepare (512, 44100.0);
    for (int s = 0; s < 128; ++s)
        EXPECT_EQ (g.group.getVoiceOnSlot (s), nullptr);
    EXPECT_EQ (g.group.getVoiceLimit(), 8);
}

TEST (VoiceGroup, ReleaseResourcesGivesBackTheChokeTimeSamples)
{
    PreparedGroup g (8);
    // A reference to the parameter's own buffer, so the checks below see the same object after it
    // has been emptied and grown again.
    auto& samples = g.group.getChokeTime().buffer;
    samples.ensure (4096);
    ASSERT_GE (samples.capacity, 4096);

    g.start (1);
    g.group.releaseResources();
    EXPECT_EQ (samples.capacity, 0);
    EXPECT_EQ (samples.size, 0);
    EXPECT_EQ (samples.data, nullptr);
    EXPECT_EQ (samples.storage, nullptr);

    // Emptied twice and prepared again, the group still plays and fades.
    g.group.releaseResources();
    g.group.prepare (512, 48000.0);
    // The default 0.01 s at 48000 again gives 480, so the fade does not depend on the buffer that
    // was given back.
    EXPECT_EQ (g.group.getFadeLength(), 480);
    EXPECT_NE (g.start (2), nullptr);
    samples.ensure (64);
    EXPECT_GE (samples.capacity, 64);
}

TEST (VoiceGroup, DestroyedGroupFinishesItsVoices)
{
    FakeSource source (8);
    source.ensurePoolSize();
    {
        // The group dies before the source here. Its destructor has to hand both voices back,
        // without any render, while the pool still exists.
        VoiceGroup group;
        group.prepare (512, 44100.0);
        group.startVoiceOnNoteSlot (1, nullptr, source);
        group.startVoiceOnNoteSlot (2, nullptr, source);
        EXPECT_EQ (source.getNumFreeVoices(), source.getPoolSize() - 2);
    }
    EXPECT_EQ (source.getNumFreeVoices(), source.getPoolSize());
}

TEST (VoiceGroup, LockIsHeldWhileChokingAll)
{
    PreparedGroup g (8);
    std::vector<bool> othersEntered;
    for (int s = 0; s < 3; ++s)
    {
        auto* v = g.start (s);
        v->onChoke = [&]
        {
            bool entered = false;
            // The attempt has to come from a second thread, because a re-entrant lock such as
            // juce::CriticalSection would let the choking thread in again. tryEnter is needed as
            // well: a blocking enter would wait for the choking thread, which is itself waiting in
            // join.
            std::thread other (
                [&]
                {
                    entered = g.group.getLock().tryEnter();
                    if (entered)
                        g.group.getLock().exit();
                });
            other.join();
            othersEntered.push_back (entered);
        };
    }

    g.group.chokeAll();
    // Comparing the whole vector also proves that the callback ran three times, once per voice.
    EXPECT_EQ (othersEntered, std::vector<bool> (3, false));
}

TEST (VoiceGroup, ChokeDuringStartDelayFinishesAtOnce)
{
    PreparedGroup g (8);
    auto* v = g.start (9);
    // The whole delay of 100 is still to come, so the voice has made no sound that would need a
    // fade. It has to leave the group and its slot without a render.
    v->setDelay (100, 100);
    g.group.chokeAll();
    EXPECT_FALSE (g.group.isVoiceActive (v));
    EXPECT_EQ (g.group.getVoiceOnSlot (9), nullptr);
}

TEST (VoiceGroup, StartsBeyondTheActiveCapacityStartNone)
{
    VoiceGroup group;
    group.setVoiceLimit (128, false);
    group.prepare (512, 44100.0);
    std::vector<std::unique_ptr<FakeSource>> sources;
    // Five pools of 256 offer 1280 voices. The test needs that to exceed
    // VoiceGroup::maxActiveVoices, so raising that constant may call for more sources.
    for (int i = 0; i < 5; ++i)
    {
        sources.push_back (std::make_unique<FakeSource> (128));
        sources.back()->ensurePoolSize();
    }

    // Voices without a slot are never choked, so they pile up to the capacity.
    AllocationCounter counter;
    // Starts past the capacity have to return null without growing the active list, which the
    // allocation count confirms.
    int started = 0;
    for (auto& s : sources)
        for (int i = 0; i < 256; ++i)
            started += group.startVoice (*s) != nullptr ? 1 : 0;

    EXPECT_EQ (started, VoiceGroup::maxActiveVoices);
    EXPECT_EQ (group.getActiveVoiceCount(), VoiceGroup::maxActiveVoices);
    EXPECT_EQ (counter.getCount(), 0);
}

//==============================================================================
TEST (VoiceGroups, OnlyAudibleGroupsRenderAndMutedOnesFreeze)
{
    VoiceGroups groups;
    // Without XML the list makes a default group, owned by the list.
    auto* a = dynamic_cast<VoiceGroup*> (groups.createItemFromXml (nullptr, nullptr, XmlFlags::fullState));
    auto* b = dynamic_cast<VoiceGroup*> (groups.createItemFromXml (nullptr, nullptr, XmlFlags::fullState));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    groups.prepare (64, 44100.0);

    FakeSource source (8);
    source.ensurePoolSize();
    a->startVoiceOnNoteSlot (1, nullptr, source);
    b->startVoiceOnNoteSlot (1, nullptr, source);
    auto* va = fake (a->getVoiceOnSlot (1));
    auto* vb = fake (b->getVoiceOnSlot (1));

    groups.renderVoiceGroups (0, 16, noTransport(), true);
    EXPECT_EQ (va->renders, 1);
    EXPECT_EQ (vb->renders, 1);
    EXPECT_TRUE (groups.anyVoiceActive());

    a->setMuted (true);
    // Applies the mute change at once instead of waiting for the message loop; the same call is
    // needed after each change below.
    groups.getMuteSoloSet().handleAsyncUpdate();
    groups.renderVoiceGroups (0, 16, noTransport(), true);
    // The count staying at 1 shows that a muted group's voice is not advanced at all, rather than
    // rendered silently.
    EXPECT_EQ (va->renders, 1);
    EXPECT_EQ (vb->renders, 2);

    // Group a is unmuted in the same step, so the solo on b is what keeps a from rendering.
    b->setSoloed (true);
    a->setMuted (false);
    groups.getMuteSoloSet().handleAsyncUpdate();
    groups.renderVoiceGroups (0, 16, noTransport(), true);
    EXPECT_EQ (va->renders, 1);
    EXPECT_EQ (vb->renders, 3);
}

TEST (VoiceGroups, WritesGroupsWithoutSelectionAndRefillsToOne)
{
    VoiceGroups groups;
    groups.ensureMinimumItems();
    EXPECT_EQ (groups.size(), 1);
    groups.getTypedItems()[0]->setVoiceLimit (12, false);

    juce::XmlElement parent ("p");
    groups.addToXml (&parent, XmlFlags::fullState);
    auto* e = parent.getChildByName ("voicegroups");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getStringAttribute ("type"), "voicegroups");
    // The list writes a single child, the group, with no extra element for a selection.
    EXPECT_EQ (childTags (*e), juce::StringArray ("voicegroup"));

    VoiceGroups back;
    back.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    ASSERT_EQ (back.size(), 1);
    // Reads the stored number, since this list has not been prepared.
    EXPECT_EQ (back.getTypedItems()[0]->getNumVoices(), 12);

    auto empty = GuardedReader::parseXml (juce::String ("<p><voicegroups/></p>"));
    back.loadFromXml (empty.get(), XmlFlags::fullState, nullptr);
    // A state may hold an empty list, so the minimum of one group has to be restored after
    // loading.
    back.ensureMinimumItems();
    EXPECT_EQ (back.size(), 1);
}

TEST (VoiceGroups, DroppedGroupIsCopiedWithAltElseMovedToTheEnd)
{
    struct Case
    {
        bool alt;
        juce::StringArray expected;
    };
    // Group a is dropped on its own list. Without alt it moves behind b; with alt it stays and a
    // renamed copy is added at the end.
    const Case cases[] = {{false, {"b", "a"}}, {true, {"a", "b", "a copy"}}};

    for (const auto& c : cases)
    {
        VoiceGroups groups;
        OrboHistory history;
        for (auto* name : {"a", "b"})
            groups.createItemFromXml (nullptr, nullptr, XmlFlags::fullState)->setName (name, false);
        auto* a = groups.getTypedItems()[0];

        TestPayload drag (a, &history);
        // Held in a named variable so that the keys stay overridden until the end of this pass; a
        // temporary would end before the drop.
        const HeldModifiers::Override keys ({false, false, c.alt, false});
        ASSERT_TRUE (groups.canLoadDroppedPresets (&drag));
        groups.loadDroppedPresets (0, 0, &drag);

        juce::StringArray names;
        for (auto* g : groups.getTypedItems())
            names.add (g->getName());
        EXPECT_EQ (names, c.expected) << c.alt;
        // The number of active items has to match too, so a move must not leave a second entry
        // behind.
        EXPECT_EQ (groups.getActiveItems().size(), c.expected.size());
    }
}
