// Threads of our own when the system refuses them: a logged refusal, never
// an exception, and a started program that still runs; and the end of one
// whose memory runs out.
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

// A thread of ours whose body runs out of memory ends the program as the main
// thread does: the message on standard error and in the log, exit code 255;
// never std::terminate's abort.
TEST(OsThread, AThreadThatRunsOutOfMemoryEndsTheProgramWith255)
{
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    const std::string log = temp.path + "/log";
    HelperProcess helper = StartHelper({"thread-out-of-memory", log}, HelperCapture::Stderr);
    ASSERT_GT(helper.pid, 0);
    const std::string errors = ReadAll(helper.out);
    EXPECT_EQ(WaitHelper(helper), 255) << "a signal, an abort among them, reads -1";
    EXPECT_NE(errors.find("out of memory"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("terminate called"), std::string::npos) << errors;
    EXPECT_EQ(ReadFile(log), "out of memory\n");
}

} // namespace
