// OsWaitMessage on the real clock, and messages posted by other threads.
// Without video the wait watches only the wake-up descriptor; the X display
// path is covered by the display tests.
#include "OsTestSupport.h"

#include <chrono>
#include <thread>

#include "os/window/Timer.h"
#include "support/Patience.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class MessageWait : public OsMessageFixture {
protected:
    void SetUp() override
    {
        OsMessageFixture::SetUp();
        // Uses the real clock, so timeouts and timers below run in real milliseconds.
        OsSetMessageClock(nullptr);
    }

    // How long OsWaitMessage(timeoutMs) took.
    static Clock::duration TimedWait(uint32_t timeoutMs)
    {
        auto start = Clock::now();
        OsWaitMessage(timeoutMs);
        return Clock::now() - start;
    }
};

// Generous against a loaded machine, far below the waits' own time-outs.
constexpr auto kPrompt = milliseconds(2000);

TEST_F(MessageWait, NothingHappeningWaitsTheWholeTimeout)
{
    // The lower bound is exact. The upper bound is stretched by Patient for a loaded machine.
    for (uint32_t timeout : {1u, 25u}) {
        SCOPED_TRACE(timeout);
        auto took = TimedWait(timeout);
        EXPECT_GE(took, milliseconds(timeout));
        EXPECT_LT(took, milliseconds(timeout) + Patient(milliseconds(500)));
    }
    // A zero timeout returns at once.
    EXPECT_LT(TimedWait(0), Patient(milliseconds(500)));
}

TEST_F(MessageWait, AnotherThreadsPostEndsTheWaitOnce)
{
    std::thread poster([this] {
        // The post lands 30 ms into a 10 s wait. The wait must end close to then, not at its
        // timeout.
        std::this_thread::sleep_for(milliseconds(30));
        OsPostMessage(window, OsMsg::User + 1, 5, 6);
    });
    auto took = TimedWait(10000);
    poster.join();
    EXPECT_LT(took, kPrompt);

    OsMessage m;
    ASSERT_TRUE(Peek(&m));
    EXPECT_EQ(m.window, window);
    EXPECT_EQ(m.message, OsMsg::User + 1);
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(m.lParam, 6);
    // The post is delivered once only.
    EXPECT_FALSE(Peek(&m));

    // The wake-up was used up: the next wait sleeps again.
    EXPECT_GE(TimedWait(25), milliseconds(25));
}

TEST_F(MessageWait, APostWaitingForThePumpEndsTheWaitAtOnce)
{
    // The post is finished before the wait begins, so the wait must see the message already queued
    // rather than sleep.
    std::thread([this] { OsPostMessage(window, OsMsg::User, 0, 0); }).join();
    EXPECT_TRUE(OsHasQueuedMessages());
    EXPECT_LT(TimedWait(10000), kPrompt);
    OsMessage m;
    ASSERT_TRUE(Peek(&m));
    EXPECT_EQ(m.message, OsMsg::User);
}

TEST_F(MessageWait, OtherThreadsPostsArriveOnceAndInTheirOrder)
{
    // wParam carries each message's sequence number and lParam the sending thread's number (0 or
    // 1).
    constexpr uintptr_t kEach = 300;
    auto post = [this](intptr_t thread) {
        for (uintptr_t i = 0; i < kEach; ++i)
            OsPostMessage(window, OsMsg::User, i, thread);
    };
    std::thread a(post, 0);
    std::thread b(post, 1);

    uintptr_t next[2] = {0, 0};
    auto end = Clock::now() + Patient(milliseconds(10000));
    // Stops when both threads' messages have all arrived, or at the deadline, so a lost message
    // fails the counts below instead of hanging.
    while ((next[0] < kEach || next[1] < kEach) && Clock::now() < end) {
        OsMessage m;
        if (!Peek(&m)) {
            // The queue is empty, so wait up to 100 ms for more posts.
            OsWaitMessage(100);
            continue;
        }
        ASSERT_EQ(m.message, OsMsg::User);
        ASSERT_TRUE(m.lParam == 0 || m.lParam == 1);
        // Order is checked within each thread only; messages from the two threads may interleave.
        ASSERT_EQ(m.wParam, next[m.lParam]) << "thread " << m.lParam;
        ++next[m.lParam];
    }
    a.join();
    b.join();
    EXPECT_EQ(next[0], kEach);
    EXPECT_EQ(next[1], kEach);
    OsMessage m;
    EXPECT_FALSE(Peek(&m));
}

TEST_F(MessageWait, OtherThreadsPostsAreCheckedWhenThePumpTakesThemIn)
{
    OsWindowParams p;
    p.headless = true;
    // This window is destroyed after the other thread posts to it but before the pump takes the
    // posts in.
    OsWindow doomed = OsCreateWindow(p);
    ASSERT_NE(doomed, nullptr);
    std::thread([&] {
        // Queued without a look at the window table, which is the main thread's.
        EXPECT_TRUE(OsPostMessage(doomed, OsMsg::User + 1, 0, 0));
        EXPECT_TRUE(OsPostMessage(reinterpret_cast<OsWindow>(uintptr_t(0x1234)), OsMsg::User + 2, 0, 0));
        EXPECT_TRUE(OsPostMessage(nullptr, OsMsg::User + 3, 0, 0));
        EXPECT_TRUE(OsPostMessage(window, OsMsg::User + 4, 0, 0));
    }).join();
    ASSERT_TRUE(OsDestroyWindow(doomed));

    std::vector<OsMessage> got = Drain();
    // Of the four posts, the ones to the destroyed window and to the made-up handle are dropped.
    // The post with no window and the one to the live window are kept, in order.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].window, nullptr);
    EXPECT_EQ(got[0].message, OsMsg::User + 3);
    EXPECT_EQ(got[1].window, window);
    EXPECT_EQ(got[1].message, OsMsg::User + 4);
    // Stamped when taken in, on the main thread.
    EXPECT_NE(got[1].time, 0u);
}

TEST_F(MessageWait, ResetDropsOtherThreadsPosts)
{
    std::thread([this] { OsPostMessage(window, OsMsg::User, 0, 0); }).join();
    // A reset throws away posts from other threads that the pump has not yet taken in.
    OsResetMessageState();
    EXPECT_FALSE(OsHasQueuedMessages());
    OsMessage m;
    EXPECT_FALSE(Peek(&m));
}

// A timer or a hover falls due during the wait: it ends there.
TEST_F(MessageWait, ADueTimerOrHoverEndsTheWait)
{
    struct Case {
        const char* name;
        void (*arm)(OsWindow window);
        uint32_t expected;
    };
    const Case cases[] = {
        {"timer", [](OsWindow w) { ASSERT_TRUE(OsSetTimer(w, 7, 40)); }, OsMsg::Timer},
        {"hover", [](OsWindow w) {
             OsTrackMouse t;
             t.flags = OsTme::Hover;
             t.window = w;
             t.hoverTimeMs = 40;
             ASSERT_TRUE(OsTrackMouseEvent(&t));
         },
         OsMsg::MouseHover},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves the pointer over the window and clears the resulting messages, so the first
        // message after the wait is the armed one.
        Motion(100, 100);
        Drain();
        c.arm(window);
        auto took = TimedWait(10000);
        // Set to 39 rather than 40, which leaves a millisecond for rounding.
        EXPECT_GE(took, milliseconds(39));
        EXPECT_LT(took, kPrompt);
        OsMessage m;
        ASSERT_TRUE(Peek(&m));
        EXPECT_EQ(m.message, c.expected);
        // Removes timer 7 so it cannot end the hover case's wait.
        OsKillTimer(window, 7);
    }
}

} // namespace
