/*
 * Tests the single-instance lock. A path is reduced to an instance name, the name gives a lock
 * file path, and the first process to claim that name holds the lock while later claims are
 * refused and ping the holder. Other processes are helper runs whose exit status reports the
 * outcome: 10 when the helper got the claim, 11 when it was refused. The fixture points
 * XDG_RUNTIME_DIR at a fresh temporary folder for each test and puts the old value back
 * afterwards, so locks from different tests never meet.
 */
#include "OsTestSupport.h"
#include "ProcessSupport.h"

#include <cstdlib>

#include "os/system/Instance.h"

namespace {

class Instance : public OsMessageFixture {
protected:
    TempFolder runtime;
    std::string savedRuntime;
    bool hadRuntime = false;
    std::string name;

    void SetUp() override
    {
        OsMessageFixture::SetUp();
        // An empty path means the temporary folder could not be made, and the lock would then land
        // somewhere unknown.
        ASSERT_FALSE(runtime.path.empty());
        if (const char* r = getenv("XDG_RUNTIME_DIR")) {
            hadRuntime = true;
            savedRuntime = r;
        }
        setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
        // The name is built from a path inside this test's own folder, so it differs from run to
        // run as well as from test to test.
        name = OsInstanceName(runtime.path + "/Game/Quillory");
    }

    void TearDown() override
    {
        // Releases whatever the test claimed before the environment changes back, so the next test
        // starts unclaimed.
        OsReleaseInstance();
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        OsMessageFixture::TearDown();
    }
};

TEST(OsInstanceName, LowerCasedWithoutSeparators)
{
    EXPECT_EQ(OsInstanceName("/opt/Dunmere/Quillory"), "optdunmerequillory");
    EXPECT_EQ(OsInstanceName("C:/Games/X.EXE"), "cgamesx.exe");
    // Case does not count: both paths give the same name.
    EXPECT_EQ(OsInstanceName("/a/B"), OsInstanceName("/A/b"));

    // Long paths stay short and distinct.
    std::string deep = "/" + std::string(200, 'd') + "/quillory";
    // Both paths are the same length and differ only in the last letter of the long segment. Plain
    // truncation to 64 characters would make the two names equal.
    std::string other = "/" + std::string(199, 'd') + "e/quillory";
    std::string a = OsInstanceName(deep);
    std::string b = OsInstanceName(other);
    EXPECT_LE(a.size(), 64u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, OsInstanceName(deep));
    EXPECT_NE(a.find("quillory"), std::string::npos);
}

TEST_F(Instance, LockFileLivesInTheRuntimeFolder)
{
    EXPECT_EQ(OsInstanceLockPath(name), runtime.path + "/" + name + "_MUTEX.lock");
    unsetenv("XDG_RUNTIME_DIR");
    std::string shared = OsInstanceLockPath(name);
    // Without a runtime folder the lock goes to /tmp, and the user id keeps users apart.
    EXPECT_EQ(shared, "/tmp/" + name + "-" + std::to_string(getuid()) + "_MUTEX.lock");
}

TEST_F(Instance, SecondCopyIsRefusedAndPingsTheFirst)
{
    ASSERT_EQ(OsClaimInstance(name), OsInstanceClaim::First);
    // Claiming again in the process that already holds the claim is not a refusal.
    EXPECT_EQ(OsClaimInstance(name), OsInstanceClaim::First);  // again in the same process
    EXPECT_EQ(OsTakeInstancePings(), 0);
    EXPECT_EQ(RunHelper({"claim", name}), 11);
    EXPECT_TRUE(WaitUntil(
        [] {
            // Each call to OsTakeInstancePings hands over the pings and clears them. The static
            // total therefore adds them up across polls, and the wait ends on exactly one.
            static int total = 0;
            total += OsTakeInstancePings();
            return total == 1;
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(RunHelper({"claim", name}), 11);
    // A different name has its own lock, so this helper becomes the first instance.
    EXPECT_EQ(RunHelper({"claim", name + "-other"}), 10);  // another program

    OsReleaseInstance();
    EXPECT_EQ(RunHelper({"claim", name}), 10);
}

TEST_F(Instance, APingRaisesTheWindowDuringThePump)
{
    ASSERT_EQ(OsClaimInstance(name), OsInstanceClaim::First);
    OsShowWindow(window, OsShow::Show);
    OsShowWindow(window, OsShow::Minimize);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Only the calls caused by the ping are counted from here on.
    calls.clear();
    EXPECT_EQ(RunHelper({"claim", name}), 11);
    OsMessage m;
    ASSERT_TRUE(WaitUntil([&] {
        Peek(&m);
        return !calls.empty();
    }, std::chrono::seconds(5)));
    // The ping arrives as two calls, both made inside Peek: first a restore from minimised, then
    // activation with wParam 1.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].message, OsMsg::Size);
    EXPECT_EQ(calls[0].wParam, OsSize::Restored);
    EXPECT_TRUE(calls[0].duringPeek);
    EXPECT_EQ(calls[1].message, OsMsg::ActivateApp);
    EXPECT_EQ(calls[1].wParam, 1u);
    EXPECT_EQ(OsGetForegroundWindow(), window);
}

TEST_F(Instance, TheLockDiesWithItsProcess)
{
    HelperProcess p = StartHelper({"claim-hold", name, "20000"}, HelperCapture::Stdout);
    ASSERT_GT(p.pid, 0);
    // The helper prints 10 once it holds the claim, so reading that line guarantees the lock is
    // taken before we try.
    ASSERT_EQ(ReadLine(p.out), "10");
    EXPECT_EQ(OsClaimInstance(name), OsInstanceClaim::AlreadyRunning);
    // SIGKILL gives the helper no chance to release, so only the process's end can free the lock.
    kill(p.pid, SIGKILL);
    WaitHelper(p);
    EXPECT_EQ(OsClaimInstance(name), OsInstanceClaim::First);
}

// A program started by the game (a browser, say) must not keep the game's
// lock alive after the game has ended.
TEST_F(Instance, StartedProgramsDoNotInheritTheLock)
{
    // The helper claims the name, starts a program and exits with 10. The claim here succeeding
    // shows that nothing it started kept the lock.
    EXPECT_EQ(RunHelper({"claim-spawn", name, "1000"}), 10);
    EXPECT_EQ(OsClaimInstance(name), OsInstanceClaim::First);
}

TEST_F(Instance, AnUnusableLockFileIsAFailureNotAHang)
{
    setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
    std::string lock = OsInstanceLockPath(name);
    // A dangling symlink stands where the lock file goes. The claim must report Failed instead of
    // blocking.
    ASSERT_EQ(symlink("/nonexistent/target", lock.c_str()), 0);
    EXPECT_EQ(OsClaimInstance(name), OsInstanceClaim::Failed);
}

} // namespace
