/*
 * Implements the checks and bookkeeping that every surface shares, on top of the backend hooks
 * DoRead, DoWrite, DoFill and DoBlt, plus helpers for rows of 32-bit pixels. Each operation except
 * Unlock first passes Check, which takes any injected result and then refuses detached or lost
 * surfaces. It then validates pointers, lock state and rectangles before calling a hook, and
 * reports the outcome through NoteResult. Lock copies the area into a whole-surface shadow buffer
 * that Unlock writes back and frees. While a surface is locked, Upload, Fill, Blt and a second
 * Lock fail with Failed.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "os/gfx/GfxBackend.h"
#include "os/gfx/GfxInject.h"
#include "os/system/Allocation.h"
#include "os/system/Thread.h"

namespace {

// Counter for surface names. It is incremented before use, so the first surface that is not a back
// buffer is named "s1".
uint32_t gNextSurfaceId = 0;

// Formats a rectangle as left,top,right,bottom for log lines. Four 32-bit values with three commas
// need at most 48 bytes, so 64 is enough.
std::string RectText(const GfxRect& r)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return buf;
}

} // namespace

// A va_list can be consumed only once, so the length is measured on a copy. A size of 0 or a
// format error gives an empty string. The buffer has room for the terminating null, which resize
// then trims.
std::string GfxFormat(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string s(size_t(n) + 1, '\0');
    vsnprintf(s.data(), s.size(), format, args);
    s.resize(size_t(n));
    return s;
}

// True only for a non-empty rectangle wholly inside width by height, e.g. {0,0,640,480} in
// 640x480. Because right > left >= 0, right and bottom are positive before the unsigned casts.
bool GfxRectInside(const GfxRect& r, uint32_t width, uint32_t height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           uint32_t(r.right) <= width && uint32_t(r.bottom) <= height;
}

// Pitches are counted in pixels, not bytes. memmove keeps overlapping rows within one buffer
// correct.
void GfxCopyPixels(uint32_t* dst, uint32_t dstPitch, const uint32_t* src, uint32_t srcPitch,
                   uint32_t width, uint32_t height)
{
    for (uint32_t y = 0; y < height; ++y)
        memmove(dst + size_t(y) * dstPitch, src + size_t(y) * srcPitch, size_t(width) * 4);
}

// Bilinear stretch. Any zero size does nothing, and equal sizes copy rows directly.
void GfxStretchPixels(uint32_t* dst, uint32_t dstPitch, uint32_t dstWidth, uint32_t dstHeight,
                      const uint32_t* src, uint32_t srcPitch, uint32_t srcWidth, uint32_t srcHeight)
{
    if (!dstWidth || !dstHeight || !srcWidth || !srcHeight)
        return;
    if (dstWidth == srcWidth && dstHeight == srcHeight) {
        GfxCopyPixels(dst, dstPitch, src, srcPitch, srcWidth, srcHeight);
        return;
    }
    for (uint32_t dy = 0; dy < dstHeight; ++dy) {
        // Maps destination pixel centres onto the source. With srcHeight 2 and dstHeight 4, dy=1
        // gives 0.25, so y0=0, y1=1 and fy=0.25. dy=3 gives 1.25, which is clamped to 1, and y1
        // stays 1.
        float sy = (float(dy) + 0.5f) * float(srcHeight) / float(dstHeight) - 0.5f;
        sy = std::clamp(sy, 0.0f, float(srcHeight - 1));
        uint32_t y0 = uint32_t(sy);
        uint32_t y1 = std::min(y0 + 1, srcHeight - 1);
        float fy = sy - float(y0);
        for (uint32_t dx = 0; dx < dstWidth; ++dx) {
            float sx = (float(dx) + 0.5f) * float(srcWidth) / float(dstWidth) - 0.5f;
            sx = std::clamp(sx, 0.0f, float(srcWidth - 1));
            uint32_t x0 = uint32_t(sx);
            uint32_t x1 = std::min(x0 + 1, srcWidth - 1);
            float fx = sx - float(x0);
            uint32_t p00 = src[size_t(y0) * srcPitch + x0], p10 = src[size_t(y0) * srcPitch + x1];
            uint32_t p01 = src[size_t(y1) * srcPitch + x0], p11 = src[size_t(y1) * srcPitch + x1];
            uint32_t out = 0;
            // Each of the four bytes, alpha included, is interpolated on its own, then clamped and
            // rounded back into place.
            for (int shift = 0; shift < 32; shift += 8) {
                float a = float((p00 >> shift) & 0xFF), b = float((p10 >> shift) & 0xFF);
                float c = float((p01 >> shift) & 0xFF), d = float((p11 >> shift) & 0xFF);
                float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
                float v = top + (bottom - top) * fy;
                out |= uint32_t(std::lround(std::clamp(v, 0.0f, 255.0f))) << shift;
            }
            dst[size_t(dy) * dstPitch + dx] = out;
        }
    }
}

// The back buffer is named "back" and other surfaces "s1", "s2" and so on. The current loss
// generation is recorded so IsLost only reports losses that happen afterwards.
GfxSurfaceBase::GfxSurfaceBase(std::shared_ptr<GfxLink> link, const GfxSurfaceDesc& desc, bool backBuffer)
    : mLink(std::move(link)), mDesc(desc), mBack(backBuffer)
{
    mRestoredGeneration = GfxLossGeneration();
    mName = backBuffer ? "back" : "s" + std::to_string(++gNextSurfaceId);
}

// Returns any video memory counted for this surface and tells the display it is gone.
GfxSurfaceBase::~GfxSurfaceBase()
{
    if (mCountedBytes)
        GfxReleaseVideoMemory(mCountedBytes);
    if (GfxDisplayBase* d = Display())
        d->SurfaceDestroyed(this);
}

// The masks keep their A8R8G8B8 defaults. bitCount reports the requested depth, and alphaMask is
// cleared for surfaces without alpha.
GfxPixelFormat GfxSurfaceBase::PixelFormat() const
{
    GfxPixelFormat f;
    f.bitCount = mDesc.depth;
    if (!HasAlpha())
        f.alphaMask = 0;
    return f;
}

bool GfxSurfaceBase::IsLost() const
{
    return GfxIsLostSince(mRestoredGeneration);
}

// An injected result takes precedence over the surface's own state. Only failures are logged here,
// as the operation word followed by the surface name.
GfxResult GfxSurfaceBase::Check(GfxOp op, const char* what)
{
    GfxResult r = GfxTakeInjected(op);
    if (r == GfxResult::Ok) {
        if (Detached())
            r = GfxResult::NotCreated;
        else if (IsLost())
            r = GfxResult::SurfaceLost;
    }
    if (r != GfxResult::Ok)
        NoteResult(std::string(what) + " " + mName, r);
    return r;
}

// Does nothing without a display or when the display's log is off.
void GfxSurfaceBase::NoteResult(const std::string& line, GfxResult r)
{
    GfxDisplayBase* d = Display();
    if (!d || !d->Log())
        return;
    if (r == GfxResult::Ok)
        d->Note("%s", line.c_str());
    else
        d->Note("%s -> %s", line.c_str(), GfxResultName(r));
}

// Writes the top-left part that fits, e.g. an 800x600 upload into a 640x480 surface writes 640x480
// using the caller's stride. stride is counted in pixels. If clipping leaves nothing, the result
// is Ok without a write.
GfxResult GfxSurfaceBase::Upload(const uint32_t* pixels, uint32_t stride, uint32_t width, uint32_t height)
{
    GfxResult r = Check(GfxOp::Upload, "Upload");
    if (r != GfxResult::Ok)
        return r;
    std::string line = "Upload " + mName + " " + std::to_string(width) + "x" + std::to_string(height);
    if (!pixels)
        r = GfxResult::InvalidPointer;
    else if (stride < width)
        r = GfxResult::InvalidArg;
    else if (mLocked)
        r = GfxResult::Failed;
    if (r == GfxResult::Ok) {
        uint32_t w = std::min(width, mDesc.width), h = std::min(height, mDesc.height);
        if (w && h)
            r = DoWrite({0, 0, int32_t(w), int32_t(h)}, pixels, stride);
    }
    NoteResult(line, r);
    return r;
}

GfxResult GfxSurfaceBase::Lock(const GfxRect* rect, uint32_t flags, GfxLocked* out)
{
    GfxResult r = Check(GfxOp::Lock, "Lock");
    if (r != GfxResult::Ok)
        return r;
    GfxRect area = rect ? *rect : GfxRect{0, 0, int32_t(mDesc.width), int32_t(mDesc.height)};
    if (!out)
        r = GfxResult::InvalidPointer;
    else if (mLocked)
        r = GfxResult::Failed;
    else if (!GfxRectInside(area, mDesc.width, mDesc.height))
        r = GfxResult::InvalidArg;
    // The shadow covers the whole surface and is zeroed. If allocation fails, the error goes to
    // the OS log and the call returns Failed.
    if (r == GfxResult::Ok && !OsTryAllocate([&] { mShadow.assign(size_t(mDesc.width) * mDesc.height, 0); })) {
        OsLog("Out of memory to lock a %ux%u surface", mDesc.width, mDesc.height);
        r = GfxResult::Failed;
    }
    if (r == GfxResult::Ok) {
        // Points at the area's top-left inside the shadow; the caller steps rows by the full
        // surface width. E.g. top 10 and left 5 on a 640-wide surface gives offset 6405.
        uint32_t* at = mShadow.data() + size_t(area.top) * mDesc.width + area.left;
        // Discard skips reading the current pixels, so the locked area starts zeroed.
        if (!(flags & GfxLock::Discard))
            r = DoRead(area, at, mDesc.width);
        if (r == GfxResult::Ok) {
            mLocked = true;
            mLockFlags = flags;
            mLockRect = area;
            out->pixels = at;
            out->pitch = mDesc.width;
        } else {
            // After a failed read the shadow is freed and the surface stays unlocked.
            mShadow.clear();
            mShadow.shrink_to_fit();
        }
    }
    NoteResult("Lock " + mName + " " + RectText(area), r);
    return r;
}

// Skips Check, so no injected result applies and the lock is always released. Detached surfaces
// return NotCreated without writing back. ReadOnly locks skip the write-back.
GfxResult GfxSurfaceBase::Unlock()
{
    if (!mLocked) {
        NoteResult("Unlock " + mName, GfxResult::Failed);
        return GfxResult::Failed;
    }
    mLocked = false;
    GfxResult r = GfxResult::Ok;
    if (Detached())
        r = GfxResult::NotCreated;
    else if (!(mLockFlags & GfxLock::ReadOnly)) {
        const uint32_t* at = mShadow.data() + size_t(mLockRect.top) * mDesc.width + mLockRect.left;
        r = DoWrite(mLockRect, at, mDesc.width);
    }
    mShadow.clear();
    mShadow.shrink_to_fit();
    NoteResult("Unlock " + mName, r);
    return r;
}

GfxResult GfxSurfaceBase::Fill(const GfxRect* rect, uint32_t argb)
{
    GfxResult r = Check(GfxOp::Fill, "Fill");
    if (r != GfxResult::Ok)
        return r;
    GfxRect area = rect ? *rect : GfxRect{0, 0, int32_t(mDesc.width), int32_t(mDesc.height)};
    if (mLocked)
        r = GfxResult::Failed;
    else if (!GfxRectInside(area, mDesc.width, mDesc.height))
        r = GfxResult::InvalidArg;
    else
        r = DoFill(area, argb);
    char colour[16];
    snprintf(colour, sizeof colour, "%08x", argb);
    NoteResult("Fill " + mName + " " + RectText(area) + " " + colour, r);
    return r;
}

// The source must be a GfxSurfaceBase on the same display, created and not lost. Both rectangles
// must be inside their surfaces, but their sizes are not compared here.
GfxResult GfxSurfaceBase::Blt(const GfxRect* dstRect, GfxSurface* source, const GfxRect* srcRect)
{
    GfxResult r = Check(GfxOp::Blt, "Blt");
    if (r != GfxResult::Ok)
        return r;
    auto* src = dynamic_cast<GfxSurfaceBase*>(source);
    GfxRect dst = dstRect ? *dstRect : GfxRect{0, 0, int32_t(mDesc.width), int32_t(mDesc.height)};
    GfxRect from;
    if (!source)
        r = GfxResult::InvalidPointer;
    else if (!src || src->Display() != Display())
        r = GfxResult::InvalidArg;
    else if (src->Detached())
        r = GfxResult::NotCreated;
    else if (src->IsLost())
        r = GfxResult::SurfaceLost;
    else {
        from = srcRect ? *srcRect : GfxRect{0, 0, int32_t(src->Width()), int32_t(src->Height())};
        if (mLocked || src->mLocked)
            r = GfxResult::Failed;
        else if (!GfxRectInside(dst, mDesc.width, mDesc.height) ||
                 !GfxRectInside(from, src->Width(), src->Height()))
            r = GfxResult::InvalidArg;
        else
            r = DoBlt(dst, src, from);
    }
    // "?" names a source that is not a GfxSurfaceBase. from stays all zero whenever the source was
    // refused.
    NoteResult("Blt " + mName + " " + RectText(dst) + " <- " + (src ? src->mName : "?") + " " +
                   RectText(from),
               r);
    return r;
}

// Calls GfxTakeInjected directly instead of Check, because Check would refuse the lost surface
// that Restore exists to recover.
GfxResult GfxSurfaceBase::Restore()
{
    GfxResult r = GfxTakeInjected(GfxOp::RestoreSurface);
    if (r == GfxResult::Ok && Detached())
        r = GfxResult::NotCreated;
    if (r == GfxResult::Ok)
        MarkRestored();
    NoteResult("Restore " + mName, r);
    return r;
}
