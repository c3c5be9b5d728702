/*
 * Tests TTaskList and the timer task TAnimTask against a fake millisecond clock. The fixture
 * installs FakeNow as the timer source, so a test moves time just by assigning gNow. Probe tasks
 * write their runs and deletions into a Journal owned by the test, and can run callbacks from Run
 * or from their destructor to change the list in the middle of a pass. The list tests cover
 * ownership (ended, cleared and destroyed tasks are deleted; removed ones are handed back),
 * removals and clears that wait until the pass ends, tasks added mid-pass, and nested runs. The
 * AnimTask tests cover catch-up, lateness, counter wrap, per-frame passes, suspension and clocks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/TaskList.h"
#include "platform/Timer.h"
#include "support/ScopedHook.h"

namespace {

// The fake time in milliseconds. SetUp starts it at 10000 and tests move it forward by hand.
uint32_t gNow = 0;
uint32_t FakeNow()
{
    return gNow;
}

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gNow = 10000;
        // The scoped hook installs FakeNow and restores the previous timer source when destroyed.
        // It is held in an optional so TearDown can end it at a fixed point.
        mClock.emplace(&SetTimerSource, &FakeNow);
    }
    void TearDown() override { mClock.reset(); }

    std::optional<TScopedHook<TimerSource>> mClock;
};

// What the probe tasks did, shared by a test and its tasks.
struct Journal {
    std::vector<std::string> runs;
    std::vector<std::string> deleted;
    // Counts one name's deletions, so tests can catch a task deleted twice or not at all.
    int Deletions(const std::string& name) const
    {
        int n = 0;
        for (const auto& d : deleted)
            n += d == name;
        return n;
    }
};

class Probe : public TTask {
public:
    // The journal is held by reference, so it must outlive the probe. Tests declare it before the
    // list, which is destroyed first and so logs into a live journal.
    Probe(Journal& journal, std::string name) : mJournal(journal), mName(std::move(name)) {}
    ~Probe() override
    {
        // The list deletes a task when it ends, on Clear and when the list is destroyed; each
        // deletion shows up here.
        mJournal.deleted.push_back(mName);
        if (onDelete)
            onDelete();
    }
    bool IsReady(int32_t pass) override
    {
        lastPass = pass;
        return ready;
    }
    bool Run() override
    {
        mJournal.runs.push_back(mName);
        if (onRun)
            onRun();
        // Returning false reports the task as ended, and the list then deletes it.
        return keep;
    }

    bool ready = true;
    bool keep = true;
    int32_t lastPass = -1;
    std::function<void()> onRun;
    std::function<void()> onDelete;

private:
    Journal& mJournal;
    std::string mName;
};

using Runs = std::vector<std::string>;

TEST_F(TaskTest, ListRunsReadyTasksInOrderAndDeletesThoseThatEnd)
{
    Journal j;
    TTaskList list;
    auto* a = new Probe(j, "a");
    auto* b = new Probe(j, "b");
    auto* c = new Probe(j, "c");
    list.Add(a);
    list.Add(b);
    list.Add(c);
    list.Add(b); // listed once
    b->ready = false;
    c->keep = false;

    // In this pass b is skipped because it is not ready, and c runs, ends and is deleted before
    // RunAll returns.
    list.RunAll(kPassFrame);
    EXPECT_EQ(j.runs, (Runs{"a", "c"}));
    EXPECT_EQ(a->lastPass, kPassFrame);
    EXPECT_EQ(j.deleted, (Runs{"c"}));
    // Two tasks, a and b: the duplicate Add of b was not counted, and c is gone.
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_FALSE(list.Contains(c));

    j.runs.clear();
    b->ready = true;
    list.RunAll(kPassIdle);
    EXPECT_EQ(j.runs, (Runs{"a", "b"}));
    EXPECT_EQ(b->lastPass, kPassIdle);
    // The running flag is down once RunAll returns.
    EXPECT_FALSE(list.IsRunning());
}

TEST_F(TaskTest, RemoveOutsideARunGivesTheTaskBack)
{
    Journal j;
    auto* a = new Probe(j, "a");
    // Lives on the stack and is never added, so Remove must refuse it rather than touch it.
    Probe stranger(j, "stranger");
    {
        TTaskList list;
        list.Add(a);
        EXPECT_FALSE(list.Remove(&stranger));
        EXPECT_FALSE(list.Remove(nullptr));
        // Remove succeeds once, then reports the task as absent; the list never deletes a removed
        // task.
        EXPECT_TRUE(list.Remove(a));
        EXPECT_FALSE(list.Remove(a));
        EXPECT_EQ(list.GetCount(), 0u);
        list.RunAll(kPassIdle);
        EXPECT_TRUE(j.runs.empty());
    }
    EXPECT_TRUE(j.deleted.empty()); // the owner takes a removed task back
    delete a;
}

TEST_F(TaskTest, DestroyingAListDeletesItsTasksOnce)
{
    Journal j;
    {
        TTaskList list;
        list.Add(new Probe(j, "a"));
        list.Add(new Probe(j, "b"));
    }
    // Destroying the list deletes its tasks in the order they were added.
    EXPECT_EQ(j.deleted, (Runs{"a", "b"}));
}

TEST_F(TaskTest, SelfRemovalDuringARunIsCarriedOutAfterThePass)
{
    Journal j;
    TTaskList list;
    auto* a = new Probe(j, "a");
    auto* b = new Probe(j, "b");
    list.Add(a);
    list.Add(b);
    bool listedDuringRun = false;
    a->onRun = [&] {
        // A removal during a run is delayed: Contains stays true until the pass ends, and the task
        // is then dropped without being deleted.
        EXPECT_TRUE(list.Remove(a));
        listedDuringRun = list.Contains(a);
    };
    list.RunAll(kPassIdle);
    EXPECT_TRUE(listedDuringRun);
    EXPECT_FALSE(list.Contains(a));
    EXPECT_TRUE(list.Contains(b));
    EXPECT_EQ(j.runs, (Runs{"a", "b"}));
    EXPECT_TRUE(j.deleted.empty()); // removed, not deleted
    delete a;
}

TEST_F(TaskTest, ATaskRemovedDuringTheRunIsSkippedForTheRestOfIt)
{
    Journal j;
    TTaskList list;
    auto* a = new Probe(j, "a");
    auto* b = new Probe(j, "b");
    list.Add(a);
    list.Add(b);
    // b is removed before its turn comes, so it is skipped in this same pass.
    a->onRun = [&] { list.Remove(b); };
    list.RunAll(kPassIdle);
    EXPECT_EQ(j.runs, (Runs{"a"}));
    EXPECT_FALSE(list.Contains(b));
    delete b;
}

TEST_F(TaskTest, RemovedAndEndedInTheSameRunIsDeletedOnce)
{
    Journal j;
    TTaskList list;
    auto* a = new Probe(j, "a");
    list.Add(a);
    a->keep = false;
    // The task is both removed and ended (keep is false). It must be deleted exactly once, neither
    // handed back nor deleted twice.
    a->onRun = [&] { list.Remove(a); };
    list.RunAll(kPassIdle);
    EXPECT_EQ(j.Deletions("a"), 1);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(TaskTest, ClearFromInsideATaskDeletesEveryTaskOnceAfterThePass)
{
    Journal j;
    TTaskList list;
    auto* a = new Probe(j, "a");
    auto* b = new Probe(j, "b");
    auto* c = new Probe(j, "c");
    list.Add(a);
    list.Add(b);
    list.Add(c);
    std::vector<bool> runningAtDeletion;
    for (Probe* p : {a, b, c})
        p->onDelete = [&] { runningAtDeletion.push_back(list.IsRunning()); };
    c->keep = false; // would end in this pass, but is skipped after the clear
    b->onRun = [&] {
        // Inside a run, Clear only marks the tasks; the second call must not add more deletions.
        list.Clear();
        list.Clear(); // twice: still one deletion each
        EXPECT_TRUE(j.deleted.empty());
    };
    list.RunAll(kPassIdle);
    // c comes after the Clear in the pass, so it never runs.
    EXPECT_EQ(j.runs, (Runs{"a", "b"}));
    EXPECT_EQ(j.Deletions("a"), 1);
    EXPECT_EQ(j.Deletions("b"), 1);
    EXPECT_EQ(j.Deletions("c"), 1);
    EXPECT_EQ(runningAtDeletion, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(TaskTest, TasksAddedDuringARunRunInTheSamePass)
{
    Journal j;
    TTaskList list;
    auto* a = new Probe(j, "a");
    list.Add(a);
    a->onRun = [&] {
        // The guard adds "late" only on the first run; the new task still runs in the same pass.
        if (j.runs.size() == 1)
            list.Add(new Probe(j, "late"));
    };
    list.RunAll(kPassIdle);
    EXPECT_EQ(j.runs, (Runs{"a", "late"}));
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST_F(TaskTest, AddingBackATaskRemovedDuringTheRunKeepsIt)
{
    Journal j;
    TTaskList list;
    auto* a = new Probe(j, "a");
    list.Add(a);
    a->onRun = [&] {
        list.Remove(a);
        // Adding back in the same run cancels the pending removal, so the task stays and is not
        // deleted.
        list.Add(a);
    };
    list.RunAll(kPassIdle);
    EXPECT_TRUE(list.Contains(a));
    EXPECT_TRUE(j.deleted.empty());
}

TEST_F(TaskTest, ANestedRunOfTheSameListDoesNothing)
{
    Journal j;
    TTaskList list;
    auto* a = new Probe(j, "a");
    auto* b = new Probe(j, "b");
    list.Add(a);
    list.Add(b);
    b->keep = false;
    // A nested RunAll of the same list returns without running anything: b runs once and is
    // deleted once.
    a->onRun = [&] { list.RunAll(kPassIdle); };
    list.RunAll(kPassIdle);
    EXPECT_EQ(j.runs, (Runs{"a", "b"}));
    EXPECT_EQ(j.Deletions("b"), 1);
}

// A timer task counting its updates.
class Counter : public TAnimTask {
public:
    // A null clock means the application time, which is the fake source here.
    explicit Counter(TClock* clock = nullptr) : TAnimTask(clock) {}
    bool Update() override
    {
        ++updates;
        return keep;
    }
    int updates = 0;
    bool keep = true;
};

TEST_F(TaskTest, AnimTaskCatchUpAndLatenessTable)
{
    // A repeating 100 ms timer due at `due`, run at `due + late`.
    struct Case {
        uint32_t late;
        bool fromNow;
        bool catchUp;
        int updates;
        int32_t nextWakeFromDue; // the wake time after the run, less `due`
    };
    // Worked row: due 50100, run at 50450. Catch-up adds 100 while the wake time is still behind
    // now: 50200, 50300, 50400, then 50500, giving 4 updates and due+400. For 1500 late, the wake
    // time is first reset to now (51600), then 100 is added, giving 51700.
    const Case cases[] = {
        {350, false, true, 4, 400},   // +100, +200, +300, +400: only the last is ahead
        {350, false, false, 1, 100},  // next wake 100 ms after the old one
        {350, true, false, 1, 450},   // next wake 100 ms after now
        {350, true, true, 1, 450},
        {1500, false, false, 1, 1600}, // more than a second late: reset to now first
        {1500, false, true, 1, 1600},
        {1500, true, false, 1, 1600},
        {0, false, true, 1, 100},
        {1000, false, true, 10, 1000}, // exactly a second late is not dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "late " << c.late << " fromNow " << c.fromNow << " catchUp "
                                        << c.catchUp);
        // Each case starts again at 50000 with a fresh Counter, so the 100 ms timer is due at
        // 50100.
        gNow = 50000;
        Counter task;
        task.SetTimer(100, true, c.fromNow, c.catchUp);
        const uint32_t due = 50100;
        EXPECT_EQ(task.GetWakeTime(), due);
        gNow = due - 1;
        EXPECT_FALSE(task.IsReady(kPassIdle));
        gNow = due + c.late;
        ASSERT_TRUE(task.IsReady(kPassIdle));
        EXPECT_TRUE(task.Run());
        EXPECT_EQ(task.updates, c.updates);
        // The difference is read as signed, so a wake time before due would show as negative.
        EXPECT_EQ(int32_t(task.GetWakeTime() - due), c.nextWakeFromDue);
    }
}

TEST_F(TaskTest, AnimTaskWakeTimeSurvivesTheCounterWrap)
{
    gNow = 0xFFFFFFF0u - 100;
    Counter task;
    task.SetTimer(100, false, true, false); // wakes 16 ms before the wrap
    EXPECT_EQ(task.GetWakeTime(), 0xFFFFFFF0u);
    gNow = 0xFFFFFFEFu;
    EXPECT_FALSE(task.IsReady(kPassIdle));
    gNow = 16; // 16 ms after the wrap: signed difference 32
    EXPECT_TRUE(task.IsReady(kPassIdle));
    // Elapsed is now minus the wake time taken modulo 2^32: 16 - 0xFFFFFFF0 gives 32.
    EXPECT_EQ(task.Elapsed(), 32);
}

TEST_F(TaskTest, PerFrameTaskWithoutWakeTimeRunsOnlyInFramePasses)
{
    TTaskList list;
    auto* task = new Counter();
    // Suspended with no wake time and marked per-frame, it runs in each frame pass and in no idle
    // pass, even 5000 ms later. That gives 2 updates, and Elapsed is -1 with no wake time.
    task->Suspend();
    task->SetPerFrame(true);
    list.Add(task);
    list.RunAll(kPassFrame);
    list.RunAll(kPassIdle);
    gNow += 5000;
    list.RunAll(kPassIdle);
    list.RunAll(kPassFrame);
    EXPECT_EQ(task->updates, 2);
    EXPECT_EQ(task->GetWakeTime(), TAnimTask::kNever);
    EXPECT_EQ(task->Elapsed(), -1);
}

TEST_F(TaskTest, SuspendedTaskRunsAgainOnlyAfterANewTimer)
{
    TTaskList list;
    auto* task = new Counter();
    task->SetPerFrame(true);
    task->Suspend();
    list.Add(task);
    gNow += 10000;
    list.RunAll(kPassIdle);
    list.RunAll(kPassFrame);
    // A suspended task runs in no pass until SetTimer gives it a wake time again.
    EXPECT_EQ(task->updates, 0);
    task->SetTimer(10, false, false, false); // no wake time: counted from now
    EXPECT_EQ(task->GetWakeTime(), gNow + 10);
    gNow += 10;
    list.RunAll(kPassIdle);
    EXPECT_EQ(task->updates, 1);
}

TEST_F(TaskTest, TimerWithoutRepeatStaysDueUntilUpdateEnds)
{
    Journal j;
    TTaskList list;
    auto* task = new Counter();
    task->SetTimer(20, false, false, true); // catch up with period 0: no endless loop
    // Without repeat the period stays 0, so catch-up has no step to add.
    EXPECT_EQ(task->GetPeriod(), 0u);
    list.Add(task);
    list.RunAll(kPassIdle);
    // Not due yet: the wake time is gNow + 20.
    EXPECT_EQ(task->updates, 0);
    gNow += 20;
    list.RunAll(kPassIdle);
    list.RunAll(kPassIdle);
    // A one-shot timer keeps its wake time, so it runs on every pass until Update returns false.
    EXPECT_EQ(task->updates, 2);
    task->keep = false;
    list.RunAll(kPassIdle);
    EXPECT_EQ(list.GetCount(), 0u); // ended and deleted
}

TEST_F(TaskTest, AnimTaskRunsOnItsClock)
{
    TClock clock;
    clock.Start(); // 0 now
    Counter task(&clock);
    // The clock was just started and reads 0.
    EXPECT_EQ(task.Now(), 0u);
    task.SetTimer(100, true, true, false);
    gNow += 60;
    clock.Pause();
    gNow += 1000; // a paused clock does not move
    EXPECT_FALSE(task.IsReady(kPassIdle));
    // The timer wakes at 100 on the clock, which paused at 60 and stayed there despite the 1000 ms
    // jump; 60 - 100 gives -40.
    EXPECT_EQ(task.Elapsed(), -40);
    clock.Start();
    gNow += 40;
    EXPECT_TRUE(task.IsReady(kPassIdle));

    // Another clock: the time still to wait is kept.
    task.SetTimer(100, true, true, false); // wakes at 200 on `clock`
    gNow += 30;                            // `clock` shows 130: 70 to wait
    TClock other;
    other.Start();
    other.SetTime(5000);
    task.SetClock(&other);
    EXPECT_EQ(task.GetClock(), &other);
    // The remaining 70 ms carry over onto the other clock, which reads 5000, giving 5070.
    EXPECT_EQ(task.GetWakeTime(), 5070u);
    task.SetClock(nullptr); // the application time
    // Back on the application time, the same 70 ms remain, counted from gNow.
    EXPECT_EQ(task.GetWakeTime(), gNow + 70);
}

} // namespace
