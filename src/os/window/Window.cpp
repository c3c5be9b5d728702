/*
 * Keeps every window in one registry inside a lazily built static state, keyed by a counter value
 * that is also the OsWindow handle, so a handle is a number cast to a pointer type rather than the
 * address of the window's data. A window is either backed by a hidden OpenGL SDL window or
 * headless; for headless windows, size, visibility, minimize and focus live only in OsWindowData,
 * and the matching notifications are raised directly. OsInitVideo must succeed before a
 * non-headless window can be created. Destruction marks the window, sends Destroy synchronously,
 * then clears messages, input, timers, focus and capture before dropping the SDL window and the
 * registry entry.
 */
#include "os/window/Window.h"

#include "os/system/Time.h"
#include "os/window/Input.h"
#include "os/window/WindowState.h"

#include <algorithm>
#include <climits>
#include <cstring>

// The single state shared by all functions here, constructed on first call.
OsMessageState& OsState()
{
    static OsMessageState state;
    return state;
}

// Returns data even for a window already marked destroying; callers that must reject dying windows
// check that flag themselves. Unknown or erased handles give null.
OsWindowData* OsFindWindow(OsWindow window)
{
    auto& s = OsState();
    auto it = s.windows.find(reinterpret_cast<uintptr_t>(window));
    if (it == s.windows.end())
        return nullptr;
    return it->second.get();
}

// The handle is the window's counter value cast to the handle type; null data gives a null handle.
OsWindow OsHandleOf(const OsWindowData* data)
{
    return data ? reinterpret_cast<OsWindow>(data->value) : nullptr;
}

// A clock function stored in the state, when set, replaces OsTimeMs.
uint32_t OsNow()
{
    auto& s = OsState();
    return s.clock ? s.clock() : OsTimeMs();
}

namespace {

bool IsScreenless(const char* driver)
{
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// SDL_VIDEODRIVER (a name or a comma-separated list) asks for it.
bool Requested(const char* driver)
{
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // A plain substring test, so "x11,offscreen" asks for "offscreen".
    return wanted && std::strstr(wanted, driver) != nullptr;
}

} // namespace

bool OsInitVideo()
{
    auto& s = OsState();
    // Once video is up, further calls do nothing and succeed.
    if (s.videoReady)
        return true;
    // The window's close button and signals become a sent close message; the
    // program decides when to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Moves outside the window arrive only while the program holds the capture.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The click that focuses the window is delivered (and reported as a
    // mouse activation).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // All four hints are set before the video subsystem starts.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // When the display cannot be reached SDL quietly falls back to a driver
    // without a screen, where a window is never seen and never gets the focus.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A screenless driver is kept only when SDL_VIDEODRIVER named it explicitly.
    if (driver && IsScreenless(driver) && !Requested(driver)) {
        // The subsystem is shut down again and videoReady stays false, so a later call tries again
        // from scratch.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("no display: only SDL's \"%s\" video driver started", driver);
        return false;
    }
    s.videoReady = true;
    return true;
}

void OsShutdownVideo()
{
    auto& s = OsState();
    // Keys are copied first because OsDestroyWindow erases from the map being walked; headless
    // windows are destroyed too, even if video never started.
    std::vector<uintptr_t> values;
    for (auto& [value, data] : s.windows)
        values.push_back(value);
    for (uintptr_t v : values)
        OsDestroyWindow(reinterpret_cast<OsWindow>(v));
    if (s.videoReady) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        s.videoReady = false;
    }
}

bool OsVideoReady()
{
    return OsState().videoReady;
}

OsWindow OsCreateWindow(const OsWindowParams& params)
{
    auto& s = OsState();
    auto data = std::make_unique<OsWindowData>();
    data->proc = params.proc;
    // A null title becomes empty and non-positive sizes become 1, e.g. 0x-5 gives 1x1.
    data->title = params.title ? params.title : "";
    data->width = params.width > 0 ? params.width : 1;
    data->height = params.height > 0 ? params.height : 1;
    if (!params.headless) {
        // The unique_ptr frees the half-built data on this and the next failure return.
        if (!s.videoReady)
            return nullptr;
        // Placed at 0,0 and hidden until OsShowWindow.
        data->sdl = SDL_CreateWindow(data->title.c_str(), 0, 0, data->width, data->height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!data->sdl)
            return nullptr;
        data->eventId = SDL_GetWindowID(data->sdl);
        // The size SDL actually gave is read back into the cache.
        SDL_GetWindowSize(data->sdl, &data->width, &data->height);
    } else {
        // Headless windows take event ids from their own counter.
        data->eventId = ++s.nextHeadlessId;
    }
    // Preincremented, so each window gets a value not used before.
    data->value = ++s.nextValue;
    OsWindow handle = OsHandleOf(data.get());
    s.windows[data->value] = std::move(data);
    return handle;
}

namespace {

// Drawing still queued for a window's GL context is done before SDL takes
// the context off the window: the software GL must not be left rendering
// work nobody waits for, which can deadlock its threads when the display
// closes.
void FinishGlWork(SDL_Window* sdl)
{
    // Only acts when this window's context is the current one.
    if (SDL_GL_GetCurrentWindow() != sdl || !SDL_GL_GetCurrentContext())
        return;
    using Finish = void (*)();
    // glFinish is looked up at run time and skipped if it cannot be found.
    if (auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish")))
        finish();
}

} // namespace

bool OsDestroyWindow(OsWindow window)
{
    auto& s = OsState();
    OsWindowData* data = OsFindWindow(window);
    // The destroying flag makes a nested destroy from the Destroy handler return false instead of
    // recursing.
    if (!data || data->destroying)
        return false;
    data->destroying = true;
    if (s.capture == window)
        OsReleaseCapture();
    // The proc sees Destroy while the window is still registered, though OsIsWindow already
    // reports it dead.
    OsSendMessage(window, OsMsg::Destroy, 0, 0);
    // Looked up again because code run by the Destroy handler may have erased the entry.
    data = OsFindWindow(window);
    if (!data)
        return true;
    OsForgetWindowMessages(window);
    OsForgetWindowInput(window);
    OsForgetWindowTimers(window);
    if (s.foreground == window)
        s.foreground = nullptr;
    if (s.keyFocus == window)
        s.keyFocus = nullptr;
    if (data->sdl) {
        FinishGlWork(data->sdl);
        SDL_DestroyWindow(data->sdl);
    }
    // Erasing frees the data; nothing may touch it afterwards.
    s.windows.erase(data->value);
    return true;
}

bool OsIsWindow(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    return data && !data->destroying;
}

// Turns a stored integer back into a handle, giving null for unknown or dying windows.
OsWindow OsWindowFromValue(uintptr_t value)
{
    OsWindow w = reinterpret_cast<OsWindow>(value);
    return OsIsWindow(w) ? w : nullptr;
}

uintptr_t OsWindowValue(OsWindow window)
{
    return reinterpret_cast<uintptr_t>(window);
}

void OsSetWindowUserData(OsWindow window, void* user)
{
    if (OsWindowData* data = OsFindWindow(window))
        data->user = user;
}

void* OsGetWindowUserData(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    return data ? data->user : nullptr;
}

OsWndProc OsGetWindowProc(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    return data ? data->proc : nullptr;
}

void OsSetWindowProc(OsWindow window, OsWndProc proc)
{
    if (OsWindowData* data = OsFindWindow(window))
        data->proc = proc;
}

// Windows here have no parents, so this is always null.
OsWindow OsGetParent(OsWindow)
{
    return nullptr;
}

bool OsSetWindowTitle(OsWindow window, const char* utf8)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data)
        return false;
    data->title = utf8 ? utf8 : "";
    if (data->sdl)
        SDL_SetWindowTitle(data->sdl, data->title.c_str());
    return true;
}

bool OsSetWindowIcon(OsWindow window, const uint32_t* argb, int32_t width, int32_t height,
                     int32_t pitch)
{
    OsWindowData* data = OsFindWindow(window);
    // pitch is in pixels and must cover the width; the upper bound keeps pitch*4 bytes within int.
    // Headless windows accept the icon and ignore it.
    if (!data || !argb || width <= 0 || height <= 0 || pitch < width || pitch > INT32_MAX / 4)
        return false;
    if (!data->sdl)
        return true;
    // The surface borrows the caller's pixels rather than owning them and is freed once the icon
    // is set.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                           pitch * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return false;
    SDL_SetWindowIcon(data->sdl, icon);
    SDL_FreeSurface(icon);
    return true;
}

std::string OsGetWindowTitle(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    return data ? data->title : std::string();
}

bool OsShowWindow(OsWindow window, OsShow how)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data || data->destroying)
        return false;
    switch (how) {
    case OsShow::Hide:
        data->visible = false;
        if (data->sdl)
            SDL_HideWindow(data->sdl);
        // Hiding the foreground window takes its focus away.
        if (OsState().foreground == window)
            OsWindowFocusLost(window);
        return true;
    case OsShow::Show: {
        bool wasVisible = data->visible;
        data->visible = true;
        // A hidden window that becomes shown is marked invalid so it gets painted.
        if (!wasVisible)
            data->invalid = true;
        if (data->sdl) {
            SDL_ShowWindow(data->sdl);
            if (data->minimized)
                SDL_RestoreWindow(data->sdl);
        } else if (data->minimized) {
            // A headless window has no SDL event to report the restore, so the notification is
            // raised here.
            OsWindowRestored(window);
        }
        // Show ends by making the window foreground and returns that result.
        return OsSetForegroundWindow(window);
    }
    case OsShow::Minimize:
        if (data->sdl)
            SDL_MinimizeWindow(data->sdl);
        else
            OsWindowMinimized(window);
        return true;
    case OsShow::Restore:
        if (data->sdl)
            SDL_RestoreWindow(data->sdl);
        else
            OsWindowRestored(window);
        return true;
    }
    // Reached only for a value outside the listed cases.
    return false;
}

bool OsIsWindowVisible(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    return data && data->visible;
}

bool OsIsMinimized(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    return data && data->minimized;
}

bool OsSetForegroundWindow(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data || data->destroying)
        return false;
    if (data->sdl) {
        SDL_RaiseWindow(data->sdl);
        // Without a window manager nobody else hands out the focus. Shown
        // windows are mapped by now (SDL waits for that), so this is the one
        // request: repeating it later would take the focus back from a window
        // that got it in the meantime.
        SDL_SetWindowInputFocus(data->sdl);
        // For SDL windows the foreground state is not changed here, and true is returned whether
        // or not focus arrives.
        return true;
    }
    // A headless window is notified only if it is not already foreground.
    if (OsState().foreground != window)
        OsWindowFocusGained(window);
    return true;
}

OsWindow OsGetForegroundWindow()
{
    return OsState().foreground;
}

OsWindow OsSetFocus(OsWindow window)
{
    auto& s = OsState();
    OsWindow previous = s.keyFocus;
    // Null clears the focus; an unknown or dying window leaves it unchanged. The previous focus is
    // returned either way.
    if (!window || OsIsWindow(window))
        s.keyFocus = window;
    return previous;
}

bool OsGetClientSize(OsWindow window, int32_t* width, int32_t* height)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data)
        return false;
    // SDL windows re-read their size and refresh the cache on every call.
    if (data->sdl)
        SDL_GetWindowSize(data->sdl, &data->width, &data->height);
    if (width)
        *width = data->width;
    if (height)
        *height = data->height;
    return true;
}

bool OsSetClientSize(OsWindow window, int32_t width, int32_t height)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data || width <= 0 || height <= 0)
        return false;
    if (data->sdl) {
        SDL_SetWindowSize(data->sdl, width, height);
        SDL_GetWindowSize(data->sdl, &data->width, &data->height);
    } else {
        data->width = width;
        data->height = height;
    }
    return true;
}

bool OsGetWindowPosition(OsWindow window, int32_t* x, int32_t* y)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data)
        return false;
    // Headless windows always report 0,0, and setting their position succeeds without storing
    // anything.
    int px = 0, py = 0;
    if (data->sdl)
        SDL_GetWindowPosition(data->sdl, &px, &py);
    if (x)
        *x = px;
    if (y)
        *y = py;
    return true;
}

bool OsSetWindowPosition(OsWindow window, int32_t x, int32_t y)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data)
        return false;
    if (data->sdl)
        SDL_SetWindowPosition(data->sdl, x, y);
    return true;
}

bool OsIsWindowTopmost(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data || !data->sdl)
        return false;
    // Topmost here means the SDL window carries the fullscreen flag.
    return (SDL_GetWindowFlags(data->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool OsGetDesktopArea(OsWindow window, bool workArea, int32_t* x, int32_t* y, int32_t* width,
                      int32_t* height)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data || !data->sdl)
        return false;
    // A failed display lookup (negative index) falls back to display 0.
    int index = std::max(SDL_GetWindowDisplayIndex(data->sdl), 0);
    SDL_Rect area{};
    int r = workArea ? SDL_GetDisplayUsableBounds(index, &area) : SDL_GetDisplayBounds(index, &area);
    // On failure or an empty area the outputs are left untouched; unlike the other getters, all
    // four pointers must be non-null.
    if (r != 0 || area.w <= 0 || area.h <= 0)
        return false;
    *x = area.x;
    *y = area.y;
    *width = area.w;
    *height = area.h;
    return true;
}

void* OsGetSdlWindow(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    return data ? data->sdl : nullptr;
}

uint32_t OsGetWindowEventId(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    // 0 stands for no window; OsWindowFromEventId treats 0 the same way.
    return data ? data->eventId : 0;
}

OsWindow OsWindowFromEventId(uint32_t id)
{
    if (id == 0)
        return nullptr;
    // A linear scan that skips dying windows, so an id still held by one being destroyed resolves
    // to null.
    for (auto& [value, data] : OsState().windows) {
        if (data->eventId == id && !data->destroying)
            return OsHandleOf(data.get());
    }
    return nullptr;
}

bool OsInvalidateWindow(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data)
        return false;
    data->invalid = true;
    return true;
}

bool OsValidateWindow(OsWindow window)
{
    OsWindowData* data = OsFindWindow(window);
    if (!data)
        return false;
    data->invalid = false;
    return true;
}

bool OsBeginPaint(OsWindow window)
{
    // Painting only clears the invalid flag; there is no paint context, and OsEndPaint does
    // nothing.
    return OsValidateWindow(window);
}

void OsEndPaint(OsWindow)
{
}

void OsSetClassCursor(OsWindow window, bool arrow)
{
    if (OsWindowData* data = OsFindWindow(window))
        data->classArrow = arrow;
}

void OsShowSystemCursor(bool show)
{
    auto& s = OsState();
    // The wish is remembered even without video, but reaches SDL only while video is up.
    s.systemCursorShown = show;
    if (s.videoReady)
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool OsSystemCursorShown()
{
    return OsState().systemCursorShown;
}
