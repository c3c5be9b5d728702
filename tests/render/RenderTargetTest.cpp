// The display layer's render-target switch, and the render-target textures
// that use it, over the recording device.
#include "DisplayFixture.h"

#include "os/gfx/GfxSurface.h"
#include "render/TextureData.h"

namespace {

// Runs the display layer's render-target switch and the render-target texture setup on the
// recording device after an 800x600 display is set. Target creates surfaces through the platform's
// surface factory, Hosted sets the host's scale, and Data and Context expose the display data and
// display context that the switch rewrites. Tests switch from the back buffer to a target and
// back, inject device results, and then check the screen rectangle, the viewport, the broken state
// and how many times each log line was written.
class RenderTargetTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // The switch needs a ready device and a back buffer, and both come only from a display
        // mode that was set.
        platform->SetDisplay(800, 600, false, false, false, false);
        ASSERT_TRUE(platform->IsDeviceReady());
        back = Data().mRenderTarget;
        ASSERT_NE(back, nullptr);
    }

    // Failure is only EXPECTed here, so the test goes on and the returned pointer is null when
    // creation fails.
    std::unique_ptr<GfxSurface> Target(uint32_t w, uint32_t h, uint32_t depth = 32, bool renderTarget = true)
    {
        GfxSurfaceDesc d;
        d.width = w;
        d.height = h;
        d.alpha = true;
        d.renderTarget = renderTarget;
        d.depth = depth;
        std::unique_ptr<GfxSurface> s;
        EXPECT_EQ(Data().mDirectDraw->CreateSurface(d, &s), GfxResult::Ok);
        return s;
    }

    void Hosted(float scale)
    {
        // Any scale other than 1 marks the host as hosted.
        host->hosted = scale != 1.0f;
        host->scale = scale;
    }

    GfxSurface* back = nullptr;
    const char* const kBad = "Bad viewport in switching render target!";
    const char* const k16 = "Failed to SetRenderTarget with bit depth 16";
};

TEST_F(RenderTargetTest, TheSameTargetChangesNothing)
{
    Data().mViewport = TRect(10, 20, 30, 40);
    GfxRecordingLog().Clear();
    // Switching to the surface already in use makes no device call and leaves even a custom
    // viewport untouched.
    platform->SwitchRenderTarget(back, back);
    EXPECT_FALSE(GfxRecordingLog().Has("SetRenderTarget"));
    EXPECT_FALSE(GfxRecordingLog().Has("SetViewport"));
    EXPECT_EQ(Data().mViewport, TRect(10, 20, 30, 40));
    EXPECT_EQ(Data().mScreenRect, TRect(0, 0, 800, 600));
}

TEST_F(RenderTargetTest, TheScreenAndViewportBecomeTheTargetsLogicalSize)
{
    struct Case {
        uint32_t w, h;
        float scale;
        TRect screen;
        GfxViewport device;
    } cases[] = {
        {256, 128, 1.0f, {0, 0, 256, 128}, {0, 0, 256, 128, 0, 1}},
        {300, 150, 1.5f, {0, 0, 200, 100}, {0, 0, 300, 150, 0, 1}},
        // 134.7 and 65.3 round to the nearest pixel, one up, one down.
        {101, 49, 0.75f, {0, 0, 135, 65}, {0, 0, 101, 49, 0, 1}},
        // 16.5 rounds up to 17; the device viewport still ends at the target's edge.
        {64, 33, 2.0f, {0, 0, 32, 17}, {0, 0, 64, 33, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.scale);
        auto target = Target(c.w, c.h);
        Hosted(c.scale);
        Data().mViewport = TRect(5, 5, 50, 50);
        // The bad-viewport count before the switch, so the check after the switch sees no new
        // line.
        int bad = LogCount(kBad);
        platform->SwitchRenderTarget(back, target.get());
        EXPECT_EQ(Data().mRenderTarget, target.get());
        EXPECT_EQ(Data().mScreenRect, c.screen);
        // The viewport is reset to the whole logical screen, replacing the (5,5,50,50) set just
        // before.
        EXPECT_EQ(Data().mViewport, c.screen);
        EXPECT_EQ(Data().mDevice->GetRenderTarget(), target.get());
        EXPECT_EQ(Data().mDevice->GetViewport(), c.device);
        EXPECT_EQ(LogCount(kBad), bad);

        Hosted(1.0f);
        platform->SwitchRenderTarget(target.get(), back);
        EXPECT_EQ(Data().mRenderTarget, back);
        EXPECT_EQ(Data().mScreenRect, TRect(0, 0, 800, 600));
        // The back buffer reads as a null device target.
        EXPECT_EQ(Data().mDevice->GetRenderTarget(), nullptr);
        EXPECT_EQ(Data().mDevice->GetViewport(), (GfxViewport{0, 0, 800, 600, 0, 1}));
    }
}

TEST_F(RenderTargetTest, ARefusedViewportPutsTheOldScreenBack)
{
    auto target = Target(64, 32);
    Data().mViewport = TRect(5, 5, 50, 50);
    GfxInjectResult(GfxOp::SetViewport, GfxResult::Failed);
    // The count is taken after the injection, so the check below counts only the calls made by
    // this switch.
    uint32_t viewports = GfxCallCount(GfxOp::SetViewport);
    platform->SwitchRenderTarget(back, target.get());
    EXPECT_EQ(LogCount(kBad), 1);
    EXPECT_EQ(Data().mScreenRect, TRect(0, 0, 800, 600));
    EXPECT_EQ(Data().mViewport, TRect(0, 0, 800, 600));
    // Set once more from the old screen (which the smaller target refuses
    // in turn, leaving the device's whole-target viewport).
    EXPECT_EQ(GfxCallCount(GfxOp::SetViewport), viewports + 2);
    EXPECT_EQ(Data().mDevice->GetViewport(), (GfxViewport{0, 0, 64, 32, 0, 1}));
    // A refused viewport is logged but does not break the display.
    EXPECT_FALSE(platform->IsBroken());
}

TEST_F(RenderTargetTest, ARefused16BitTargetBreaksTheDisplayAndTellsTheContext)
{
    auto target = Target(64, 32, 16);
    Data().mViewport = TRect(5, 5, 50, 50);
    // The broken time is taken from this clock value.
    now = 4321;
    GfxInjectResult(GfxOp::SetRenderTarget, GfxResult::CurrentlyNotAvailable);
    platform->SwitchRenderTarget(back, target.get());
    EXPECT_EQ(LogCount(k16), 1);
    EXPECT_TRUE(Context().RenderTarget16Fails());
    // Only a 16-bit target that is currently not available breaks the display and sets the
    // context's 16-bit failure flag.
    EXPECT_TRUE(platform->IsBroken());
    EXPECT_EQ(platform->GetBrokenTime(), 4321u);
    // The old target and its rectangles stay.
    EXPECT_EQ(Data().mRenderTarget, back);
    EXPECT_EQ(Data().mDevice->GetRenderTarget(), nullptr);
    EXPECT_EQ(Data().mScreenRect, TRect(0, 0, 800, 600));
    // The viewport keeps its custom value, because the switch gave up before reaching the
    // rectangles.
    EXPECT_EQ(Data().mViewport, TRect(5, 5, 50, 50));
    EXPECT_EQ(LogCount("Failed to SetRenderTarget with alpha"), 0);
}

TEST_F(RenderTargetTest, OtherRefusalsAreLoggedOncePerRunOrNotAtAll)
{
    auto target = Target(64, 32, 32);
    auto plain = Target(64, 32, 32, false);
    // Only "currently not available" is told; a plain texture is simply refused.
    platform->SwitchRenderTarget(back, plain.get());
    EXPECT_EQ(Data().mRenderTarget, back);
    // The injection covers both following switches.
    GfxInjectResult(GfxOp::SetRenderTarget, GfxResult::CurrentlyNotAvailable, 2);
    platform->SwitchRenderTarget(back, target.get());
    platform->SwitchRenderTarget(back, target.get());
    EXPECT_EQ(LogCount("Failed to SetRenderTarget with alpha bit depth 32"), 1);
    // Counting the shorter prefix shows that only one failure line was written across both
    // refusals.
    EXPECT_EQ(LogCount("Failed to SetRenderTarget"), 1);
    EXPECT_FALSE(platform->IsBroken());
    EXPECT_FALSE(Context().RenderTarget16Fails());
    EXPECT_EQ(Data().mRenderTarget, back);
}

TEST_F(RenderTargetTest, AlphaRenderTargetTexturesAreTriedAsTheTargetOnce)
{
    TDxTextureData data;
    data.SetFlag(TTextureData::kRenderTarget, true);
    data.SetFlag(TTextureData::kAlpha, true);
    GfxRecordingLog().Clear();
    // An alpha render-target texture is made at 32 bits, set as the target once, and then the back
    // buffer is set again.
    ASSERT_TRUE(data.CreateSurface(128, 64));
    GfxSurface* surface = data.GetSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->IsRenderTarget());
    EXPECT_EQ(surface->PixelFormat().bitCount, 32u);
    EXPECT_EQ(data.mSurfaceWidth, 128u);
    const GfxCallLog& log = GfxRecordingLog();
    int32_t to = log.Find("SetRenderTarget texture 128x64");
    ASSERT_GE(to, 0);
    // The switch back to the 800x600 back buffer comes after the switch to the texture.
    EXPECT_GE(log.Find("SetRenderTarget back 800x600", size_t(to)), to);
    EXPECT_EQ(log.Count("SetRenderTarget"), 2u);
    EXPECT_EQ(Data().mRenderTarget, back);
    EXPECT_EQ(Data().mScreenRect, TRect(0, 0, 800, 600));

    // Without alpha it is made at the mode's depth and not tried.
    TDxTextureData opaque;
    opaque.SetFlag(TTextureData::kRenderTarget, true);
    ASSERT_TRUE(opaque.CreateSurface(16, 16));
    EXPECT_TRUE(opaque.GetSurface()->IsRenderTarget());
    // The count stays at 2, so the opaque texture was never set as the target.
    EXPECT_EQ(log.Count("SetRenderTarget"), 2u);

    // One that cannot be had becomes an ordinary texture.
    TDxTextureData refused;
    refused.SetFlag(TTextureData::kRenderTarget, true);
    GfxInjectResult(GfxOp::CreateSurface, GfxResult::OutOfVideoMemory);
    // Creation still succeeds: the refused render target is made as an ordinary texture and its
    // flag is cleared.
    ASSERT_TRUE(refused.CreateSurface(16, 16));
    EXPECT_FALSE(refused.GetSurface()->IsRenderTarget());
    EXPECT_FALSE(refused.HasFlag(TTextureData::kRenderTarget));
}

TEST_F(RenderTargetTest, After16BitTargetsFailed16BitTexturesAreNoLongerTargets)
{
    // A 16-bit mode on a device that renders at 16 bits only.
    GfxCaps caps;
    // Render depth 16 only, so together with the low-memory flag the next mode comes out at 16
    // bits.
    caps.renderDepths = 16;
    GfxInjectCaps(&caps);
    Data().mLowMemoryVideo = true;
    platform->SetDisplay(800, 600, false, true, false, false);
    ASSERT_TRUE(platform->IsDeviceReady());
    ASSERT_EQ(Context().GetDisplayMode().depth, 16);

    TDxTextureData first;
    first.SetFlag(TTextureData::kRenderTarget, true);
    first.SetFlag(TTextureData::kAlpha, true);
    GfxInjectResult(GfxOp::SetRenderTarget, GfxResult::CurrentlyNotAvailable);
    ASSERT_TRUE(first.CreateSurface(32, 32));
    // The texture is made at the mode's 16 bits and then fails as a target.
    EXPECT_EQ(first.GetSurface()->PixelFormat().bitCount, 16u);
    EXPECT_EQ(LogCount(k16), 1);
    EXPECT_TRUE(Context().RenderTarget16Fails());
    EXPECT_TRUE(platform->IsBroken());

    TDxTextureData second;
    second.SetFlag(TTextureData::kRenderTarget, true);
    second.SetFlag(TTextureData::kAlpha, true);
    ASSERT_TRUE(second.CreateSurface(32, 32));
    // Once the context records the 16-bit failure, later alpha target textures are made as plain
    // textures and lose the flag.
    EXPECT_FALSE(second.GetSurface()->IsRenderTarget());
    EXPECT_FALSE(second.HasFlag(TTextureData::kRenderTarget));
}

} // namespace
