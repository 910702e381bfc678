/*
 * Checks what processConnections() leaves in a connection's buffer and value for one block.
 * Depending on block rate, lag, poly and voice-constant, a connection passes on the source's
 * buffer untouched, fills its own buffer, or only advances its value. The tests set up the routing
 * first, then fill the source's buffers or the connection's value, process a block and compare
 * numbers. Most run at 88.2 kHz with speed 1, where the lag covers half of the remaining distance
 * with each sample, so results can be worked out by hand. Two tests leave a lag change undelivered
 * to cover the time before rerouting, and one shows that prepared processing allocates nothing.
 */
#include "AllocationCounter.h"
#include "ModulationTestTypes.h"

#include <gtest/gtest.h>

namespace
{
struct ModulationProcessingTest : ::testing::Test
{
    // Sets the lag and then re-evaluates directly, since a speed change alone would alter the
    // routing only with its change message. Callers can therefore process a block straight away.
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
        // Room must be ensured before the write, as data has to hold at least n values.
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
    // Even a lag that follows at once goes through the own buffer; it is the speed above 0 that
    // decides the routing, not whether the signal differs.
    ASSERT_EQ (follow->getOutput(), &follow->getOwnBuffer());
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ (follow->getOutput()->data[i], 0.1 * (i + 1));

    // At 88.2 kHz a block-rate value x is approached by halves, and value ends at the last sample.
    auto* host = rig.lfos.addLfo();
    host->setBlockRate (true);
    auto other = rig.makeParameter ("other");
    auto* c = connect (*host, *other, 1.0, 88200.0);
    // The approach is the share of the remaining distance covered per sample. Starting from 0
    // towards x this gives 0.5x, then 0.5x + 0.25x = 0.75x, then 0.875x.
    EXPECT_EQ (c->getLag().approach, 0.5);
    // A block-rate source has no sample buffer to read here, so the target of the lag is placed in
    // value.
    c->value = 0.8f;
    host->processConnections (3);
    // 0.8f widened to double is not the same number as 0.8, so the expected results must start
    // from the float.
    const auto x = static_cast<double> (0.8f);
    ASSERT_EQ (c->getOutput()->size, 3);
    EXPECT_DOUBLE_EQ (c->getOutput()->data[0], 0.5 * x);
    EXPECT_DOUBLE_EQ (c->getOutput()->data[1], 0.75 * x);
    EXPECT_DOUBLE_EQ (c->getOutput()->data[2], 0.875 * x);
    // After the block, value holds the lag's last output, rounded to float, and no longer the
    // input. It has to be written again before the next block.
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
    // Voice-constant connections are read as a single value per block, so the lag advances value
    // by the length of the block and fills no buffer.
    c->setVoiceConstant (true);

    c->value = 1.0f;
    // Two samples of halving towards 1 give 0.5 and then 0.75.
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

    // Two different values in a row: a buffer filled only once would still hold 0.25 in the second
    // round.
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
    // Poly is switched on after the lag was set, and from then on the lag no longer applies to
    // this connection.
    poly->setPoly (true);

    // Different contents in the two buffers let a mix-up or an overwrite show.
    fill (lfo->buffer, 8, 0.3);
    fill (lfo->polyBuffer, 8, 0.6);
    lfo->processConnections (8);

    EXPECT_EQ (plain->getOutput(), &lfo->buffer);
    EXPECT_EQ (poly->getOutput(), &lfo->polyBuffer);
    EXPECT_EQ (plain->getOwnBuffer().size, 0);
    EXPECT_EQ (poly->getOwnBuffer().size, 0);
    EXPECT_EQ (lfo->polyBuffer.data[7], 0.6);
    // Both count as processed although nothing was computed for them, so readers can take the
    // source's buffer as it is.
    EXPECT_TRUE (plain->wasProcessed() && poly->wasProcessed());
}

TEST_F (ModulationProcessingTest, LagNeverWritesIntoTheSourceBufferBeforeRerouting)
{
    auto* lfo = rig.lfos.addLfo();
    auto target = rig.makeParameter();
    // Created directly rather than through connect(), whose re-evaluation would already move the
    // output to the own buffer and hide the state under test.
    auto* c = target->createConnection (lfo, 0, nullptr);
    c->getLag().setSampleRate (88200.0);

    // The coefficients change at once; the routing follows only with the change message.
    c->getLag().speed.setValue (1.0);
    ASSERT_EQ (c->getOutput(), &lfo->buffer);

    // A lag starting from 0 would write 0.5 as its first sample, so any smoothing done in place
    // would be seen in a buffer full of ones.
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
    // Prepares the list while it is still empty; the sources are prepared once more below, when
    // their connections exist.
    rig.list.prepare (blockSize, 48000.0);

    auto* lfo = rig.lfos.addLfo();
    auto* host = rig.lfos.addLfo();
    host->setBlockRate (true);

    std::vector<std::unique_ptr<SimpleParameter>> targets;
    // Keeps the target alive in the vector and sets the speed before the flags. Together the calls
    // below cover plain, lagged, voice-constant, poly and block-rate connections.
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
    // Delivers the speed changes now, so that routing is settled before buffers are prepared and
    // allocations are counted.
    pumpMessages();

    for (auto* s : {lfo, host, follower})
        s->prepare (blockSize, 48000.0);

    EXPECT_EQ (neverProcessed->getOwnBuffer().size, 0);
    // Capacity without content: size 0 and a last index of -1 mark the buffer as empty for
    // readers.
    EXPECT_EQ (neverProcessed->getOwnBuffer().lastIndex, -1.0f);
    EXPECT_GE (neverProcessed->getOwnBuffer().capacity, blockSize);

    // Address and capacity of a buffer's storage before processing. The pointer to the buffer
    // stays valid because no source or connection is removed before the comparison.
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
        // Lives only around the processing loop, so the vectors and strings of the set-up are not
        // counted.
        AllocationCounter counter;
        // Several blocks, so that memory taken only after the first one is noticed too.
        for (int block = 0; block < 3; ++block)
        {
            rig.lfos.prepareBuffers (blockSize);
            // Set for each block, because the lag leaves its own state in value.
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
    // processConnections() was not called on the follower, so its connection stays empty through
    // all blocks.
    EXPECT_EQ (neverProcessed->getOwnBuffer().size, 0);
}

// Every kind of connection on the same two sources in one block: each gets what its own kind
// gives, whatever the others around it are, including those whose routing has not yet followed
// a lag switched on or off (the change message has not arrived).
TEST_F (ModulationProcessingTest, EveryKindOfConnectionGetsItsOwnResultInOneBlock)
{
    enum Reads
    {
        sourceBuffer, // output is the source's buffer, the own buffer is never written
        ownBuffer,    // output is the own buffer, holding expected
        nothing       // output is the own buffer, never filled: readers skip it
    };

    // One connection with its settings and what a reader must find after a block of three samples.
    struct Row
    {
        const char* name;
        bool blockRate;
        double speed;      // at 88.2 kHz: 1 gives k = 0.5
        double speedAfter; // set without delivering the change message; -1 for none
        bool voiceConstant;
        bool poly;
        Reads reads;
        std::vector<double> expected;
        // Compared exactly. It differs from the input only where the lag runs on value, as for
        // voice-constant and block-rate connections.
        float expectedValue;
    };

    // The source writes 0.8, 0.4, 0.2; a block-rate connection's value is 0.8f, a voice-constant one's 1.
    const double x = static_cast<double> (0.8f);
    // With k = 0.5 from 0, the lagged mono row turns 0.8, 0.4, 0.2 into 0.4, then 0.4 + 0.5 * 0 =
    // 0.4, then 0.4 + 0.5 * (0.2 - 0.4) = 0.3. A voice-constant value heading for 1 reaches 0.5,
    // 0.75, 0.875. Rows not yet rerouted keep the old output, but the lag coefficients already
    // count.
    const std::vector<Row> rows = {
        {"plain mono", false, 0.0, -1, false, false, sourceBuffer, {}, 0.8f},
        {"plain poly", false, 0.0, -1, false, true, sourceBuffer, {}, 0.8f},
        {"lagged poly", false, 1.0, -1, false, true, sourceBuffer, {}, 0.8f},
        {"lagged mono", false, 1.0, -1, false, false, ownBuffer, {0.4, 0.4, 0.3}, 0.8f},
        {"lagged voice-constant", false, 1.0, -1, true, false, nothing, {}, 0.875f},
        {"plain voice-constant", false, 0.0, -1, true, false, sourceBuffer, {}, 1.0f},
        {"lag switched on, not rerouted", false, 0.0, 1.0, false, false, sourceBuffer, {}, 0.8f},
        {"lag switched off, not rerouted", false, 1.0, 0.0, false, false, nothing, {}, 0.8f},
        {"voice-constant, lag switched on, not rerouted",
         false,
         0.0,
         1.0,
         true,
         false,
         sourceBuffer,
         {},
         0.875f},
        {"block-rate plain", true, 0.0, -1, false, false, ownBuffer, {x, x, x}, 0.8f},
        {"block-rate lagged",
         true,
         1.0,
         -1,
         false,
         false,
         ownBuffer,
         {0.5 * x, 0.75 * x, 0.875 * x},
         static_cast<float> (0.875 * x)},
        {"block-rate lag switched off, not rerouted",
         true,
         1.0,
         0.0,
         false,
         false,
         ownBuffer,
         {x, x, x},
         0.8f},
    };

    auto* lfo = rig.lfos.addLfo();
    auto* host = rig.lfos.addLfo();
    host->setBlockRate (true);

    std::vector<std::unique_ptr<SimpleParameter>> targets;
    std::vector<ModulationConnection*> connections;
    for (const auto& row : rows)
    {
        targets.push_back (rig.makeParameter (row.name));
        auto* c = connect (row.blockRate ? *host : *lfo, *targets.back(), row.speed, 88200.0);
        c->setPoly (row.poly);
        c->setVoiceConstant (row.voiceConstant);
        // Written after the routing is set, as the input of this one block.
        c->value = row.voiceConstant ? 1.0f : 0.8f;
        connections.push_back (c);
    }

    // The change messages of the switches are not delivered before the block.
    pumpMessages();
    // Switching comes after the pump, so these changes are still pending when the block runs. The
    // test is for at least 0 because 0 is a real setting that turns the lag off.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].speedAfter >= 0.0)
            connections[i]->getLag().speed.setValue (rows[i].speedAfter);

    // Both buffers get the same samples, so poly rows are told from mono rows by the address of
    // their output.
    for (auto* b : {&lfo->buffer, &lfo->polyBuffer})
    {
        b->ensure (3);
        b->data[0] = 0.8;
        b->data[1] = 0.4;
        b->data[2] = 0.2;
    }
    // All rows of a source go through in a single call, so a result leaking from one connection
    // into another would show.
    lfo->processConnections (3);
    host->processConnections (3);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto* c = connections[i];
        SCOPED_TRACE (row.name);

        EXPECT_TRUE (c->wasProcessed());
        EXPECT_EQ (c->value, row.expectedValue);

        switch (row.reads)
        {
            case sourceBuffer:
                EXPECT_EQ (c->getOutput(), row.poly ? &lfo->polyBuffer : &lfo->buffer);
                EXPECT_EQ (c->getOwnBuffer().size, 0);
                // The last sample is still the source's own, even though lagged connections were
                // processed from the same buffer.
                EXPECT_EQ (lfo->buffer.data[2], 0.2);
                break;
            case nothing:
                if (!row.voiceConstant)
                    EXPECT_EQ (c->getOutput(), &c->getOwnBuffer());
                // Size 0 is what tells a reader to skip the connection rather than read samples of
                // an earlier block.
                EXPECT_EQ (c->getOwnBuffer().size, 0);
                break;
            case ownBuffer:
                ASSERT_EQ (c->getOutput(), &c->getOwnBuffer());
                ASSERT_EQ (c->getOutput()->size, 3);
                for (int k = 0; k < 3; ++k)
                    EXPECT_DOUBLE_EQ (c->getOutput()->data[k], row.expected[(size_t)k]) << k;
                break;
        }
    }
}
