// Waits, dummies and wrappers, and the names every event class carries.
#include <gtest/gtest.h>

#include "game/base/event/EventTestSupport.h"
#include "game/base/event/CoreEvents.h"
#include "game/show/event/ShowEvents.h"
#include "game/show/event/SoundEvents.h"
#include "game/show/event/StageEvents.h"
#include "game/base/event/WindowEvents.h"

namespace {

using namespace eventtest;
using Strings = std::vector<std::string>;

class CoreEvents : public EventFixture {};

// Each case moves fake time by its steps and checks which pass first reports the wait finished. In
// the 100 ms case, time reaches exactly 100 ms at pass 3, which is not enough, and passes 101 ms
// at pass 4. In the 1000 ms case the total is 999 + 1 = 1000, never strictly past, so the expected
// pass is 0.
TEST_F(CoreEvents, WaitFinishesInTheFirstPassStrictlyPastItsDuration)
{
    struct Case {
        uint32_t duration;
        // Each entry is added to gNow just before its pass, so a leading 0 makes the first pass
        // run at the starting time.
        std::vector<uint32_t> steps; // milliseconds moved before each pass
        int finishPass;              // 0: not finished after the steps
    };
    const Case cases[] = {
        {0, {0, 0, 1}, 3},    // never in its start, even with no duration
        {0, {0, 1}, 2},
        {100, {0, 50, 50, 1}, 4},  // exactly 100 ms is not enough
        {100, {0, 5000}, 2},
        {1000, {0, 999, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " ms");
        FreshManager();
        auto wait = KEvent::MakeWaitTime(c.duration);
        // Holds the 1-based number of the first finishing pass; the !finished guard keeps later
        // passes from overwriting it.
        int finished = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            gNow += c.steps[i];
            Pass();
            if (!finished && wait->IsFinished())
                finished = int(i) + 1;
        }
        EXPECT_EQ(finished, c.finishPass);
    }
}

TEST_F(CoreEvents, DummyFinishesInItsStartPass)
{
    // "after" is linked only to the dummy, so its start in pass 2 shows the dummy both started and
    // finished in pass 1.
    auto dummy = KEvent::MakeDummy();
    auto after = dummy->Then(Instant("after"));
    Pass();
    EXPECT_TRUE(dummy->IsStarted());
    EXPECT_TRUE(dummy->IsFinished());
    Pass();
    EXPECT_EQ(Only("start"), Strings{"2:after"});
}

TEST_F(CoreEvents, WrapperStandsForTheWholeChain)
{
    auto gate = Manual("gate");
    auto a = Instant("a");
    auto c = a->Then(Instant("b"))->Then(Instant("c"));
    auto wrapper = KEvent::MakeWrapper(a, c);
    // Linking the gate to the wrapper also hands it to a; the two size checks below confirm each
    // holds exactly one prerequisite.
    gate->Then(wrapper); // delays the chain's first event, not the wrapper itself
    EXPECT_EQ(wrapper->GetPrerequisites().size(), 1u);
    EXPECT_EQ(a->GetPrerequisites().size(), 1u);
    wrapper->Then(Instant("after"));

    // Passes 1–2 start the gate. After Finish, passes 3–5 start a, b and c in turn. The wrapper
    // sees c finished only in pass 6, so "after" starts in pass 7.
    Pass(2);
    gate->Finish();
    Pass(3);
    EXPECT_FALSE(wrapper->IsStarted()) << "c was not pruned yet";
    Pass();
    EXPECT_TRUE(wrapper->IsFinished());
    Pass();
    EXPECT_EQ(Only("start"), (Strings{"1:gate", "3:a", "4:b", "5:c", "7:after"}));

    // Around a single event: waits for it.
    auto single = Instant("single");
    // When both ends are the same event, the wrapper still finishes one pass after that event
    // does.
    auto around = KEvent::MakeWrapper(single, single);
    Pass();
    EXPECT_TRUE(single->IsFinished());
    EXPECT_FALSE(around->IsStarted());
    Pass();
    EXPECT_TRUE(around->IsFinished());
}

TEST_F(CoreEvents, SkippingAWrapperSkipsItsChainBackwards)
{
    struct Case {
        const char* what;
        int length; // events in the chain; 1: first is last
        Strings skips;
    };
    const Case cases[] = {
        {"three events: from the last back to the first, then the first once more", 3,
         {"0:a", "0:b", "0:c", "0:a"}},
        {"one event: skipped twice", 1, {"0:a", "0:a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshManager();
        gTrace.clear();
        auto outside = Manual("outside");
        auto first = Manual("a");
        outside->Then(first);
        // Then returns the event it links, so last follows the chain to its final event.
        std::shared_ptr<KEvent::Event> last = first;
        for (int i = 1; i < c.length; ++i)
            last = last->Then(std::shared_ptr<KEvent::Event>(Manual(std::string(1, char('a' + i)))));
        auto wrapper = KEvent::MakeWrapper(first, last);
        wrapper->Skip();
        // The trace ends by skipping the first event again, which shows up in both cases.
        EXPECT_EQ(Only("skip"), c.skips) << "the first event's own prerequisites are left alone";
        EXPECT_TRUE(wrapper->IsFinished());
        EXPECT_TRUE(last->IsFinished());
        EXPECT_FALSE(outside->IsFinished());
    }
}

TEST_F(CoreEvents, WrapperSkipVisitsEachEventOfAFanInOnce)
{
    // a -> b -> d and a -> c -> d: a is reached along two paths.
    auto a = Manual("a");
    auto d = Manual("d");
    a->Then(Manual("b"))->Then(d);
    a->Then(Manual("c"))->Then(d);
    auto wrapper = KEvent::MakeWrapper(a, d);
    wrapper->Skip();
    // b, c and d are each skipped once, and a appears only at the start and in the repeat seen in
    // the chain case. Reaching a along the second path adds no further skip.
    EXPECT_EQ(Only("skip"), (Strings{"0:a", "0:b", "0:c", "0:d", "0:a"}));
}

TEST_F(CoreEvents, WrapperWithoutEndsIsHarmless)
{
    // Null ends are accepted: Skip still finishes the wrapper despite its unfinished manual gate.
    auto wrapper = KEvent::MakeWrapper(nullptr, nullptr);
    wrapper->AddPrerequisite(Manual("gate"));
    wrapper->Skip();
    EXPECT_TRUE(wrapper->IsFinished());
    auto lone = KEvent::MakeWrapper(nullptr, nullptr);
    Pass();
    EXPECT_TRUE(lone->IsFinished()) << "nothing to wait for";
}

TEST_F(CoreEvents, EveryClassNamesItself)
{
    // Left null; both confetti factories accept it here, and only their names are checked.
    std::shared_ptr<KEvent::ConfettiControl> confetti;
    const std::pair<std::shared_ptr<KEvent::Event>, const char*> cases[] = {
        {Manual("fresh"), "fresh"},
        {KEvent::MakeDummy(), "Dummy Event"},
        {KEvent::MakeWaitTime(1500), "eWaitTime(1500)"},
        {KEvent::MakeShowWindow(nullptr, nullptr), "eShowWindow"},
        {KEvent::MakeCloseWindow(nullptr), "eCloseWindow"},
        {KEvent::MakePlaySound("sfx/ButtonPush.ogg", 1000), "ePlaySound (sfx/ButtonPush.ogg)"},
        {KEvent::MakeStopMusic(), "eStopMusic"},
        {KEvent::MakeAdvanceScript(), "Advance Script"},
        {KEvent::MakeUpdateMainScreens("x"), "e Update Mainscreens"},
        {KEvent::MakePodiumColor(0.5f, 1.0f, 90), "ePodiumColor(90)"},
        {KEvent::MakeStartConfetti(10, confetti), "e Start Confetti"},
        {KEvent::MakeStopConfetti(confetti), "e Stop Confetti"},
        {KEvent::MakeResetModelPos(), "eResetModelPositions"},
        {KEvent::MakeWrapper(nullptr, nullptr), "eWrapper"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.first->GetName().c_str(), c.second);
    // Plain sets no name, so it shows the base class's default name string.
    struct Plain : KEvent::Event {};
    EXPECT_STREQ(KEvent::Create<Plain>()->GetName().c_str(), "<Unamed>");
}

} // namespace
