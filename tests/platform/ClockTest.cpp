/*
 * Checks TClock against a fake millisecond source. The fixture zeroes gNow and installs FakeNow
 * through a TScopedHook on SetTimerSource, so each test moves time by assigning gNow and reads it
 * back through GetTime; the last test drives GetTimer and the hook directly.
 */
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

uint32_t gNow = 0;
uint32_t FakeNow()
{
    return gNow;
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gNow = 0;
        // The hook sits in an optional so it can be built here, after gNow is zeroed, and dropped
        // in TearDown, which puts the earlier source back before the next test.
        mClock.emplace(&SetTimerSource, FakeNow);
    }
    void TearDown() override { mClock.reset(); }

    std::optional<TScopedHook<TimerSource>> mClock;
};

uint32_t OtherNow()
{
    return 77;
}

} // namespace

TEST_F(ClockTest, NewClockIsPausedAtZero)
{
    gNow = 5000;
    TClock clock;
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(clock.GetTime(), 0u);
    gNow = 9000;
    EXPECT_EQ(clock.GetTime(), 0u);
}

TEST_F(ClockTest, PauseAndRestartSkipThePausedTime)
{
    TClock clock;
    gNow = 1000;
    clock.Start();
    gNow = 1250;
    EXPECT_EQ(clock.GetTime(), 250u);
    gNow = 1500;
    // Pause on a running clock returns false; it freezes at 1500 - 1000 = 500, so the span until
    // the restart at 3000 is skipped.
    EXPECT_FALSE(clock.Pause());
    gNow = 3000;
    EXPECT_EQ(clock.GetTime(), 500u);
    clock.Start();
    EXPECT_EQ(clock.GetTime(), 500u);
    gNow = 3200;
    EXPECT_EQ(clock.GetTime(), 700u);
    // A second pause period adds up.
    clock.Pause();
    gNow = 10000;
    clock.Start();
    gNow = 10100;
    EXPECT_EQ(clock.GetTime(), 800u);
}

TEST_F(ClockTest, ResetThenStartRunsFromZero)
{
    TClock clock;
    gNow = 100;
    clock.Start();
    gNow = 600;
    clock.Reset();
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(clock.GetTime(), 0u);
    gNow = 2000;
    EXPECT_EQ(clock.GetTime(), 0u);
    clock.Start();
    EXPECT_EQ(clock.GetTime(), 0u);
    gNow = 2300;
    EXPECT_EQ(clock.GetTime(), 300u);
}

TEST_F(ClockTest, DoublePauseKeepsTheFirstFrozenValue)
{
    TClock clock;
    gNow = 0;
    clock.Start();
    gNow = 400;
    EXPECT_FALSE(clock.Pause());
    gNow = 900;
    // Pause on a clock that is already paused returns true and keeps 400, not the 900 of this
    // later call.
    EXPECT_TRUE(clock.Pause());
    EXPECT_EQ(clock.GetTime(), 400u);
    clock.Start();
    gNow = 1000;
    EXPECT_EQ(clock.GetTime(), 500u);
}

TEST_F(ClockTest, StartWhileRunningChangesNothing)
{
    TClock clock;
    gNow = 50;
    clock.Start();
    gNow = 150;
    clock.Start();
    gNow = 250;
    EXPECT_EQ(clock.GetTime(), 200u);
}

TEST_F(ClockTest, SetTimeKeepsThePausedState)
{
    TClock clock;
    gNow = 100;
    clock.SetTime(5000);
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(clock.GetTime(), 5000u);
    clock.Start(); // first start sets 0
    gNow = 150;
    EXPECT_EQ(clock.GetTime(), 50u);
    // SetTime on a running clock moves the reading but keeps it counting from 150: 7000 + (400 -
    // 150) = 7250.
    clock.SetTime(7000);
    gNow = 400;
    EXPECT_EQ(clock.GetTime(), 7250u);
}

TEST_F(ClockTest, SurvivesTimerWrapAround)
{
    TClock clock;
    gNow = 0xFFFFFF00u;
    clock.Start();
    gNow = 0x100u; // 512 ms later, past the wrap
    // Unsigned subtraction wraps modulo 2^32: 0x100 - 0xFFFFFF00 is 0x200.
    EXPECT_EQ(clock.GetTime(), 512u);
}

// A guard puts back the source it replaced, a nested one the outer one's.
TEST(Timer, SourceInjectionAndRealClock)
{
    gNow = 1234;
    {
        TScopedHook fake(&SetTimerSource, FakeNow);
        EXPECT_EQ(GetTimer(), 1234u);
        {
            TScopedHook other(&SetTimerSource, OtherNow);
            EXPECT_EQ(GetTimer(), 77u);
        }
        EXPECT_EQ(GetTimer(), 1234u);
    }
    uint32_t a = GetTimer();
    uint32_t b = GetTimer();
    // Casting the difference to a signed value keeps the check true even if the counter wraps
    // between the two reads.
    EXPECT_GE(int32_t(b - a), 0);
    EXPECT_LT(a, 60u * 60 * 1000); // counted from program start, not from boot
}
