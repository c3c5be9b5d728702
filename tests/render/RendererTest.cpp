// The renderer facade: its passes, frames, clip and viewport stacks and
// forwarders, seen on the graphics device under the display layer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Timer.h"
#include "render/BuiltinFontData.h"
#include "render/FontCache.h"
#include "render/MiniVecDraw.h"
#include "render/Renderer.h"
#include "render/TextServices.h"
#include "render/TestTexture.h"
#include "render/VertexList.h"
#include "support/HeadlessDisplay.h"
#include "support/ScopedHook.h"
#include "support/TempFolder.h"

namespace {

// Exercises the TRenderer singleton over a headless display: its 2D and 3D pass state machine and
// its log lines, draws inside passes, the clip and viewport stacks, fills, frame timing, render to
// texture, the statistics overlay, pass guards and forwarders to the device. A fake millisecond
// clock, gNow read through FakeTime, is hooked into the timer source so frame rates can be
// computed from chosen times. PassMarks and CallsOf filter the recording device's call log, and
// each fixture run builds a fresh log, display and renderer, then tears them down in reverse
// order.
uint32_t gNow = 0;
uint32_t FakeTime()
{
    return gNow;
}

// What the passes did on the graphics device, in order: "2d" and "3d" for
// the pass states (clipping off, on) and "end 2d" for the end of a 2D pass
// (the texture unbound). The end of a 3D pass changes nothing there.
std::vector<std::string> PassMarks()
{
    std::vector<std::string> marks;
    for (const std::string& call : GfxRecordingLog().calls) {
        // Clipping 0 is set by the 2D pass states and Clipping 1 by the 3D ones.
        if (call == "SetRenderState Clipping 0")
            marks.push_back("2d");
        else if (call == "SetRenderState Clipping 1")
            marks.push_back("3d");
        else if (call == "SetTexture 0 null")
            marks.push_back("end 2d");
    }
    return marks;
}

// The recorded calls that start with prefix, in order.
std::vector<std::string> CallsOf(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& call : GfxRecordingLog().calls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            out.push_back(call);
    return out;
}

// The name of a test texture's surface in the call log.
std::string SurfaceOf(const TTextureRef& texture)
{
    return SurfaceName(TestTextureData(texture)->GetSurface());
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mLog.Path().empty());
        // Restarting here matters because the table test calls SetUp again for each case, and log
        // counts must start at zero.
        mLog.Restart(); // a fresh log for each case of a table
        gNow = 1000;
        // The hook routes the timer source to FakeTime for the length of the test; TearDown
        // restores it by resetting the optional.
        mClock.emplace(&SetTimerSource, FakeTime);
        mDisplay = std::make_unique<THeadlessDisplay>();
        mRenderer = TRenderer::Get();
    }
    void TearDown() override
    {
        mDisplay.reset();
        // Shutdown runs after the display is gone, and the next SetUp gets a new renderer from
        // Get.
        TRenderer::Shutdown();
        mClock.reset();
    }

    TTempLogFolder mLog{"renderertest"};
    std::unique_ptr<THeadlessDisplay> mDisplay;
    TRenderer* mRenderer = nullptr;
    std::optional<TScopedHook<TimerSource>> mClock;
};

// Each step: the call, its expected result (for Begin calls), and the log line
// it must write (empty: none).
struct PassStep {
    const char* call;
    bool result;
    const char* log;
};

void RunStep(TRenderer* r, const std::string& call, bool& result)
{
    // End calls return nothing, so they count as true; an unknown call name also yields true.
    result = true;
    if (call == "Begin2d")
        result = r->Begin2d();
    else if (call == "Begin3d")
        result = r->Begin3d();
    else if (call == "End2d")
        r->End2d();
    else if (call == "End3d")
        r->End3d();
}

TEST_F(RendererTest, PassMachineRefusesMisuseWithItsLogLine)
{
    struct Case {
        std::vector<PassStep> steps;
        bool in2d, in3d;
        std::vector<std::string> deviceMarks; // PassMarks()
    };
    // A Begin refused while a pass is open logs once and leaves that pass open. An End with no
    // matching pass logs but changes nothing on the device, and the End of a 3D pass never adds a
    // device mark.
    const std::vector<Case> cases = {
        {{{"Begin2d", true, ""}, {"Begin2d", false, "Begin2d called when already in Begin2d state"}},
         true, false, {"2d"}},
        {{{"Begin2d", true, ""}, {"Begin2d", false, ""}, {"End2d", true, ""}}, false, false, {"2d", "end 2d"}},
        {{{"Begin3d", true, ""}, {"Begin2d", false, "Begin2d called when already in Begin3d state"}},
         false, true, {"3d"}},
        {{{"Begin2d", true, ""}, {"Begin3d", false, "Begin3d called when already in Begin2d state"}},
         true, false, {"2d"}},
        {{{"Begin3d", true, ""}, {"Begin3d", false, "Begin3d called when already in Begin3d state"}},
         false, true, {"3d"}},
        {{{"End3d", true, "End3d called when not in Begin3d state"}}, false, false, {}},
        {{{"End2d", true, "End2d called when not in Begin2d state"}}, false, false, {}},
        {{{"Begin3d", true, ""}, {"End2d", true, "End2d called when not in Begin2d state"}}, false, true,
         {"3d"}},
        {{{"Begin2d", true, ""}, {"End2d", true, ""}, {"Begin3d", true, ""}, {"End3d", true, ""}}, false, false,
         {"2d", "end 2d", "3d"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Rebuilding the fixture gives each case a fresh renderer, log and call log.
        TearDown();
        SetUp();
        for (const PassStep& step : cases[i].steps) {
            bool result;
            RunStep(mRenderer, step.call, result);
            EXPECT_EQ(result, step.result) << step.call;
            // An empty log string means the line is not checked.
            if (*step.log) {
                EXPECT_EQ(mLog.Count(step.log), 1) << step.log;
            }
        }
        EXPECT_EQ(mRenderer->IsIn2d(), cases[i].in2d);
        EXPECT_EQ(mRenderer->IsIn3d(), cases[i].in3d);
        EXPECT_EQ(PassMarks(), cases[i].deviceMarks);
    }
}

TEST_F(RendererTest, RefusedDevicePassLeavesStateClear)
{
    // A drawing device without a display refuses passes.
    TGfxFrameHost noDisplay(nullptr);
    mRenderer->SetDevice(std::make_unique<TGfxRenderDevice>(&noDisplay));
    EXPECT_FALSE(mRenderer->Begin2d());
    EXPECT_FALSE(mRenderer->IsIn2d());
    EXPECT_FALSE(mRenderer->Begin3d());
    EXPECT_FALSE(mRenderer->IsIn3d());
    mRenderer->SetDevice(std::make_unique<TGfxRenderDevice>(GetPlatformRenderHost()));
    EXPECT_TRUE(mRenderer->Begin2d());
    // No "already" line shows that the refused Begins left no pass marked open.
    EXPECT_FALSE(mLog.Has("already"));
    mRenderer->End2d();
}

TEST_F(RendererTest, VerticesDrawOnlyInsideAPass)
{
    TLitVertex corners[3];
    corners[1].x = 10;
    corners[2].y = 10;
    TVertexList list(kVertexSprite, corners, 3);
    uint16_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->DrawVertices(4, list);
    mRenderer->DrawIndexedVertices(4, list, indices, 3);
    // Each refused call writes its line once, and nothing reaches the device.
    EXPECT_EQ(mLog.Count("DrawVertices called when not in Begin2d or Begin3d state"), 1);
    EXPECT_EQ(mLog.Count("DrawIndexedVertices called when not in Begin2d or Begin3d state"), 1);
    EXPECT_TRUE(GfxRecordingLog().draws.empty());

    mRenderer->Begin2d();
    mRenderer->DrawVertices(4, list);
    mRenderer->End2d();
    // Between End2d and Begin3d no pass is open, so this draw is refused and logged again.
    mRenderer->DrawVertices(4, list); // between passes: refused again
    mRenderer->Begin3d();
    mRenderer->DrawIndexedVertices(4, list, indices, 3);
    mRenderer->End3d();
    mRenderer->EndDraw(false);
    const std::vector<GfxDrawRecord>& draws = GfxRecordingLog().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_TRUE(draws[0].indices.empty());
    // The non-indexed 2D draw recorded no indices; the indexed 3D draw recorded them in order.
    EXPECT_EQ(draws[1].indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(mLog.Count("DrawVertices called when not in Begin2d or Begin3d state"), 2);
}

TEST_F(RendererTest, ClipStackKeepsItsBottomAndReadsZeroWhenEmpty)
{
    TRect clip(1, 2, 3, 4);
    mRenderer->GetClipRect(clip);
    // An empty stack reads as a zero rectangle and overwrites whatever the caller passed in.
    EXPECT_EQ(clip, TRect(0, 0, 0, 0));
    mRenderer->PopClipRect(); // empty: nothing
    EXPECT_EQ(mRenderer->GetClipDepth(), 0u);

    mRenderer->PushClipRect(TRect(0, 0, 800, 600));
    // The pushed rectangle is kept as given, even though it extends past the screen.
    mRenderer->PushClipRect(TRect(700, 500, 900, 700)); // not intersected
    mRenderer->GetClipRect(clip);
    EXPECT_EQ(clip, TRect(700, 500, 900, 700));
    EXPECT_EQ(mDisplay->Device().GetClipRect(), TRect(700, 500, 900, 700));

    mRenderer->PopClipRect();
    EXPECT_EQ(mDisplay->Device().GetClipRect(), TRect(0, 0, 800, 600));
    // The bottom entry is never popped, so the depth stays at 1.
    mRenderer->PopClipRect(); // one left: stays
    mRenderer->GetClipRect(clip);
    EXPECT_EQ(clip, TRect(0, 0, 800, 600));
    EXPECT_EQ(mRenderer->GetClipDepth(), 1u);
    // Each clip rectangle the device got, as its viewport within the screen.
    EXPECT_EQ(CallsOf("SetViewport"), (std::vector<std::string>{"SetViewport 0,0,800,600", "SetViewport 700,500,100,100",
                                                                "SetViewport 0,0,800,600"}));
}

TEST_F(RendererTest, FillRectIsRelativeToTheViewportAndCutToIt)
{
    const float red[4] = {1, 0, 0, 1};
    TTextureRef texture = MakeTestTexture(64, 64);
    GfxRecordingLog().Clear();
    // A viewport at (100,50)-(200,100), to which the fill rectangles below are relative.
    mRenderer->PushViewport(TRect(100, 50, 200, 100));
    TRect viewport;
    mRenderer->GetViewport(viewport);
    EXPECT_EQ(viewport, TRect(100, 50, 200, 100));

    mRenderer->FillRect(TRect(0, 0, 10, 10), red);
    // Traced: shifted by (100,50) it becomes (190,90)-(250,130), which is cut at (200,100).
    mRenderer->FillRect(TRect(90, 40, 150, 80), red);  // cut at the viewport's far edges
    // Shifted to (80,30)-(105,55) and cut at the viewport's near corner, it becomes
    // (100,50)-(105,55).
    mRenderer->FillRect(TRect(-20, -20, 5, 5), red);   // cut at its near edges
    mRenderer->FillRect(TRect(200, 0, 250, 10), red);  // wholly outside: nothing
    // The fill with a texture writes into that texture at the given coordinates, not shifted by
    // the viewport.
    mRenderer->FillRect(TRect(0, 0, 10, 10), red, texture); // texture pixels, as given

    // Outside a frame the fills go straight into the back buffer (which has
    // no alpha) or the texture.
    EXPECT_EQ(CallsOf("Fill "), (std::vector<std::string>{"Fill back 100,50,110,60 00ff0000",
                                                          "Fill back 190,90,200,100 00ff0000",
                                                          "Fill back 100,50,105,55 00ff0000",
                                                          "Fill " + SurfaceOf(texture) + " 0,0,10,10 ffff0000"}));

    mRenderer->PopViewport();
    mRenderer->GetViewport(viewport);
    EXPECT_EQ(viewport, TRect(0, 0, 800, 600));
}

TEST_F(RendererTest, FrameRateFirstComputedAtTheFifteenthFrame)
{
    for (int frame = 1; frame <= 14; ++frame) {
        ASSERT_TRUE(mRenderer->BeginDraw(false));
        EXPECT_TRUE(mRenderer->IsDrawing());
        mRenderer->EndDraw(true);
        EXPECT_FALSE(mRenderer->IsDrawing());
        // Fourteen frames are not enough samples, so the rate stays at zero.
        EXPECT_EQ(mRenderer->GetFramesPerSecond(), 0.0f) << frame;
        gNow += 20;
    }
    // 15 frames 20 ms apart: 14 intervals over 280 ms.
    mRenderer->BeginDraw(false);
    mRenderer->EndDraw(true);
    // Traced: 14 intervals in 280 ms give 14 / 0.28 = 50 frames per second.
    EXPECT_FLOAT_EQ(mRenderer->GetFramesPerSecond(), 50.0f);

    // A ring spanning no time keeps the old rate instead of dividing by zero.
    for (int frame = 0; frame < 15; ++frame) {
        mRenderer->BeginDraw(false);
        mRenderer->EndDraw(true);
    }
    EXPECT_FLOAT_EQ(mRenderer->GetFramesPerSecond(), 50.0f);

    // Across the wrap of the millisecond counter.
    gNow = 0xFFFFFF00u;
    for (int frame = 0; frame < 15; ++frame) {
        mRenderer->BeginDraw(false);
        mRenderer->EndDraw(true);
        gNow += 10;
    }
    // Traced: 14 intervals over 140 ms give 100, so the unsigned difference survives the wrap.
    EXPECT_FLOAT_EQ(mRenderer->GetFramesPerSecond(), 100.0f);
}

TEST_F(RendererTest, FrameFollowsTheDeviceAnswer)
{
    GfxInjectResult(GfxOp::BeginScene, GfxResult::Failed);
    EXPECT_FALSE(mRenderer->BeginDraw(true));
    EXPECT_FALSE(mRenderer->IsDrawing());
    // A failed BeginScene is the only recorded call, and no frame is left open.
    EXPECT_EQ(GfxRecordingLog().calls, std::vector<std::string>{"BeginScene -> Failed"});

    // Presented only when asked.
    EXPECT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->EndDraw(false);
    EXPECT_EQ(GfxRecordingLog().Count("EndScene"), 1u);
    // EndDraw(false) ends the scene but does not present it.
    EXPECT_EQ(GfxRecordingLog().presents, 0u);
    EXPECT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->EndDraw(true);
    EXPECT_EQ(GfxRecordingLog().Count("EndScene"), 2u);
    EXPECT_EQ(GfxRecordingLog().presents, 1u);
}

TEST_F(RendererTest, RenderToTextureIsRefusedWhileDrawingAndReleasesTheTarget)
{
    TTextureRef target = MakeTestTexture(64, 64);
    const std::string surface = SurfaceOf(target);
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    GfxRecordingLog().Clear();
    // Refused during a frame without a device call or a log line, and the renderer keeps no
    // reference to the texture.
    EXPECT_FALSE(mRenderer->BeginRenderToTexture(target, 0));
    EXPECT_EQ(target.use_count(), 1);
    EXPECT_TRUE(GfxRecordingLog().calls.empty());
    EXPECT_FALSE(mLog.Has("RenderToTexture"));
    mRenderer->EndDraw(true);

    GfxRecordingLog().Clear();
    EXPECT_TRUE(mRenderer->BeginRenderToTexture(target, 2));
    EXPECT_TRUE(mRenderer->IsDrawing());
    EXPECT_TRUE(mRenderer->IsRenderingToTexture());
    // Mode 2 starts from the texture's picture.
    EXPECT_TRUE(GfxRecordingLog().Has("Blt back 0,0,64,64 <- " + surface));
    // A second render to texture while one is open is refused.
    EXPECT_FALSE(mRenderer->BeginRenderToTexture(target, 2)); // a second one
    mRenderer->EndRenderToTexture();
    EXPECT_FALSE(mRenderer->IsRenderingToTexture());
    EXPECT_FALSE(mRenderer->IsDrawing());
    // The end copies the picture into the texture, once, and shows nothing.
    EXPECT_TRUE(CallsInOrder({"BeginScene", "EndScene", "Blt " + surface + " 0,0,64,64 <- back"}));
    EXPECT_EQ(GfxRecordingLog().Count("Blt " + surface), 1u);
    EXPECT_EQ(GfxRecordingLog().presents, 0u);

    // A stray end does not reach the device (it would restore a viewport
    // that was never saved).
    GfxRecordingLog().Clear();
    // No render to texture is open, so this End makes no call and keeps no texture reference.
    mRenderer->EndRenderToTexture();
    EXPECT_TRUE(GfxRecordingLog().calls.empty());
    EXPECT_EQ(target.use_count(), 1);

    // Refused by the device: no frame, or a texture without a surface.
    GfxInjectResult(GfxOp::BeginScene, GfxResult::Failed);
    // The failed frame releases the texture reference taken for the attempt.
    EXPECT_FALSE(mRenderer->BeginRenderToTexture(target, 0));
    EXPECT_FALSE(mRenderer->IsDrawing());
    EXPECT_EQ(target.use_count(), 1);
    TTextureRef bare = MakeEmptyTestTexture();
    // A texture without a surface is refused before any frame opens.
    EXPECT_FALSE(mRenderer->BeginRenderToTexture(bare, 0));
    EXPECT_FALSE(mRenderer->IsDrawing());
}

TEST_F(RendererTest, StatisticsOverlayDrawsInItsOwnPassWhenOn)
{
    // The toggle only takes effect at EndDraw, which draws the overlay before presenting.
    mRenderer->ToggleStats();
    EXPECT_TRUE(mRenderer->IsStatsOn());
    mRenderer->BeginDraw(false);
    mRenderer->EndDraw(true);
    // Frame, 2D pass, the fill, the pass's end (texture unbound), present.
    EXPECT_TRUE(CallsInOrder({"BeginScene", "SetRenderState Clipping 0", "DrawPrimitive TriangleFan",
                              "SetTexture 0 null", "EndScene", "Present"}));
    std::vector<TDrawnFill> fills = DrawnFills();
    ASSERT_EQ(fills.size(), 1u);
    // The box is 300 by 40 pixels at the top left.
    EXPECT_EQ(fills[0].rect, TRect(0, 0, 300, 40));
    EXPECT_EQ(fills[0].argb, 0xFF000000u); // opaque black

    // Inside an open 2D pass the overlay leaves that pass open.
    mRenderer->BeginDraw(false);
    mRenderer->Begin2d();
    GfxRecordingLog().Clear();
    // The overlay is drawn at EndDraw while the caller's 2D pass is still open.
    mRenderer->EndDraw(true);
    EXPECT_TRUE(mRenderer->IsIn2d());
    const GfxCallLog& calls = GfxRecordingLog();
    int32_t draw = calls.Find("DrawPrimitive");
    ASSERT_GE(draw, 0);
    EXPECT_FALSE(calls.Has("SetRenderState Clipping")) << "no second 2D pass";
    // No texture unbinding after the draw shows that the open pass was not ended by the overlay.
    EXPECT_EQ(calls.Find("SetTexture 0 null", size_t(draw)), -1) << "the pass was ended";
    mRenderer->End2d();

    // The rate shows zero here, because fewer than fifteen frames have been drawn.
    EXPECT_EQ(std::string(mRenderer->GetStatsText().c_str()),
              "Kavrel Version 4.0.7.5<br>FPS<tab pos='200'>0.000000<br>");

    mRenderer->ToggleStats();
    EXPECT_FALSE(mRenderer->IsStatsOn());
    GfxRecordingLog().Clear();
    mRenderer->BeginDraw(false);
    mRenderer->EndDraw(true);
    EXPECT_TRUE(GfxRecordingLog().draws.empty());
}

TEST_F(RendererTest, StatisticsOverlayWritesItsTextInRedOverTheBlackBox)
{
    TFontCache fonts(kBuiltinFontData, sizeof kBuiltinFontData);
    TDnMiniVecDraw rasteriser;
    // With a font cache and rasteriser installed, the overlay also draws its text.
    SetTextServices(&fonts, &rasteriser);
    mRenderer->ToggleStats();
    GfxRecordingLog().Clear();
    mRenderer->BeginDraw(false);
    mRenderer->EndDraw(true);
    SetTextServices(nullptr, nullptr);

    // The text goes out as red line spans, all of them inside the box (two
    // 16-pixel lines, the rate at 200 pixels).
    size_t lines = 0;
    for (const GfxDrawRecord& draw : GfxRecordingLog().draws) {
        if (draw.primitive != GfxPrimitive::LineList)
            continue;
        for (uint32_t v = 0; v < draw.vertexCount; ++v, ++lines) {
            // The word at byte offset 16 of each vertex, masked to its low 24 bits, must be pure
            // red.
            EXPECT_EQ(draw.Word(v, 16) & 0x00FFFFFFu, 0x00FF0000u) << "vertex " << v;
            EXPECT_GE(draw.Float(v, 0), -1.0f);
            EXPECT_LE(draw.Float(v, 0), 300.0f);
            EXPECT_GE(draw.Float(v, 4), 0.0f);
            EXPECT_LE(draw.Float(v, 4), 40.0f);
        }
    }
    // More than 200 line vertices show that the text was actually drawn.
    EXPECT_GT(lines, 200u);
    mRenderer->ToggleStats();
}

TEST_F(RendererTest, GuardsCloseOnlyThePassTheyOpened)
{
    {
        T2dGuard guard;
        EXPECT_TRUE(guard.Begin2d());
        EXPECT_TRUE(mRenderer->IsIn2d());
    }
    // The guard's destructor ended the pass it began.
    EXPECT_FALSE(mRenderer->IsIn2d());

    mRenderer->Begin2d();
    {
        T2dGuard guard;
        // Begin2d reports true for a pass that was already open, but the guard does not own it and
        // so never ends it.
        EXPECT_TRUE(guard.Begin2d()); // already open: not begun by the guard
        guard.End2dIfBegun();
        EXPECT_TRUE(mRenderer->IsIn2d());
    }
    EXPECT_TRUE(mRenderer->IsIn2d());
    mRenderer->End2d();

    {
        T3dGuard guard;
        EXPECT_TRUE(guard.Begin3d());
        guard.End3dIfBegun();
        EXPECT_FALSE(mRenderer->IsIn3d());
        // A second call ends nothing and writes no "not in Begin" line.
        guard.End3dIfBegun(); // once only
    }
    EXPECT_FALSE(mLog.Has("not in Begin"));
}

TEST_F(RendererTest, TextureAndForwardersReachTheDevice)
{
    GfxDevice* gfx = mDisplay->Gfx();
    TTextureRef texture = MakeTestTexture(8, 8);
    mRenderer->SetTexture(texture);
    // The renderer holds a second reference while the texture is set.
    EXPECT_EQ(texture.use_count(), 2);
    EXPECT_EQ(gfx->GetTexture(), TestTextureData(texture)->GetSurface());
    TTextureRef current;
    mRenderer->GetTexture(current);
    EXPECT_EQ(current, texture);
    mRenderer->SetTexture(TTextureRef());
    current.reset();
    EXPECT_EQ(texture.use_count(), 1);
    EXPECT_EQ(gfx->GetTexture(), nullptr);

    TMat4 world;
    world.Translate(TVec3(1, 2, 3));
    mRenderer->SetWorldTransform(world);
    TMat4 back;
    mRenderer->GetWorldTransform(back);
    // Element (3,1) holds the y translation of 2.
    EXPECT_EQ(back(3, 1), 2.0f);
    EXPECT_FALSE(mRenderer->NeedsSquareTextures());
    GfxCaps caps;
    caps.squareOnly = true;
    GfxInjectCaps(&caps);
    // The answer follows the device caps at the time of the call, so the injected caps change it
    // at once.
    EXPECT_TRUE(mRenderer->NeedsSquareTextures());
    GfxInjectCaps(nullptr);
    mRenderer->SetBlendMode(2);
    mRenderer->SetCullMode(3);
    mRenderer->SetTextureFilter(0);
    EXPECT_EQ(gfx->GetRenderState(GfxRs::DestBlend), GfxBlend::One); // additive
    // The cull mode reaches the device as the raw value 3.
    EXPECT_EQ(gfx->GetRenderState(GfxRs::CullMode), 3u);
    EXPECT_EQ(gfx->GetTextureStageState(GfxTss::MagFilter), GfxMagFilter::Point);
}

TEST_F(RendererTest, MaterialsAndLightsReachTheDeviceAndEnd2dDropsTheTexture)
{
    TMaterial material;
    material.diffuse = {1, 0.5f, 0.25f, 1};
    material.power = 8;
    mRenderer->SetMaterial(material);
    GfxDevice* gfx = mDisplay->Gfx();
    EXPECT_EQ(gfx->GetMaterial().diffuse.g, 0.5f);
    EXPECT_EQ(gfx->GetMaterial().power, 8.0f);
    TRenderer::ClearMaterial(material);
    const float* floats = reinterpret_cast<const float*>(&material);
    // ClearMaterial zeroes all 17 floats of the material.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(floats[i], 0.0f) << i;

    TLight light;
    light.kind = kLightPoint;
    light.position[2] = 5;
    mRenderer->SetLight(3, &light);
    EXPECT_TRUE(gfx->IsLightEnabled(3));
    GfxLight set;
    ASSERT_EQ(gfx->GetLight(3, &set), GfxResult::Ok);
    EXPECT_EQ(set.type, GfxLightType::Point);
    EXPECT_EQ(set.position.z, 5.0f);
    mRenderer->SetLight(3, nullptr);
    EXPECT_FALSE(gfx->IsLightEnabled(3));

    TTextureRef texture = MakeTestTexture(8, 8);
    mRenderer->Begin2d();
    mRenderer->SetTexture(texture);
    EXPECT_EQ(texture.use_count(), 2);
    // End2d unbinds the texture and drops the renderer's reference.
    mRenderer->End2d();
    TTextureRef current;
    mRenderer->GetTexture(current);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(texture.use_count(), 1);
}

TEST(RendererSingleton, WithoutADeviceNothingOpensAndShutdownMakesANewOne)
{
    TRenderer::Shutdown();
    TRenderer* first = TRenderer::Get();
    EXPECT_EQ(TRenderer::Get(), first);
    // Right after Shutdown, the new renderer has no device, so neither a frame nor a pass opens.
    EXPECT_FALSE(first->BeginDraw(false));
    EXPECT_FALSE(first->Begin2d());
    TRect viewport(1, 1, 1, 1);
    first->GetViewport(viewport);
    // With no device the viewport reads as an empty rectangle.
    EXPECT_EQ(viewport, TRect());
    const float c[4] = {1, 1, 1, 1};
    first->FillRect(TRect(0, 0, 1, 1), c);
    first->EndDraw(true);
    TRenderer::Shutdown();
    TRenderer::Shutdown(); // twice is harmless
    // Get after Shutdown creates a new renderer.
    EXPECT_NE(TRenderer::Get(), nullptr);
    TRenderer::Shutdown();
}

} // namespace
