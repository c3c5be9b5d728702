// The stand-in layer on a real X display (run under Xvfb without a window
// manager).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <vector>

#include "os/window/Clipboard.h"
#include "os/window/Input.h"
#include "os/window/MessageQueue.h"
#include "os/window/Timer.h"
#include "os/window/Window.h"
#include "support/Patience.h"

namespace {

// One call of the window procedure; duringPeek is true when OsPeekMessage itself sent the message
// to the procedure, and false when the message was returned by the peek and dispatched afterwards.
struct Call {
    uint32_t message;
    uintptr_t wParam;
    bool duringPeek;
};

std::vector<Call> gCalls;
// Set only by Peek, around its call to OsPeekMessage.
bool gInPeek = false;

// Records every message before handling it; a close request returns 0 without reaching the default
// procedure, so the window survives it.
intptr_t RecordingProc(OsWindow w, uint32_t m, uintptr_t wp, intptr_t lp)
{
    gCalls.push_back({m, wp, gInPeek});
    if (m == OsMsg::Close)
        return 0;  // the main window only notes the request
    return OsDefWindowProc(w, m, wp, lp);
}

class OsDisplay : public ::testing::Test {
protected:
    OsWindow window = nullptr;

    void SetUp() override
    {
        // Calls left over from an earlier test would satisfy Find, so the record starts empty.
        gCalls.clear();
        OsSetMessageClock(nullptr);
        OsResetMessageState();
        ASSERT_TRUE(OsInitVideo()) << SDL_GetError();
        OsWindowParams p;
        p.title = "Dunmere";
        p.proc = &RecordingProc;
        window = OsCreateWindow(p);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        if (OsIsWindow(window))
            OsDestroyWindow(window);
        OsShutdownVideo();
    }

    // Marks the span of OsPeekMessage so the procedure can tell messages sent inside the peek from
    // those dispatched later by PumpUntil.
    bool Peek(OsMessage* m)
    {
        gInPeek = true;
        bool r = OsPeekMessage(m, true);
        gInPeek = false;
        return r;
    }

    // Pumps until pred() holds or the time is up; posted messages are dispatched.
    template <class Pred>
    bool PumpUntil(Pred pred, int ms = 3000)
    {
        auto end = std::chrono::steady_clock::now() + Patient(std::chrono::milliseconds(ms));
        // The predicate is checked before any pumping, so one that already holds returns true at
        // once; the deadline is checked only after a failed check.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            OsMessage m;
            if (Peek(&m)) {
                OsTranslateMessage(m);
                OsDispatchMessage(m);
            } else {
                // With nothing to take, the loop sleeps up to 10 ms on the queue instead of
                // spinning.
                OsWaitMessage(10);
            }
        }
        return true;
    }

    // Returns the first match as a pointer into gCalls, which stays valid only until gCalls grows
    // or is cleared, so callers use it straight away.
    const Call* Find(uint32_t message, uintptr_t wParam) const
    {
        for (const Call& c : gCalls) {
            if (c.message == message && c.wParam == wParam)
                return &c;
        }
        return nullptr;
    }

    // The SDL ID lets pushed SDL events name this window.
    uint32_t SdlId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(OsGetSdlWindow(window))); }
};

TEST_F(OsDisplay, WindowIsAHiddenFixedSizeGlWindowUntilShown)
{
    auto* sdl = static_cast<SDL_Window*>(OsGetSdlWindow(window));
    ASSERT_NE(sdl, nullptr);
    uint32_t flags = SDL_GetWindowFlags(sdl);
    EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_NE(flags & SDL_WINDOW_HIDDEN, 0u);
    EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_FALSE(OsIsWindowVisible(window));
    int32_t w = 0, h = 0;
    ASSERT_TRUE(OsGetClientSize(window, &w, &h));
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 360);
    EXPECT_EQ(OsWindowFromEventId(SdlId()), window);

    EXPECT_TRUE(OsSetWindowTitle(window, "Quiz \xC3\xA9"));
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Quiz \xC3\xA9");

    // Shown, it takes the focus even without a window manager, and the
    // activation reaches the procedure from inside the pump.
    ASSERT_TRUE(OsShowWindow(window, OsShow::Show));
    // Activation is reported with wParam 1.
    ASSERT_TRUE(PumpUntil([&] { return Find(OsMsg::ActivateApp, 1) != nullptr; }));
    EXPECT_TRUE(Find(OsMsg::ActivateApp, 1)->duringPeek);
    EXPECT_EQ(OsGetForegroundWindow(), window);
    EXPECT_TRUE(OsIsWindowVisible(window));
    // It also wants painting (the default procedure validates).
    ASSERT_TRUE(PumpUntil([&] { return Find(OsMsg::Paint, 0) != nullptr; }));
    OsMessage m;
    // The peek leaves the queue as it is and looks only at Paint; none is left because the default
    // procedure validated the window when it handled the first one.
    EXPECT_FALSE(OsPeekMessage(&m, false, OsMsg::Paint, OsMsg::Paint));
}

TEST_F(OsDisplay, DesktopAreaIsTheScreenTheWindowIsOn)
{
    // Xvfb runs one 1280 x 1024 screen and no panels: the work area is the
    // whole screen.
    int32_t x = -1, y = -1, w = 0, h = 0;
    // With false the area is the whole screen; with true it is the work area, which must lie
    // inside that screen.
    ASSERT_TRUE(OsGetDesktopArea(window, false, &x, &y, &w, &h));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    int32_t wx = -1, wy = -1, ww = 0, wh = 0;
    ASSERT_TRUE(OsGetDesktopArea(window, true, &wx, &wy, &ww, &wh));
    EXPECT_GE(wx, x);
    EXPECT_GE(wy, y);
    EXPECT_GT(ww, 0);
    EXPECT_GT(wh, 0);
    EXPECT_LE(wx + ww, x + w);
    EXPECT_LE(wy + wh, y + h);

    OsWindowParams p;
    p.proc = &RecordingProc;
    p.headless = true;
    OsWindow headless = OsCreateWindow(p);
    ASSERT_NE(headless, nullptr);
    // A headless window has no screen, so neither area can be found; a null window fails the same
    // way.
    EXPECT_FALSE(OsGetDesktopArea(headless, false, &x, &y, &w, &h));
    EXPECT_FALSE(OsGetDesktopArea(headless, true, &x, &y, &w, &h));
    OsDestroyWindow(headless);
    EXPECT_FALSE(OsGetDesktopArea(nullptr, false, &x, &y, &w, &h));
}

TEST_F(OsDisplay, WindowManagerCloseIsSentInsideThePeek)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SdlId();
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    OsMessage m;
    // Peek returns false because the close was sent to the procedure during the peek rather than
    // queued.
    EXPECT_FALSE(Peek(&m));  // nothing posted
    const Call* close = Find(OsMsg::Close, 0);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->duringPeek);
    EXPECT_TRUE(OsIsWindow(window));
}

TEST_F(OsDisplay, KeysAndTextFromSdlArePosted)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SdlId();
    e.key.keysym.scancode = SDL_SCANCODE_DELETE;
    e.key.keysym.sym = SDLK_DELETE;
    e.key.keysym.mod = KMOD_NUM;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = SdlId();
    SDL_strlcpy(t.text.text, "\xC3\xBC", sizeof t.text.text);
    ASSERT_EQ(SDL_PushEvent(&t), 1);
    OsMessage m;
    // Messages come out in the order the SDL events were pushed: KeyDown, then Char.
    ASSERT_TRUE(Peek(&m));
    EXPECT_EQ(m.message, OsMsg::KeyDown);
    EXPECT_EQ(m.wParam, OsKey::Delete);
    // Delete is an extended key, so the key bits in lParam carry Extended.
    EXPECT_NE(uint32_t(m.lParam) & OsKeyBits::Extended, 0u);
    ASSERT_TRUE(Peek(&m));
    EXPECT_EQ(m.message, OsMsg::Char);
    // The two UTF-8 bytes arrive as one Char whose wParam is 0xFC.
    EXPECT_EQ(m.wParam, 0xFCu);
}

TEST_F(OsDisplay, TimersRunOnTheRealClock)
{
    ASSERT_TRUE(OsSetTimer(window, 0, 30));
    int timers = 0;
    auto start = std::chrono::steady_clock::now();
    // Timer calls are counted and then cleared, so no call is counted twice across predicate
    // checks.
    ASSERT_TRUE(PumpUntil([&] {
        for (const Call& c : gCalls)
            timers += c.message == OsMsg::Timer;
        gCalls.clear();
        return timers >= 2;
    }));
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Two 30 ms periods make 60 ms; the bound of 55 ms leaves 5 ms of slack for timing
    // granularity.
    EXPECT_GE(elapsed, std::chrono::milliseconds(55));
}

TEST_F(OsDisplay, ClipboardRoundTripsLatin1)
{
    // The literal is split so the escape \xA3 does not absorb the following 5; the text is
    // Latin-1, one byte per character.
    const std::string text = "caf\xE9 \xA3" "5 \xFF";
    ASSERT_TRUE(OsSetClipboardText(text));
    EXPECT_TRUE(OsHasClipboardText());
    EXPECT_EQ(OsGetClipboardText(), text);
    char* raw = SDL_GetClipboardText();
    ASSERT_NE(raw, nullptr);
    // SDL holds the text as UTF-8, so each of the three bytes above 0x7F becomes two bytes, and
    // OsGetClipboardText turns them back into one.
    EXPECT_STREQ(raw, "caf\xC3\xA9 \xC2\xA3" "5 \xC3\xBF");
    SDL_free(raw);
}

TEST_F(OsDisplay, CaptureWorksWithARealWindow)
{
    ASSERT_TRUE(OsShowWindow(window, OsShow::Show));
    ASSERT_TRUE(PumpUntil([&] { return OsGetForegroundWindow() == window; }));
    // OsSetCapture returns the previous capture window, which is none here.
    EXPECT_EQ(OsSetCapture(window), nullptr);
    EXPECT_EQ(OsGetCapture(), window);
    gCalls.clear();
    EXPECT_TRUE(OsReleaseCapture());
    // Releasing the capture sends exactly one message, and that message is CaptureChanged.
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].message, OsMsg::CaptureChanged);
}

TEST_F(OsDisplay, DestroyClosesTheSdlWindow)
{
    uint32_t id = SdlId();
    ASSERT_NE(SDL_GetWindowFromID(id), nullptr);
    ASSERT_TRUE(OsDestroyWindow(window));
    // Once the window is destroyed, its SDL ID no longer resolves to a window.
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
    ASSERT_FALSE(gCalls.empty());
    EXPECT_EQ(gCalls.back().message, OsMsg::Destroy);
}

} // namespace
