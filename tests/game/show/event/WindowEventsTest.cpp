// Showing, closing and waiting for windows, and showing a question, in a
// window manager without a display.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/base/event/EventFakes.h"
#include "game/base/event/EventTestSupport.h"
#include "game/base/ScreenSize.h"
#include "game/base/event/CoreEvents.h"
#include "game/show/event/EventTrigger.h"
#include "game/base/event/WindowEvents.h"
#include "ui/ManagerTestSupport.h"

namespace {

using eventtest::Manual;
using uitest::gLog;
using uitest::Probe;

// Joins the window manager fixture with a fresh event manager. A full-screen stage probe is the
// parent the dialogs are placed in.
class WindowEvents : public uitest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        eventtest::FreshEventManager();
        mStage = uitest::Place(mScreen, new Probe("stage", 0), 0, 0, kScreenWidth, kScreenHeight);
    }
    void TearDown() override
    {
        // The fake show is unlinked so no later test sees it. The windows are torn down before the
        // event manager is destroyed and allowed to be made again.
        KEvent::SetShowLink(nullptr);
        ManagerFixture::TearDown();
        KEvent::EventManager::Destroy();
        KEvent::EventManager::AllowRecreateForTests();
    }
    static void Pass(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            KEvent::EventManager::Instance()->Update();
    }
    // The next event carries out deferred deletions.
    void NextEvent() { mManager->HandleEvent(uitest::Ev(kEventIdle)); }
    // Looks for an exact entry in the probes' shared log.
    static bool Logged(const std::string& entry) { return std::count(gLog.begin(), gLog.end(), entry) > 0; }

    TWindow* mStage = nullptr;
};

TEST_F(WindowEvents, APassThatStartsSomethingAsksForAFrame)
{
    // A list of its own: the frames drawn here run no event passes.
    TTaskList tasks;
    // The trigger runs on this test's own task list, so the frames drawn here run no event passes.
    KEvent::EventTrigger* trigger = KEvent::InstallEventTrigger(tasks);
    // Each draw moves the clock 20 ms and clears any pending redraw, so the next check sees only
    // what the following pass asked for.
    auto drawn = [this] {
        uitest::gNow += 20;
        mManager->Frame();
        ASSERT_FALSE(mManager->NeedsRedraw());
    };
    drawn();
    tasks.RunAll(kPassIdle);
    EXPECT_FALSE(mManager->NeedsRedraw()) << "nothing started";
    // A dummy starting in the next pass is enough to ask for a frame.
    KEvent::MakeDummy()->Then(KEvent::MakeWaitTime(5));
    tasks.RunAll(kPassIdle);
    EXPECT_TRUE(mManager->NeedsRedraw());
    drawn();
    // The dummy finished in the last pass, so the wait starts in this one and asks again.
    tasks.RunAll(kPassIdle);
    EXPECT_TRUE(mManager->NeedsRedraw()) << "the wait started";
    drawn();
    // The 20 ms drawn exceed the 5 ms wait, so the wait ends here. No frame is drawn between these
    // two passes, so the clear flag shows that neither pass asked for one.
    tasks.RunAll(kPassIdle);
    tasks.RunAll(kPassIdle);
    EXPECT_FALSE(mManager->NeedsRedraw()) << "the wait ended; nothing started";
    EXPECT_EQ(KEvent::EventManager::Instance()->GetCount(), 0u);
    delete trigger;
}

TEST_F(WindowEvents, ShowWaitAndCloseAWindow)
{
    // The dialog has no parent until the show event's turn.
    auto* dialog = new Probe("dialog", 0);
    auto show = KEvent::MakeShowWindow(mStage, dialog);
    auto wait = show->Then(KEvent::MakeWaitForWindowClose(dialog));
    EXPECT_STREQ(wait->GetName().c_str(), "eWaitForWindowClose(dialog)");
    auto answered = Manual("answered");
    auto close = answered->Then(KEvent::MakeCloseWindow(dialog));
    std::weak_ptr<KEvent::eWaitForWindowClose> weakWait = wait;

    // The first pass runs the show event, which parents the dialog to the stage and sends it
    // message 1101.
    Pass();
    EXPECT_EQ(dialog->GetParent(), mStage);
    EXPECT_TRUE(Logged("dialog:msg:1101:ShowingWindow"));
    // The wait's turn comes in the second pass.
    Pass();
    ASSERT_NE(dialog->FindChild("EventWindowSpy"), nullptr) << "the spy sits in the window";
    EXPECT_FALSE(wait->IsFinished());

    // Finishing the manual gate lets the close run in the next pass: the dialog leaves the stage
    // and its deletion is deferred.
    answered->Finish();
    Pass();
    EXPECT_EQ(dialog->GetParent(), nullptr);
    EXPECT_TRUE(mManager->IsPendingDelete(dialog));
    // The wait ends on the window's deletion, not its removal from the stage.
    EXPECT_FALSE(wait->IsFinished()) << "the window still exists";
    NextEvent();
    EXPECT_TRUE(Logged("dialog:deleted"));
    EXPECT_TRUE(wait->IsFinished());
    // Once the test's handle is dropped, the passes prune the wait, and the expired weak pointer
    // shows the spy kept no hold on it.
    wait.reset();
    Pass(2);
    EXPECT_EQ(KEvent::EventManager::Instance()->GetCount(), 0u);
    EXPECT_TRUE(weakWait.expired()) << "the spy let go of it";
}

TEST_F(WindowEvents, WaitingForAWindow)
{
    struct Case {
        const char* what;
        std::function<void(TWindow* window, KEvent::Event& wait)> beforeStart;
        std::function<void(TWindow* window, KEvent::Event& wait)> afterStart;
        bool finishesInStartPass;
        bool finishedAtEnd;
        bool windowLives;
    };
    // Removes the window, defers its deletion and lets the next event carry it out.
    auto destroy = [this](TWindow* window, KEvent::Event&) {
        mStage->RemoveChild(window);
        mManager->DeferDelete(window);
        NextEvent();
    };
    // The spy is found here even before the wait's start, and it returns false so other handlers
    // still get the close message.
    auto closeMessage = [](TWindow* window, KEvent::Event&) {
        auto message = std::make_unique<TMessage>(kMsgCloseWindow, "dialog");
        EXPECT_FALSE(window->FindChild("EventWindowSpy")->OnMessage(message.get())) << "goes on unhandled";
    };
    auto skip = [](TWindow*, KEvent::Event& wait) { wait.Skip(); };
    const Case cases[] = {
        {"closed before the wait starts: it ends in the pass in which it starts", destroy, nullptr, true, true, false},
        {"told to close before the start", closeMessage, nullptr, true, true, true},
        {"closed while waiting", nullptr, destroy, false, true, false},
        {"told to close while waiting", nullptr, closeMessage, false, true, true},
        {"skipped while waiting: ends, the window stays", nullptr, skip, false, true, true},
        {"skipped before its start: ends as it starts, the window stays", skip, nullptr, true, true, true},
        {"nothing happens: it waits", nullptr, nullptr, false, false, true},
    };
    // Each case gets a fresh dialog behind a manual gate. The first pass runs the gate, and the
    // two passes after the gate finishes start the wait.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        auto* dialog = uitest::Place(mStage, new Probe("dialog", 0), 10, 10, 100, 100);
        auto gate = Manual("gate");
        auto wait = gate->Then(KEvent::MakeWaitForWindowClose(dialog));
        Pass();
        if (c.beforeStart)
            c.beforeStart(dialog, *wait);
        EXPECT_FALSE(wait->IsFinished());
        gate->Finish();
        Pass(2);
        EXPECT_TRUE(wait->IsStarted());
        EXPECT_EQ(wait->IsFinished(), c.finishesInStartPass);
        if (c.afterStart)
            c.afterStart(dialog, *wait);
        EXPECT_EQ(wait->IsFinished(), c.finishedAtEnd);
        EXPECT_EQ(Logged("dialog:deleted"), !c.windowLives);
        // A window the case leaves alive is removed and deleted by the test; then the wait is
        // skipped and pruned, ready for the next case.
        if (c.windowLives) {
            mStage->RemoveChild(dialog);
            delete dialog;
        }
        wait->Skip();
        Pass(2);
    }
}

// With no window to watch, the wait finishes in its start pass.
TEST_F(WindowEvents, WaitWithoutAWindowEndsAtItsStart)
{
    auto wait = KEvent::MakeWaitForWindowClose(nullptr);
    Pass();
    EXPECT_TRUE(wait->IsFinished());
}

TEST_F(WindowEvents, CloseEventSkippedBeforeItsTurnStillClosesTheWindow)
{
    for (bool skipAll : {false, true}) {
        SCOPED_TRACE(skipAll ? "SkipAll" : "Skip");
        gLog.clear();
        auto* dialog = uitest::Place(mStage, new Probe("dialog", 0), 10, 10, 100, 100);
        // The gate is never finished, so the close event is skipped before its turn; it still
        // takes the dialog off the stage at once and defers the deletion.
        auto close = Manual("gate")->Then(KEvent::MakeCloseWindow(dialog));
        if (skipAll)
            KEvent::EventManager::Instance()->SkipAll();
        else
            close->Skip();
        EXPECT_TRUE(close->IsFinished());
        EXPECT_EQ(dialog->GetParent(), nullptr);
        NextEvent();
        EXPECT_TRUE(Logged("dialog:deleted"));
        // A second skip must not close or delete anything again.
        close->Skip(); // once only
        NextEvent();
        Pass(2);
        // SkipAll also skips the gate, leaving nothing; a single Skip leaves the gate waiting.
        EXPECT_EQ(KEvent::EventManager::Instance()->GetCount(), skipAll ? 0u : 1u) << "only the gate may be left";
    }
}

TEST_F(WindowEvents, ShowWindowWithoutAWindowOnlyFinishes)
{
    // A missing window or a missing parent makes the show event only finish, and the stage keeps
    // its place under the screen.
    auto show = KEvent::MakeShowWindow(mStage, nullptr);
    auto orphan = KEvent::MakeShowWindow(nullptr, mStage);
    Pass();
    EXPECT_TRUE(show->IsFinished());
    EXPECT_TRUE(orphan->IsFinished());
    EXPECT_EQ(mStage->GetParent(), mScreen);
}

TEST_F(WindowEvents, ShowQuestion)
{
    struct Case {
        const char* what;
        bool show;
        bool skipFirst;
        bool shown;
        bool finishesInStartPass;
    };
    const Case cases[] = {
        {"shown on the stage and the screens until the window closes", true, false, true, false},
        {"skipped before its turn: the window it never showed is deleted", true, true, false, false},
        {"no show running: the window is deleted and it ends at its start", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        eventtest::FakeShow show;
        show.stage = mStage;
        KEvent::SetShowLink(c.show ? &show : nullptr);
        eventtest::FakeQuestion question;
        // The question's maker supplies the answers window, which the event builds when it is
        // made, before any pass.
        question.make = [] { return new Probe("answers", 0); };
        auto event = KEvent::MakeShowQuestion(&question);
        EXPECT_STREQ(event->GetName().c_str(), "show question: What is 2 + 2?");
        TWindow* window = event->GetWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_NE(window->FindChild("EventWindowSpy"), nullptr) << "the spy is in it from the start";
        std::weak_ptr<KEvent::eShowQuestion> weak = event;
        if (c.skipFirst)
            event->Skip();
        Pass();
        EXPECT_TRUE(event->IsStarted()) << "a skipped wait still has its turn, and ends in it";
        // It ends in its start pass when skipped or when no show runs.
        EXPECT_EQ(event->IsFinished(), c.finishesInStartPass || c.skipFirst);
        if (!c.shown) {
            EXPECT_TRUE(show.calls.empty());
        }
        // Only a shown question calls the show; the test then closes the window as a player would.
        if (c.shown) {
            EXPECT_EQ(show.calls, (std::vector<std::string>{"question window", "screens current"}));
            EXPECT_EQ(window->GetParent(), mStage);
            EXPECT_TRUE(Logged("answers:msg:1101:ShowingWindow"));
            mStage->RemoveChild(window);
            mManager->DeferDelete(window);
        }
        // In every case the answers window is deleted by the next event, including the cases where
        // the event never showed it.
        NextEvent();
        EXPECT_TRUE(Logged("answers:deleted"));
        EXPECT_TRUE(event->IsFinished());
        // Once the test's handle is dropped, the passes must leave nothing holding the event.
        event.reset();
        Pass(2);
        EXPECT_TRUE(weak.expired()) << "nothing keeps the event alive";
    }
}

} // namespace
