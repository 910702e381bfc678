/*
 * Tests how a notification raised on another thread reaches its receivers on the message thread. A
 * request marks the receiver, and a poll driven by the message loop later calls it once, however
 * many requests came in between. Each test therefore raises its requests, joins the thread that
 * raised them, and pumps messages until the calls have arrived. The counters are plain integers:
 * the join puts the writes of the other thread before the reads that follow it.
 */
#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/SimpleParameter.h"
#include "AllocationCounter.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ThreadRecorder : ParameterListener
{
    void parameterChanged (Parameter&, juce::UndoManager*) override
    {
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        ++calls;
    }

    int calls = 0;
    // Starts as true, so a test that expects false passes only if the callback ran and found
    // itself on another thread.
    bool onMessageThread = true;
};

struct CountingReceiver : AsyncNotifier::Receiver
{
    void handleNotification() override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (AsyncNotifier, valueSetOffTheMessageThreadReachesChangeListenersWithoutAllocating)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    ThreadRecorder recorder;
    p.addParameterListener (&recorder);
    ChangeCounter changes (p);

    // An empty message queue has freed its storage, so a message posted now would allocate.
    pumpMessages();

    // Starts at -1, so a setter thread that never stored its count cannot pass for one that
    // allocated nothing.
    int allocationsWhileSetting = -1;
    std::thread setter (
        [&]
        {
            // Created inside the thread because it counts the thread it lives on; starting the
            // thread itself is not included.
            AllocationCounter counter;
            p.setValue (0.25);
            p.setValue (0.75);
            allocationsWhileSetting = counter.getCount();
        });
    setter.join();

    EXPECT_EQ (allocationsWhileSetting, 0);
    // Parameter listeners are called at once on the setting thread, one call for each value.
    EXPECT_EQ (recorder.calls, 2);
    EXPECT_FALSE (recorder.onMessageThread);
    EXPECT_EQ (p.getValue(), 0.75);
    EXPECT_FLOAT_EQ (p.getAudioValue(), 0.75f);

    pumpUntil ([&] { return changes.count > 0; });
    // The two values arrive as one change message, because the second was set before the message
    // loop had run.
    EXPECT_EQ (changes.count, 1);
}

// Guards the test above: a counter that counted nothing would report 0 there as well. At least one
// is asked for, since how often the string class allocates is its own affair.
TEST (AsyncNotifier, theAllocationCounterCountsItsOwnThread)
{
    int count = 0;
    juce::String text;
    {
        AllocationCounter counter;
        text = juce::String::repeatedString ("x", 1000);
        juce::HeapBlock<char> block (100);
        count = counter.getCount();
    }

    EXPECT_EQ (text.length(), 1000);
    EXPECT_GE (count, 1);
}

TEST (AsyncNotifier, messageThreadValuesPostAsUsual)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    ChangeCounter changes (p);

    p.setValue (0.5);
    // On the message thread a single value gives a single change message as well.
    EXPECT_EQ (changes.take(), 1);
}

TEST (AsyncNotifier, eachRequestIsDeliveredOnceAndAGoneReceiverNever)
{
    CountingReceiver kept;
    auto gone = std::make_unique<CountingReceiver>();

    std::thread requester (
        [&]
        {
            kept.requestNotification();
            // The second request finds the first still pending and adds no further call.
            kept.requestNotification();
            gone->requestNotification();
        });
    requester.join();
    // Deleted after the thread has finished with it but before the message loop runs, so its
    // request is still open when it goes.
    gone.reset();

    pumpUntil ([&] { return kept.calls > 0; });
    // Waits three more poll intervals after the first call, since a repeated delivery would show
    // up only then.
    pumpMessages (3 * AsyncNotifier::pollIntervalMs);

    EXPECT_EQ (kept.calls, 1);
    EXPECT_FALSE (kept.isNotificationPending());
}

TEST (AsyncNotifier, receiversMadeAndDeletedWhileBeingCalledDoNotLoseRequests)
{
    // Changes the set of receivers from inside its own callback: one is deleted and a new one is
    // created while the others still wait for their call.
    struct Spawner : AsyncNotifier::Receiver
    {
        void handleNotification() override
        {
            ++calls;
            victim.reset();
            spawned.push_back (std::make_unique<CountingReceiver>());
        }

        int calls = 0;
        std::unique_ptr<CountingReceiver> victim;
        std::vector<std::unique_ptr<CountingReceiver>> spawned;
    };

    // The victim comes first, so deleting it moves a flagged receiver that was not called yet into
    // the part of the registry the poll has already passed.
    auto victim = std::make_unique<CountingReceiver>();
    Spawner spawner;
    // Moves the ownership only; the receiver keeps its address and its early place in the
    // registry.
    spawner.victim = std::move (victim);

    std::vector<std::unique_ptr<CountingReceiver>> others;
    for (int i = 0; i < 8; ++i)
        others.push_back (std::make_unique<CountingReceiver>());

    // The victim is not asked to notify; it is there just to be deleted.
    spawner.requestNotification();
    for (auto& r : others)
        r->requestNotification();

    pumpUntil (
        [&]
        {
            // Waits until every receiver has had a call, so a lost request ends in the failed
            // checks below.
            for (auto& r : others)
                if (r->calls == 0)
                    return false;
            return spawner.calls > 0;
        });

    // Exactly one call each: the change of the registry neither drops a request nor delivers one
    // twice.
    EXPECT_EQ (spawner.calls, 1);
    for (auto& r : others)
        EXPECT_EQ (r->calls, 1);
}
