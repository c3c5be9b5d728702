/*
 * Runs a background thread that polls the pointer through the platform layer and then waits. It
 * waits the short interval after a poll that found a cursor and the idle interval otherwise.
 * Stopping sets mCursorStop under the wake mutex and notifies, so the thread leaves its wait at
 * once. When the thread cannot be started, PollCursorWithoutThread lets the event pump poll
 * instead.
 */
#include "app/CursorThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/PlatformApp.h"
#include "os/system/Thread.h"
#include "render/Platform.h"
#include "ui/WindowManager.h"

namespace {

// Wakes the thread early when it is told to stop.
std::mutex gWakeMutex;
std::condition_variable gWake;

// One poll of the pointer; false when there is no cursor to show.
bool PollCursor(TPlatformApp* app)
{
    TPlatform* platform = GetPlatform();
    TWindowManager* manager = app->GetWindowManager();
    // With no platform, with no window manager, or while a movie plays, the poll counts as having
    // a cursor. Otherwise an x of -1 from MoveMouse(-1, -1) means there is none.
    if (platform && manager && !manager->IsMoviePlaying())
        return platform->MoveMouse(-1, -1).x != -1;
    return true;
}

} // namespace

void CursorThread(TPlatformApp* app)
{
    while (!app->mCursorStop.load()) {
        const int wait = PollCursor(app) ? kCursorPollIntervalMs : kCursorIdleIntervalMs;
        app->mCursorPasses.fetch_add(1);
        std::unique_lock<std::mutex> lock(gWakeMutex);
        // The predicate rechecks the stop flag, so a stop set between the loop test and the wait
        // is not missed.
        gWake.wait_for(lock, std::chrono::milliseconds(wait), [app] { return app->mCursorStop.load(); });
    }
}

void TPlatformApp::StartCursorThread()
{
    if (mCursorThread.joinable())
        return;
    mCursorStop.store(false);
    // A refusal is recorded so that PollCursorWithoutThread takes over the polling.
    mCursorThreadRefused = !OsStartThread(mCursorThread, "The cursor thread", [this] { CursorThread(this); });
}

void TPlatformApp::PollCursorWithoutThread()
{
    if (mCursorThreadRefused)
        PollCursor(this);
}

void TPlatformApp::StopCursorThread()
{
    if (!mCursorThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(gWakeMutex);
        // Storing under the mutex keeps the flag from changing between the waiter's predicate
        // check and its sleep.
        mCursorStop.store(true);
    }
    gWake.notify_all();
    mCursorThread.join();
}
