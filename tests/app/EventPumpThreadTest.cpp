// Messages that other threads (sound, cursor) post reach the event pump.
#include "PumpTestSupport.h"
#include "support/Patience.h"

#include <chrono>
#include <thread>

namespace {

using EventPumpThreads = PumpFixture;

TEST_F(EventPumpThreads, AnotherThreadsPostEndsTheIdleStepsWithItsEvent)
{
    // The 20 ms sleep lets the loop below start its idle passes before either post is made, so the
    // posts arrive while the pump is already running on this thread.
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        OsPostMessage(window, OsMsg::KeyDown, 'B', 0);
        OsPostMessage(window, OsMsg::User, 0, 0);
    });
    std::vector<TPlatformEvent> events;
    auto end = std::chrono::steady_clock::now() + Patient(std::chrono::seconds(5));
    // Idle events are dropped. The loop ends at two real events or at the Patient-scaled
    // five-second deadline, so a lost post fails the comparison instead of hanging the test.
    while (events.size() < 2 && std::chrono::steady_clock::now() < end) {
        TPlatformEvent e = Pump();
        if (e.type != kEventIdle)
            events.push_back(e);
    }
    poster.join();
    const std::vector<TPlatformEvent> expected = {Ev(kEventKeyDown, 'B'), Ev(kEventNothing)};
    EXPECT_EQ(events, expected);
    // With both posts drained, the very next pass is idle again.
    EXPECT_EQ(Pump().type, kEventIdle);
}

} // namespace
