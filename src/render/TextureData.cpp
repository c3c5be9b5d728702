/*
 * Wraps a GfxSurface for each texture. CreateSurface picks how the surface is made: as a render
 * target, by hand for simple textures, or by the general path. MakeSurface installs it and adds
 * its byte size to the platform's texture memory count, which DropSurface takes back. Lock,
 * Unlock, Fill, CopyPixels and Blit work on the installed surface and report video memory results,
 * and Restore makes the surface again after loss, from the file when there is one. Module globals
 * hold the loader hook, the resolver TTexture sets, the alpha format flag and one report flag per
 * blit kind.
 */
#include "render/TextureData.h"

#include <algorithm>
#include <utility>

#include "os/gfx/GfxDisplay.h"
#include "os/gfx/GfxSurface.h"
#include "platform/Log.h"
#include "platform/Timer.h"
#include "render/DXContext.h"
#include "render/DisplayHost.h"
#include "render/Platform.h"
#include "render/PlatformData.h"
#include "render/TextureLoad.h"

namespace {

// When set, replaces LoadTextureFiles for every load.
TTextureLoader gLoader = nullptr;
TTextureDataResolver gResolver = nullptr;
// The texture format chosen for alpha surfaces, per colour depth (the
// device has one 32-bit format; kept so that a new mode chooses again).
bool gAlphaFormatChosen = false;
// The first failed blit of each kind (to a texture, to the screen) that ran
// out of video memory is reported.
bool gBlitReported[2] = {false, false};

uint32_t NextPowerOfTwo(uint32_t value, uint32_t from)
{
    uint32_t p = from;
    // Doubles from 'from' until value is reached, stopping at the top bit so it cannot overflow.
    // Example: (100, 2) gives 128, and (1, 2) gives 2.
    while (p < value && p < 0x80000000u)
        p <<= 1;
    return p;
}

TPlatformData* PlatformData()
{
    TPlatform* platform = GetPlatform();
    return platform ? platform->GetData() : nullptr;
}

TDXContext* Context()
{
    TPlatform* platform = GetPlatform();
    return platform ? platform->GetContext() : nullptr;
}

} // namespace

bool TTextureData::Load(const TString& fileName, const TString& maskFileName)
{
    return gLoader ? gLoader(*this, fileName, maskFileName) : LoadTextureFiles(*this, fileName, maskFileName);
}

TTextureLoader SetTextureLoader(TTextureLoader loader)
{
    // Returns the previous loader, so a caller can put it back.
    return std::exchange(gLoader, loader);
}

void SetTextureDataResolver(TTextureDataResolver resolver)
{
    gResolver = resolver;
}

TTextureData* GetTextureData(const TTexture* texture)
{
    // Null when there is no texture or no resolver has been set.
    return texture && gResolver ? gResolver(texture) : nullptr;
}

TTextureData* GetTextureData(const TTextureRef& texture)
{
    return GetTextureData(texture.get());
}

GfxSurface* GetTextureSurface(const TTextureRef& texture)
{
    // Only the DX data type has a surface; any other type gives null.
    auto* data = dynamic_cast<TDxTextureData*>(GetTextureData(texture));
    return data ? data->GetSurface() : nullptr;
}

void TDxTextureData::ForgetTextureFormat()
{
    gAlphaFormatChosen = false;
}

TDxTextureData::~TDxTextureData()
{
    DropSurface();
}

void TDxTextureData::DropSurface()
{
    // A held lock is released before the surface goes.
    if (mLocked && mSurface)
        mSurface->Unlock();
    mLocked = false;
    if (TPlatformData* d = PlatformData())
        d->mTextureMemory -= std::min(d->mTextureMemory, mCountedBytes);
    mCountedBytes = 0;
    mSurface.reset();
}

void TDxTextureData::ReleaseSurface()
{
    DropSurface();
}

bool TDxTextureData::MakeSurface(uint32_t width, uint32_t height, bool alpha, bool mipmap,
                                 bool systemMemory)
{
    GfxSurfaceDesc desc;
    desc.width = width;
    desc.height = height;
    desc.alpha = alpha;
    desc.mipmap = mipmap;
    desc.systemMemory = systemMemory;
    return MakeSurface(desc);
}

bool TDxTextureData::MakeSurface(const GfxSurfaceDesc& desc)
{
    TDXContext* context = Context();
    GfxDisplay* gfx = context ? context->GetDisplayObject().GetGfxDisplay() : nullptr;
    if (!gfx)
        return false;
    std::unique_ptr<GfxSurface> surface;
    GfxResult r = gfx->CreateSurface(desc, &surface);
    if (!GfxOk(r)) {
        ReportVideoMemory(r);
        return false;
    }
    // The old surface is dropped only after the new one exists, so a failed attempt keeps the
    // current one.
    DropSurface();
    mSurface = std::move(surface);
    // The counted bytes are kept, so exactly that amount is taken back later.
    mCountedBytes = mSurface->ByteSize();
    if (TPlatformData* d = PlatformData())
        d->mTextureMemory += mCountedBytes;
    return true;
}

bool TDxTextureData::CreateByHand(uint32_t width, uint32_t height)
{
    TDXContext* context = Context();
    // System memory is used when the device is not hardware, or for a texture that is both simple
    // and slow.
    bool systemMemory = !context->IsHardwareDevice() || (HasFlag(kSimple) && HasFlag(kSlow));
    const int32_t depth = context->GetDisplayMode().depth;
    if (!systemMemory) {
        GfxDisplay* display = context->GetDirectDraw();
        uint64_t free = display ? display->GetCaps().freeVideoMemory : 0;
        // Rough need is width times height times bytes per pixel, with depth at least 8. Example:
        // 256 by 256 at 32 bits needs 262144 bytes. Running short in 32-bit mode is signalled to
        // the platform, but the surface is still tried.
        uint64_t needed = uint64_t(width) * height * uint32_t(std::max(depth, 8)) / 8;
        if (free != 0 && free <= needed && depth == 32) {
            WriteLog("TDxTextureData::CreateSurface: Out of Memory in 32 bit mode. Tagging to restart.");
            if (TPlatform* platform = GetPlatform())
                platform->OutOfVideoMemory();
        }
    }
    if (!HasFlag(kAlpha)) {
        // Opaque: the chosen memory first, then system memory when the first try used video
        // memory.
        if (!MakeSurface(width, height, false, false, systemMemory) && !systemMemory)
            MakeSurface(width, height, false, false, true);
    } else {
        gAlphaFormatChosen = true;
        // Alpha: the chosen memory, then the other kind, then an opaque surface in the chosen
        // memory, which gets logged.
        if (!MakeSurface(width, height, true, false, systemMemory) &&
            !MakeSurface(width, height, true, false, !systemMemory))
            MakeSurface(width, height, false, false, systemMemory);
        if (mSurface && !mSurface->HasAlpha())
            WriteLog("SURFACE request FAILED to get DDPF_ALPHAPIXELS.");
    }
    if (!mSurface)
        return false;
    mSurfaceWidth = mSurface->Width();
    mSurfaceHeight = mSurface->Height();
    // A new surface is cleared before use.
    Fill();
    return true;
}

bool TDxTextureData::CreateRenderTarget(uint32_t width, uint32_t height)
{
    TDXContext* context = Context();
    const bool alpha = HasFlag(kAlpha);
    GfxSurfaceDesc desc;
    desc.width = width;
    desc.height = height;
    desc.alpha = alpha;
    desc.renderTarget = true;
    // The display depth, or 32 for alpha when the device can render at 32 bits. 16-bit targets are
    // refused on devices flagged for it.
    desc.depth = uint32_t(context->GetDisplayMode().depth);
    if (alpha && (context->GetCaps().renderDepths & 32u))
        desc.depth = 32;
    if (desc.depth == 16 && context->RenderTarget16Fails())
        return false;
    if (!MakeSurface(desc))
        return false;
    mSurfaceWidth = mSurface->Width();
    mSurfaceHeight = mSurface->Height();
    Fill();
    if (alpha) {
        // Tried once as the device's target, and back.
        TPlatform* platform = GetPlatform();
        TPlatformData* d = PlatformData();
        GfxSurface* previous = d->mRenderTarget;
        platform->SwitchRenderTarget(previous, mSurface.get());
        platform->SwitchRenderTarget(d->mRenderTarget, previous);
    }
    return true;
}

bool TDxTextureData::CreateByUtility(uint32_t width, uint32_t height)
{
    bool mipmap = HasFlag(kMipmap);
    mMipLevel = mipmap ? -1 : 0;
    if (!MakeSurface(width, height, HasFlag(kAlpha), mipmap, !Context()->IsHardwareDevice()))
        return false;
    mMadeByUtility = true;
    mSurfaceWidth = mSurface->Width();
    mSurfaceHeight = mSurface->Height();
    // The device makes the size asked for: no enlargement to pad.
    return true;
}

bool TDxTextureData::CreateSurface(uint32_t width, uint32_t height)
{
    mUtilityPaddingX = mUtilityPaddingY = 0;
    uint32_t w = width, h = height;
    // On platforms with texture limits, a non-square, non-simple texture is made square at the
    // larger power of two, with the image centred. Example: 100 by 60 gives side 128 and padding
    // 14 and 34.
    if (!HasFlag(kSimple) && w != h) {
        TPlatform* platform = GetPlatform();
        if (platform && platform->HasTextureLimits()) {
            uint32_t side = std::max(NextPowerOfTwo(w, 2), NextPowerOfTwo(h, 2));
            mUtilityPaddingX = int32_t((side - w) / 2);
            mUtilityPaddingY = int32_t((side - h) / 2);
            w = h = side;
        }
    }
    TPlatformData* d = PlatformData();
    // Nothing is made without a device or context, or with a zero side.
    if (!d || !d->mDevice || !d->mContext || w == 0 || h == 0)
        return false;

    mMadeByUtility = false;
    bool made = false;
    if (HasFlag(kRenderTarget)) {
        made = CreateRenderTarget(w, h);
        if (!made) {
            // Not to be had as a render target: an ordinary texture instead.
            SetFlag(kRenderTarget, false);
            // The flag is cleared first, so the retry at the requested size takes the other paths
            // and cannot come back here.
            return CreateSurface(width, height);
        }
    } else if (HasFlag(kSimple)) {
        made = CreateByHand(w, h);
    }
    // A simple texture falls back to the general path when building by hand fails.
    if (!made)
        made = CreateByUtility(w, h);
    // The image size is recorded as requested, even when making the surface failed.
    mWidth = width;
    mHeight = height;
    return made && mSurface;
}

bool TDxTextureData::CopyPixels(uint32_t stride, uint32_t rows, const uint32_t* pixels)
{
    if (!mSurface || !pixels || stride == 0)
        return false;
    GfxResult r;
    // Surfaces from the general path take full rows and every given row; others are cut to the
    // image size.
    if (mMadeByUtility) {
        r = mSurface->Upload(pixels, stride, stride, rows);
    } else {
        uint32_t width = std::min(mWidth, stride);
        r = mSurface->Upload(pixels, stride, width, std::min(mHeight, rows));
    }
    ReportVideoMemory(r);
    return GfxOk(r);
}

bool TDxTextureData::Lock(uint32_t*& pixels, uint32_t& pitch)
{
    pixels = nullptr;
    pitch = 0;
    // Only one lock at a time; the outputs are zeroed on any failure.
    if (!mSurface || mLocked)
        return false;
    GfxLocked locked;
    GfxResult r = mSurface->Lock(nullptr, GfxLock::ReadWrite, &locked);
    if (!GfxOk(r)) {
        ReportVideoMemory(r);
        return false;
    }
    mLocked = true;
    pixels = locked.pixels;
    pitch = locked.pitch;
    return true;
}

void TDxTextureData::Unlock()
{
    if (!mSurface || !mLocked)
        return;
    // The flag is cleared before unlocking, so it ends up clear even if the unlock fails.
    mLocked = false;
    ReportVideoMemory(mSurface->Unlock());
}

bool TDxTextureData::Fill()
{
    if (!mSurface)
        return false;
    GfxResult r = mSurface->Fill(nullptr, 0);
    // A lost surface is restored once and then filled again.
    if (r == GfxResult::SurfaceLost && GfxOk(mSurface->Restore()))
        r = mSurface->Fill(nullptr, 0);
    ReportVideoMemory(r);
    return GfxOk(r);
}

bool TDxTextureData::Blit(int32_t x, int32_t y, const TRect* source, const TTextureRef& target)
{
    if (!mSurface)
        return false;
    GfxSurface* destination = nullptr;
    // The destination is the target texture's surface; on the screen it is the current render
    // target, else the back surface.
    if (target) {
        destination = GetTextureSurface(target);
    } else if (TDXContext* context = Context()) {
        TPlatformData* d = PlatformData();
        destination = d && d->mRenderTarget ? d->mRenderTarget : context->GetBackSurface();
    }
    if (!destination)
        return false;

    TRect src = source ? *source : TRect(0, 0, int32_t(mWidth), int32_t(mHeight));
    float scale = 1.0f;
    // Only screen blits are scaled, by the display host's factor when it is positive. The position
    // and size are scaled, the source is not.
    bool scaled = !target && GetDisplayHost().GetScaleFactor(scale) && scale > 0.0f;
    auto scaledValue = [&](int32_t v) { return scaled ? int32_t(float(v) * scale) : v; };
    TRect dst(scaledValue(x), scaledValue(y), scaledValue(x + src.Width()), scaledValue(y + src.Height()));

    // Cut both rectangles to their surfaces, keeping them in step.
    const TRect srcBounds(0, 0, int32_t(mSurface->Width()), int32_t(mSurface->Height()));
    const TRect dstBounds(0, 0, int32_t(destination->Width()), int32_t(destination->Height()));
    TRect s = TRect::Intersect(src, srcBounds);
    if (s.IsEmpty() || src.IsEmpty())
        return false;
    // sx and sy map source pixels to destination pixels. Example: a 100 wide source at scale 2
    // gives sx 2; if the destination then reaches 40 pixels past its surface, the source loses 20
    // on that side.
    float sx = float(dst.Width()) / float(src.Width());
    float sy = float(dst.Height()) / float(src.Height());
    TRect d(dst.left + int32_t(float(s.left - src.left) * sx), dst.top + int32_t(float(s.top - src.top) * sy),
            dst.right - int32_t(float(src.right - s.right) * sx),
            dst.bottom - int32_t(float(src.bottom - s.bottom) * sy));
    TRect dc = TRect::Intersect(d, dstBounds);
    if (dc.IsEmpty() || d.IsEmpty())
        return false;
    TRect sc(s.left + int32_t(float(dc.left - d.left) / sx), s.top + int32_t(float(dc.top - d.top) / sy),
             s.right - int32_t(float(d.right - dc.right) / sx),
             s.bottom - int32_t(float(d.bottom - dc.bottom) / sy));
    if (sc.IsEmpty())
        return false;

    GfxRect gd{dc.left, dc.top, dc.right, dc.bottom};
    GfxRect gs{sc.left, sc.top, sc.right, sc.bottom};
    GfxResult r = destination->Blt(&gd, mSurface.get(), &gs);
    if (r == GfxResult::SurfaceLost) {
        // The restore runs from the event pump, outside the caller's drawing.
        if (TPlatform* platform = GetPlatform())
            platform->SetBroken(GetTimer());
        return false;
    }
    if (!GfxOk(r)) {
        // Running out of video memory is reported once for texture blits and once for screen
        // blits; other failures only return false.
        bool& reported = gBlitReported[target ? 0 : 1];
        if (r == GfxResult::OutOfVideoMemory && !reported) {
            reported = true;
            ReportVideoMemory(r);
        }
        return false;
    }
    return true;
}

void TDxTextureData::Restore()
{
    bool ok;
    // Without a file, the surface is made again at the same size and cleared, so earlier pixels
    // are not brought back.
    if (mFileName.IsEmpty()) {
        ok = CreateSurface(mWidth, mHeight);
        if (!ok)
            WriteLog("TDxTextureData::Restore: Failed to restore %dx%d texture (%d,%d)", int(mWidth),
                     int(mHeight), int(mSurfaceWidth), int(mSurfaceHeight));
    } else if (mMaskFileName.IsEmpty()) {
        ok = Load(mFileName, TString());
        if (!ok)
            WriteLog("TDxTextureData::Restore: Failed to restore from file %s.", mFileName.c_str());
    } else {
        ok = Load(mFileName, mMaskFileName);
        if (!ok)
            WriteLog("TDxTextureData::Restore: Failed to restore from file %s and %s.", mFileName.c_str(),
                     mMaskFileName.c_str());
    }
    // Any failure marks the platform broken, with the current time.
    if (!ok) {
        if (TPlatform* platform = GetPlatform())
            platform->SetBroken(GetTimer());
    }
}
