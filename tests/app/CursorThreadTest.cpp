#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "app/CursorThread.h"
#include "app/PlatformApp.h"
#include "os/window/MessageQueue.h"
#include "os/window/Window.h"
#include "platform/AssetNames.h"
#include "render/CursorImage.h"
#include "render/Platform.h"
#include "platform/Timer.h"
#include "support/Patience.h"
#include "support/RefusedThreads.h"
#include "support/ScopedHook.h"
#include "ui/WindowManager.h"

namespace {

// Waits for the condition (a second on a quiet machine).
template <typename F>
bool Eventually(F condition)
{
    return WaitUntil(condition, std::chrono::seconds(1));
}

// The application's clock, moved by hand where a test needs it.
std::atomic<uint32_t> gCursorNow{1000};
uint32_t CursorClock()
{
    return gCursorNow.load();
}

class CursorThreadTest : public ::testing::Test {
protected:
    TPlatformApp* app = nullptr;
    TPlatform* platform = nullptr;
    OsWindow window = nullptr;

    void SetUp() override
    {
        OsResetMessageState();
        app = new TPlatformApp("", 0, true);
        OsWindowParams params;
        params.headless = true;
        window = OsCreateWindow(params);
        platform = new TPlatform();
        platform->SetWindow(window);
    }

    void TearDown() override
    {
        // The thread reads the display layer: it stops first.
        app->StopCursorThread();
        delete platform;
        delete app;
        OsDestroyWindow(window);
        OsResetMessageState();
    }

    // Waits until the thread has finished `count` more passes: with two, one
    // whole pass has looked at the state as it is now.
    bool Passes(uint64_t count)
    {
        uint64_t target = app->GetCursorThreadPasses() + count;
        return Eventually([&] { return app->GetCursorThreadPasses() >= target; });
    }

    bool Stops(std::chrono::milliseconds within)
    {
        auto start = std::chrono::steady_clock::now();
        app->StopCursorThread();
        return std::chrono::steady_clock::now() - start < within && !app->IsCursorThreadRunning();
    }
};

TEST_F(CursorThreadTest, ARefusedThreadIsLoggedAndTheIdlePollTakesItsPlace)
{
    TScopedHook clock(&SetTimerSource, CursorClock);
    RegisterSystemCursor();
    ASSERT_TRUE(platform->SetCursorImageFile(kSystemCursorName, 2, 2));
    platform->MoveMouse(30, 40);
    platform->TakeCursorPresentDue();
    // Until a thread is refused the poll is the thread's: nothing here,
    // though a poll period has passed and a poll would show the cursor.
    gCursorNow += 100;
    app->PollCursorWithoutThread();
    EXPECT_FALSE(platform->TakeCursorPresentDue());
    {
        RefusedThreads refused;
        app->StartCursorThread();
        EXPECT_TRUE(RefusedThreads::Logged("The cursor thread cannot start"));
    }
    EXPECT_FALSE(app->IsCursorThreadRunning());
    // The cursor has not been shown where the pointer is: the poll asks.
    EXPECT_TRUE(Eventually([&] {
        app->PollCursorWithoutThread();
        return platform->TakeCursorPresentDue();
    }));
    app->StopCursorThread();
}

TEST_F(CursorThreadTest, StopWithoutStartAndTwiceIsHarmless)
{
    app->StopCursorThread();
    app->StartCursorThread();
    app->StartCursorThread();
    EXPECT_TRUE(app->IsCursorThreadRunning());
    EXPECT_TRUE(Stops(std::chrono::milliseconds(200)));
    app->StopCursorThread();
    // It can be started again after a stop.
    app->StartCursorThread();
    EXPECT_TRUE(Stops(std::chrono::milliseconds(200)));
}

TEST_F(CursorThreadTest, ItPollsThePointerAndAsksForAPresent)
{
    // The built-in arrow: an image without a display mode yet.
    RegisterSystemCursor();
    ASSERT_TRUE(platform->SetCursorImageFile(kSystemCursorName, 2, 2));
    platform->TakeCursorPresentDue();
    platform->MoveMouse(30, 40);
    platform->TakeCursorPresentDue();

    // The cursor has not been shown where the pointer is: the poll asks.
    app->StartCursorThread();
    EXPECT_TRUE(Eventually([&] { return platform->TakeCursorPresentDue(); }));

    // Shown where the pointer is: nothing more to ask.
    ASSERT_TRUE(Passes(2));
    platform->TakeCursorPresentDue();
    ASSERT_TRUE(Passes(2));
    EXPECT_FALSE(platform->TakeCursorPresentDue());

    // While a movie plays the thread leaves the cursor alone, even when the
    // pointer moves (a move in a window waits for the next frame or poll).
    app->GetWindowManager()->SetMoviePlaying(true);
    ASSERT_TRUE(Passes(2));
    platform->MoveMouse(35, 45);
    ASSERT_TRUE(Passes(2));
    EXPECT_FALSE(platform->TakeCursorPresentDue());
    app->GetWindowManager()->SetMoviePlaying(false);
    EXPECT_TRUE(Eventually([&] { return platform->TakeCursorPresentDue(); }));
    TDXContext::CursorState cursor = platform->GetContext()->GetCursorState();
    EXPECT_EQ(cursor.drawn.x, 35);
    EXPECT_EQ(cursor.drawn.y, 45);
}

TEST_F(CursorThreadTest, StopsPromptlyEvenWhileBackingOff)
{
    // No cursor image: the thread backs off for 250 ms at a time, yet a stop
    // does not wait for the back-off to end.
    app->StartCursorThread();
    ASSERT_TRUE(Passes(1));
    EXPECT_TRUE(Stops(std::chrono::milliseconds(150)));
}

TEST_F(CursorThreadTest, RunsBeforeTheDisplayExistsAndAfterItGoes)
{
    delete platform;
    platform = nullptr;
    app->StartCursorThread();
    ASSERT_TRUE(Passes(2));
    platform = new TPlatform();
    EXPECT_EQ(GetPlatform(), platform);
    ASSERT_TRUE(Passes(2));
    EXPECT_TRUE(Stops(std::chrono::milliseconds(300)));
    delete platform;
    platform = nullptr;
    EXPECT_EQ(GetPlatform(), nullptr);
}

} // namespace
