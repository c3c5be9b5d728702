/*
 * Sets up each window-manager test in a fixed order: clear the shared log, hook the fake clock,
 * create the display and its clip rectangle, create the manager, then attach the host and a probe
 * screen as root. Probes, counting tasks and the fake script all append to the one log, `gLog`, so
 * a test can check the order in which events, draws, focus changes and deletions happened. `Only`
 * filters that log by prefix. TearDown undoes the set-up in reverse order and then checks that no
 * message outlived the manager.
 */
#pragma once
// Shared pieces of the window-manager and modal-window tests: a fake clock,
// a fake application host, a fake window script, windows that record what
// reaches them, and a fixture with a manager, a headless display of
// 800 x 600 (what it drew is in GfxRecordingLog()) and a root screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Task.h"
#include "platform/TaskList.h"
#include "platform/Timer.h"
#include "render/Renderer.h"
#include "support/HeadlessDisplay.h"
#include "support/ScopedHook.h"
#include "ui/ModalWindow.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "ui/WindowManager.h"
#include "ui/WindowScriptHooks.h"

namespace uitest {

// Fake time that `mClock` installs as the timer source; tests advance it by hand, so after `gNow
// += 100` an unpaused clock reads 100 more.
inline uint32_t gNow = 0;
inline uint32_t FakeTime()
{
    return gNow;
}

// What reached the probes, in order.
inline std::vector<std::string> gLog;

// Copies through `c_str()`, so names and messages can be compared and concatenated as
// `std::string`.
inline std::string Str(const TString& s)
{
    return s.c_str();
}

class FakeHost : public TWindowManagerHost {
public:
    // Each override returns these fields unchanged; tests set them to steer what the manager sees.
    bool active = true, pq = false, hosted = false, flipPending = false;
    int quits = 0;
    int32_t exitCode = -1;
    TTaskList tasks;
    bool IsActive() const override { return active; }
    bool HasPqSwitch() const override { return pq; }
    bool IsHosted() const override { return hosted; }
    bool IsFlipPending() const override { return flipPending; }
    // Counts quit requests and keeps only the code of the last one.
    void RequestQuit(int32_t code) override
    {
        ++quits;
        exitCode = code;
    }
    TTaskList* GetAppTasks() override { return &tasks; }
};

class FakeScript : public TWindowScriptHooks {
public:
    TWindow* parent = nullptr;
    // Unlike `parent`, which holds only the latest value, this keeps every call, including
    // repeated or null ones.
    std::vector<TWindow*> parents; // every SetCurrentParent
    std::vector<std::pair<int32_t, std::string>> delivered;
    bool translate = false;
    std::vector<std::string> ran;

    void SetCurrentParent(TWindow* window) override
    {
        parent = window;
        parents.push_back(window);
    }
    TWindow* GetCurrentParent() const override { return parent; }
    // Returns the previous setting, so a caller can restore it afterwards.
    bool SetTranslateLabels(bool on) override
    {
        bool old = translate;
        translate = on;
        return old;
    }
    bool RunFile(const TString& name) override
    {
        // Records the file name and the current parent's name, or "-" when there is none, and
        // always reports success.
        ran.push_back("file " + Str(name) + " in " + (parent ? Str(parent->GetName()) : "-"));
        return true;
    }
    bool RunString(const TString& code) override
    {
        ran.push_back("code " + Str(code) + " in " + (parent ? Str(parent->GetName()) : "-"));
        return true;
    }
    // Also mirrors the message into `gLog` as "script:type:name", so tests can see where the
    // script's turn falls among the probe entries.
    void DeliverMessage(TMessagePtr message) override
    {
        delivered.emplace_back(message->GetType(), Str(message->GetName()));
        gLog.push_back("script:" + std::to_string(message->GetType()) + ":" + Str(message->GetName()));
    }
};

// Which handlers answer "handled".
enum : uint32_t {
    // Bits are OR'ed into a probe's `mTakes`; `kReleaseOnLeave` does not decide an answer but
    // makes `OnMouseLeave` release the probe's capture.
    kTakeDown = 1,
    kTakeUp = 2,
    kTakeMove = 4,
    kTakeButton = 8,
    kTakeKeys = 16,
    kTakeMessages = 32,
    kReleaseOnLeave = 64,
    kTakeHover = 128,
};

// Records every operation that reaches it as "name:operation[:details]".
template <class Base>
class ProbeOf : public Base {
public:
    template <class... Args>
    ProbeOf(const char* name, uint32_t takes, Args... args) : Base(args...), mTakes(takes)
    {
        this->SetName(name);
    }
    // Logs "name:deleted", so tests can tell when a deferred deletion has actually run.
    ~ProbeOf() override { gLog.push_back(N() + ":deleted"); }

    std::string N() const { return Str(this->GetName()); }
    static std::string P(TPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

    bool OnMouseDown(TPoint p) override { return Note("down:" + P(p), kTakeDown); }
    bool OnMouseUp(TPoint p) override { return Note("up:" + P(p), kTakeUp); }
    bool OnMouseMove(TPoint p) override { return Note("move:" + P(p), kTakeMove); }
    bool OnMouseButton(int32_t code, TPoint p) override
    {
        return Note("button" + std::to_string(code) + ":" + P(p), kTakeButton);
    }
    bool OnMouseHover(TPoint p) override { return Note("hover:" + P(p), kTakeHover); }
    // Always answers true, whatever the take bits are.
    bool OnMouseLeave() override
    {
        gLog.push_back(N() + ":leave");
        if ((mTakes & kReleaseOnLeave) && GetWindowManager())
            GetWindowManager()->ReleaseCapture(this);
        return true;
    }
    bool OnKeyDown(int32_t key, int32_t) override { return Note("key:" + std::to_string(key), kTakeKeys); }
    bool OnKeyUp(int32_t key) override { return Note("keyup:" + std::to_string(key), kTakeKeys); }
    // Base gets the first chance; only a key the base declines is logged, so the modal window's
    // own handling leaves no "char" entry.
    bool OnChar(int32_t c) override
    {
        if (Base::OnChar(c))
            return true;
        return Note("char:" + std::to_string(c), kTakeKeys);
    }
    // Same order as `OnChar`: a message the base class handles produces no "msg" entry.
    bool OnMessage(TMessage* m) override
    {
        if (Base::OnMessage(m))
            return true;
        return Note("msg:" + std::to_string(m->GetType()) + ":" + Str(m->GetName()), kTakeMessages);
    }
    void OnSetFocus(TWindow* previous) override
    {
        gLog.push_back(N() + ":focus:" + (previous ? Str(previous->GetName()) : "-"));
        Base::OnSetFocus(previous);
    }
    void Draw() override
    {
        gLog.push_back(N() + ":draw");
        Base::Draw();
    }

    uint32_t mTakes;

private:
    // Always logs, then answers by the bit; e.g. with `mTakes = kTakeDown | kTakeUp` (3), a move
    // logs "name:move:x,y" and returns false.
    bool Note(const std::string& what, uint32_t bit)
    {
        gLog.push_back(N() + ":" + what);
        return (mTakes & bit) != 0;
    }
};

using Probe = ProbeOf<TWindow>;
using ModalProbe = ProbeOf<TModalWindow>;

// A window placed at (x, y) with size (w, h) inside parent.
template <class W>
W* Place(TWindow* parent, W* window, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Position and size are set before the window is added to the parent; a null parent leaves it
    // unattached. The argument's own type is returned, so the result can be used without a cast.
    window->MoveTo(x, y);
    window->SetSize(w, h);
    if (parent)
        parent->AddChild(window, true);
    return window;
}

inline TPlatformEvent Ev(int32_t type, int32_t x = 0, int32_t y = 0, int32_t param = 0)
{
    TPlatformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.param = param;
    return e;
}

// A task that counts its runs per pass and can run an action.
class CountingTask : public TTask {
public:
    explicit CountingTask(std::function<void()> action = nullptr) : mAction(std::move(action)) {}
    int runs = 0;
    int32_t lastPass = -1;
    // Always ready; keeps the pass number so that `Run` can log it as "task:<pass>".
    bool IsReady(int32_t pass) override
    {
        lastPass = pass;
        return true;
    }
    bool Run() override
    {
        ++runs;
        gLog.push_back("task:" + std::to_string(lastPass));
        if (mAction)
            mAction();
        return true;
    }

private:
    std::function<void()> mAction;
};

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        gNow = 10000;
        // Installed before the display and the manager, so anything that reads the time while
        // being created sees 10000.
        mClock.emplace(&SetTimerSource, FakeTime);
        mDisplay = std::make_unique<THeadlessDisplay>(800, 600);
        // The display set-up leaves the screen as the bottom clip rectangle.
        TRenderer::Get()->PushClipRect(TRect(0, 0, 800, 600));
        mManager = std::make_unique<TWindowManager>();
        // Constructing the manager makes it the global one that `GetWindowManager()` returns.
        ASSERT_EQ(GetWindowManager(), mManager.get());
        mManager->SetHost(&mHost);
        // From here the manager owns the screen; shutting the manager down deletes it, so the
        // fixture never deletes it.
        mScreen = new ProbeOf<TScreen>("screen", 0);
        mManager->SetRootWindow(mScreen);
        mBaseMessages = TMessage::LiveCount();
    }
    void TearDown() override
    {
        // The manager goes first, while the display and clock still exist; afterwards the global
        // must be cleared and every message freed.
        mManager.reset();
        EXPECT_EQ(GetWindowManager(), nullptr);
        mDisplay.reset();
        mClock.reset();
        EXPECT_EQ(TMessage::LiveCount(), 0u);
    }

    // Pushes a modal dialog of the given size at (x, y).
    ModalProbe* PushDialog(const char* name, int32_t x = 100, int32_t y = 100, int32_t w = 400, int32_t h = 300)
    {
        // With take bits of 0 the dialog answers nothing itself, so whatever it does not handle
        // goes on past it.
        auto* dialog = new ModalProbe(name, 0);
        dialog->MoveTo(x, y);
        dialog->SetSize(w, h);
        mManager->PushModal(dialog);
        return dialog;
    }

    // Log entries that start with the prefix.
    static std::vector<std::string> Only(const std::string& prefix)
    {
        // Matches by prefix only, so `Only("ok")` returns both "ok1:click" and "ok2:click".
        std::vector<std::string> out;
        for (const std::string& s : gLog)
            if (s.compare(0, prefix.size(), prefix) == 0)
                out.push_back(s);
        return out;
    }

    FakeHost mHost;
    std::unique_ptr<TWindowManager> mManager;
    std::unique_ptr<THeadlessDisplay> mDisplay;
    TScreen* mScreen = nullptr;
    uint32_t mBaseMessages = 0;
    std::optional<TScopedHook<TimerSource>> mClock;
};

} // namespace uitest
