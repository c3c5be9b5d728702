// The display layer's switch of the device's render target.
#include "os/gfx/GfxDevice.h"
#include "os/gfx/GfxSurface.h"
#include "platform/Log.h"
#include "platform/Timer.h"
#include "render/DisplayHost.h"
#include "render/Platform.h"
#include "render/PlatformData.h"

namespace {

// A target of another depth than 16 bits that the device refused is told once.
bool gOtherDepthFailureLogged = false;

float HostScale()
{
    float scale = 1.0f;
    return GetDisplayHost().GetScaleFactor(scale) && scale > 0.0f ? scale : 1.0f;
}

} // namespace

void TPlatform::SwitchRenderTarget(GfxSurface* oldSurface, GfxSurface* newSurface)
{
    TPlatformData& d = *mData;
    if (oldSurface == newSurface || !newSurface || !d.mDevice)
        return;
    GfxResult r = ReportVideoMemory(d.mDevice->SetRenderTarget(newSurface));
    if (r != GfxResult::Ok) {
        // The old target stays, and so do the rectangles that go with it.
        if (r == GfxResult::CurrentlyNotAvailable)
            RenderTargetRefused(newSurface->PixelFormat().bitCount);
        return;
    }
    d.mRenderTarget = newSurface;
    const TRect old = d.mScreenRect;
    const float scale = HostScale();
    d.mScreenRect = TRect(0, 0, int32_t(float(newSurface->Width()) / scale + 0.5f),
                          int32_t(float(newSurface->Height()) / scale + 0.5f));
    d.mViewport = d.mScreenRect;
    if (!ApplyViewport(d.mViewport)) {
        d.mScreenRect = old;
        WriteLog("Bad viewport in switching render target!");
        d.mViewport = old;
        ApplyViewport(d.mViewport);
    }
}

void TPlatform::RenderTargetRefused(uint32_t depth)
{
    if (depth == 16) {
        WriteLog("Failed to SetRenderTarget with bit depth 16");
        mData->mContext->SetRenderTarget16Fails();
        SetBroken(GetTimer());
    } else if (!gOtherDepthFailureLogged) {
        gOtherDepthFailureLogged = true;
        WriteLog("Failed to SetRenderTarget with alpha bit depth %d", int32_t(depth));
    }
}
