#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/SimpleParameter.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <thread>

// Counts the allocations of the thread that switched counting on, and nothing on other threads.
// Under AddressSanitizer its allocator hook sees every allocation, malloc included (JUCE's message
// queue grows through realloc); elsewhere the global operator new is replaced, which only forwards
// to malloc and free and so stays harmless for the other tests of this program.
namespace
{
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;

void noteAllocation() noexcept
{
    if (countingAllocations)
        ++allocationCount;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
void allocationHook (const volatile void*, std::size_t)
{
    noteAllocation();
}

void freeHook (const volatile void*) {}

[[maybe_unused]] const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks (allocationHook, freeHook);
} // namespace
#else
namespace
{
void* allocate (std::size_t size)
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
} // namespace

void* operator new (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}
#endif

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
    bool onMessageThread = true;
};

struct CountingReceiver : AsyncNotifier::Receiver
{
    void handleNotification() override { ++calls; }
    int calls = 0;
};

// Pumps the message loop, a poll period at a time, until the condition holds or a generous bound passes.
template <typename Condition> void pumpUntil (Condition condition)
{
    for (int i = 0; i < 100 && ! condition(); ++i)
        pumpMessages (AsyncNotifier::pollIntervalMs);
}
} // namespace

TEST (AsyncNotifier, valueSetOffTheMessageThreadReachesChangeListenersWithoutAllocating)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    ThreadRecorder recorder;
    p.addParameterListener (&recorder);
    ChangeCounter changes (p);

    // An empty message queue has freed its storage, so a message posted now would allocate.
    pumpMessages();

    int allocationsWhileSetting = -1;
    std::thread setter (
        [&]
        {
            countingAllocations = true;
            p.setValue (0.25);
            p.setValue (0.75);
            countingAllocations = false;
            allocationsWhileSetting = allocationCount;
        });
    setter.join();

    EXPECT_EQ (allocationsWhileSetting, 0);
    EXPECT_EQ (recorder.calls, 2);
    EXPECT_FALSE (recorder.onMessageThread);
    EXPECT_EQ (p.getValue(), 0.75);
    EXPECT_FLOAT_EQ (p.getAudioValue(), 0.75f);

    pumpUntil ([&] { return changes.count > 0; });
    EXPECT_EQ (changes.count, 1);
}

TEST (AsyncNotifier, theAllocationCounterCountsItsOwnThread)
{
    allocationCount = 0;
    countingAllocations = true;
    const auto text = juce::String::repeatedString ("x", 1000);
    juce::HeapBlock<char> block (100);
    countingAllocations = false;

    EXPECT_EQ (text.length(), 1000);
    EXPECT_GE (allocationCount, 1);
    allocationCount = 0;
}

TEST (AsyncNotifier, messageThreadValuesPostAsUsual)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    ChangeCounter changes (p);

    p.setValue (0.5);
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
            kept.requestNotification();
            gone->requestNotification();
        });
    requester.join();
    gone.reset();

    pumpUntil ([&] { return kept.calls > 0; });
    pumpMessages (3 * AsyncNotifier::pollIntervalMs);

    EXPECT_EQ (kept.calls, 1);
    EXPECT_FALSE (kept.isNotificationPending());
}

TEST (AsyncNotifier, receiversMadeAndDeletedWhileBeingCalledDoNotLoseRequests)
{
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
    spawner.victim = std::move (victim);

    std::vector<std::unique_ptr<CountingReceiver>> others;
    for (int i = 0; i < 8; ++i)
        others.push_back (std::make_unique<CountingReceiver>());

    spawner.requestNotification();
    for (auto& r : others)
        r->requestNotification();

    pumpUntil (
        [&]
        {
            for (auto& r : others)
                if (r->calls == 0)
                    return false;
            return spawner.calls > 0;
        });

    EXPECT_EQ (spawner.calls, 1);
    for (auto& r : others)
        EXPECT_EQ (r->calls, 1);
}
