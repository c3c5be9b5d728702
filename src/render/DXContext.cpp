/*
 * Drives the display for a window and keeps a software-tracked mouse cursor in step with it.
 * Create releases the old objects, checks the requested mode against the desktop, sets the mode,
 * takes a device and logs its capabilities. The cursor state (position, image, drawn flags,
 * desktop size, mode) is shared between the main thread and a polling cursor thread under one
 * recursive mutex. MoveMouseImage decides whether a move is drawn now or waits for a frame, and
 * EndFrameCursor positions the cursor and presents each frame; a listener on the host's restore
 * list pushes the image again when run.
 */
#include "render/DXContext.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "os/gfx/GfxDevice.h"
#include "os/gfx/GfxSurface.h"
#include "os/window/Input.h"
#include "platform/CommandLine.h"
#include "platform/File.h"
#include "platform/Log.h"
#include "platform/TaskList.h"
#include "platform/Timer.h"
#include "render/CursorImage.h"
#include "render/DisplayHost.h"
#include "render/Platform.h"
#include "render/TextureData.h"

namespace {

// The cursor is shown again by the pointer poll at most this often.
constexpr uint32_t kCursorPollMs = 16;
// A poll gives up on a busy mouse mutex after this long, trying again at
// these steps.
constexpr auto kPollWait = std::chrono::milliseconds(5);
constexpr auto kPollRetry = std::chrono::microseconds(250);
// Cursor image files larger than this are not read.
constexpr uint32_t kMaxCursorFile = 1u << 20;

// Process-wide rather than per context: while any RestoreMouseImage runs, a second call is
// refused.
std::atomic<bool> gRestoringMouseImage{false};

// Takes the lock within kPollWait. A loop of try_lock rather than a timed
// lock, whose pthread_mutex_clocklock ThreadSanitizer cannot follow.
bool LockForPoll(std::unique_lock<std::recursive_mutex>& lock)
{
    // Up to 5 ms in 250 µs sleeps; on false the lock is not held.
    const auto end = std::chrono::steady_clock::now() + kPollWait;
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(kPollRetry);
    }
    return true;
}

// The active flag of the application object (minimised or not).
bool AppActiveFlag()
{
    return GetDisplayHost().IsActive();
}

bool MoviePlaying()
{
    return GetDisplayHost().IsMoviePlaying();
}

// High nibble first: byte 0x3C gives "3C".
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Low byte first.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

MouseTextureListener::~MouseTextureListener()
{
    // Clears the context's back-pointer so the context's destructor does not reach a listener that
    // is gone.
    if (mContext)
        mContext->mListener = nullptr;
}

bool MouseTextureListener::Run()
{
    if (!mContext)
        return false;
    mContext->RestoreMouseImage();
    return true;
}

TDXContext::TDXContext() = default;

TDXContext::~TDXContext()
{
    if (mListener) {
        mListener->ForgetContext();
        // The restore list owns it; it ends at its next run.
        mListener = nullptr;
    }
    ReleaseObjects();
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    mCursorTexture.reset();
}

void TDXContext::ReleaseObjects()
{
    // mMode is reset under the lock because the cursor thread reads it in DrawsOnScreenNow and
    // OverClientArea.
    mDevice = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
        mMode = GfxMode();
    }
    mDisplay.DestroyObjects();
}

void TDXContext::Release()
{
    ReleaseObjects();
}

void TDXContext::SetPointerWindow(OsWindow window)
{
    mPointerWindow = window;
    // A null window leaves the display unprepared; the desktop mode is still read from whatever
    // display exists.
    if (window)
        mDisplay.Prepare(window);
    ReadDesktopMode();
}

void TDXContext::ReadDesktopMode()
{
    GfxDisplay* gfx = mDisplay.GetGfxDisplay();
    // Without a display the previous desktop values stay.
    if (!gfx)
        return;
    GfxDesktop desktop = gfx->GetDesktop();
    SetDesktopMode(desktop.colours, desktop.width, desktop.height);
}

void TDXContext::SetDesktopMode(int32_t colours, int32_t width, int32_t height)
{
    // The cursor thread reads the desktop size.
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    mDesktopColours = colours;
    mDesktopWidth = width;
    mDesktopHeight = height;
}

bool TDXContext::Create(OsWindow window, bool fullScreen, int32_t width, int32_t height, int32_t depth,
                        uint32_t flags)
{
    if (GetDisplayHost().GetExternalParent())
        mOutOfMemoryRetry = false;
    ReleaseObjects();
    // The first window given becomes the pointer window only when none was set.
    if (window && !mPointerWindow)
        mPointerWindow = window;
    mDisplay.Prepare(window);
    ReadDesktopMode();

    float scale = 1.0f;
    bool scaled = GetDisplayHost().GetScaleFactor(scale) && scale > 0.0f;
    if (!ModeAllowed(fullScreen, width, height, scaled))
        return false;
    // The size checks above saw the logical size; the window gets the scaled one, rounded: 800 x
    // 600 at 1.5 becomes 1200 x 900.
    if (!fullScreen && scaled) {
        width = int32_t(float(width) * scale + 0.5f);
        height = int32_t(float(height) * scale + 0.5f);
    }
    if (!SetMode(window, fullScreen, width, height, depth, flags) || !TakeDevice(scaled)) {
        // Any failure releases what was partly made.
        ReleaseObjects();
        return false;
    }
    DescribeHardware();

    // An image set before this mode reaches the display now.
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    if (mImageWidth > 0)
        PushCursorToDisplay();
    return true;
}

bool TDXContext::ModeAllowed(bool fullScreen, int32_t width, int32_t height, bool scaled)
{
    // Reset on each call; set only when the desktop has 16 colours or fewer.
    mPaletteDesktop = false;
    // An unscaled window must fit inside the desktop.
    if (!scaled && !fullScreen && (width >= mDesktopWidth || height >= mDesktopHeight))
        return false;
    // A desktop of 256 colours or fewer takes full screen only; 16 or fewer, nothing.
    if (mDesktopColours != -1) {
        // Whenever mDesktopColours is not -1, a window is refused; 17 or more colours still allow
        // full screen, fewer allow nothing.
        if (mDesktopColours < 17) {
            mPaletteDesktop = true;
            return false;
        }
        if (!fullScreen)
            return false;
    }
    // After running out of video memory only full screen is tried.
    return !(mOutOfMemoryRetry && !fullScreen);
}

bool TDXContext::SetMode(OsWindow window, bool fullScreen, int32_t width, int32_t height, int32_t depth,
                         uint32_t flags)
{
    GfxResult r = fullScreen
                      ? mDisplay.CreateDirectDraw(window, width, height, depth, flags)
                      : mDisplay.SetWindowMode(window, mWindow ? mWindow : window, width, height, mDeviceRetry, flags);
    if (GfxOk(r))
        return true;
    // What the next attempt should do differently.
    if (r == GfxResult::OutOfVideoMemory)
        mOutOfMemoryRetry = true;
    else if (r == GfxResult::DeviceRetry)
        mDeviceRetry = true;
    else if (r == GfxResult::DeviceBadDepth)
        SetDesktopMode(32, mDesktopWidth, mDesktopHeight);
    return false;
}

bool TDXContext::TakeDevice(bool scaled)
{
    GfxDisplay* display = mDisplay.GetDirectDraw();
    {
        std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
        mMode = display->GetMode();
    }

    // The device must render at the mode's depth with Gouraud colour
    // shading, in hardware unless the display is scaled.
    mCaps = display->GetCaps();
    // A mode depth of 16 is acceptable only when 16 is among the depths the caps offer.
    std::vector<int32_t> depths = CDisplay::OfferedDepths(mCaps.renderDepths);
    bool depthOk = std::find(depths.begin(), depths.end(), mMode.depth) != depths.end();
    // A scaled display also accepts a software device.
    bool acceptable = depthOk && mCaps.colorGouraud && (mCaps.hardware || scaled);
    // Recorded even when the device is refused.
    mHardwareDevice = mCaps.hardware;
    if (!acceptable || !display->GetDevice()) {
        if (!scaled)
            WriteLog("TDXContext::Create failed! Could not find a hardware renderer.");
        return false;
    }
    mDevice = display->GetDevice();
    // Forgets the pointer and reads the window bounds again for the new mode.
    ResetMouse();
    if (mCaps.maxTextureWidth < 1024 || mCaps.maxTextureHeight < 1024) {
        WriteLog("TDXContext::Create - context does not support 1024x1024 textures! Failing!");
        // mDevice is already set here; Create's failure path releases it.
        return false;
    }
    return true;
}

void TDXContext::DescribeHardware()
{
    GfxIdentifier id = mDisplay.GetDirectDraw()->GetIdentifier();
    TString identifier = StrFormat(
        "Device identifier:  \n  Driver: '%s'\n  Description: '%s'\n  Version: %s\n  Vendor: %s\n",
        id.renderer.c_str(), id.renderer.c_str(), id.version.c_str(), id.vendor.c_str());
    WriteLog("%s", identifier.c_str());
    std::vector<uint8_t> ddcaps;
    // The 64-bit free video memory is written as two 32-bit words, low word first.
    Put32(ddcaps, uint32_t(mCaps.freeVideoMemory));
    Put32(ddcaps, uint32_t(mCaps.freeVideoMemory >> 32));
    std::vector<uint8_t> desc;
    // Eleven values of four bytes each, so the D3DDESC line holds 88 hex digits.
    for (uint32_t v : {mCaps.maxTextureWidth, mCaps.maxTextureHeight, mCaps.maxTextureAspect,
                       uint32_t(mCaps.squareOnly), uint32_t(mCaps.separateTextureMemories),
                       uint32_t(mCaps.colorGouraud), uint32_t(mCaps.specularGouraud),
                       uint32_t(mCaps.hardware), uint32_t(mCaps.hardwareTnL), mCaps.renderDepths,
                       mCaps.maxActiveLights})
        Put32(desc, v);
    // Appended, so every successful Create adds another description.
    mHardwareDescription += identifier;
    mHardwareDescription += StrFormat("DDCAPS: %s\n", Hex(ddcaps).c_str());
    mHardwareDescription += StrFormat("D3DDESC: %s\n", Hex(desc).c_str());
}

// Cursor ---------------------------------------------------------------

// Floor division (positions left of or above the picture stay negative).
static int32_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    // -3 / 2: q is -1, the remainder is -1 and the signs differ, giving -2 rather than -1.
    return int32_t((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}

void TDXContext::ClientToLogical(int32_t& x, int32_t& y) const
{
    // The picture may be scaled and letterboxed in the window (full
    // screen); points outside it are not clamped (a drag may leave it).
    if (GfxDisplay* display = mDisplay.GetDirectDraw()) {
        GfxMode mode = display->GetMode();
        GfxRect r = display->GetPresentRect();
        if (r.Width() > 0 && r.Height() > 0 && mode.width > 0 && mode.height > 0) {
            // Present rect left 100 and width 1000, mode width 800: client x 600 gives (500 * 800)
            // / 1000 = 400, and x 50 gives -40.
            x = FloorDiv(int64_t(x - r.left) * mode.width, r.Width());
            y = FloorDiv(int64_t(y - r.top) * mode.height, r.Height());
        }
    }
    float scale = 1.0f;
    if (GetDisplayHost().GetScaleFactor(scale) && scale > 0.0f) {
        // Dividing by the scale truncates toward zero.
        x = int32_t(float(x) / scale);
        y = int32_t(float(y) / scale);
    }
}

bool TDXContext::ReadSystemPosition(int32_t& x, int32_t& y)
{
    int32_t cx = 0, cy = 0;
    // On failure the callers' values are left untouched.
    if (!OsGetCursorClientPos(mPointerWindow, &cx, &cy))
        return false;
    ClientToLogical(cx, cy);
    x = cx;
    y = cy;
    return true;
}

void TDXContext::UpdateWindowRect()
{
    mDisplay.UpdateBounds();
    mWindowRect = mDisplay.GetBounds();
}

bool TDXContext::InsideDesktop(int32_t x, int32_t y) const
{
    int32_t left = mWindowRect.left + x;
    int32_t top = mWindowRect.top + y;
    // Desktop width 1920, window left 100, x 1800 and image width 32 give 1932 > 1920, so the
    // image does not fit.
    return left >= 0 && top >= 0 && left + mImageWidth <= mDesktopWidth &&
           top + mImageHeight <= mDesktopHeight;
}

void TDXContext::RequestRedraw(bool mainThread)
{
    if (!mainThread) {
        // Off the main thread only the flag is set rather than calling the host's Invalidate.
        mRedrawRequested = true;
        return;
    }
    GetDisplayHost().Invalidate();
}

TMousePos TDXContext::MoveMouseImage(int32_t x, int32_t y, bool intoBack)
{
    // x == -1 marks a poll: from the cursor thread, or from EndFrameCursor's pass with intoBack
    // set.
    const bool poll = x == -1;
    // The cursor thread polls; everything else runs on the main thread.
    const bool mainThread = !poll || intoBack;
    std::unique_lock<std::recursive_mutex> lock(mMouseMutex, std::defer_lock);
    if (poll && !intoBack) {
        // The cursor thread gives up rather than wait on a busy lock and answers its input
        // unchanged.
        if (!LockForPoll(lock))
            return TMousePos{x, y};
    } else {
        lock.lock();
    }

    // A real move (the window procedure's, with the message's client
    // position) always learns where the pointer is, drawn or not.
    if (!poll) {
        ClientToLogical(x, y);
        mPosition = {x, y};
        mTracking = true;
    }
    if (mSurfaceLost || !AppActiveFlag())
        return poll && !mTracking ? TMousePos() : mPosition;

    const uint32_t now = GetTimer();
    if (!intoBack) {
        if (!mTracking)
            return TMousePos();
        if (!DrawsOnScreenNow(poll, mainThread, now))
            return mPosition;
    }

    if (mImageWidth <= 0 || mImageHeight <= 0)
        return poll ? TMousePos() : mPosition;
    if (intoBack) {
        mCursorDrawn = false;
        if (!mTracking)
            return mPosition;
    } else if (mCursorDrawn && mDrawnPosition.x == mPosition.x && mDrawnPosition.y == mPosition.y) {
        return mPosition;
    }
    if (!OverClientArea()) {
        // Copied first, since HideCursor's ForgetPointer clears mPosition.
        TMousePos pos = mPosition;
        HideCursor(mainThread);
        return pos;
    }

    // Only a direct draw needs a present of its own; the frame pass presents anyway.
    if (!intoBack)
        mPresentDue = true;
    mDrawnPosition = mPosition;
    mCursorDrawn = true;
    // Feeds the poll throttle in DrawsOnScreenNow.
    mLastDrawTime = now;
    return mPosition;
}

bool TDXContext::DrawsOnScreenNow(bool poll, bool mainThread, uint32_t now)
{
    // The cursor thread draws at most once a poll period.
    if (poll && now - mLastDrawTime < kCursorPollMs)
        return false;
    // A move from the window procedure draws at once only in full screen;
    // otherwise the next frame shows it.
    bool direct = InsideDesktop(mPosition.x, mPosition.y) && !mCursorDisabled &&
                  (poll || (mMode.fullScreen && !HasPqSwitch()));
    // Not drawn directly: a redraw is asked for so the next frame shows the cursor.
    if (!direct && mImageWidth > 0)
        RequestRedraw(mainThread);
    return direct;
}

bool TDXContext::OverClientArea() const
{
    // In full screen the cursor shows everywhere on the picture.
    if (mMode.fullScreen || mMode.width <= 0)
        return true;
    float scale = 1.0f;
    int32_t w = mMode.width, h = mMode.height;
    if (GetDisplayHost().GetScaleFactor(scale) && scale > 0.0f) {
        // Compares in logical units: a 1200 x 900 mode at scale 1.5 gives 800 x 600.
        w = int32_t(float(w) / scale);
        h = int32_t(float(h) / scale);
    }
    return mPosition.x >= 0 && mPosition.y >= 0 && mPosition.x < w && mPosition.y < h;
}

void TDXContext::PushCursorToDisplay()
{
    GfxDisplay* gfx = mDisplay.GetGfxDisplay();
    if (!gfx)
        return;
    GfxResult r = GfxResult::Ok;
    // No image clears the cursor; a texture's surface is preferred, else the file's pixels go to a
    // new system-memory surface on every push.
    if (mImageWidth <= 0) {
        r = gfx->SetCursorImage(nullptr, 0, 0, false);
    } else if (GfxSurface* surface = GetTextureSurface(mCursorTexture)) {
        r = gfx->SetCursorImage(surface, mHotX, mHotY, true);
    } else if (!mFilePixels.empty()) {
        GfxSurfaceDesc desc;
        desc.width = uint32_t(mFileWidth);
        desc.height = uint32_t(mFileHeight);
        desc.alpha = true;
        desc.systemMemory = true;
        std::unique_ptr<GfxSurface> image;
        r = gfx->CreateSurface(desc, &image);
        if (GfxOk(r))
            r = image->Upload(mFilePixels.data(), uint32_t(mFileWidth), uint32_t(mFileWidth),
                              uint32_t(mFileHeight));
        if (GfxOk(r))
            r = gfx->SetCursorImage(image.get(), mHotX, mHotY, true);
    }
    if (r == GfxResult::OutOfVideoMemory) {
        // Once set, DrawsOnScreenNow never draws directly again.
        mCursorDisabled = true;
        ReportVideoMemory(r);
    } else if (r == GfxResult::SurfaceLost) {
        // RestoreMouseImage clears it when it pushes the image again.
        mSurfaceLost = true;
    }
}

bool TDXContext::ApplyCursorImage(bool hadImage)
{
    // Made once, on the first image; the host's restore list owns it.
    if (!mListener) {
        if (TTaskList* tasks = GetDisplayHost().GetRestoreTasks()) {
            mListener = new MouseTextureListener(this);
            tasks->Add(mListener);
        }
    }
    int32_t width = 0, height = 0;
    if (mCursorTexture) {
        GfxSurface* surface = GetTextureSurface(mCursorTexture);
        if (!surface) {
            WriteLog("Cursor surface missing!");
            // Returns with mImageWidth still 0, as the callers left it.
            return false;
        }
        width = int32_t(surface->Width());
        height = int32_t(surface->Height());
    } else {
        width = mFileWidth;
        height = mFileHeight;
    }
    mHotOffsetX = -mHotX;
    mHotOffsetY = -mHotY;
    mImageWidth = width;
    mImageHeight = height;
    PushCursorToDisplay();
    // When an image is replaced, tracking restarts from the pointer's current position, fed in as
    // a move so the new image shows where the pointer is.
    if (hadImage) {
        ResetMouse();
        int32_t x = 0, y = 0;
        if (OsGetCursorClientPos(mPointerWindow, &x, &y))
            MoveMouseImage(x, y, false);
    }
    mPresentDue = true;
    return true;
}

bool TDXContext::SetCursorImage(TTextureRef texture, int32_t hotX, int32_t hotY)
{
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    HideMouseImage();
    // Taken before the fields are cleared below.
    bool hadImage = mCursorTexture != nullptr || !mCursorFile.IsEmpty();
    mCursorTexture = std::move(texture);
    mCursorFile = TString();
    mFilePixels.clear();
    mFileWidth = mFileHeight = 0;
    mHotX = hotX;
    mHotY = hotY;
    // With a display, the front buffer is copied to the back first; on failure the texture stays
    // stored but has no size.
    if (mDisplay.GetDirectDraw() && !BeginFrameCursor())
        return false;
    mImageWidth = mImageHeight = 0;
    // A null texture clears the cursor.
    if (!mCursorTexture) {
        PushCursorToDisplay();
        mPresentDue = true;
        return true;
    }
    return ApplyCursorImage(hadImage);
}

bool TDXContext::SetCursorImageFile(const TString& name, int32_t hotX, int32_t hotY)
{
    TCursorPixels image;
    TFileHandle* file = OpenAssetFile(name, 0);
    if (!file) {
        WriteLog("Cursor image %s not found", name.c_str());
        return false;
    }
    uint32_t size = FileGetSize(file);
    std::vector<uint8_t> bytes;
    // An empty file or one over 1 MiB leaves bytes empty and is reported as unreadable.
    if (size > 0 && size <= kMaxCursorFile) {
        bytes.resize(size);
        // A short read shrinks the buffer to what came back.
        bytes.resize(FileRead(file, bytes.data(), size));
    }
    FileClose(file);
    if (bytes.empty() || !DecodeCursorPng(bytes.data(), bytes.size(), image)) {
        WriteLog("Cursor image %s cannot be read", name.c_str());
        return false;
    }

    // The file is read and decoded before locking, so the cursor thread is not held up by file
    // input.
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    HideMouseImage();
    bool hadImage = mCursorTexture != nullptr || !mCursorFile.IsEmpty();
    mCursorTexture.reset();
    mCursorFile = name;
    mFilePixels = std::move(image.pixels);
    mFileWidth = image.width;
    mFileHeight = image.height;
    mHotX = hotX;
    mHotY = hotY;
    mImageWidth = mImageHeight = 0;
    return ApplyCursorImage(hadImage);
}

void TDXContext::HideMouseImage()
{
    HideCursor(true);
}

void TDXContext::HideCursor(bool mainThread)
{
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    if (mImageWidth > 0 && mCursorDrawn) {
        mCursorDrawn = false;
        mPresentDue = true;
    }
    // Nothing was tracked, so there is no pointer to forget.
    if (mImageWidth <= 0 || !mTracking)
        return;
    ForgetPointer();
    // The window bounds come from the window system: main thread only.
    if (mainThread)
        UpdateWindowRect();
    else
        mBoundsStale = true;
}

void TDXContext::ForgetPointer()
{
    mPosition = TMousePos();
    mDrawnPosition = TMousePos();
    mTracking = false;
    mCursorDrawn = false;
}

void TDXContext::ResetMouse()
{
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    ForgetPointer();
    UpdateWindowRect();
}

void TDXContext::RefreshStaleBounds()
{
    // The flag is cleared before the bounds are read, so a mark made during the update is kept for
    // the next call.
    if (!mBoundsStale.exchange(false))
        return;
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    UpdateWindowRect();
}

void TDXContext::SyncMouse()
{
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    TRect old = mWindowRect;
    UpdateWindowRect();
    // Unchanged bounds leave the cursor as it is.
    if (old == mWindowRect)
        return;
    // The window moved, so the cursor must be drawn again.
    mCursorDrawn = false;
    int32_t x = 0, y = 0;
    if (mTracking && ReadSystemPosition(x, y))
        mPosition = {x, y};
}

TMousePos TDXContext::GetMousePos()
{
    int32_t x = 0, y = 0;
    // The system's position is preferred; the last tracked one is the fallback.
    if (ReadSystemPosition(x, y))
        return {x, y};
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    return mPosition;
}

TMousePos TDXContext::ClientToPicture(int32_t x, int32_t y) const
{
    ClientToLogical(x, y);
    return {x, y};
}

void TDXContext::EraseMouseImage()
{
    // The back buffer never holds the cursor: nothing to restore there.
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    if (mImageWidth > 0)
        mCursorDrawn = false;
}

bool TDXContext::BeginFrameCursor()
{
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    GfxDisplay* display = mDisplay.GetDirectDraw();
    return display && GfxOk(display->CopyFrontToBack());
}

GfxResult TDXContext::EndFrameCursor()
{
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    UpdateWindowRect();
    // A lost surface is restored before this frame presents.
    if (mSurfaceLost)
        RestoreMouseImage();
    mCursorDrawn = false;
    // Draws at the tracked position without the poll throttle.
    MoveMouseImage(-1, -1, true);
    GfxDisplay* display = mDisplay.GetDirectDraw();
    if (display)
        ShowCursorOn(*display);
    GfxResult r = mDisplay.Present();
    if (GfxOk(r)) {
        mPresentDue = false;
        // A present counts as a draw for the poll throttle.
        mLastDrawTime = GetTimer();
    } else if (r == GfxResult::SurfaceLost) {
        mSurfaceLost = true;
        mCursorDrawn = false;
    }
    // In a window the cursor stays out of later frames until drawn again.
    mIntoBack = !mMode.fullScreen && !mCursorDrawn;
    return r;
}

void TDXContext::ShowCursorOn(GfxDisplay& display)
{
    float scale = 1.0f;
    if (!(GetDisplayHost().GetScaleFactor(scale) && scale > 0.0f))
        scale = 1.0f;
    // Logical to display pixels: 100 at scale 1.5 gives 150; the cursor shows only when drawn and
    // an image exists.
    int32_t x = int32_t(float(mDrawnPosition.x) * scale + 0.5f);
    int32_t y = int32_t(float(mDrawnPosition.y) * scale + 0.5f);
    display.SetCursorPosition(x, y, mCursorDrawn && mImageWidth > 0);
}

GfxResult TDXContext::PresentCursor()
{
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    GfxDisplay* display = mDisplay.GetDirectDraw();
    if (!display)
        return GfxResult::NotCreated;
    if (mSurfaceLost)
        return GfxResult::SurfaceLost;
    ShowCursorOn(*display);
    GfxResult r = display->PresentOnly();
    if (r == GfxResult::SurfaceLost) {
        mSurfaceLost = true;
        mCursorDrawn = false;
    } else {
        // Every other result, success included, goes to ReportVideoMemory.
        ReportVideoMemory(r);
    }
    return r;
}

void TDXContext::RestoreMouseImage()
{
    if (gRestoringMouseImage.exchange(true)) {
        WriteLog("Second concurrent call to RestoreMouseImage");
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
        if (mImageWidth > 0) {
            // During a movie only the drawn flag is cleared; mSurfaceLost stays set.
            if (MoviePlaying()) {
                mCursorDrawn = false;
            } else {
                // Cleared before the push so a push that loses the surface again can set it.
                mSurfaceLost = false;
                PushCursorToDisplay();
                mCursorDrawn = false;
                mPresentDue = true;
                // The system cursor is hidden only when the push did not lose the surface.
                if (!mSurfaceLost)
                    OsShowSystemCursor(false);
            }
        }
    }
    gRestoringMouseImage = false;
}

bool TDXContext::IsRestoringMouseImage()
{
    return gRestoringMouseImage.load();
}

TTextureRef TDXContext::GetCursorTexture()
{
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    // A texture counts only once ApplyCursorImage has given it a size.
    if (mCursorTexture && mImageWidth >= 1 && mImageHeight >= 1)
        return mCursorTexture;
    return TTextureRef();
}

bool TDXContext::HasCursorImage()
{
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    return mImageWidth > 0 && mImageHeight > 0;
}

TDXContext::CursorState TDXContext::GetCursorState()
{
    std::lock_guard<std::recursive_mutex> lock(mMouseMutex);
    // All fields are read under one lock, so the snapshot is consistent.
    CursorState s;
    s.position = mPosition;
    s.drawn = mDrawnPosition;
    s.width = mImageWidth;
    s.height = mImageHeight;
    s.hotX = mHotX;
    s.hotY = mHotY;
    s.tracking = mTracking;
    s.drawnFlag = mCursorDrawn;
    s.disabled = mCursorDisabled;
    s.surfaceLost = mSurfaceLost;
    s.intoBack = mIntoBack;
    s.lastDrawTime = mLastDrawTime;
    return s;
}
