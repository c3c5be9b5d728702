/*
 * Drives the host bridge through numeric HostCommand calls and checks its pause, sound hold and
 * mouse capture effects. The fixture points the bridge's millisecond clock at the static now and
 * gives the application a sound manager at master volume 0.75. It resets the bridge and message
 * state on both sides of each test. Commands act only after EnableHostBridge. The paused total is
 * read back against hand-advanced clock values, and the sound hold through the group volume.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "app/HostBridge.h"
#include "app/PlatformApp.h"
#include "os/window/Input.h"
#include "os/window/MessageQueue.h"
#include "os/window/Window.h"
#include "platform/CommandLine.h"
#include "platform/Timer.h"
#include "sound/SoundManager.h"
#include "support/ScopedHook.h"

namespace {

class HostBridge : public ::testing::Test {
protected:
    // Static so that Clock, passed as a plain function pointer, can read it. SetUp puts it back to
    // 5000.
    static inline uint32_t now = 5000;
    static uint32_t Clock() { return now; }

    TPlatformApp* app = nullptr;
    TSoundManager* sound = nullptr;
    // Kept in an optional so SetUp installs it after ResetHostBridge and TearDown drops it before
    // the message state is reset.
    std::optional<TScopedHook<HostBridgeClock>> mClock;

    void SetUp() override
    {
        now = 5000;
        ResetHostBridge();
        mClock.emplace(&SetHostBridgeClock, &Clock);
        OsResetMessageState();
        app = new TPlatformApp("", 0, true);
        sound = new TSoundManager();
        // The application takes the sound manager: TearDown deletes only app.
        app->SetSoundManager(sound);
        sound->SetMasterVolume(0.75f);
    }

    void TearDown() override
    {
        delete app;
        ResetHostBridge();
        mClock.reset();
        OsResetMessageState();
    }

    float Volume() { return sound->GetGroupVolume(-1); }
};

TEST_F(HostBridge, ItsClockHookAnswersTheClockItReplaced)
{
    // The hook returns the clock it replaced. Putting Clock back leaves the scoped hook's state as
    // SetUp made it.
    EXPECT_EQ(SetHostBridgeClock(nullptr), &Clock);
    EXPECT_EQ(SetHostBridgeClock(&Clock), nullptr);
}

TEST_F(HostBridge, OffItDoesNothing)
{
    SendHostReady();
    for (uint32_t command : {1u, 2u, 4u, 7u}) {
        HostCommand(command, 0);
        EXPECT_FALSE(IsHostPaused());
        EXPECT_EQ(GetHostPausedTotal(), 0u);
        EXPECT_FALSE(IsHostMuted());
        EXPECT_FLOAT_EQ(Volume(), 0.75f);
    }
}

TEST_F(HostBridge, PausesAddUpAndStopTheApplicationTime)
{
    EnableHostBridge();
    SendHostReady();
    HostCommand(4, 0);
    EXPECT_TRUE(IsHostPaused());
    // Checked at now 9000, before any resume: the running pause already counts 4000 ms.
    now += 4000;
    // The running pause counts already, so the application time stands still.
    EXPECT_EQ(GetHostPausedTotal(), 4000u);
    now += 6000;
    HostCommand(5, 0);
    EXPECT_FALSE(IsHostPaused());
    EXPECT_EQ(GetHostPausedTotal(), 10000u);

    // A second pause request while paused keeps the first start.
    HostCommand(4, 0);
    now += 100;
    // The repeated 4 at 15100 keeps the start at 15000, so the resume at 15200 adds 200, not 100.
    HostCommand(4, 0);
    now += 100;
    HostCommand(6, 0);
    EXPECT_EQ(GetHostPausedTotal(), 10200u);

    // A resume without a pause changes nothing but the sound evaluation.
    now += 500;
    HostCommand(9, 0);
    EXPECT_EQ(GetHostPausedTotal(), 10200u);

    // Every resume command ends a pause; 7 also acknowledges.
    for (uint32_t resume : {5u, 6u, 7u, 9u, 10u}) {
        HostCommand(4, 0);
        now += 10;
        HostCommand(resume, 0);
        EXPECT_FALSE(IsHostPaused()) << resume;
    }
    // Five pauses of 10 ms each: 10200 + 50.
    EXPECT_EQ(GetHostPausedTotal(), 10250u);

    // Across the wrap of the millisecond counter.
    now = 0xFFFFFFF0u;
    HostCommand(4, 0);
    now = 0x10;
    HostCommand(5, 0);
    // Unsigned subtraction wraps: 0x10 - 0xFFFFFFF0 is 0x20, that is 32 ms.
    EXPECT_EQ(GetHostPausedTotal(), 10250u + 0x20u);
}

TEST_F(HostBridge, SoundHeldThenReleased)
{
    EnableHostBridge();
    SendHostReady();
    HostCommand(2, 0);
    EXPECT_TRUE(IsHostMuted());
    EXPECT_FLOAT_EQ(Volume(), 0.0f);
    HostCommand(1, 0);
    // Command 1 does not release the hold; only 3 brings back the 0.75 master volume.
    EXPECT_FLOAT_EQ(Volume(), 0.0f);
    HostCommand(3, 0);
    EXPECT_FALSE(IsHostMuted());
    EXPECT_FLOAT_EQ(Volume(), 0.75f);
}

TEST_F(HostBridge, APauseSilencesUntilTheResume)
{
    EnableHostBridge();
    SendHostReady();
    HostCommand(4, 0);
    EXPECT_FLOAT_EQ(Volume(), 0.0f);
    HostCommand(2, 0);
    HostCommand(5, 0);
    // The resume ends the pause, but the hold from command 2 still keeps the volume at zero.
    EXPECT_FLOAT_EQ(Volume(), 0.0f) << "still held";
    HostCommand(3, 0);
    EXPECT_FLOAT_EQ(Volume(), 0.75f);
}

TEST_F(HostBridge, ACommandBeforeTheReadyStepSilencesUntilTheNextCommand)
{
    EnableHostBridge();
    // Before the ready step any command, here 8, sets the mute.
    HostCommand(8, 0);
    EXPECT_TRUE(IsHostMuted());
    SendHostReady();
    EXPECT_FLOAT_EQ(Volume(), 0.0f) << "the ready step does not re-evaluate";
    HostCommand(42, 0);
    EXPECT_FLOAT_EQ(Volume(), 0.75f);

    // Acknowledging by command works the same way.
    ResetHostBridge();
    EnableHostBridge();
    HostCommand(1, 0);
    EXPECT_FLOAT_EQ(Volume(), 0.0f);
    HostCommand(7, 0);
    EXPECT_FLOAT_EQ(Volume(), 0.75f);
}

TEST_F(HostBridge, APauseReleasesTheMouseCapture)
{
    OsWindowParams params;
    params.headless = true;
    OsWindow window = OsCreateWindow(params);
    ASSERT_NE(window, nullptr);
    EnableHostBridge();
    SendHostReady();
    OsSetCapture(window);
    HostCommand(4, 0);
    EXPECT_EQ(OsGetCapture(), nullptr);
    EXPECT_TRUE(IsHostPaused());
    OsDestroyWindow(window);
}

TEST_F(HostBridge, FullScreenFlagAndForwardingWithoutAHost)
{
    // Both work whether the bridge is on or not; without a host window the
    // messages go nowhere.
    EXPECT_FALSE(IsHostFullScreen());
    NotifyHostFullScreen(true);
    EXPECT_TRUE(IsHostFullScreen());
    NotifyHostFullScreen(false);
    EXPECT_FALSE(IsHostFullScreen());
    // With no host window the forward returns 0.
    EXPECT_EQ(ForwardToHost(OsMsg::User + 2, 1, 2), 0);

    OsWindowParams params;
    params.headless = true;
    OsWindow window = OsCreateWindow(params);
    RecordParentWindow(window);
    EXPECT_EQ(GetHostWindow(), nullptr) << "windows here have no parent";
    OsDestroyWindow(window);
}

TEST_F(HostBridge, WithoutASoundManagerTheStateStillFollows)
{
    // Cleared so that no later line in this test can touch the deleted manager.
    app->SetSoundManager(nullptr); // deletes it
    sound = nullptr;
    EnableHostBridge();
    SendHostReady();
    HostCommand(2, 0);
    EXPECT_TRUE(IsHostMuted());
    HostCommand(3, 0);
    EXPECT_FALSE(IsHostMuted());
}

// Started with "-pq=", the program's other threads read the application
// time while the host pauses and resumes it on the main thread: with the
// bridge's clock standing still, the time never runs backward.
TEST_F(HostBridge, TheApplicationTimeReadsWholeOnOtherThreadsThroughPauses)
{
    SetCommandLineText(TString("-pq=1"));
    ASSERT_TRUE(HasPqSwitch());
    EnableHostBridge();
    SendHostReady();
    std::atomic<bool> done{false};
    std::atomic<int> backward{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        uint32_t last = app->GetRunTime();
        while (!done.load()) {
            const uint32_t time = app->GetRunTime();
            // The signed difference flags a backward step even across the 32-bit wrap.
            if (int32_t(time - last) < 0)
                ++backward;
            last = time;
            ++reads;
        }
    });
    // At least 20000 pause and resume pairs. The loop goes on, up to 5000000, until the reader has
    // made 1000 reads, so both threads surely overlap.
    for (int i = 0; i < 20000 || (reads.load() < 1000 && i < 5000000); ++i) {
        HostCommand(4, 0);
        HostCommand(i % 2 ? 5u : 7u, 0);
    }
    done = true;
    reader.join();
    SetCommandLineText(TString());
    EXPECT_EQ(backward.load(), 0);
    EXPECT_FALSE(IsHostPaused());
    // now never moves in this test, so no pause adds any time.
    EXPECT_EQ(GetHostPausedTotal(), 0u) << "no bridge time passed";
}

} // namespace
