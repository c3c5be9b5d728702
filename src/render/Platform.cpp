/*
 * Sets up and keeps the graphics device for the whole program. TPlatform turns a display request
 * into a ModeRequest and passes it through a chain of rules (low video memory, hosting, palette
 * desktop, window size) that may switch it to full screen or end the program. It then releases
 * assets, creates the device through TDXContext, and applies default render state and transforms.
 * BeginDraw and EndDraw run each frame; on a lost surface they call TPlatformData::Restore, which
 * either restores surfaces in place or sets the mode again through SetDisplay. The broken flag and
 * time, working-frame count, fallback, fatal and low-memory flags live in TPlatformData, and the
 * live TPlatform is published globally for ReportVideoMemory and the render host adapter.
 */
#include "render/Platform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "os/audio/AudioLog.h"
#include "os/gfx/GfxDevice.h"
#include "os/gfx/GfxDisplay.h"
#include "os/gfx/GfxMessageBox.h"
#include "os/gfx/GfxSurface.h"
#include "os/system/Time.h"
#include "platform/AssetManager.h"
#include "platform/CommandLine.h"
#include "platform/Log.h"
#include "platform/TaskList.h"
#include "platform/Timer.h"
#include "render/DisplayHost.h"
#include "render/DisplaySettings.h"
#include "render/GfxRenderDevice.h"
#include "render/PlatformData.h"
#include "render/Renderer.h"
#include "render/TextureData.h"

namespace {

// The live platform: stored by the constructor, cleared by the destructor only while it still
// points at that object, and read through GetPlatform.
std::atomic<TPlatform*> gPlatform{nullptr};
// When set, Sleep calls this hook instead of the OS sleep; SetSleepHook swaps it.
void (*gSleepHook)(int32_t) = nullptr;
// BeginDraw's restore is running: a loss found inside it is not restored again.
bool gRestoreGuard = false;

// Default caption for Box when none is passed.
constexpr const char* kCaption = "Error";

// A rule refuses the window, and a hosted program (or, for low video
// memory, one under the host bridge) cannot go full screen instead: it ends.
const char* const kBridgeLowMemoryMessage =
    "You cannot run this application at your current screen resolution or bit depth (out of memory). "
    "Change your display settings and run again. Closing other applications might also help.";
// Used by ApplyPaletteRule when the program has an external parent, so it cannot go full screen
// instead.
const char* const kHostedPaletteMessage =
    "You cannot run this application when your video mode is 8 bits or less. Change your display "
    "settings and run again.";
// Used by ApplyWindowRules when a hosted window would not fit the desktop.
const char* const kHostedWindowTooLargeMessage =
    "You cannot run this application at your current screen resolution. Change your display settings "
    "and run again.";
// Used by ApplyWindowRules when a hosted window is asked for during an out-of-memory retry.
const char* const kHostedOutOfMemoryMessage =
    "You cannot run this application at your current screen resolution or bit depth (out of memory). "
    "Change your display settings and run again.";

// Before the first mode set after running out of video memory.
const char* const kReconfiguringMessage =
    "Your video card doesn't have enough memory in the current mode. Changing to another mode. This "
    "setting will be saved so you won't see this box again. This will take less than a minute. Press "
    "OK to continue.";

// The device could not be created: the desktop has fewer than 256 colours.
const char* const kTooFewColoursMessage =
    "DirectX requires that you have your screen set to 256 color mode or higher for any DirectX "
    "application to run. Please go to your control panel and select 256 color mode or install new "
    "video drivers to run this game. Exiting.";

// A window could not be created for a known reason: full screen instead.
const char* const kPaletteWindowMessage =
    "Cannot run in 256 color mode or lower in a window. Switching to full screen.";
// Chosen by WindowFailureMessage when the window is at least as wide or as tall as the desktop.
const char* const kSmallDesktopWindowMessage =
    "Cannot run in a window when your desktop is set to 800x600 or lower resolution. Switching to full "
    "screen.";
// Chosen when the context is retrying after running out of video memory.
const char* const kWindowOutOfMemoryMessage =
    "Cannot run in a window: Insufficient video memory. Switching to full screen.";

// A mode could not be created: the other mode is tried, and when that
// fails too the program ends.
const char* const kFullScreenFailedMessage =
    "Failed to initialize full screen mode. Your video card is not supported. Trying to run in a "
    "window.";
// Shown by TryTheOtherMode before it asks for full screen.
const char* const kWindowFailedMessage = "Failed to initialize windowed mode. Trying full screen.";
// Shown once the fallback mode has failed as well; mFatal is then set and the program exits.
const char* const kFallbackFailedMessage =
    "Failed to initialize window. Please try running the game again. If that doesn't help, try "
    "changing the screen resolution and color depth. If that fails, then your video card does not "
    "support this game.";

// All waits in this file go through here, so a hook set with SetSleepHook replaces the BeginDraw
// and Restore waits.
void Sleep(int32_t ms)
{
    if (gSleepHook)
        gSleepHook(ms);
    else
        OsSleepMs(ms);
}

// The application is active: its window is not minimised (the application
// object's active flag). The focus is not asked: the window has none before
// the first mode set shows it.
bool AppIsActive()
{
    return GetDisplayHost().IsActive();
}

OsWindow MainWindow()
{
    return GetDisplayHost().GetMainWindow();
}

void InvalidateWindowManager()
{
    GetDisplayHost().Invalidate();
}

bool MoviePlaying()
{
    return GetDisplayHost().IsMoviePlaying();
}

// Every message box in this file goes through here; owner may be null, and the caption defaults to
// "Error".
void Box(OsWindow owner, const char* text, GfxBoxIcon icon, const char* caption = kCaption)
{
    GfxMessageBox(owner, caption, text, icon);
}

// Each channel is clamped to 0..1, scaled to 255 and rounded to the nearest integer: 0.5 gives
// 127.5, which rounds to 128. Bytes are packed alpha, red, green, blue from the top, so (1, 1, 1,
// 1) gives 0xFFFFFFFF.
uint32_t ColorValueToArgb(float r, float g, float b, float a)
{
    auto byte = [](float v) { return uint32_t(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

} // namespace

// Returns r unchanged, so calls can be wrapped in it; only OutOfVideoMemory has an effect, passed
// to the live platform, which switches to low-memory video once.
GfxResult ReportVideoMemory(GfxResult r)
{
    if (r != GfxResult::OutOfVideoMemory)
        return r;
    if (TPlatform* platform = GetPlatform())
        platform->OutOfVideoMemory();
    return r;
}

TPlatform* GetPlatform()
{
    return gPlatform.load();
}

TPlatform::TSleepHook TPlatform::SetSleepHook(TSleepHook sleep)
{
    // Returns the previous hook so a caller can put it back.
    return std::exchange(gSleepHook, sleep);
}

TPlatformData::TPlatformData() : mContext(std::make_unique<TDXContext>()) {}

TPlatformData::~TPlatformData()
{
    // Releases the target texture explicitly before the context, whatever the members' declaration
    // order.
    mTargetTexture.reset();
    mContext.reset();
}

TPlatform::TPlatform() : mData(std::make_unique<TPlatformData>())
{
    // The back pointer lets TPlatformData::Restore call SetDisplay and RestoreAssets on its owner.
    mData->mOwner = this;
    GfxSetLogSink([](const char* line) { WriteLog("%s", line); });
    AudioSetLogSink([](const char* line) { WriteLog("%s", line); });
    // The saved low-memory setting is read only when HasPqSwitch is false; OutOfVideoMemory can
    // still turn the mode on later.
    if (!HasPqSwitch() && ReadLowMemoryVideoSetting()) {
        mData->mLowMemoryVideo = true;
        WriteLog("Low memory video card setting enabled!");
    }
    // Published only after the setup above is done.
    gPlatform.store(this);
}

TPlatform::~TPlatform()
{
    TPlatform* self = this;
    // Clears the global only if it still holds this object, so destroying an older platform leaves
    // a newer one published.
    gPlatform.compare_exchange_strong(self, nullptr);
}

TDXContext* TPlatform::GetContext() const
{
    return mData->mContext.get();
}

void TPlatform::Exit(const char* reason)
{
    // Ends the program with exit code -1.
    GetDisplayHost().Exit(-1, reason);
}

void TPlatform::SetWindow(OsWindow window)
{
    mData->mWindow = window;
    // The context gets the window as well, for its pointer handling.
    mData->mContext->SetPointerWindow(window);
}

OsWindow TPlatform::GetWindow() const
{
    return mData->mWindow;
}

// Display mode ---------------------------------------------------------

// One mode request as the rules shape it.
struct TPlatform::ModeRequest {
    int32_t width = 0;
    int32_t height = 0;
    bool fullScreen = false;
    bool quiet = false;       // no fall-back message boxes
    bool hostedChild = false; // a window inside an external parent
    bool bridge = false;      // the host bridge runs
    // The platform's own window if one was set, else the host's main window.
    OsWindow main = nullptr;
    OsWindow parent = nullptr; // the external parent, or null
};

namespace {

// 256 colours or fewer (-1 stands for more).
bool DesktopHasPalette(const TDXContext& context)
{
    // GetDesktopColours gives -1 for more than 256 colours, so -1 never counts as a palette.
    const int32_t colours = context.GetDesktopColours();
    return colours != -1 && colours <= 256;
}

// The window at the host's scale is smaller than the desktop both ways.
bool WindowFitsDesktop(const TDXContext& context, int32_t width, int32_t height)
{
    // If the host gives no scale, 1 is used.
    float scale = 1.0f;
    if (!GetDisplayHost().GetScaleFactor(scale))
        scale = 1.0f;
    // The comparison is strict: an 800 x 600 window at scale 1.25 is 1000 x 750 and needs a
    // desktop of at least 1001 x 751.
    return int32_t(float(width) * scale) < context.GetDesktopWidth() &&
           int32_t(float(height) * scale) < context.GetDesktopHeight();
}

// The message for a window whose creation failed for a known reason, or null.
const char* WindowFailureMessage(const TDXContext& context, int32_t width, int32_t height)
{
    // The order of the checks decides which message wins when several apply.
    if (DesktopHasPalette(context))
        return kPaletteWindowMessage;
    // Unscaled sizes are compared here, unlike in WindowFitsDesktop.
    if (width >= context.GetDesktopWidth() || height >= context.GetDesktopHeight())
        return kSmallDesktopWindowMessage;
    if (context.IsOutOfMemoryRetry())
        return kWindowOutOfMemoryMessage;
    return nullptr;
}

// A hosted child window is left to its host.
void ShowMainWindow(OsWindow main, bool fullScreen, bool hostedChild)
{
    if (hostedChild || !main)
        return;
    int32_t x = 0, y = 0;
    // A window at (0, 0) is taken as never placed and is centred; if its position cannot be read,
    // it is left where it is.
    if (!fullScreen && OsGetWindowPosition(main, &x, &y) && x == 0 && y == 0)
        CentreWindow(main, 1);
    OsShowWindow(main, OsShow::Show);
    // Only a full-screen window is brought to the foreground.
    if (fullScreen)
        OsSetForegroundWindow(main);
}

} // namespace

// Each step that returns false ends the request. force skips the inactive-application check and
// the unchanged-mode check. A failed create can call SetDisplay again from its recovery path,
// which forces the other mode; mFallback stops this from going further.
void TPlatform::SetDisplay(int32_t width, int32_t height, bool fullScreen, bool force, bool quiet,
                           bool hostedChild)
{
    TPlatformData& d = *mData;
    ModeRequest mode;
    mode.width = width;
    mode.height = height;
    mode.fullScreen = fullScreen;
    mode.quiet = quiet;
    mode.hostedChild = hostedChild;
    mode.bridge = HasPqSwitch();
    // Worked out once per request and shared by every step below.
    mode.main = d.mWindow ? d.mWindow : MainWindow();
    mode.parent = GetDisplayHost().GetExternalParent();

    // Runs before the active check, so the low-memory rule can end the program even while
    // minimised.
    if (!ApplyLowMemoryRule(mode))
        return;
    if (!AppIsActive() && !force)
        return;
    if (!AttachToHost(mode))
        return;
    // Once a failure has been judged final, every later request ends the program.
    if (d.mFatal) {
        Exit("The display could not be set up.");
        return;
    }
    // A hosted display waits a second after a break before it tries again.
    if (mode.parent && d.mBroken && GetTimer() - d.mBrokenTime < 1000)
        return;
    // Restore trusts RestoreAllSurfaces only after three frames in the new mode, so the count
    // restarts here.
    d.mWorkingCount = 0;
    if (!ApplyPaletteRule(mode))
        return;
    // Compared against the size and flag ResetForModeSet stored for the last request.
    if (!force && IsCurrentMode(mode))
        return;
    if (!ApplyWindowRules(mode))
        return;
    // Clears the old device state before the context is asked to create a new one.
    ResetForModeSet(mode);
    AnnounceReconfiguration(mode.main);
    // On failure, recovery may call SetDisplay again from inside this call.
    if (CreateDevice(mode))
        FinishModeSet(mode);
    else
        RecoverFromFailedCreate(mode);
}

// With endInstead it shows the message with no owner, exits and returns false so the caller stops.
// Otherwise it logs and switches the request to full screen, returning true so the request goes
// on.
bool TPlatform::ForceFullScreen(ModeRequest& mode, bool endInstead, const char* message,
                                const char* logLine)
{
    if (endInstead) {
        Box(nullptr, message, GfxBoxIcon::Exclamation);
        Exit(message);
        return false;
    }
    WriteLog("%s", logLine);
    mode.fullScreen = true;
    return true;
}

// Under the host bridge the program ends; otherwise it runs full screen.
bool TPlatform::ApplyLowMemoryRule(ModeRequest& mode)
{
    if (!mData->mLowMemoryVideo)
        return true;
    return ForceFullScreen(mode, mode.bridge, kBridgeLowMemoryMessage,
                           "SetDisplay Forcing Fullscreen (MEMORY)");
}

// Without hosting, in test mode or without a parent, the context has no host window. A gone parent
// ends the program. A windowed request under a live parent becomes a hosted child, so CreateDevice
// adds kLeaveWindowAlone and ShowMainWindow leaves the window to its host.
bool TPlatform::AttachToHost(ModeRequest& mode)
{
    TDisplayHost& host = GetDisplayHost();
    TDXContext& context = *mData->mContext;
    if (!host.IsHosted() || host.IsTestMode() || !mode.parent) {
        context.SetWindow(nullptr);
        return true;
    }
    if (!OsIsWindow(mode.parent)) {
        WriteLog("Error: mExternalWindowParent is lost, exiting!");
        Exit("The window the program is hosted in is gone.");
        return false;
    }
    if (!mode.fullScreen)
        mode.hostedChild = true;
    // Windows do not nest here, so there is nothing to attach or detach.
    context.SetWindow(mode.main);
    return true;
}

// Only a windowed request on a desktop with 256 colours or fewer is affected; with an external
// parent the program ends.
bool TPlatform::ApplyPaletteRule(ModeRequest& mode)
{
    if (mode.fullScreen || !DesktopHasPalette(*mData->mContext))
        return true;
    return ForceFullScreen(mode, mode.parent != nullptr, kHostedPaletteMessage,
                           "SetDisplay Forcing Fullscreen (PALLETTED)");
}

// Compares only the mode flag and the size of mScreenRect.
bool TPlatform::IsCurrentMode(const ModeRequest& mode) const
{
    const TPlatformData& d = *mData;
    return mode.fullScreen == d.mFullScreen && mode.width == d.mScreenRect.Width() &&
           mode.height == d.mScreenRect.Height();
}

// Two checks in turn: window size, then an out-of-memory retry. If the size check already switched
// to full screen, the second check passes at once.
bool TPlatform::ApplyWindowRules(ModeRequest& mode)
{
    const TDXContext& context = *mData->mContext;
    // Under the host bridge the display itself refuses a window too large.
    if (!mode.fullScreen && !mode.bridge && !WindowFitsDesktop(context, mode.width, mode.height)) {
        if (!ForceFullScreen(mode, mode.parent != nullptr, kHostedWindowTooLargeMessage,
                             "SetDisplay Forcing Fullscreen (SMALL)"))
            return false;
    }
    if (mode.fullScreen || !context.IsOutOfMemoryRetry())
        return true;
    return ForceFullScreen(mode, mode.parent != nullptr, kHostedOutOfMemoryMessage,
                           "SetDisplay Forcing Fullscreen (MEMORY)");
}

// Assets are released and the host is told before the device pointers are cleared. Every rectangle
// is reset to the new size and the viewport stack is emptied. IsDeviceReady fails until
// TakeDeviceFromContext fills the pointers again. mBroken is cleared so the new device is not
// judged by an older break.
void TPlatform::ResetForModeSet(const ModeRequest& mode)
{
    TPlatformData& d = *mData;
    if (TAssetManager* assets = GetAssetManager())
        assets->ReleaseAll();
    GetDisplayHost().DisplayChanged();
    d.mFullScreen = mode.fullScreen;
    d.mViewport = d.mScreenRect = d.mSavedViewport = d.mClipRect = TRect(0, 0, mode.width, mode.height);
    d.mViewportStack.clear();
    d.mDirectDraw = d.mDirect3D = nullptr;
    d.mDevice = nullptr;
    d.mRenderTarget = d.mMainRenderTarget = nullptr;
    d.mInFrame = false;
    d.mBroken = false;
    d.mContext->Release();
}

// Shown at most once per out-of-video-memory event: OutOfVideoMemory sets the flag and it is
// cleared here.
void TPlatform::AnnounceReconfiguration(OsWindow owner)
{
    if (!mData->mReconfigure)
        return;
    Box(owner, kReconfiguringMessage, GfxBoxIcon::Exclamation, "Reconfiguring");
    mData->mReconfigure = false;
}

// Base flags are 1, plus kLeaveWindowAlone for a hosted child. mExtraFlag is tried first; if that
// fails, it is cleared for good and the create is tried once more without it. Example: extra flag
// F fails with 1|F, then 1 alone is tried, and later requests never try F again.
bool TPlatform::CreateDevice(const ModeRequest& mode)
{
    TPlatformData& d = *mData;
    const uint32_t flags = mode.hostedChild ? 1u | CDisplay::kLeaveWindowAlone : 1u;
    // The depth is read for each attempt: a failed one may have switched to
    // the low-video-memory mode. The display object sets the window styles.
    auto attempt = [&](uint32_t attemptFlags) {
        return d.mContext->Create(mode.main, mode.fullScreen, mode.width, mode.height,
                                  d.mLowMemoryVideo ? 16 : 32, attemptFlags);
    };
    if (attempt(flags | d.mExtraFlag))
        return true;
    if (!d.mExtraFlag)
        return false;
    d.mExtraFlag = 0;
    return attempt(flags);
}

// Cases in order: a palette desktop ends the program; a hosted display is marked broken and
// retried on a later request after the one-second wait; an application in the background is marked
// broken; a window that failed for a known reason is retried full screen; anything else goes to
// TryTheOtherMode.
void TPlatform::RecoverFromFailedCreate(const ModeRequest& mode)
{
    TPlatformData& d = *mData;
    if (d.mContext->IsPaletteDesktop()) {
        if (!mode.quiet)
            Box(nullptr, kTooFewColoursMessage, GfxBoxIcon::None);
        d.mFatal = true;
        Exit(kTooFewColoursMessage);
        return;
    }
    // A hosted display tries again on a later request.
    if (mode.parent) {
        SetBroken(GetTimer());
        return;
    }
    if (MarkBrokenInBackground(mode.main))
        return;
    if (!mode.fullScreen) {
        if (const char* message = WindowFailureMessage(*d.mContext, mode.width, mode.height)) {
            if (!mode.quiet)
                Box(nullptr, message, GfxBoxIcon::None);
            // Set before the forced full-screen request, so if that fails too, TryTheOtherMode
            // ends the program.
            d.mFallback = true;
            SetDisplay(mode.width, mode.height, true, true, false, false);
            return;
        }
    }
    TryTheOtherMode(mode);
}

// Returns false during a fallback, or when the application is active with its window in the
// foreground. Otherwise it marks the display broken so a later request can try again, and returns
// true.
bool TPlatform::MarkBrokenInBackground(OsWindow main)
{
    OsWindow foreground = OsGetForegroundWindow();
    bool active = AppIsActive();
    if (mData->mFallback || (active && foreground == main))
        return false;
    WriteLog("SetDisplay marking DirectX Broken: %s, %s", active ? "ACTIVE" : "INACTIVE",
             foreground != main ? "FOREGROUND" : "BACKGROUND");
    SetBroken(GetTimer());
    return true;
}

// The first failure sets mFallback and asks for the other mode. If that fails as well, recovery
// reaches here again with the flag set and ends the program. The full-screen case shows its
// message after the windowed attempt; the windowed case shows it before the full-screen one, which
// is not forced and so waits on the active check.
void TPlatform::TryTheOtherMode(const ModeRequest& mode)
{
    TPlatformData& d = *mData;
    if (d.mFallback) {
        WriteLog("ERROR FALLBACK FAILED");
        Box(mode.main, kFallbackFailedMessage, GfxBoxIcon::Stop);
        // Neither mode works: the program could not start, which is no
        // success (exit code -1, not 0).
        d.mFatal = true;
        Exit(kFallbackFailedMessage);
        return;
    }
    d.mFallback = true;
    if (mode.fullScreen) {
        SetDisplay(mode.width, mode.height, false, true, false, false);
        if (!mode.quiet)
            Box(nullptr, kFullScreenFailedMessage, GfxBoxIcon::None);
    } else {
        if (!mode.quiet)
            Box(nullptr, kWindowFailedMessage, GfxBoxIcon::None);
        SetDisplay(mode.width, mode.height, true, false, false, false);
    }
}

// Clearing mFallback gives a later failure a fresh fallback chain. The order is: show the window,
// take the new device, apply default state, drop the remembered texture format, present once, then
// start drawing if the device checks out.
void TPlatform::FinishModeSet(const ModeRequest& mode)
{
    mData->mFallback = false;
    ShowMainWindow(mode.main, mode.fullScreen, mode.hostedChild);
    TakeDeviceFromContext();
    ApplyDeviceState();
    TDxTextureData::ForgetTextureFormat();
    // Show the cleared back buffer once.
    TAssetManager* assets = GetAssetManager();
    // Presents only when there are assets and no movie is playing.
    if (assets && assets->GetEntryCount() > 0 && !MoviePlaying())
        ReportVideoMemory(mData->mContext->EndFrameCursor());
    if (IsDeviceReady())
        StartDrawing();
}

// mDirect3D is set to the same object as mDirectDraw. Texture limits apply when the device allows
// only square textures or an aspect below 64.
void TPlatform::TakeDeviceFromContext()
{
    TPlatformData& d = *mData;
    TDXContext& context = *d.mContext;
    d.mDirectDraw = context.GetDirectDraw();
    d.mDirect3D = d.mDirectDraw;
    d.mDevice = context.GetDevice();
    const GfxCaps& caps = context.GetCaps();
    d.mSeparateTextureMemory = caps.separateTextureMemories;
    d.mNoSpecular = !caps.specularGouraud;
    d.mTextureLimits = caps.squareOnly || caps.maxTextureAspect < 64;
    d.mRenderTarget = d.mMainRenderTarget = context.GetBackSurface();
}

// The default cursor is requested at most once per platform, and only when no cursor texture
// exists yet.
void TPlatform::StartDrawing()
{
    TPlatformData& d = *mData;
    SetDefaultTransforms();
    if (!d.mCursorRequested && !d.mContext->GetCursorTexture()) {
        d.mCursorRequested = true;
        GetDisplayHost().SetDefaultCursor();
    }
    RestoreAssets();
    InvalidateWindowManager();
}

// Render state, stage-0 texture state, then alpha test and shading. Each result goes through
// ReportVideoMemory, so an out-of-memory result switches to low-memory video; other errors are not
// acted on.
void TPlatform::ApplyDeviceState()
{
    GfxDevice* device = mData->mDevice;
    if (!device)
        return;
    struct RenderState {
        GfxRs state;
        uint32_t value;
    };
    // White ambient light, colours taken from the material, standard source-alpha blending.
    const RenderState first[] = {
        {GfxRs::Ambient, 0xFFFFFFFFu},
        {GfxRs::ZEnable, 1},
        {GfxRs::ZWriteEnable, 1},
        {GfxRs::ColorVertex, 1},
        {GfxRs::Lighting, 1},
        {GfxRs::NormalizeNormals, 1},
        {GfxRs::DiffuseMaterialSource, GfxMaterialSource::Material},
        {GfxRs::AmbientMaterialSource, GfxMaterialSource::Material},
        {GfxRs::SpecularMaterialSource, GfxMaterialSource::Material},
        {GfxRs::EmissiveMaterialSource, GfxMaterialSource::Material},
        {GfxRs::SrcBlend, GfxBlend::SrcAlpha},
        {GfxRs::DestBlend, GfxBlend::InvSrcAlpha},
        {GfxRs::AlphaBlendEnable, 1},
        {GfxRs::Wrap0, 0},
    };
    for (const RenderState& s : first)
        ReportVideoMemory(device->SetRenderState(s.state, s.value));
    struct StageState {
        GfxTss state;
        uint32_t value;
    };
    const StageState stage[] = {
        {GfxTss::MagFilter, GfxMagFilter::Linear},
        {GfxTss::MinFilter, GfxMinFilter::Linear},
        {GfxTss::MipFilter, GfxMipFilter::Linear},
        {GfxTss::ColorArg1, GfxTextureArg::Texture},
        {GfxTss::ColorArg2, GfxTextureArg::Current},
        {GfxTss::ColorOp, GfxTextureOp::Modulate},
        {GfxTss::AlphaArg1, GfxTextureArg::Texture},
        {GfxTss::AlphaArg2, GfxTextureArg::Current},
        {GfxTss::AlphaOp, GfxTextureOp::Modulate},
    };
    for (const StageState& s : stage)
        ReportVideoMemory(device->SetTextureStageState(0, s.state, s.value));
    // Alpha reference 1 with greater-or-equal drops texels with alpha 0, so they write no depth.
    const RenderState last[] = {
        {GfxRs::AlphaTestEnable, 1},
        {GfxRs::AlphaRef, 1},
        {GfxRs::AlphaFunc, GfxCmp::GreaterEqual},
        {GfxRs::ShadeMode, GfxShade::Gouraud},
    };
    for (const RenderState& s : last)
        ReportVideoMemory(device->SetRenderState(s.state, s.value));
}

// World and view are identity. The projection has a 45-degree field of view over mViewport, with
// aspect height / width: 800 x 600 gives 0.75, and a zero-width viewport gives 1. mProjectionDirty
// marks the stored projection as changed.
void TPlatform::SetDefaultTransforms()
{
    TPlatformData& d = *mData;
    GfxDevice* device = d.mDevice;
    if (!device)
        return;
    GfxMatrix identity;
    ReportVideoMemory(device->SetTransform(GfxTransform::World, identity));
    ReportVideoMemory(device->SetTransform(GfxTransform::View, identity));
    // Perspective over the whole viewport: aspect = height / width.
    const TRect& view = d.mViewport;
    float aspect = view.Width() > 0 ? float(view.Height()) / float(view.Width()) : 1.0f;
    d.mNear = 0.1f;
    d.mFar = 1000.0f;
    d.mProjection.SetPerspective(d.mNear, d.mFar, std::numbers::pi_v<float> / 4.0f, aspect, TVec2(0.0f, 0.0f));
    GfxMatrix projection;
    // Copies the 16 stored floats in their existing order into the device matrix.
    for (int i = 0; i < 16; ++i)
        projection.m[i] = d.mProjection.m[i];
    ReportVideoMemory(device->SetTransform(GfxTransform::Projection, projection));
    d.mProjectionDirty = true;
    ReportVideoMemory(device->SetRenderState(GfxRs::Ambient, ColorValueToArgb(1, 1, 1, 1)));
    GfxMaterial material;
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {0.5f, 0.5f, 0.5f, 1};
    material.specular = {1, 1, 1, 1};
    material.emissive = {0, 0, 0, 1};
    material.power = 1;
    ReportVideoMemory(device->SetMaterial(material));
}

// Refuses windowed mode without changing anything when the desktop has a palette, is not strictly
// larger than the current size, or a memory retry is under way. Otherwise it returns true even if
// SetDisplay then skips the request because the application is inactive or the mode is unchanged.
bool TPlatform::SetFullScreen(bool fullScreen)
{
    TPlatformData& d = *mData;
    TDXContext& context = *d.mContext;
    if (!fullScreen) {
        if (DesktopHasPalette(context) || context.GetDesktopWidth() <= d.mScreenRect.Width() ||
            context.GetDesktopHeight() <= d.mScreenRect.Height() || context.IsOutOfMemoryRetry())
            return false;
    }
    // Not forced: an unchanged mode is left as it is.
    SetDisplay(d.mScreenRect.Width(), d.mScreenRect.Height(), fullScreen, false, false, false);
    return true;
}

bool TPlatform::IsFullScreen() const
{
    return mData->mFullScreen;
}

void TPlatform::GetDisplayMode(int32_t& width, int32_t& height, bool& fullScreen) const
{
    width = mData->mScreenRect.Width();
    height = mData->mScreenRect.Height();
    fullScreen = mData->mFullScreen;
}

bool TPlatform::IsDeviceReady()
{
    TPlatformData& d = *mData;
    if (d.mBroken)
        return false;
    // The device counts as ready only while the context still holds the display object taken at
    // the last mode set.
    if (d.mDirectDraw && d.mDirect3D && d.mDevice && d.mDirectDraw == d.mContext->GetDirectDraw())
        return true;
    // Any mismatch marks the display broken with the current time; the flag stays until a mode set
    // clears it.
    SetBroken(GetTimer());
    return false;
}

void TPlatform::SetBroken(uint32_t time)
{
    mData->mBroken = true;
    mData->mBrokenTime = time;
}

bool TPlatform::IsBroken() const
{
    return mData->mBroken;
}

uint32_t TPlatform::GetBrokenTime() const
{
    return mData->mBrokenTime;
}

bool TPlatform::IsFatal() const
{
    return mData->mFatal;
}

void TPlatform::ResetWorkingCount()
{
    mData->mWorkingCount = 0;
}

uint32_t TPlatform::GetWorkingCount() const
{
    return mData->mWorkingCount;
}

void TPlatform::CountWorkingFrame()
{
    ++mData->mWorkingCount;
}

// Runs once: the low-memory flag stays set. It marks the display broken and sets mReconfigure, so
// the next Restore calls SetDisplay and shows the reconfiguring box. The setting is also saved,
// and later creates ask for 16-bit depth.
void TPlatform::OutOfVideoMemory()
{
    TPlatformData& d = *mData;
    if (d.mLowMemoryVideo)
        return;
    WriteLog("OutOfVideoMemory triggered!");
    d.mLowMemoryVideo = true;
    SetBroken(GetTimer());
    d.mReconfigure = true;
    WriteLowMemoryVideoSetting();
}

bool TPlatform::IsLowMemoryVideo() const
{
    return mData->mLowMemoryVideo;
}

bool TPlatform::HasTextureLimits() const
{
    return mData->mTextureLimits;
}

void TPlatform::UpdateDesktopMode()
{
    mData->mContext->ReadDesktopMode();
}

void TPlatform::SetDesktopMode(int32_t colours, int32_t width, int32_t height)
{
    mData->mContext->SetDesktopMode(colours, width, height);
}

void TPlatform::GetDesktopMode(int32_t& colours, int32_t& width, int32_t& height) const
{
    colours = mData->mContext->GetDesktopColours();
    width = mData->mContext->GetDesktopWidth();
    height = mData->mContext->GetDesktopHeight();
}

// Frames ---------------------------------------------------------------

bool TPlatform::ApplyViewport(const TRect& rect)
{
    // Left and top are clamped to 0..size-1, and right and bottom to at least left and top and at
    // most the size. On 800 x 600, (-10, 5, 900, 700) becomes x 0, y 5, width 800, height 595.
    TPlatformData& d = *mData;
    if (!d.mDevice)
        return false;
    const TRect& bounds = d.mScreenRect;
    int32_t left = std::max(rect.left, 0);
    int32_t top = std::max(rect.top, 0);
    int32_t right = std::max(rect.right, left);
    int32_t bottom = std::max(rect.bottom, top);
    left = std::min(left, bounds.Width() - 1);
    top = std::min(top, bounds.Height() - 1);
    right = std::min(right, bounds.Width());
    bottom = std::min(bottom, bounds.Height());
    GfxViewport viewport;
    viewport.x = left;
    viewport.y = top;
    viewport.width = right - left;
    viewport.height = bottom - top;
    float scale = 1.0f;
    // With a host scale, each value is scaled and rounded half up. An extent past the logical
    // bounds is cut to the scaled bound: at scale 1.5, x 0 with width 800 gives 1200, and 1200 /
    // 1.5 = 800 is not past the bound, so it stays.
    if (GetDisplayHost().GetScaleFactor(scale) && scale > 0.0f) {
        auto round = [scale](int32_t v) { return int32_t(float(v) * scale + 0.5f); };
        viewport.x = round(viewport.x);
        viewport.y = round(viewport.y);
        viewport.width = round(viewport.width);
        viewport.height = round(viewport.height);
        int32_t maxRight = int32_t(float(bounds.Width()) * scale + 0.5f);
        int32_t maxBottom = int32_t(float(bounds.Height()) * scale + 0.5f);
        if (float(viewport.x + viewport.width) / scale > float(bounds.Width()))
            viewport.width = maxRight - viewport.x;
        if (float(viewport.y + viewport.height) / scale > float(bounds.Height()))
            viewport.height = maxBottom - viewport.y;
        // A logical size rounded up must not reach past the target.
        if (d.mRenderTarget) {
            // A rounded-up size could reach past the render target, so it is trimmed to the
            // target's size.
            viewport.width = std::min(viewport.width, int32_t(d.mRenderTarget->Width()) - viewport.x);
            viewport.height = std::min(viewport.height, int32_t(d.mRenderTarget->Height()) - viewport.y);
        }
    }
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    return GfxOk(ReportVideoMemory(d.mDevice->SetViewport(viewport)));
}

// Returns false, with no scene begun, when there is no device or it is broken. While inactive it
// sleeps 200 ms first, which slows the caller's loop. A lost surface is restored once, guarded
// against recursion, and BeginScene is retried; if that fails, the display is marked broken.
bool TPlatform::BeginDraw(bool copyFront)
{
    TPlatformData& d = *mData;
    if (!d.mDevice || d.mBroken)
        return false;
    if (!AppIsActive()) {
        Sleep(200);
        return false;
    }
    if (copyFront && !d.mContext->BeginFrameCursor())
        return false;
    GfxResult r = d.mDevice->BeginScene();
    if (r == GfxResult::SurfaceLost) {
        WriteLog("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene");
        if (gRestoreGuard)
            return false;
        gRestoreGuard = true;
        d.Restore();
        gRestoreGuard = false;
        if (d.mBroken || !d.mDevice) {
            d.mInFrame = false;
            return false;
        }
        r = d.mDevice->BeginScene();
        if (!GfxOk(r)) {
            ReportVideoMemory(r);
            SetBroken(GetTimer());
            d.mInFrame = false;
            return false;
        }
    } else if (!GfxOk(r)) {
        ReportVideoMemory(r);
        d.mInFrame = false;
        return false;
    }
    // Each begun frame counts toward the three that Restore needs before restoring surfaces in
    // place.
    ++d.mWorkingCount;
    // The depth buffer is cleared over the whole screen, then the viewport goes back to mViewport.
    ApplyViewport(d.mScreenRect);
    ReportVideoMemory(d.mDevice->Clear(GfxClear::ZBuffer, 0, 1.0f));
    ApplyViewport(d.mViewport);
    d.mInFrame = true;
    return true;
}

// mInFrame is cleared first, so ServeCursor may present again. A failed scene end only marks the
// display broken. Presenting happens only after a good scene end with no movie playing. A lost
// surface or any other error from either step leads to Restore.
void TPlatform::EndDraw(bool present)
{
    TPlatformData& d = *mData;
    if (!d.mDevice || !d.mInFrame)
        return;
    d.mInFrame = false;
    GfxResult r = d.mDevice->EndScene();
    if (r == GfxResult::SceneEndFailed) {
        SetBroken(GetTimer());
        return;
    }
    if (present && GfxOk(r) && !MoviePlaying())
        r = d.mContext->EndFrameCursor();
    if (r == GfxResult::SurfaceLost) {
        d.Restore();
    } else if (!GfxOk(r)) {
        ReportVideoMemory(r);
        WriteLog("TPlatform::EndDraw: Unexpected error (see above) on UpdateFrame or EndScene");
        d.Restore();
    }
}

// Restore --------------------------------------------------------------

void TPlatform::Restore()
{
    mData->Restore();
}

void TPlatformData::Restore()
{
    // Assets are released on every path, including the one that returns without a mode set.
    if (TAssetManager* assets = GetAssetManager())
        assets->ReleaseAll();
    const int32_t width = mScreenRect.Width();
    const int32_t height = mScreenRect.Height();
    // Nothing was ever asked for: there is no mode to set again.
    if (width <= 0 || height <= 0)
        return;
    // With no display object, or a reconfiguration pending, the mode is set again quietly and
    // forced.
    if (!mDirectDraw || mReconfigure) {
        WriteLog("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()");
        mOwner->SetDisplay(width, height, mFullScreen, true, true, false);
        return;
    }
    GfxResult r = mDirectDraw->TestCooperativeLevel();
    if (!GfxOk(r)) {
        // While inactive it returns and leaves recovery to a later call.
        if (!AppIsActive())
            return;
        // Up to five 500 ms waits, about 2.5 s in all. Exclusive mode held elsewhere ends the
        // attempt, a missing exclusive mode is claimed again, and after the fifth wait only
        // WrongMode goes on to the mode set.
        for (int sleeps = 1;; ++sleeps) {
            Sleep(500);
            if (r == GfxResult::ExclusiveModeAlreadySet)
                return;
            if (r == GfxResult::NoExclusiveMode)
                r = mDirectDraw->SetCooperativeLevel(true);
            if (GfxOk(r))
                break;
            if (sleeps == 5) {
                if (r != GfxResult::WrongMode)
                    return;
                break;
            }
            r = mDirectDraw->TestCooperativeLevel();
            if (GfxOk(r))
                break;
        }
        // Whether or not the level came back, the device lost it: the mode
        // is set again rather than trusting the old surfaces.
        ReportVideoMemory(r);
        WriteLog("Restore: Test Cooperative level failed. Calling SetDisplay");
        mOwner->SetDisplay(width, height, mFullScreen, true, false, false);
        return;
    }
    // Three or more frames since the count was reset show that the mode worked, so surfaces are
    // restored in place. Example: a loss on the second frame after a mode set (count 2) gets a
    // full SetDisplay instead.
    if (mWorkingCount >= 3) {
        mWorkingCount = 0;
        mBroken = false;
        r = mDirectDraw->RestoreAllSurfaces();
        if (!GfxOk(r)) {
            // WrongMode only changes the log line; both failures set the mode again.
            if (r == GfxResult::WrongMode) {
                WriteLog("Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay.");
            } else {
                WriteLog("RestoreAllSurfaces failed!\n");
                ReportVideoMemory(r);
            }
            mOwner->SetDisplay(width, height, mFullScreen, true, false, false);
            return;
        }
        mOwner->RestoreAssets();
        InvalidateWindowManager();
        return;
    }
    // A device lost in the background is marked broken and waits rather than forcing a mode set.
    if (!AppIsActive()) {
        mBroken = true;
        mBrokenTime = GetTimer();
        return;
    }
    WriteLog("TPlatformData::Restore: Working count too small (%d). Calling SetDisplay()",
             int(mWorkingCount));
    mOwner->SetDisplay(width, height, mFullScreen, true, false, false);
}

void TPlatform::RestoreAssets()
{
    // A broken or missing device restores nothing.
    if (!IsDeviceReady()) {
        WriteLog("RestoreAssets: DX broken");
        return;
    }
    if (TAssetManager* assets = GetAssetManager())
        assets->RestoreAll();
    // Restore tasks run after assets, so they can use restored resources.
    if (TTaskList* tasks = GetDisplayHost().GetRestoreTasks())
        tasks->RunAll(0);
    InvalidateWindowManager();
}

// Pointer and cursor ---------------------------------------------------

TMousePos TPlatform::MoveMouse(int32_t x, int32_t y)
{
    // The pointer and cursor calls below forward to the context, which holds the pointer image,
    // its position and the presentation state.
    return mData->mContext->MoveMouseImage(x, y, false);
}

void TPlatform::SyncMouse()
{
    mData->mContext->SyncMouse();
}

TMousePos TPlatform::GetMousePos()
{
    return mData->mContext->GetMousePos();
}

TMousePos TPlatform::ClientToPicture(int32_t x, int32_t y)
{
    return mData->mContext->ClientToPicture(x, y);
}

void TPlatform::MouseLeft()
{
    mData->mContext->HideMouseImage();
}

void TPlatform::ResetMouse()
{
    mData->mContext->ResetMouse();
}

void TPlatform::SetCursorImage(TTextureRef texture, int32_t hotX, int32_t hotY)
{
    mData->mContext->SetCursorImage(std::move(texture), hotX, hotY);
}

bool TPlatform::SetCursorImageFile(const TString& name, int32_t hotX, int32_t hotY)
{
    return mData->mContext->SetCursorImageFile(name, hotX, hotY);
}

TTextureRef TPlatform::GetCursorTexture() const
{
    return mData->mContext->GetCursorTexture();
}

void TPlatform::SetSystemCursorWanted(bool wanted)
{
    mData->mSystemCursorWanted = wanted;
}

// Hides the system cursor and returns true when a cursor image is drawn or the system cursor is
// not wanted; false leaves the normal cursor handling to show it.
bool TPlatform::OnSetCursor()
{
    if (mData->mContext->HasCursorImage() || !mData->mSystemCursorWanted) {
        OsShowSystemCursor(false);
        return true;
    }
    return false;
}

bool TPlatform::TakeCursorPresentDue()
{
    return mData->mContext->TakePresentDue();
}

// Bounds and redraw requests are served on every call. The cursor is presented only between
// frames, with no movie playing, and only when a present is due; the due flag is taken before
// presenting.
void TPlatform::ServeCursor()
{
    TDXContext& context = *mData->mContext;
    context.RefreshStaleBounds();
    if (context.TakeRedrawRequest())
        InvalidateWindowManager();
    if (mData->mInFrame || MoviePlaying() || !context.IsPresentDue())
        return;
    context.TakePresentDue();
    context.PresentCursor();
}

bool TPlatform::IsFlipDone() const
{
    return mData->mContext->IsFlipDone();
}

void TPlatform::GetClientOrigin(int32_t& x, int32_t& y)
{
    mData->mContext->GetDisplayObject().GetClientOrigin(x, y);
}

void TPlatform::FlipToGDISurface()
{
    // Does nothing when the context has no display object.
    if (GfxDisplay* display = mData->mContext->GetDirectDraw())
        display->FlipToGdiSurface();
}

// Each call allocates a new texture data object of this backend's type.
TTextureData* TPlatform::CreateTextureData()
{
    return new TDxTextureData();
}

// Render host ----------------------------------------------------------

namespace {

// Each call looks up the live platform when it runs, so the host gives null or false while no
// platform exists.
class TPlatformRenderHost : public TRenderHost {
public:
    GfxDisplay* GetDisplay() override
    {
        TPlatform* platform = GetPlatform();
        return platform ? platform->GetData()->mDirectDraw : nullptr;
    }
    bool BeginScene(bool copyFront) override
    {
        TPlatform* platform = GetPlatform();
        return platform && platform->BeginDraw(copyFront);
    }
    void EndScene(bool present) override
    {
        if (TPlatform* platform = GetPlatform())
            platform->EndDraw(present);
    }
    bool IsDeviceReady() override
    {
        TPlatform* platform = GetPlatform();
        return platform && platform->IsDeviceReady();
    }
    // Goes through ReportVideoMemory, so the platform enters low-memory video.
    void OutOfVideoMemory() override { ReportVideoMemory(GfxResult::OutOfVideoMemory); }
    bool GetTextureTarget(const TTexture& texture, TTextureTarget* out) override
    {
        // Texture data from another backend, a texture with no surface, or a null out gives false.
        auto* data = dynamic_cast<TDxTextureData*>(GetTextureData(&texture));
        if (!data || !data->GetSurface() || !out)
            return false;
        out->surface = data->GetSurface();
        out->width = int32_t(data->mWidth);
        out->height = int32_t(data->mHeight);
        return true;
    }
};

} // namespace

TRenderHost* GetPlatformRenderHost()
{
    // One host, made on first call and shared by every caller.
    static TPlatformRenderHost host;
    return &host;
}

void InstallPlatformRenderDevice()
{
    // Installs the device only when the renderer has none, so repeated calls keep the first one.
    TRenderer* renderer = TRenderer::Get();
    if (!renderer->GetDevice())
        renderer->SetDevice(std::make_unique<TGfxRenderDevice>(GetPlatformRenderHost()));
}
