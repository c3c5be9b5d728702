#include "app/HostBridge.h"

#include <atomic>

#include "app/PlatformApp.h"
#include "os/system/Time.h"
#include "os/window/Input.h"
#include "os/window/MessageQueue.h"
#include "sound/SoundManager.h"

namespace {

// Every field is atomic: the sound and cursor threads read the pause clock
// through the application time (GetTimer) while the main thread runs the
// host's commands.
struct TBridgeState {
    std::atomic<bool> on{false};
    std::atomic<bool> readySent{false};
    std::atomic<bool> acknowledged{false};
    std::atomic<bool> soundHeld{false};
    // The pause clock in one word, so that a reader never sees half of a
    // pause's start or end: bit 32 set while paused, when the low half is
    // the paused total so far minus the pause's start time (the total is
    // then that plus the time now); else the low half is the paused total.
    std::atomic<uint64_t> pauseClock{0};
    std::atomic<bool> muted{false};
    std::atomic<float> savedVolume{0.0f};
    std::atomic<bool> fullScreen{false};
    std::atomic<OsWindow> hostWindow{nullptr};
};

constexpr uint64_t kPausedBit = uint64_t(1) << 32;

TBridgeState gBridge;
std::atomic<uint32_t (*)()> gClock{nullptr};

uint32_t Now()
{
    uint32_t (*clock)() = gClock.load();
    return clock ? clock() : OsTimeMs();
}

bool IsPaused()
{
    return (gBridge.pauseClock.load() & kPausedBit) != 0;
}

uint32_t PausedTotal()
{
    const uint64_t clock = gBridge.pauseClock.load();
    const uint32_t low = uint32_t(clock);
    return (clock & kPausedBit) ? low + Now() : low;
}

TSoundManager* SoundManager()
{
    TPlatformApp* app = GetPlatformApp();
    return app ? app->GetSoundManager() : nullptr;
}

// Only the main thread writes the pause clock.
void BeginPause()
{
    if (IsPaused())
        return;
    gBridge.pauseClock.store(kPausedBit | uint32_t(PausedTotal() - Now()));
}

void EndPause()
{
    if (IsPaused())
        gBridge.pauseClock.store(PausedTotal());
}

void ReevaluateSound()
{
    TSoundManager* sound = SoundManager();
    if (gBridge.acknowledged && !gBridge.soundHeld && !IsPaused()) {
        if (gBridge.muted) {
            gBridge.muted = false;
            if (sound)
                sound->SetMasterVolume(gBridge.savedVolume);
            gBridge.savedVolume = 0.0f;
        }
    } else if (!gBridge.muted) {
        gBridge.muted = true;
        gBridge.savedVolume = sound ? sound->GetGroupVolume(-1) : 0.0f;
        if (sound)
            sound->SetMasterVolume(0.0f);
    }
}

} // namespace

void EnableHostBridge()
{
    gBridge.on = true;
}

bool IsHostBridgeOn()
{
    return gBridge.on;
}

void SendHostReady()
{
    if (!gBridge.on || gBridge.readySent)
        return;
    gBridge.readySent = true;
    gBridge.acknowledged = true;
}

void HostCommand(uint32_t command, intptr_t parameter)
{
    (void)parameter;
    if (!gBridge.on)
        return;
    switch (command) {
    case 2:
        gBridge.soundHeld = true;
        break;
    case 3:
        gBridge.soundHeld = false;
        break;
    case 4:
        if (OsGetCapture())
            OsReleaseCapture();
        BeginPause();
        break;
    case 5:
    case 6:
    case 9:
    case 10:
        EndPause();
        break;
    case 7:
        gBridge.acknowledged = true;
        EndPause();
        break;
    default:
        break;
    }
    ReevaluateSound();
}

bool IsHostPaused()
{
    return gBridge.on && IsPaused();
}

uint32_t GetHostPausedTotal()
{
    return gBridge.on ? PausedTotal() : 0;
}

void NotifyHostFullScreen(bool fullScreen)
{
    gBridge.fullScreen = fullScreen;
    if (OsWindow host = gBridge.hostWindow)
        OsSendMessage(host, OsMsg::User, fullScreen ? 1 : 0, 0);
}

bool IsHostFullScreen()
{
    return gBridge.fullScreen;
}

intptr_t ForwardToHost(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    OsWindow host = gBridge.hostWindow;
    return host ? OsSendMessage(host, message, wParam, lParam) : 0;
}

void RecordParentWindow(OsWindow window)
{
    gBridge.hostWindow = OsGetParent(window);
}

OsWindow GetHostWindow()
{
    return gBridge.hostWindow;
}

bool IsHostMuted()
{
    return gBridge.muted;
}

HostBridgeClock SetHostBridgeClock(HostBridgeClock clock)
{
    return gClock.exchange(clock);
}

void ResetHostBridge()
{
    for (std::atomic<bool>* flag : {&gBridge.on, &gBridge.readySent, &gBridge.acknowledged, &gBridge.soundHeld,
                                    &gBridge.muted, &gBridge.fullScreen})
        flag->store(false);
    gBridge.pauseClock = 0;
    gBridge.savedVolume = 0.0f;
    gBridge.hostWindow = nullptr;
}

void SetHostWindow(OsWindow window)
{
    gBridge.hostWindow = window;
}
