/*
 * Holds the part of a display that every backend shares: each public call first takes its injected
 * result, then checks its arguments and the created and lost state, charges or returns video
 * memory, writes a line to the call log, and leaves the real work to the Do hooks. Surfaces it
 * makes are kept in mSurfaces, and the back buffer in mBack, so that restore, ownership checks and
 * teardown can reach all of them. Create always runs Release first, so a failed Create leaves the
 * display released. SetCursorImage copies the cursor into mCursorPixels, and the backend draws it
 * from there at present time.
 */
#include <algorithm>

#include "os/gfx/GfxBackend.h"
#include "os/gfx/GfxInject.h"
#include "os/gfx/recording/GfxRecording.h"
#include "os/system/Allocation.h"
#include "os/system/Thread.h"

// The link is shared, so a surface that holds it can tell whether its display still exists; the
// destructor sets its display to null.
GfxDisplayBase::GfxDisplayBase() : mLink(std::make_shared<GfxLink>())
{
    mLink->display = this;
}

GfxDisplayBase::~GfxDisplayBase()
{
    // The backend has released what it owns; surfaces still held by callers
    // stop reaching it.
    mLink->display = nullptr;
    for (GfxSurfaceBase* s : mSurfaces)
        s->Detach();
    mSurfaces.clear();
    if (mBack)
        mBack->Detach();
}

void GfxDisplayBase::Note(const char* format, ...)
{
    if (!mLog)
        return;
    va_list args;
    va_start(args, format);
    NoteV(format, args);
    va_end(args);
}

void GfxDisplayBase::NoteV(const char* format, va_list args)
{
    if (mLog)
        mLog->calls.push_back(GfxFormat(format, args));
}

GfxResult GfxDisplayBase::Create(OsWindow window, const GfxMode& mode)
{
    GfxResult r = GfxTakeInjected(GfxOp::CreateDisplay);
    if (r == GfxResult::Ok && (mode.width <= 0 || mode.height <= 0 || mode.width > 16384 ||
                               mode.height > 16384))
        r = GfxResult::InvalidArg;
    // Release runs whatever r is, so an injected failure or a bad mode still drops the current
    // mode.
    Release();
    if (r == GfxResult::Ok)
        r = DoCreate(window, mode);
    if (r == GfxResult::Ok) {
        GfxSurfaceDesc desc;
        desc.width = uint32_t(mode.width);
        desc.height = uint32_t(mode.height);
        if (mode.depth > 0)
            desc.depth = uint32_t(mode.depth);
        // The back buffer is charged at 4 bytes a pixel whatever the depth, so 640x480 charges
        // 1,228,800 bytes.
        uint64_t bytes = uint64_t(desc.width) * desc.height * 4;
        if (!GfxReserveVideoMemory(bytes)) {
            r = GfxResult::OutOfVideoMemory;
        } else {
            // The charge is recorded on the surface only when it is made; otherwise it goes back
            // to the budget at once.
            r = MakeSurface(desc, true, &mBack);
            if (r == GfxResult::Ok && mBack)
                mBack->mCountedBytes = bytes;
            else
                GfxReleaseVideoMemory(bytes);
        }
        // A failure after DoCreate undoes it, so no backend state is left without a back buffer.
        if (r != GfxResult::Ok) {
            mBack.reset();
            DoRelease();
        }
    }
    if (r != GfxResult::Ok) {
        Note("Create %dx%d %s -> %s", mode.width, mode.height, mode.fullScreen ? "full" : "window",
             GfxResultName(r));
        return r;
    }
    // Mode, window and created flag are set only on success, and then the device goes back to its
    // creation defaults at the mode's size.
    mCreated = true;
    mMode = mode;
    mWindow = window;
    if (GfxDevice* d = Device())
        d->ResetState(mode.width, mode.height);
    Note("Create %dx%d %s", mode.width, mode.height, mode.fullScreen ? "full" : "window");
    return GfxResult::Ok;
}

void GfxDisplayBase::Release()
{
    // Does nothing while not created, so the Release at the start of every Create is harmless the
    // first time.
    if (!mCreated)
        return;
    mCreated = false;
    mBack.reset();
    DoRelease();
    Note("Release");
}

GfxResult GfxDisplayBase::CreateSurface(const GfxSurfaceDesc& desc, std::unique_ptr<GfxSurface>* out)
{
    GfxResult r = GfxTakeInjected(GfxOp::CreateSurface);
    // GetCaps already holds any injected caps, and the free memory left under a budget.
    GfxCaps caps = GetCaps();
    if (r == GfxResult::Ok) {
        if (!out)
            r = GfxResult::InvalidPointer;
        else if (desc.width == 0 || desc.height == 0 || desc.width > caps.maxTextureWidth ||
                 desc.height > caps.maxTextureHeight)
            r = GfxResult::InvalidArg;
    }
    // 4 bytes a pixel, plus a third for a mip chain: 256x256 charges 262,144 bytes, or 349,525
    // with mipmap.
    uint64_t bytes = uint64_t(desc.width) * desc.height * 4;
    if (desc.mipmap)
        bytes += bytes / 3;
    bool counted = false;
    // System-memory surfaces skip the budget, so counted stays false and nothing is charged or
    // given back.
    if (r == GfxResult::Ok && !desc.systemMemory) {
        if (GfxReserveVideoMemory(bytes))
            counted = true;
        else
            r = GfxResult::OutOfVideoMemory;
    }
    std::unique_ptr<GfxSurfaceBase> made;
    if (r == GfxResult::Ok)
        r = MakeSurface(desc, false, &made);
    const char* kind = desc.alpha ? (desc.mipmap ? " alpha mipmap" : " alpha") : (desc.mipmap ? " mipmap" : "");
    // A hook that answered Ok but made nothing is reported as Failed, and any reservation is given
    // back.
    if (r != GfxResult::Ok || !made) {
        if (counted)
            GfxReleaseVideoMemory(bytes);
        if (r == GfxResult::Ok)
            r = GfxResult::Failed;
        Note("CreateSurface %ux%u%s -> %s", desc.width, desc.height, kind, GfxResultName(r));
        return r;
    }
    if (counted)
        made->mCountedBytes = bytes;
    // Registered so that RestoreAllSurfaces, Owns and the destructor reach it.
    SurfaceCreated(made.get());
    Note("CreateSurface %ux%u%s %s", desc.width, desc.height, kind, made->Name().c_str());
    *out = std::move(made);
    return GfxResult::Ok;
}

GfxResult GfxDisplayBase::MakeSurface(const GfxSurfaceDesc& desc, bool backBuffer,
                                      std::unique_ptr<GfxSurfaceBase>* out)
{
    GfxResult r = GfxResult::Failed;
    // When OsTryAllocate answers false, whatever the hook left in out is cleared and the call
    // answers Failed.
    if (OsTryAllocate([&] { r = DoCreateSurface(desc, backBuffer, out); }))
        return r;
    out->reset();
    OsLog("Out of memory for the pixels of a %ux%u surface", desc.width, desc.height);
    return GfxResult::Failed;
}

GfxResult GfxDisplayBase::Present()
{
    GfxResult r = GfxTakeInjected(GfxOp::Present);
    if (r == GfxResult::Ok) {
        // mBack is only dereferenced once mCreated is known, because Release resets it.
        if (!mCreated)
            r = GfxResult::NotCreated;
        else if (mBack->IsLost())
            r = GfxResult::SurfaceLost;
        else
            r = DoPresent();
    }
    if (r != GfxResult::Ok) {
        Note("Present -> %s", GfxResultName(r));
        return r;
    }
    // Only a successful Present counts; PresentOnly reads this count to tell whether a frame
    // exists yet.
    ++mPresents;
    if (mLog)
        ++mLog->presents;
    Note("Present");
    return GfxResult::Ok;
}

GfxResult GfxDisplayBase::PresentOnly()
{
    // Shares GfxOp::Present, so a result queued for Present is used up by whichever of the two is
    // called first.
    GfxResult r = GfxTakeInjected(GfxOp::Present);
    if (r == GfxResult::Ok) {
        if (!mCreated)
            r = GfxResult::NotCreated;
        else if (mPresents == 0)
            return GfxResult::Ok;   // no frame yet
        else if (mBack->IsLost())
            r = GfxResult::SurfaceLost;
        else
            r = DoPresent();
    }
    if (r != GfxResult::Ok) {
        Note("PresentOnly -> %s", GfxResultName(r));
        return r;
    }
    Note("PresentOnly");
    return GfxResult::Ok;
}

GfxResult GfxDisplayBase::TestCooperativeLevel()
{
    // Answers only what was injected, Ok by default.
    GfxResult r = GfxTakeInjected(GfxOp::TestCooperativeLevel);
    Note("TestCooperativeLevel -> %s", GfxResultName(r));
    return r;
}

GfxResult GfxDisplayBase::SetCooperativeLevel(bool exclusive)
{
    GfxResult r = GfxTakeInjected(GfxOp::SetCooperativeLevel);
    Note("SetCooperativeLevel %s -> %s", exclusive ? "exclusive" : "normal", GfxResultName(r));
    return r;
}

GfxResult GfxDisplayBase::RestoreAllSurfaces()
{
    GfxResult r = GfxTakeInjected(GfxOp::RestoreAllSurfaces);
    // An injected failure restores nothing; mBack is null while the display is released.
    if (r == GfxResult::Ok) {
        for (GfxSurfaceBase* s : mSurfaces)
            s->MarkRestored();
        if (mBack)
            mBack->MarkRestored();
    }
    Note("RestoreAllSurfaces -> %s", GfxResultName(r));
    return r;
}

GfxDesktop GfxDisplayBase::GetDesktop() const
{
    if (const GfxDesktop* d = GfxInjectedDesktop())
        return *d;
    return RealDesktop();
}

GfxCaps GfxDisplayBase::GetCaps() const
{
    GfxCaps caps;
    if (const GfxCaps* c = GfxInjectedCaps())
        caps = *c;
    else
        caps = RealCaps();
    int64_t left = GfxVideoMemoryLeft();
    if (left >= 0)
        caps.freeVideoMemory = uint64_t(left);
    return caps;
}

GfxResult GfxDisplayBase::SetCursorImage(GfxSurface* image, int32_t hotX, int32_t hotY, bool colourKey)
{
    if (!image) {
        mCursorPixels.clear();
        mCursorWidth = mCursorHeight = 0;
        mCursorHotX = mCursorHotY = 0;
        Note("SetCursorImage null");
        DoCursorChanged();
        return GfxResult::Ok;
    }
    GfxLocked locked;
    // If the lock fails, for example because the image is already locked or lost, the old cursor
    // stays.
    GfxResult r = image->Lock(nullptr, GfxLock::ReadOnly, &locked);
    if (r != GfxResult::Ok) {
        Note("SetCursorImage -> %s", GfxResultName(r));
        return r;
    }
    uint32_t w = image->Width(), h = image->Height();
    std::vector<uint32_t> pixels(size_t(w) * h);
    GfxCopyPixels(pixels.data(), w, locked.pixels, locked.pitch, w, h);
    image->Unlock();
    if (colourKey) {
        for (uint32_t& p : pixels) {
            // Only the RGB bits are compared, so 0x80FF00FF and 0xFFFF00FF both become 0, which is
            // fully transparent.
            if ((p & 0x00FFFFFFu) == 0x00FF00FFu)
                p = 0;
        }
    }
    mCursorPixels = std::move(pixels);
    mCursorWidth = w;
    mCursorHeight = h;
    mCursorHotX = hotX;
    mCursorHotY = hotY;
    Note("SetCursorImage %ux%u hot %d,%d%s", w, h, hotX, hotY, colourKey ? " keyed" : "");
    DoCursorChanged();
    return GfxResult::Ok;
}

// Only stored: nothing is logged and DoCursorChanged is not called, because the position is read
// when presenting.
void GfxDisplayBase::SetCursorPosition(int32_t x, int32_t y, bool visible)
{
    mCursorX = x;
    mCursorY = y;
    mCursorVisible = visible;
}

GfxResult GfxDisplayBase::ReadBack(const GfxRect& rect, std::vector<uint32_t>* out)
{
    if (!out)
        return GfxResult::InvalidPointer;
    if (!mCreated)
        return GfxResult::NotCreated;
    if (!GfxRectInside(rect, mBack->Width(), mBack->Height()))
        return GfxResult::InvalidArg;
    // The output is packed at the rectangle's width, so a 10x4 rectangle gives 40 pixels, rows top
    // first.
    out->assign(size_t(rect.Width()) * rect.Height(), 0);
    return mBack->DoRead(rect, out->data(), uint32_t(rect.Width()));
}

void GfxDisplayBase::SurfaceCreated(GfxSurfaceBase* surface)
{
    mSurfaces.push_back(surface);
}

// The device also drops the surface if it is bound as texture or render target.
void GfxDisplayBase::SurfaceDestroyed(GfxSurfaceBase* surface)
{
    mSurfaces.erase(std::remove(mSurfaces.begin(), mSurfaces.end(), surface), mSurfaces.end());
    if (GfxDevice* d = Device())
        d->ForgetSurface(surface);
}

bool GfxDisplayBase::Owns(const GfxSurface* surface) const
{
    if (!surface)
        return false;
    if (surface == mBack.get())
        return true;
    return std::find(mSurfaces.begin(), mSurfaces.end(), surface) != mSurfaces.end();
}
