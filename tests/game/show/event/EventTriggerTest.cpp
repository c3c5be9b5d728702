// The show's event trigger: the task that runs the event engine's passes in
// the application's idle and frame passes.
#include <gtest/gtest.h>

#include "game/base/event/EventTestSupport.h"
#include "game/show/event/EventTrigger.h"
#include "platform/TaskList.h"

namespace {

using namespace eventtest;
using Strings = std::vector<std::string>;

class EventTriggerTest : public EventFixture {};

TEST_F(EventTriggerTest, RunsAPassInIdleAndFramePassesThenTheAfterStep)
{
    TTaskList tasks;
    Strings order;
    KEvent::EventTrigger* trigger = KEvent::InstallEventTrigger(tasks, [&order] { order.push_back("after"); });
    ASSERT_TRUE(tasks.Contains(trigger));
    auto a = Instant("a");
    a->onStart = [&order] { order.push_back("events"); };
    Instant("x")->Then(Instant("y"))->Then(Instant("z"));

    tasks.RunAll(kPassIdle);
    EXPECT_EQ(order, (Strings{"events", "after"}));
    tasks.RunAll(kPassFrame);
    gNow += 1000;
    tasks.RunAll(kPassIdle);
    tasks.RunAll(kPassIdle); // no time passed: still ready
    EXPECT_EQ(order.size(), 5u);
    EXPECT_EQ(Manager().GetCount(), 0u) << "four passes ran the three-step chain and pruned it";
    EXPECT_TRUE(tasks.Contains(trigger)) << "never ends by itself";

    delete trigger;
    EXPECT_FALSE(tasks.Contains(trigger));
}

} // namespace
