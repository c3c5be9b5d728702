// The animation manager's passes and deferred removal, and the animation
// event that ties an animation into event chains.
#include "AnimTestSupport.h"

#include "game/base/event/CoreEvents.h"
#include "game/stage/anim/AnimWindow.h"

namespace {

using animtest::gTrace;
using animtest::Probe;
using Trace = std::vector<std::string>;

// The fixture adds nothing of its own. Probe, Anims, EventPass and DrawPass come from
// animtest::AnimFixture.
class AnimManagerTest : public animtest::AnimFixture {};

TEST_F(AnimManagerTest, UpdatePicksTheDrawPassOnlyInsideAFrame)
{
    auto a = Probe("a");
    Anims().Add(a);
    EventPass();
    DrawPass();
    // Add alone calls nothing. The event pass updates the event manager, which starts the
    // animation through its event, then runs the manager's Update outside a frame, so the update
    // call is recorded. DrawPass runs the same Update inside an open frame, where it draws.
    EXPECT_EQ(gTrace, (Trace{"start:a", "update:a", "draw:a"})) << "its event started it in the event pass";
    EXPECT_TRUE(Anims().Update()) << "the manager never ends as a task";
}

TEST_F(AnimManagerTest, DeferredRemovalCases)
{
    struct Case {
        const char* what;
        std::function<void(KAnim::AnimManager&, const std::shared_ptr<animtest::ProbeAnim>&)> setUp;
        Trace trace; // over one draw pass
        int stopCalls;
        size_t left;
    };
    // Each case gives a setup, the trace over one draw pass, how many times Stop was called, and
    // how many entries are left after the purge.
    const Case cases[] = {
        {"added twice: drawn twice",
         [](auto& m, auto& a) { m.Add(a), m.Add(a); },
         {"draw:a", "draw:a"}, 0, 2},
        {"added twice, removed once: both entries go, one Stop each",
         [](auto& m, auto& a) { m.Add(a), m.Add(a), m.Remove(a); },
         {}, 2, 0},
        {"removed then added before the purge: both go",
         [](auto& m, auto& a) { m.Add(a), m.Remove(a), m.Add(a); },
         {}, 2, 0},
        {"removed without being registered: nothing",
         [](auto& m, auto& a) { m.Remove(a); },
         {}, 0, 0},
        {"a null animation is ignored",
         [](auto& m, auto&) { m.Add(nullptr), m.Remove(nullptr); },
         {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroying the manager between cases makes each case start empty. Anims() creates a new
        // one on the next call.
        KAnim::AnimManager::Destroy();
        auto a = Probe("a");
        c.setUp(Anims(), a);
        DrawPass();
        EXPECT_EQ(gTrace, c.trace);
        EXPECT_EQ(a->stopCalls, c.stopCalls);
        EXPECT_EQ(Anims().GetCount(), c.left);
        // gTrace is a global shared by all probes, so it is cleared before the next case.
        gTrace.clear();
    }
}

TEST_F(AnimManagerTest, AnAnimationStoppingInItsDrawIsDrawnOnceAndGoneAfterThePass)
{
    auto a = Probe("a", 1), b = Probe("b");
    Anims().Add(a);
    Anims().Add(b);
    // a is started by hand because ProbeAnim::Stop records "stop:a" only while running. This lets
    // its stop in the first Draw show in the trace.
    a->Start();
    DrawPass();
    EXPECT_EQ(gTrace, (Trace{"start:a", "draw:a", "stop:a", "draw:b"})) << "the entries after it are still drawn";
    // The probe's Stop removed it during the draw, but the entry is only gone once the pass has
    // ended.
    EXPECT_EQ(Anims().CountOf(a.get()), 0u);
    EXPECT_EQ(Anims().GetCount(), 1u);
    gTrace.clear();
    DrawPass();
    EXPECT_EQ(gTrace, (Trace{"draw:b"}));
}

TEST_F(AnimManagerTest, AnimationsAddedOrRemovedDuringAPass)
{
    auto a = Probe("a"), b = Probe("b"), c = Probe("c");
    // The weak pointer lets the test see when c is released without keeping it alive.
    std::weak_ptr<animtest::ProbeAnim> weakC = c;
    // a adds b and removes c during the pass; c is released by the test, so
    // only the manager keeps it alive while the pass runs.
    a->onDraw = [&] {
        if (Anims().CountOf(b.get()) == 0)
            Anims().Add(b);
        Anims().Remove(weakC.lock());
    };
    Anims().Add(a);
    Anims().Add(c);
    c->Start();
    // After this reset, the manager holds the only strong reference to c.
    c.reset();
    DrawPass();
    // "start:c" comes from the hand Start. a, then c, are drawn in the order they were added, and
    // b, added during the pass, is drawn at its end. "stop:c" comes from the purge after the pass.
    EXPECT_EQ(gTrace, (Trace{"start:c", "draw:a", "draw:c", "draw:b", "stop:c"}))
        << "a removal waits for the purge; an addition is called in the same pass";
    EXPECT_TRUE(weakC.expired()) << "the purge let go of c";
    // a and b remain. c was purged.
    EXPECT_EQ(Anims().GetCount(), 2u);
}

TEST_F(AnimManagerTest, DestroyingTheManagerStopsEachAnimationOnceAndFinishesItsEvent)
{
    auto a = Probe("a"), b = Probe("b");
    Anims().Add(a);
    Anims().Add(b);
    EventPass(); // the events start their animations
    // Neither probe was started by hand, so running here shows that their events started them.
    ASSERT_TRUE(a->running && b->running);
    gTrace.clear();
    KAnim::AnimManager::Destroy();
    // Destroy calls Stop once on each probe, in the order they were added.
    EXPECT_EQ(gTrace, (Trace{"stop:a", "stop:b"}));
    EXPECT_TRUE(a->GetEvent()->IsFinished());
    EXPECT_TRUE(b->GetEvent()->IsFinished());
    EXPECT_EQ(KAnim::AnimManager::Existing(), nullptr);
}

TEST_F(AnimManagerTest, TheEventStartsItsAnimationAndFinishesItTwiceWithoutHarm)
{
    // One animation ends by itself, the other is skipped from outside; each
    // event's dependents start once.
    auto selfEnding = Probe("self", 1), skipped = Probe("skipped");
    Anims().Add(selfEnding);
    Anims().Add(skipped);
    auto afterSelf = eventtest::Instant("after-self");
    auto afterSkipped = eventtest::Instant("after-skipped");
    // Each probe's event gets its own dependent, which should start exactly once whichever way the
    // probe ends.
    selfEnding->GetEvent()->Then(afterSelf);
    skipped->GetEvent()->Then(afterSkipped);
    // The event's name is "eAnimBase", whatever the probe is called.
    EXPECT_STREQ(selfEnding->GetEvent()->GetName().c_str(), "eAnimBase");

    EventPass();
    EXPECT_TRUE(selfEnding->running && skipped->running);
    DrawPass(); // self stops in its draw
    skipped->GetEvent()->Skip();
    EXPECT_FALSE(skipped->running) << "finishing the event stops the animation";
    // Three passes give the finished events time to start their dependents and to be dropped from
    // the event manager.
    EventPass(3);
    EXPECT_EQ(eventtest::Only("start"), (Trace{"0:after-self", "0:after-skipped"}));
    // Stop may be called again when the event finishes or the manager purges, but ProbeAnim
    // records "stop:" only on the call that stopped it, so a count of one shows it stopped once.
    EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "stop:self"), 1);
    EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "stop:skipped"), 1);
    EXPECT_EQ(KEvent::EventManager::Instance()->GetCount(), 0u);
    EXPECT_EQ(Anims().GetCount(), 0u);
}

TEST_F(AnimManagerTest, AnEventWhoseAnimationIsGoneRunsLikeAPlainEvent)
{
    std::shared_ptr<KEvent::Event> event;
    {
        auto a = Probe("a");
        // The event is kept while the probe goes out of scope at the brace, so the event outlives
        // its animation.
        event = a->GetEvent();
    }
    auto after = eventtest::Instant("after");
    event->Then(after);
    EventPass();
    EXPECT_TRUE(event->IsStarted());
    event->Finish();
    EventPass();
    EXPECT_TRUE(after->IsFinished());
    // With the animation gone, starting and finishing the event call no probe method, so the trace
    // stays empty.
    EXPECT_TRUE(gTrace.empty()) << "nothing was called on the gone animation";
}

TEST_F(AnimManagerTest, SelfPointerOfAnUnownedAnimationIsEmptyNotAnException)
{
    // A probe on the stack has no shared owner. GetSelf must give null, AnimWindow::Create must
    // refuse it, and the log must say so, with no exception thrown.
    animtest::ProbeAnim loose("loose");
    EXPECT_EQ(loose.GetSelf(), nullptr);
    EXPECT_EQ(KAnim::AnimWindow::Create(loose), nullptr);
    EXPECT_TRUE(mLog.Has("no shared pointer owns"));

    auto owned = Probe("owned");
    EXPECT_EQ(owned->GetSelf(), owned);
    // A use count of 1 shows that the self pointer is not a second strong reference.
    EXPECT_EQ(owned.use_count(), 1) << "the self pointer does not keep it alive";
}

} // namespace
