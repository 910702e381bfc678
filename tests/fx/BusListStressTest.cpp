#include "AllocationCounter.h"
#include "BusRenderThread.h"
#include "BusTestTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <thread>

namespace
{
constexpr int frames = 64;
constexpr double rate = 48000.0;
constexpr int polyphase = MultiOverSampler::polyphaseMode;
constexpr int linear = MultiOverSampler::linearPhaseMode;

// What the message thread last set for one bus.
struct Edits
{
    bool muted = false;
    bool soloed = false;
    bool chainOn = true;
    int ratio = 0;
    int mode = linear;
    double sendGain = 0.0;
    bool sendActive = true; // a new send stays active (and silent) until its gain changes

    // The reported round trip of the one element: linear phase 48, polyphase x2 3 and x4 5.
    int latency() const
    {
        if (ratio == 0)
            return 0;
        return mode == linear ? 48 : (ratio == 1 ? 3 : 5);
    }
};

// Delays its dry copy by a millisecond of the processing rate, as a look-ahead unit does, so an
// oversampling change also resizes the dry ring the render runs through.
class LookAheadElement : public CurveElement
{
public:
    LookAheadElement() { getDry().setValue (0.5); }
    void processingRateChanged (double rate) override { extraLatency = (int)(0.001 * rate); }
};

Send* sendTo (Bus& pad, Bus* bus)
{
    for (auto* s : pad.getSends().getTypedItems())
        if (s->getTargetBus() == bus)
            return s;
    return nullptr;
}

MultiFXChainElement& elementOf (Bus& bus)
{
    return *bus.getTypedItems().getFirst();
}
} // namespace

// The message thread adds and trashes busses, mutes and solos them, sets send gains, switches
// chains and changes an element's oversampling while blocks render; afterwards everything the
// render reads holds the last edits, and the render never allocated.
TEST (BusListStress, editsUnderTheCallbackLockLeaveTheLastStateWhileBlocksRender)
{
    juce::CriticalSection callbackLock;
    OrboHistory history;
    TestBusList list;
    list.setCallbackLock (&callbackLock);
    list.setNumOutputPairs (16);
    list.effectChoice = [] { return new LookAheadElement(); };

    auto pad = makePadBus (list);
    list.prepare (frames, rate);
    pad->prepare (frames, rate);

    std::map<Bus*, Edits> edits;
    for (int i = 0; i < 3; ++i)
        edits[list.addBus()] = {};

    std::mt19937 random (24);
    const auto pick = [&]
    {
        auto it = edits.begin();
        std::advance (it, (long)(random() % edits.size()));
        return it;
    };

    BusRenderThread audio (callbackLock, list, *pad, frames);
    const auto deadline = juce::Time::getMillisecondCounter() + 800;
    int done = 0;

    for (; done < 2000 && juce::Time::getMillisecondCounter() < deadline; ++done)
    {
        auto it = pick();
        Bus& bus = *it->first;
        Edits& e = it->second;

        switch (random() % 8)
        {
            case 0:
                if (edits.size() < 6)
                    edits[list.addBus()] = {};
                break;
            case 1:
                if (edits.size() > 1)
                {
                    history.beginNewTransaction();
                    bus.removeToTrash (&history);
                    edits.erase (it);
                }
                break;
            case 2:
                e.muted = !e.muted;
                bus.setMuted (e.muted);
                break;
            case 3:
                e.soloed = random() % 4 == 0;
                bus.setSoloed (e.soloed);
                break;
            case 4:
            {
                const double gain = (double)(random() % 3) * 0.5;
                if (gain != e.sendGain)
                    e.sendActive = gain != 0.0;
                e.sendGain = gain;

                if (auto* send = sendTo (*pad, &bus))
                    send->getGain().setValue (gain);
                else
                    ADD_FAILURE() << "no send to " << bus.getName();
                break;
            }
            case 5:
                e.chainOn = !e.chainOn;
                bus.setChainEnabled (e.chainOn);
                break;
            default:
                e.ratio = (int)(random() % 3);
                e.mode = random() % 2 == 0 ? polyphase : linear;
                elementOf (bus).getRealtimeOverSampler().getType().setValue (e.mode);
                elementOf (bus).getRealtimeOverSampler().getRatio().setValue (e.ratio);
                break;
        }

        // Every edit meets a block, and the change messages of the last ones arrive.
        ASSERT_TRUE (audio.waitForNextBlock()) << "the render stalled after edit " << done;
        pumpMessages (1);
    }

    // The last edit changes a latency, which only the element's own report can bring to the list.
    {
        auto& [bus, e] = *pick();
        const int before = e.latency();
        e.ratio = e.ratio == 2 && e.mode == polyphase ? 1 : 2;
        e.mode = polyphase;
        ASSERT_NE (e.latency(), before);
        elementOf (*bus).getRealtimeOverSampler().getType().setValue (e.mode);
        elementOf (*bus).getRealtimeOverSampler().getRatio().setValue (e.ratio);
        ASSERT_TRUE (audio.waitForNextBlock());
    }

    audio.stop();
    EXPECT_GT (done, 50);
    EXPECT_GT (audio.getBlocks(), done);
    EXPECT_EQ (audio.getAllocations(), 0);

    int most = 0;
    for (auto& [bus, e] : edits)
        most = std::max (most, e.latency());

    // The last latency change reaches the list through the message thread.
    const auto aligned = [&]
    {
        bool all = list.getMasterDelay().ring.getSize() == most;
        for (auto& [bus, e] : edits)
            all = all && bus->getDelayRing().ring.getSize() == most - e.latency();
        return all;
    };
    const auto settleDeadline = juce::Time::getMillisecondCounter() + 2000;
    while (!aligned() && juce::Time::getMillisecondCounter() < settleDeadline)
        pumpMessages (5);

    bool anySoloed = false;
    for (auto& [bus, e] : edits)
        anySoloed = anySoloed || e.soloed;

    ASSERT_EQ (list.size(), (int)edits.size());
    EXPECT_EQ (list.getMasterDelay().ring.getSize(), most);
    EXPECT_EQ (pad->getSends().size(), (int)edits.size()) << "one send per bus, none to a trashed one";

    juce::Array<Bus*> audible;
    for (auto& [bus, e] : edits)
    {
        SCOPED_TRACE (bus->getName());
        EXPECT_TRUE (list.getTypedItems().contains (bus));
        EXPECT_EQ (bus->getLatencySamples(), e.latency());
        EXPECT_EQ (bus->getDelayRing().ring.getSize(), most - e.latency());
        EXPECT_EQ (bus->isMuted(), e.muted);
        EXPECT_EQ (bus->isSoloed(), e.soloed);
        EXPECT_EQ (bus->isEnabled(), e.chainOn);
        EXPECT_EQ (elementOf (*bus).getDryDelayRing().getSize(), (int)(0.001 * rate) << e.ratio);

        auto* send = sendTo (*pad, bus);
        ASSERT_NE (send, nullptr);
        EXPECT_EQ (send->getGain().getValue(), e.sendGain);
        EXPECT_EQ (pad->getSends().getActiveItems().contains (send), e.sendActive);

        const bool isAudible = e.soloed || (!anySoloed && !e.muted);
        EXPECT_EQ (list.getActiveItems().contains (bus), isAudible);
        EXPECT_EQ (list.getRenderOrder().contains (bus), isAudible);
        if (isAudible)
            audible.add (bus);
    }

    EXPECT_EQ (list.getRenderOrder().size(), audible.size());
    EXPECT_EQ (list.getActiveItems().size(), audible.size());
}
