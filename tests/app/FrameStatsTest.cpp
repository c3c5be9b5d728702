// Frame timing: which frames count, the summary's rates and percentiles,
// and the file it writes.
#include <gtest/gtest.h>

#include <time.h>

#include <fstream>
#include <sstream>

#include "app/FrameStats.h"
#include "support/TempFolder.h"

namespace {

// One replayed call: 's' for a start, otherwise a present, at us microseconds, with the thread CPU
// time cpuUs (zero unless given).
struct Step {
    char what; // 's' start, 'p' present
    int64_t us;
    int64_t cpuUs = 0;
};

// Feeds the steps in order to a fresh TFrameStats. Any what other than 's' is replayed as
// Presented.
TFrameStats Play(const std::vector<Step>& steps)
{
    TFrameStats stats;
    for (const Step& step : steps) {
        if (step.what == 's')
            stats.Start(step.us, step.cpuUs);
        else
            stats.Presented(step.us, step.cpuUs);
    }
    return stats;
}

TEST(FrameStatsTest, OnlyAPresentAfterAStartCountsAndTheLatestStartTimesIt)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        uint32_t frames;
        double workMax;
    };
    // workMax is in milliseconds: present minus the latest start, so 4000 - 1000 us gives 3.0. A
    // present with no start before it, or one earlier than its start, is not counted.
    const std::vector<Case> cases = {
        {"none", {}, 0, 0},
        {"present alone", {{'p', 100}}, 0, 0},
        {"one frame", {{'s', 1000}, {'p', 4000}}, 1, 3.0},
        {"second present of one start", {{'s', 1000}, {'p', 4000}, {'p', 9000}}, 1, 3.0},
        // A refused frame starts and never presents: the next start times it.
        {"refused then drawn", {{'s', 1000}, {'s', 13000}, {'p', 15000}}, 1, 2.0},
        {"clock going back", {{'s', 5000}, {'p', 4000}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFrameStats::Summary s = Play(c.steps).Summarise();
        EXPECT_EQ(s.frames, c.frames);
        EXPECT_DOUBLE_EQ(s.workMax, c.workMax);
    }
}

TEST(FrameStatsTest, RatesAndNearestRankPercentiles)
{
    // 201 frames 10 ms apart, the last two intervals 30 ms: 200 intervals,
    // so the 99th percentile is the 198th smallest (10 ms) and the largest
    // two are 30. Work: 1 ms, every 50th frame 9 ms (5 of 201).
    std::vector<Step> steps;
    // at is each present's time. It grows by 10 ms per frame, and by 30 ms for i 199 and 200. Each
    // start sits work microseconds before its present, so work is exactly 9 ms for i 0, 50, 100,
    // 150 and 200, and 1 ms otherwise.
    int64_t at = 0;
    for (int i = 0; i <= 200; ++i) {
        at += i >= 199 ? 30000 : 10000;
        const int64_t work = i % 50 == 0 ? 9000 : 1000;
        steps.push_back({'s', at - work});
        steps.push_back({'p', at});
    }
    const TFrameStats::Summary s = Play(steps).Summarise();
    EXPECT_EQ(s.frames, 201u);
    // seconds spans the first to the last present: 198 intervals of 10 ms plus 2 of 30 ms, 2.04 s.
    EXPECT_DOUBLE_EQ(s.seconds, (198 * 10000 + 2 * 30000) / 1e6);
    // The rate counts intervals, not frames: 200 / 2.04.
    EXPECT_NEAR(s.fps, 200 / s.seconds, 1e-9);
    EXPECT_DOUBLE_EQ(s.intervalP50, 10.0);
    EXPECT_DOUBLE_EQ(s.intervalP99, 10.0);
    EXPECT_DOUBLE_EQ(s.intervalMax, 30.0);
    EXPECT_DOUBLE_EQ(s.workP50, 1.0);
    // Rank ceil(0.99 * 201) = 199 of 201: past the 196 short frames.
    EXPECT_DOUBLE_EQ(s.workP99, 9.0);
    EXPECT_DOUBLE_EQ(s.workMax, 9.0);

    // One frame: no interval, no rate.
    const TFrameStats::Summary one = Play({{'s', 0}, {'p', 5000}}).Summarise();
    EXPECT_EQ(one.fps, 0.0);
    EXPECT_EQ(one.intervalP99, 0.0);
    // Work needs no interval: 5000 us is 5 ms.
    EXPECT_DOUBLE_EQ(one.workP99, 5.0);
}

TEST(FrameStatsTest, WritesTheSummaryThenAFrameALineAndRefusesAnUnwritablePath)
{
    TTempLogFolder folder("framestats");
    // Two frames. Work is 2000 and 3000 us, CPU is 1700 - 500 = 1200 and 2900 - 2000 = 900 us, and
    // the one interval is 13000 us, giving 0.013 s and 1 / 0.013 = 76.92 fps.
    const TFrameStats stats = Play({{'s', 1000, 500}, {'p', 3000, 1700}, {'s', 13000, 2000}, {'p', 16000, 2900}});
    const std::string path = folder.File("frames.txt");
    ASSERT_TRUE(stats.Write(path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "# frames 2 seconds 0.013 fps 76.92\n"
                          "# interval_ms p50 13.000 p99 13.000 max 13.000\n"
                          "# work_ms p50 2.000 p99 3.000 max 3.000\n"
                          "# cpu_ms p50 0.900 p99 1.200\n"
                          "present_us work_us cpu_us\n"
                          "3000 2000 1200\n"
                          "16000 3000 900\n");
    // No file with the ".tmp" suffix is left beside the written one.
    EXPECT_FALSE(std::ifstream(path + ".tmp").good());

    // The directory does not exist, so Write returns false and the folder's log gets the message.
    EXPECT_FALSE(stats.Write(folder.File("missing/frames.txt")));
    EXPECT_TRUE(folder.Has("Frame stats: cannot write")) << folder.Text();
}

TEST(FrameStatsTest, TheClocksAreTheMonotonicOneAndTheThreadsCpuTimeInMicroseconds)
{
    struct Case {
        const char* name;
        clockid_t clock;
        int64_t (*read)();
    };
    const Case cases[] = {
        {"monotonic", CLOCK_MONOTONIC, &TFrameStats::NowUs},
        {"thread CPU", CLOCK_THREAD_CPUTIME_ID, &TFrameStats::ThreadCpuUs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timespec before{};
        clock_gettime(c.clock, &before);
        // The system clock is read first, so the function's value can only be equal or later. It
        // must also fall within one second of the tv_sec * 1000000 + tv_nsec / 1000 reading.
        const int64_t now = c.read();
        const int64_t expected = int64_t(before.tv_sec) * 1000000 + before.tv_nsec / 1000;
        EXPECT_GE(now, expected);
        EXPECT_LT(now - expected, 1000000);
    }
}

} // namespace
