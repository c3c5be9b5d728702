// The event engine's pass semantics, checked as traces: which event started
// and finished in which pass.
#include <gtest/gtest.h>

#include "game/base/event/EventTestSupport.h"
#include "game/base/event/CoreEvents.h"

namespace {

using namespace eventtest;
using KEvent::EventManager;
using Strings = std::vector<std::string>;

// The fixture gives each test an empty trace, pass 0, the clock hook at 50000 and a fresh event
// manager; TearDown destroys the manager and clears the show links.
class EventEngine : public EventFixture {};

TEST_F(EventEngine, PassSemantics)
{
    // starts and finishes hold "pass:name" entries as Only returns them, in the order they were
    // recorded; pass 0 means before the first pass.
    struct Case {
        const char* what;
        std::function<void()> run; // builds and runs the passes
        Strings starts;
        Strings finishes;
    };
    const Case cases[] = {
        {"a chain of four instant events takes four passes",
         [] {
             Instant("a")->Then(Instant("b"))->Then(Instant("c"))->Then(Instant("d"));
             Pass(5);
         },
         {"1:a", "2:b", "3:c", "4:d"},
         {"1:a", "2:b", "3:c", "4:d"}},
        {"a chain and a slow event joining (the example of docs/events.md)",
         [] {
             // Trace: a runs in pass 1, b in 2, c in 3; slow starts in 1 and gets its updates in 2
             // and 3, finishing in 3; both c and slow are pruned in pass 4, where w starts.
             auto c = Instant("a")->Then(Instant("b"))->Then(Instant("c"));
             auto slow = AfterUpdates("slow", 2);
             auto w = Instant("w");
             c->Then(w);
             slow->Then(w);
             Pass(5);
         },
         {"1:a", "1:slow", "2:b", "3:c", "4:w"},
         {"1:a", "2:b", "3:slow", "3:c", "4:w"}},
        {"the first update comes the pass after the start",
         [] {
             // a starts in pass 1 and is updated in passes 2 and 3, finishing on the second
             // update; b starts in pass 4.
             AfterUpdates("a", 2)->Then(Instant("b"));
             Pass(5);
         },
         {"1:a", "4:b"},
         {"3:a", "4:b"}},
        {"several prerequisites: starts in the pass after the last is pruned, whatever order they end in",
         [] {
             // slow takes updates in passes 2, 3 and 4, so w waits for pass 5 even though quick
             // and middle were gone earlier.
             auto w = Instant("w");
             AfterUpdates("slow", 3)->Then(w);
             Instant("quick")->Then(w);
             AfterUpdates("middle", 1)->Then(w);
             Pass(6);
         },
         {"1:slow", "1:quick", "1:middle", "5:w"},
         {"1:quick", "2:middle", "4:slow", "5:w"}},
        {"then on an event finished but not yet pruned: it is pruned and the dependent starts in the same pass",
         [] {
             auto a = Instant("a");
             Pass();
             a->Then(Instant("b"));
             Pass(2);
         },
         {"1:a", "2:b"},
         {"1:a", "2:b"}},
        {"then on an event already pruned: no wait",
         [] {
             // By now a finished in pass 1 and was pruned in pass 2, so Then adds no prerequisite
             // and b starts in the next pass, 3.
             auto a = Instant("a");
             Pass(2);
             auto b = a->Then(Instant("b"));
             EXPECT_TRUE(b->GetPrerequisites().empty());
             Pass();
         },
         {"1:a", "3:b"},
         {"1:a", "3:b"}},
        {"a prerequisite given to a pruned event registers it again; it starts again once that one is gone",
         [] {
             // a runs a second time: gate starts in pass 3, is finished by hand after pass 4, and
             // is pruned in pass 5, where a starts again.
             auto a = Instant("a");
             Pass(2);
             auto gate = Manual("gate");
             gate->Then(a);
             Pass(2);
             gate->Finish();
             Pass(2);
         },
         {"1:a", "3:gate", "5:a"},
         {"1:a", "4:gate", "5:a"}},
        {"skipped while pending: pruned at the next pass, never started",
         [] {
             // The skip itself records b's finish before any pass, hence pass 0; gate never
             // finishes, so only it starts.
             auto gate = Manual("gate");
             auto b = gate->Then(Instant("b"));
             b->Skip();
             Pass(3);
         },
         {"1:gate"},
         {"0:b"}},
        {"an event built during a pass starts in the next one",
         [] {
             auto a = Instant("a");
             a->onStart = [] { Instant("built"); };
             Pass(3);
         },
         {"1:a", "2:built"},
         {"1:a", "2:built"}},
        {"an event finished while the finished ones are released is pruned in the next pass, not lost",
         [] {
             // dying is held only by the manager; when it is released in pass 2, its destructor
             // finishes held in that same pass, held is pruned in pass 3 and after starts there.
             auto held = Manual("held");
             held->Then(Instant("after"));
             {
                 auto dying = Instant("dying");
                 std::weak_ptr<eTrace> weakHeld = held;
                 dying->onDestroy = [weakHeld] {
                     if (auto h = weakHeld.lock())
                         h->Finish();
                 };
             }
             Pass(4);
         },
         {"1:held", "1:dying", "3:after"},
         {"1:dying", "2:held", "3:after"}},
        {"SkipAll in a start: running events skipped, then pending ones (never started); the others collected in "
         "that pass are dropped with them and never start",
         [] {
             // Pass 1 starts running. ender and late are made after that pass, so both are pending
             // when pass 2 begins.
             auto running = Manual("running");
             auto pending = running->Then(Instant("pending"));
             Pass();
             auto ender = Instant("ender");
             auto late = Instant("late");
             ender->onStart = [] {
                 EventManager::Instance()->SkipAll();
                 Instant("next");
             };
             Pass(2);
         },
         // ender is already running when it skips everything (itself too);
         // late is still pending then: skipped, and not started after.
         {"1:running", "2:ender", "3:next"},
         {"2:running", "2:ender", "2:pending", "2:late", "2:ender", "3:next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case resets the manager, the trace and the pass counter, so no case sees events or
        // entries left by another.
        FreshManager();
        gTrace.clear();
        gPass = 0;
        c.run();
        EXPECT_EQ(Only("start"), c.starts);
        EXPECT_EQ(Only("finish"), c.finishes);
    }
}

TEST_F(EventEngine, IdsFollowConstructionOrderAndAreNeverReused)
{
    // PeekNextId gives the id the next event will take; MakeDummy draws from the same counter as
    // the trace events.
    const int32_t first = KEvent::Event::PeekNextId();
    auto a = Instant("a");
    auto b = Manual("b");
    auto c = KEvent::MakeDummy();
    EXPECT_EQ(a->GetId(), first);
    EXPECT_EQ(b->GetId(), first + 1);
    EXPECT_EQ(c->GetId(), first + 2);
    Pass(3);
    a.reset();
    // a was pruned and released, yet d gets first + 3: ids of gone events are not handed out
    // again.
    EXPECT_EQ(Instant("d")->GetId(), first + 3);
}

TEST_F(EventEngine, TheManagerOwnsEventsUntilTheyArePruned)
{
    std::weak_ptr<eTrace> weak;
    {
        // Once this scope ends, the manager holds the only reference to a.
        auto a = Instant("a");
        weak = a;
        EXPECT_EQ(a->GetName(), TString("a"));
        EXPECT_EQ(a->GetSharedPtr(), a);
    }
    EXPECT_FALSE(weak.expired()) << "held by the manager while pending";
    Pass();
    EXPECT_FALSE(weak.expired()) << "finished, not yet pruned";
    // The second pass prunes a and drops the manager's reference, so the event is freed.
    Pass();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(Manager().GetCount(), 0u);

    // A dependent keeps its prerequisite alive after the manager lets go.
    auto b = Instant("b");
    // gate never finishes, so c stays pending and the manager keeps gate and c.
    auto gate = Manual("gate");
    gate->Then(Instant("c"));
    b->Then(gate);
    std::weak_ptr<eTrace> weakB = b;
    b.reset();
    Pass(3);
    EXPECT_FALSE(weakB.expired());
    EXPECT_EQ(gate->GetPrerequisites().size(), 1u);
}

TEST_F(EventEngine, FinishingTwiceAndFinishingBeforeTheStart)
{
    // b can only start in a pass after a's finish, and a is not finished before pass 2.
    auto a = Manual("a");
    auto b = a->Then(Instant("b"));
    Pass();
    a->Finish();
    a->Finish();
    Pass();
    EXPECT_FALSE(Manager().Contains(a));
    EXPECT_TRUE(b->IsStarted()) << "the second entry of a removes nothing else";
    // The one event left is b: it started and finished in pass 2 and is pruned only in the next
    // pass.
    EXPECT_EQ(Manager().GetCount(), 1u);

    auto early = Manual("early");
    early->Finish(); // before it ever started: pruned, never started
    // The first pass prunes early without starting it; the second pass shows nothing is left.
    Pass(2);
    EXPECT_FALSE(early->IsStarted());
    EXPECT_EQ(Manager().GetCount(), 0u);
}

TEST_F(EventEngine, SkipAllOnAnEmptyManagerAndWhatComesAfter)
{
    Manager().SkipAll();
    EXPECT_EQ(Manager().GetCount(), 0u);

    auto running = AfterUpdates("running", 5);
    auto pending = running->Then(Manual("pending"));
    Pass();
    // running started in pass 1 and would get its first update in pass 2, but the skip ends it
    // first; pending is dropped before it ever starts.
    Manager().SkipAll();
    EXPECT_EQ(Manager().GetCount(), 0u);
    EXPECT_EQ(Manager().GetRunningCount(), 0u);
    EXPECT_EQ(Manager().GetPendingCount(), 0u);
    EXPECT_EQ(Only("skip"), (Strings{"1:running", "1:pending"}));
    EXPECT_FALSE(pending->IsStarted());

    auto fresh = Instant("fresh");
    // running is no longer registered, so fresh does not wait for it and starts in the next pass.
    fresh->AddPrerequisite(running); // gone: no wait
    Pass();
    EXPECT_TRUE(fresh->IsStarted());
    EXPECT_EQ(Only("update").size(), 0u) << "skipped events get no more updates";
}

TEST_F(EventEngine, ChainOfKInstantEventsTakesKPassesForAnyK)
{
    for (int k : {1, 2, 10, 100}) {
        SCOPED_TRACE(k);
        FreshManager();
        // The chain is built from MakeDummy events; each Then returns the dependent, so last ends
        // as the tail of k events.
        std::shared_ptr<KEvent::Event> last = KEvent::MakeDummy();
        for (int i = 1; i < k; ++i)
            last = last->Then(std::shared_ptr<KEvent::Event>(KEvent::MakeDummy()));
        int passes = 0;
        // The 1000-pass cap stops the loop if the tail never finishes; a chain of k events needs
        // exactly k passes.
        while (!last->IsFinished() && passes < 1000) {
            Pass();
            ++passes;
        }
        EXPECT_EQ(passes, k);
        // One more pass prunes the tail, which finished in the last counted pass.
        Pass();
        EXPECT_EQ(Manager().GetCount(), 0u);
    }
}

TEST_F(EventEngine, OnceDestroyedTheManagerIsNotMadeAgain)
{
    auto held = Manual("held");
    EventManager::Destroy();
    // After Destroy, Instance keeps returning nullptr; it does not make a new manager.
    EXPECT_EQ(EventManager::Instance(), nullptr);
    EXPECT_EQ(EventManager::Instance(), nullptr);
    // What events still do without a manager: no crash, no registration.
    held->Finish();
    EXPECT_TRUE(held->IsFinished());
    auto late = KEvent::MakeDummy();
    late->AddPrerequisite(held);
    EXPECT_EQ(late->GetPrerequisites().size(), 1u);
    EXPECT_EQ(EventManager::Instance(), nullptr);
    // Allows a manager to be made again for the tests that follow.
    EventManager::AllowRecreateForTests();
}

} // namespace
