/*
 * Tests the TSoundManager life cycle: Init opening a device and starting a single sound thread,
 * the current manager, prompt shutdown, stream polling at most every 500 ms on a replaceable
 * clock, group volumes scaled by the master, the enabled flag, and completions queued from any
 * thread. Completions run only inside DispatchCallbacks, on the thread that calls it. TestClock
 * counts its reads, so a test can wait for sound-thread ticks instead of sleeping a fixed time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "os/audio/AudioDevice.h"
#include "sound/SoundManager.h"
#include "support/Patience.h"
#include "support/RefusedThreads.h"

namespace {

// No sound card is opened by these tests.
const AudioDeviceOptions kNullDevice{AudioBackend::Null, ""};

// Milliseconds TestClock returns; it is shared by the tests, and each test that polls sets it
// first.
std::atomic<uint32_t> gNow{0};
// Readings of the clock: the sound thread reads it once a tick.
std::atomic<uint32_t> gClockReads{0};
uint32_t TestClock()
{
    gClockReads.fetch_add(1);
    return gNow.load();
}

// Waits until the sound thread has read the clock twice more: at least one
// tick has started after the call. A tick runs under the manager's lock, so
// a manager call made after this returns sees that tick finished.
bool ThreadTicked()
{
    const uint32_t target = gClockReads.load() + 2;
    // Gives up after Patient(1 s) and returns false, which the callers assert.
    return WaitUntil([target] { return gClockReads.load() >= target; }, std::chrono::seconds(1));
}

AudioDeviceOptions NullDevice()
{
    AudioDeviceOptions options;
    options.backend = AudioBackend::Null;
    return options;
}

TEST(SoundManager, InitStartsOneThreadAndIsIdempotent)
{
    TSoundManager manager;
    EXPECT_FALSE(manager.IsInitialised());
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_TRUE(manager.Init(NullDevice()));
    EXPECT_TRUE(manager.IsThreadRunning());
    EXPECT_TRUE(manager.Init(NullDevice()));
    EXPECT_TRUE(manager.IsInitialised());
    EXPECT_NE(manager.GetDevice(), nullptr);
}

TEST(SoundManager, WithoutADeviceTheThreadRunsAllTheSame)
{
    AudioDeviceOptions none;
    none.backend = AudioBackend::None;
    TSoundManager manager;
    // Init with no device returns false, yet the thread still starts.
    EXPECT_FALSE(manager.Init(none));
    EXPECT_FALSE(manager.IsInitialised());
    EXPECT_TRUE(manager.IsThreadRunning());
    EXPECT_EQ(manager.GetDevice(), nullptr);
    // A later attempt may still open one, and starts no second thread.
    EXPECT_TRUE(manager.Init(NullDevice()));
    EXPECT_TRUE(manager.IsInitialised());
}

TEST(SoundManager, TheLatestLiveManagerIsCurrent)
{
    auto first = std::make_unique<TSoundManager>();
    // The newest live manager is current; destroying an older one keeps it, and destroying the
    // last leaves none.
    EXPECT_EQ(TSoundManager::Current(), first.get());
    auto second = std::make_unique<TSoundManager>();
    EXPECT_EQ(TSoundManager::Current(), second.get());
    first.reset();
    EXPECT_EQ(TSoundManager::Current(), second.get());
    second.reset();
    EXPECT_EQ(TSoundManager::Current(), nullptr);
}

TEST(SoundManager, DestructorEndsTheThreadPromptly)
{
    // The thread sleeps 50 ms between ticks; stopping must not wait for it.
    auto took = Shortest(5, [] {
        auto manager = std::make_unique<TSoundManager>();
        manager->SetPollClock(&TestClock);
        manager->Init(kNullDevice);
        // Asleep between ticks, or about to be.
        EXPECT_TRUE(ThreadTicked());
        auto start = std::chrono::steady_clock::now();
        manager.reset();
        return std::chrono::steady_clock::now() - start;
    });
    // Five runs are timed and the shortest must be under 40 ms, below the 50 ms sleep, so
    // destruction must not wait out a sleeping tick.
    EXPECT_LT(took, std::chrono::milliseconds(40));
}

TEST(SoundManager, ThreadPollsAtMostEvery500Ms)
{
    gNow = 1000;
    TSoundManager manager;
    manager.SetPollClock(&TestClock);
    manager.Init(kNullDevice);
    ASSERT_TRUE(ThreadTicked());
    ASSERT_TRUE(ThreadTicked());
    // Ticks alone do not poll; the clock has to move more than 500 ms.
    EXPECT_EQ(manager.GetPollCount(), 0u) << "the clock stood still";

    // 1501 − 1000 = 501 ms, just past the interval.
    gNow = 1501;
    EXPECT_TRUE(WaitUntil([&] { return manager.GetPollCount() > 0; }, std::chrono::seconds(1)));
    ASSERT_TRUE(ThreadTicked());
    // Further ticks with the clock still at 1501 add no poll.
    EXPECT_EQ(manager.GetPollCount(), 1u);
}

TEST(SoundManager, WithoutASoundThreadTheDispatchPollsTheStreams)
{
    gNow = 1000;
    TSoundManager manager;
    manager.SetPollClock(&TestClock);
    {
        // Makes thread creation fail; Init still succeeds because the device opens.
        RefusedThreads refused;
        EXPECT_TRUE(manager.Init(kNullDevice));
        EXPECT_TRUE(RefusedThreads::Logged("The sound thread cannot start"));
    }
    EXPECT_FALSE(manager.IsThreadRunning());
    gNow = 1501;
    // With no sound thread running, DispatchCallbacks does the polling.
    manager.DispatchCallbacks();
    EXPECT_EQ(manager.GetPollCount(), 1u);
    manager.DispatchCallbacks();
    EXPECT_EQ(manager.GetPollCount(), 1u) << "still at most every 500 ms";
}

TEST(SoundManager, UpdatePollIntervalTable)
{
    TSoundManager manager;
    // 256 ms before the 32-bit wrap, so the +500 step crosses it.
    gNow = 0xFFFFFF00u; // the clock wraps in the middle
    manager.SetPollClock(&TestClock);
    struct Step {
        uint32_t advance;
        uint32_t polls;
    };
    const Step steps[] = {
        {0, 0}, {500, 0}, {1, 1}, {1, 1}, {499, 1}, {1, 2}, {5000, 3},
    };
    for (const Step& step : steps) {
        gNow += step.advance;
        manager.Update(false);
        EXPECT_EQ(manager.GetPollCount(), step.polls) << "after +" << step.advance;
    }
}

TEST(SoundManager, GroupVolumes)
{
    TSoundManager manager;
    EXPECT_FLOAT_EQ(manager.GetGroupVolume(-1), 1.0f);
    manager.SetMasterVolume(0.8f);
    EXPECT_FLOAT_EQ(manager.GetGroupVolume(-1), 0.8f);
    EXPECT_FLOAT_EQ(manager.GetGroupVolume(1000), 0.8f) << "a group without its own volume";
    manager.SetGroupVolume(1000, 0.5f);
    // A group with a volume gets master × group, computed in double and then rounded to float.
    EXPECT_EQ(manager.GetGroupVolume(1000), float(double(0.8f) * double(0.5f)));
    EXPECT_FLOAT_EQ(manager.GetGroupVolume(3000), 0.8f);
    manager.SetMasterVolume(0.0f);
    EXPECT_EQ(manager.GetGroupVolume(1000), 0.0f);
    EXPECT_EQ(manager.GetGroupVolume(-1), 0.0f);
}

TEST(SoundManager, EnabledFlag)
{
    TSoundManager manager;
    // A new manager starts enabled.
    EXPECT_TRUE(manager.IsEnabled());
    manager.SetEnabled(false);
    EXPECT_FALSE(manager.IsEnabled());
    manager.SetEnabled(true);
    EXPECT_TRUE(manager.IsEnabled());
}

TEST(SoundManager, CompletionsRunOnTheDispatchingThreadInOrder)
{
    TSoundManager manager;
    manager.Init(kNullDevice);
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread producer([&] {
        for (int i = 0; i < 3; ++i)
            manager.QueueCompletion([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    });
    producer.join();
    // Completions queued from another thread wait for the dispatch.
    EXPECT_TRUE(order.empty()) << "nothing runs before the dispatch";

    manager.DispatchCallbacks();
    // They run in queued order, on the dispatching thread.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    for (std::thread::id id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());

    manager.DispatchCallbacks();
    EXPECT_EQ(order.size(), 3u) << "each completion runs once";
}

TEST(SoundManager, CompletionQueuedDuringDispatchWaitsForTheNextOne)
{
    TSoundManager manager;
    int runs = 0;
    manager.QueueCompletion([&] {
        ++runs;
        // Manager operations nest under the lock.
        EXPECT_FLOAT_EQ(manager.GetGroupVolume(-1), 1.0f);
        // Queued during a dispatch, this one runs only at the next dispatch.
        manager.QueueCompletion([&] { runs += 10; });
    });
    manager.DispatchCallbacks();
    EXPECT_EQ(runs, 1);
    manager.DispatchCallbacks();
    EXPECT_EQ(runs, 11);
}

TEST(SoundManager, DestructionDropsQueuedCompletions)
{
    bool ran = false;
    {
        TSoundManager manager;
        manager.Init(kNullDevice);
        manager.QueueCompletion([&] { ran = true; });
    }
    // Destroying the manager drops its queued completions without running them.
    EXPECT_FALSE(ran);
}

} // namespace
