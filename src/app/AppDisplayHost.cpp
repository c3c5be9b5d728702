/*
 * Forwards each display-side query and request to the platform application held in mApp.
 * Window-manager calls go through that application's window manager and do nothing, or answer
 * false, when it has none. The restore task list comes from the current TApplication instead of
 * mApp.
 */
#include "app/AppDisplayHost.h"

#include "app/Application.h"
#include "app/PlatformApp.h"
#include "ui/WindowManager.h"

bool TAppDisplayHost::IsActive() const
{
    // The active flag is atomic, so it is read with load().
    return mApp->GetWindowEvents().active.load();
}

OsWindow TAppDisplayHost::GetMainWindow() const
{
    return mApp->GetMainWindow();
}

OsWindow TAppDisplayHost::GetExternalParent() const
{
    return mApp->GetExternalParent();
}

bool TAppDisplayHost::IsHosted() const
{
    return mApp->IsHosted();
}

bool TAppDisplayHost::IsTestMode() const
{
    return mApp->IsTestMode();
}

bool TAppDisplayHost::GetScaleFactor(float& scale) const
{
    // scale is filled in every case. The result only says whether the program is hosted.
    scale = mApp->GetScaleFactor();
    return mApp->IsHosted();
}

void TAppDisplayHost::Invalidate()
{
    if (TWindowManager* windows = mApp->GetWindowManager())
        windows->Invalidate();
}

bool TAppDisplayHost::IsMoviePlaying() const
{
    TWindowManager* windows = mApp->GetWindowManager();
    return windows && windows->IsMoviePlaying();
}

void TAppDisplayHost::DisplayChanged()
{
    // This only raises a flag. The event pump's next poll clears it and reports it as a
    // display-changed event.
    mApp->GetWindowEvents().displayChanged = true;
}

TTaskList* TAppDisplayHost::GetRestoreTasks()
{
    // This goes through TApplication::Current, so it is null before the application is built and
    // after its Shutdown.
    TApplication* application = TApplication::Current();
    return application ? application->GetRestoreTasks() : nullptr;
}

void TAppDisplayHost::SetDefaultCursor()
{
    mApp->SetCursorImage(TTextureRef(), 2, 2);
}

void TAppDisplayHost::Exit(int code, const char* reason)
{
    mApp->RequestExit(code, reason);
}
