#include "AllocationCounter.h"
#include "ModulationTestTypes.h"

#include <gtest/gtest.h>

namespace
{
struct ModulationProcessingTest : ::testing::Test
{
    ModulationConnection* connect (TestSource& source, ModulationTarget& target, double speed, double rate)
    {
        auto* c = target.createConnection (&source, 0, nullptr);
        c->getLag().setSampleRate (rate);
        c->getLag().speed.setValue (speed);
        c->reevaluate();
        return c;
    }

    static void fill (ModulationBuffer& b, int n, double v)
    {
        b.ensure (n);
        std::fill (b.data, b.data + n, v);
    }

    ModulationRig rig;
};
} // namespace

TEST_F (ModulationProcessingTest, LagNumbers)
{
    auto target = rig.makeParameter();

    // Speed 1 at 44.1 kHz follows at once.
    auto* lfo = rig.lfos.addLfo();
    auto* follow = connect (*lfo, *target, 1.0, 44100.0);
    lfo->buffer.ensure (4);
    for (int i = 0; i < 4; ++i)
        lfo->buffer.data[i] = 0.1 * (i + 1);
    lfo->processConnections (4);
    ASSERT_EQ (follow->getOutput(), &follow->getOwnBuffer());
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ (follow->getOutput()->data[i], 0.1 * (i + 1));

    // At 88.2 kHz a block-rate value x is approached by halves, and value ends at the last sample.
    auto* host = rig.lfos.addLfo();
    host->setBlockRate (true);
    auto other = rig.makeParameter ("other");
    auto* c = connect (*host, *other, 1.0, 88200.0);
    EXPECT_EQ (c->getLag().approach, 0.5);
    c->value = 0.8f;
    host->processConnections (3);
    const auto x = static_cast<double> (0.8f);
    ASSERT_EQ (c->getOutput()->size, 3);
    EXPECT_DOUBLE_EQ (c->getOutput()->data[0], 0.5 * x);
    EXPECT_DOUBLE_EQ (c->getOutput()->data[1], 0.75 * x);
    EXPECT_DOUBLE_EQ (c->getOutput()->data[2], 0.875 * x);
    EXPECT_EQ (c->value, static_cast<float> (0.875 * x));
    EXPECT_TRUE (c->wasProcessed());

    // An empty block changes no buffer and only stores the state.
    host->processConnections (0);
    EXPECT_EQ (c->getOutput()->size, 3);
    EXPECT_EQ (c->value, static_cast<float> (0.875 * x));
}

TEST_F (ModulationProcessingTest, VoiceConstantLagRunsOnTheValue)
{
    auto* lfo = rig.lfos.addLfo();
    auto target = rig.makeParameter();
    auto* c = connect (*lfo, *target, 1.0, 88200.0);
    c->setVoiceConstant (true);

    c->value = 1.0f;
    lfo->processConnections (2);
    EXPECT_FLOAT_EQ (c->value, 0.75f);
    EXPECT_EQ (c->getOwnBuffer().size, 0);
}

TEST_F (ModulationProcessingTest, BlockRateWithoutLagFillsItsOwnBufferEveryBlock)
{
    auto* host = rig.lfos.addLfo();
    host->setBlockRate (true);
    auto target = rig.makeParameter();
    auto* c = connect (*host, *target, 0.0, 44100.0);

    for (float v : {0.25f, -0.5f})
    {
        c->value = v;
        host->processConnections (16);
        ASSERT_EQ (c->getOutput(), &c->getOwnBuffer());
        ASSERT_EQ (c->getOutput()->size, 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (c->getOutput()->data[i], static_cast<double> (v));
    }
}

TEST_F (ModulationProcessingTest, PlainAndPolyConnectionsLeaveBuffersAlone)
{
    auto* lfo = rig.lfos.addLfo();
    auto target = rig.makeParameter();
    auto* plain = connect (*lfo, *target, 0.0, 44100.0);

    auto other = rig.makeParameter ("other");
    auto* poly = connect (*lfo, *other, 0.5, 44100.0);
    poly->setPoly (true);

    fill (lfo->buffer, 8, 0.3);
    fill (lfo->polyBuffer, 8, 0.6);
    lfo->processConnections (8);

    EXPECT_EQ (plain->getOutput(), &lfo->buffer);
    EXPECT_EQ (poly->getOutput(), &lfo->polyBuffer);
    EXPECT_EQ (plain->getOwnBuffer().size, 0);
    EXPECT_EQ (poly->getOwnBuffer().size, 0);
    EXPECT_EQ (lfo->polyBuffer.data[7], 0.6);
    EXPECT_TRUE (plain->wasProcessed() && poly->wasProcessed());
}

TEST_F (ModulationProcessingTest, LagNeverWritesIntoTheSourceBufferBeforeRerouting)
{
    auto* lfo = rig.lfos.addLfo();
    auto target = rig.makeParameter();
    auto* c = target->createConnection (lfo, 0, nullptr);
    c->getLag().setSampleRate (88200.0);

    // The coefficients change at once; the routing follows only with the change message.
    c->getLag().speed.setValue (1.0);
    ASSERT_EQ (c->getOutput(), &lfo->buffer);

    fill (lfo->buffer, 4, 1.0);
    lfo->processConnections (4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (lfo->buffer.data[i], 1.0);

    pumpMessages();
    EXPECT_EQ (c->getOutput(), &c->getOwnBuffer());
}

TEST_F (ModulationProcessingTest, PreparedProcessingAllocatesNothing)
{
    constexpr int blockSize = 256;
    rig.list.prepare (blockSize, 48000.0);

    auto* lfo = rig.lfos.addLfo();
    auto* host = rig.lfos.addLfo();
    host->setBlockRate (true);

    std::vector<std::unique_ptr<SimpleParameter>> targets;
    auto add = [&] (TestSource& s, double speed, bool vc, bool polyFlag)
    {
        targets.push_back (rig.makeParameter ("p" + juce::String ((int)targets.size())));
        auto* c = targets.back()->createConnection (&s, 0, nullptr);
        c->getLag().speed.setValue (speed);
        c->setVoiceConstant (vc);
        c->setPoly (polyFlag);
        return c;
    };

    add (*lfo, 0.0, false, false);
    add (*lfo, 0.3, false, false);
    add (*lfo, 0.3, true, false);
    add (*lfo, 0.3, false, true);
    add (*host, 0.0, false, false);
    auto* laggedBlockRate = add (*host, 0.3, false, false);

    // A follower's connection is prepared but never processed: it reads as empty.
    auto* follower = rig.lfos.addLfo();
    auto* neverProcessed = add (*follower, 0.3, false, false);
    pumpMessages();

    for (auto* s : {lfo, host, follower})
        s->prepare (blockSize, 48000.0);

    EXPECT_EQ (neverProcessed->getOwnBuffer().size, 0);
    EXPECT_EQ (neverProcessed->getOwnBuffer().lastIndex, -1.0f);
    EXPECT_GE (neverProcessed->getOwnBuffer().capacity, blockSize);

    struct Snapshot
    {
        const ModulationBuffer* b;
        const double* storage;
        int capacity;
    };
    std::vector<Snapshot> before;
    auto remember = [&] (const ModulationBuffer& b) { before.push_back ({&b, b.storage, b.capacity}); };
    remember (lfo->buffer);
    remember (lfo->polyBuffer);
    remember (host->buffer);
    for (auto* c : rig.list.getTypedItems())
        remember (c->getOwnBuffer());

    {
        AllocationCounter counter;
        for (int block = 0; block < 3; ++block)
        {
            rig.lfos.prepareBuffers (blockSize);
            laggedBlockRate->value = 0.5f;
            lfo->processConnections (blockSize);
            host->processConnections (blockSize);
        }
        EXPECT_EQ (counter.getCount(), 0);
    }

    for (const auto& s : before)
    {
        EXPECT_EQ (s.b->storage, s.storage);
        EXPECT_EQ (s.b->capacity, s.capacity);
    }

    EXPECT_EQ (laggedBlockRate->getOutput()->size, blockSize);
    EXPECT_EQ (neverProcessed->getOwnBuffer().size, 0);
}
