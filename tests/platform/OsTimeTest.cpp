#include "os/system/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <thread>

TEST(OsTime, MonotonicAndSleeps)
{
    uint32_t a = OsTimeMs();
    OsSleepMs(20);
    uint32_t b = OsTimeMs();
    EXPECT_GE(int32_t(b - a), 19);
}

TEST(OsTime, ZeroAndNegativeSleepsReturn)
{
    // A negative duration taken as unsigned would sleep for weeks: each call
    // must come back, however slow the machine. A sleeper that does not is
    // left behind, so the test fails instead of hanging.
    for (int32_t ms : {0, -5, INT32_MIN}) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> returned = done->get_future();
        std::thread([ms, done] {
            OsSleepMs(ms);
            done->set_value();
        }).detach();
        EXPECT_EQ(returned.wait_for(std::chrono::seconds(10)), std::future_status::ready) << ms;
    }
}
