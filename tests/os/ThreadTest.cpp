// Threads of our own when the system refuses them: a logged refusal, never
// an exception, and a started program that still runs.
#include <gtest/gtest.h>

#include <atomic>

#include "ProcessSupport.h"
#include "os/system/Process.h"
#include "support/RefusedThreads.h"

namespace {

TEST(OsThread, AStartedThreadRunsItsBody)
{
    std::atomic<bool> ran{false};
    std::thread thread;
    ASSERT_TRUE(OsStartThread(thread, "The test thread", [&ran] { ran = true; }));
    ASSERT_TRUE(thread.joinable());
    thread.join();
    EXPECT_TRUE(ran);
}

TEST(OsThread, ARefusedThreadIsLoggedAndLeavesNothingToJoin)
{
    RefusedThreads refused;
    bool ran = false;
    std::thread thread;
    EXPECT_FALSE(OsStartThread(thread, "The test thread", [&ran] { ran = true; }));
    EXPECT_FALSE(thread.joinable());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(RefusedThreads::Logged("The test thread cannot start: "));
}

TEST(OsThread, AProgramStartsWithoutAThreadToReapIt)
{
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    const std::string out = temp.path + "/args";
    setenv("QUILLORY_HELPER_OUT", out.c_str(), 1);
    {
        RefusedThreads refused;
        EXPECT_GT(OsStartProgram(QUILLORY_OS_HELPER, "refused reaper"), 0);
        EXPECT_TRUE(RefusedThreads::Logged("cannot start"));
    }
    const std::string expected("1\0refused reaper\0", 17);
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(out) == expected; }, std::chrono::seconds(5)));
    unsetenv("QUILLORY_HELPER_OUT");
}

} // namespace
