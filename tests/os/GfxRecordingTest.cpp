// The graphics stand-in without a display: the recording backend, the
// device's state rules and the surface operations in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "os/gfx/GfxDisplay.h"
#include "os/gfx/GfxInject.h"
#include "os/gfx/recording/GfxRecording.h"

namespace {

// Pre-transformed vertex laid out as four floats (16 bytes), two colours (8 bytes) and one texture
// coordinate pair (8 bytes), 32 bytes in all. That matches the stride GfxFvfStride gives for
// GfxFvf::Screen. The recorded draws are read back by byte offset, so x sits at 0, y at 4 and
// diffuse at 16.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
// With padding the byte offsets used by Float() and Word() in the draw tests would point at the
// wrong fields, so the size is pinned at compile time.
static_assert(sizeof(ScreenVertex) == 32);

// Each test gets a new recording display at 800x600, 32 bits, windowed, plus its device. The log
// and the injection switches are reached through free functions and outlive any one display, so
// both are reset around every test.
class GfxRecording : public ::testing::Test {
protected:
    std::unique_ptr<GfxDisplay> display;
    GfxDevice* device = nullptr;

    void SetUp() override
    {
        // Cleared before Create so that an injected result or desktop left by an earlier test
        // cannot change how this display is made.
        GfxInjectReset();
        // Has() and draws then reflect only the calls made by this test.
        GfxRecordingLog().Clear();
        display = GfxCreateRecordingDisplay();
        // A fatal failure in SetUp skips the test body, so no test runs against a display that
        // failed to come up.
        ASSERT_EQ(display->Create(nullptr, {800, 600, 32, false}), GfxResult::Ok);
        device = display->GetDevice();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        // Surfaces made with Make are locals of the test body and are already gone here, so the
        // display is the last owner torn down before the injection state is cleared.
        display.reset();
        GfxInjectReset();
    }

    // Fields not set here keep the GfxSurfaceDesc defaults. The pixel-format test sets depth on
    // the result itself.
    static GfxSurfaceDesc Desc(uint32_t w, uint32_t h, bool alpha, bool renderTarget = false)
    {
        GfxSurfaceDesc d;
        d.width = w;
        d.height = h;
        d.alpha = alpha;
        d.renderTarget = renderTarget;
        return d;
    }

    // EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
    // void. On failure the caller gets whatever CreateSurface left in s.
    std::unique_ptr<GfxSurface> Make(uint32_t w, uint32_t h, bool alpha = true, bool renderTarget = false)
    {
        std::unique_ptr<GfxSurface> s;
        EXPECT_EQ(display->CreateSurface(Desc(w, h, alpha, renderTarget), &s), GfxResult::Ok);
        return s;
    }

    // Corners run top-left, top-right, bottom-right, bottom-left with texture coordinates 0..1,
    // rhw 1 and one colour. Drawn as a fan they make two triangles. For Quad(10, 20, 30, 40, c),
    // vertex 2 is (30, 40), which the draw test reads back.
    static std::vector<ScreenVertex> Quad(float l, float t, float r, float b, uint32_t colour)
    {
        return {{l, t, 0, 1, colour, 0, 0, 0}, {r, t, 0, 1, colour, 0, 1, 0},
                {r, b, 0, 1, colour, 0, 1, 1}, {l, b, 0, 1, colour, 0, 0, 1}};
    }
};

// GfxFvfStride returns the bytes per vertex for a flag set, or 0 for a set it refuses. Xyz alone
// is 12 (three floats). XyzRhw with Diffuse is 16 + 4 = 20. Xyz with two texture sets is 12 + 2 ×
// 8 = 28.
TEST(GfxTypes, VertexStrides)
{
    // The three named formats are pinned to exact bit values, so changing their flags fails here
    // before it changes the fvf printed in the draw log.
    EXPECT_EQ(GfxFvf::Mesh, 0x112u);
    EXPECT_EQ(GfxFvf::Lit, 0x1E2u);
    EXPECT_EQ(GfxFvf::Screen, 0x1C4u);
    struct Case {
        uint32_t fvf;
        uint32_t stride;
    } cases[] = {
        {GfxFvf::Mesh, 32},
        {GfxFvf::Lit, 32},
        {GfxFvf::Screen, 32},
        {GfxFvf::Xyz, 12},
        {GfxFvf::XyzRhw | GfxFvf::Diffuse, 20},
        {GfxFvf::Xyz | (2u << GfxFvf::TexCountShift), 28},
        {0, 0},                                          // no position
        {GfxFvf::Xyz | GfxFvf::XyzRhw, 0},               // two positions
        {GfxFvf::XyzRhw | GfxFvf::Normal, 0},            // screen vertices carry no normal
        {GfxFvf::XyzRhw | GfxFvf::Reserved1, 0},
        {GfxFvf::Xyz | 0x1000u, 0},                      // unknown bit
        {GfxFvf::Xyz | (9u << GfxFvf::TexCountShift), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GfxFvfStride(c.fvf), c.stride) << std::hex << c.fvf;
}

// GfxLetterbox scales w×h by the smaller of the two window-to-logical ratios and centres the
// result. For 1280×1024 the scale is min(1.6, 1.707) = 1.6, giving 1280×960 with 64 spare rows, 32
// on each side. For 1920×1080 the scale is 1.8, giving 1440×1080 with 240 columns on each side. A
// zero size on either side gives an empty rectangle.
TEST(GfxTypes, LetterboxKeepsTheAspectAndCentres)
{
    struct Case {
        int32_t ww, wh, w, h;
        GfxRect expected;
    } cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},
        {1280, 1024, 800, 600, {0, 32, 1280, 992}},      // bars above and below
        {1920, 1080, 800, 600, {240, 0, 1680, 1080}},    // bars left and right
        {1600, 1200, 800, 600, {0, 0, 1600, 1200}},
        {801, 600, 800, 600, {0, 0, 800, 600}},          // odd spare pixel: left-biased centre
        {0, 600, 800, 600, {0, 0, 0, 0}},
        {800, 600, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GfxLetterbox(c.ww, c.wh, c.w, c.h), c.expected) << c.ww << "x" << c.wh;
}

// After Create every listed render state and stage-0 texture state holds the value in the table.
// The viewport covers the whole 800x600 back buffer with depth 0..1, the projection equals a
// default-built GfxMatrix, and no texture is bound.
TEST_F(GfxRecording, CreationDefaultsAreThoseOfTheOriginalDevice)
{
    struct Rs {
        GfxRs state;
        uint32_t value;
    } rs[] = {
        {GfxRs::ZEnable, 1},
        {GfxRs::ZWriteEnable, 1},
        {GfxRs::ZFunc, GfxCmp::LessEqual},
        {GfxRs::ShadeMode, GfxShade::Gouraud},
        {GfxRs::FillMode, GfxFill::Solid},
        {GfxRs::CullMode, GfxCull::CCW},
        {GfxRs::SrcBlend, GfxBlend::One},
        {GfxRs::DestBlend, GfxBlend::Zero},
        {GfxRs::AlphaBlendEnable, 0},
        {GfxRs::AlphaTestEnable, 0},
        {GfxRs::AlphaFunc, GfxCmp::Always},
        {GfxRs::Lighting, 1},
        {GfxRs::SpecularEnable, 0},
        {GfxRs::LocalViewer, 1},
        {GfxRs::ColorVertex, 1},
        {GfxRs::Ambient, 0},
        {GfxRs::DiffuseMaterialSource, GfxMaterialSource::Color1},
        {GfxRs::SpecularMaterialSource, GfxMaterialSource::Color2},
        {GfxRs::Clipping, 1},
    };
    for (const Rs& r : rs)
        EXPECT_EQ(device->GetRenderState(r.state), r.value) << GfxRsName(r.state);
    struct Tss {
        GfxTss state;
        uint32_t value;
    } ts[] = {
        {GfxTss::ColorOp, GfxTextureOp::Modulate},
        {GfxTss::ColorArg1, GfxTextureArg::Texture},
        {GfxTss::ColorArg2, GfxTextureArg::Current},
        {GfxTss::AlphaOp, GfxTextureOp::SelectArg1},
        {GfxTss::AlphaArg1, GfxTextureArg::Texture},
        {GfxTss::AddressU, GfxAddress::Wrap},
        {GfxTss::AddressV, GfxAddress::Wrap},
        {GfxTss::MagFilter, GfxMagFilter::Point},
        {GfxTss::MinFilter, GfxMinFilter::Point},
        {GfxTss::MipFilter, GfxMipFilter::None},
    };
    for (const Tss& t : ts)
        EXPECT_EQ(device->GetTextureStageState(t.state), t.value) << GfxTssName(t.state);
    EXPECT_EQ(device->GetViewport(), (GfxViewport{0, 0, 800, 600, 0.0f, 1.0f}));
    GfxMatrix m;
    EXPECT_EQ(device->GetTransform(GfxTransform::Projection, &m), GfxResult::Ok);
    EXPECT_EQ(m, GfxMatrix());
    EXPECT_EQ(device->GetTexture(), nullptr);
}

// Each refused value must return InvalidArg and leave the state as it read just before. This
// covers blend factors outside the known set, cull mode 4, compare function 9, an alpha reference
// of 256 and state numbers the device has no entry for.
TEST_F(GfxRecording, StateValuesWithoutMeaningAreRefusedAndChangeNothing)
{
    struct Case {
        GfxRs state;
        uint32_t value;
    } bad[] = {
        {GfxRs::SrcBlend, 0},
        {GfxRs::DestBlend, 14},
        {GfxRs::CullMode, 4},
        {GfxRs::ZFunc, 9},
        {GfxRs::AlphaRef, 256},
        {GfxRs::ShadeMode, 0},
        {static_cast<GfxRs>(61), 1},        // a number this device does not know
        {static_cast<GfxRs>(100000), 1},
    };
    for (const Case& c : bad) {
        // Read even for unknown state numbers. Whatever the device answers for those, the refusal
        // must not change it.
        uint32_t before = device->GetRenderState(c.state);
        EXPECT_EQ(device->SetRenderState(c.state, c.value), GfxResult::InvalidArg) << uint32_t(c.state);
        EXPECT_EQ(device->GetRenderState(c.state), before);
    }
    // Only stage 0 is accepted. Out-of-range filters, unknown argument modifier bits and a zero
    // colour operation are each refused, and ColorOp afterwards still holds its default.
    EXPECT_EQ(device->SetTextureStageState(1, GfxTss::ColorOp, GfxTextureOp::Modulate), GfxResult::InvalidArg);
    EXPECT_EQ(device->SetTextureStageState(0, GfxTss::MipFilter, 4), GfxResult::InvalidArg);
    EXPECT_EQ(device->SetTextureStageState(0, GfxTss::ColorArg1, GfxTextureArg::Texture | 0x40), GfxResult::InvalidArg);
    EXPECT_EQ(device->SetTextureStageState(0, GfxTss::ColorOp, 0), GfxResult::InvalidArg);
    EXPECT_EQ(device->GetTextureStageState(GfxTss::ColorOp), GfxTextureOp::Modulate);

    // A known modifier combined with an argument is accepted and read back whole. The log prints
    // the value in decimal.
    EXPECT_EQ(device->SetTextureStageState(0, GfxTss::ColorArg1, GfxTextureArg::Texture | GfxTextureArg::AlphaReplicate),
              GfxResult::Ok);
    EXPECT_EQ(device->GetTextureStageState(GfxTss::ColorArg1), GfxTextureArg::Texture | GfxTextureArg::AlphaReplicate);
    EXPECT_TRUE(GfxRecordingLog().Has("SetTextureStageState ColorArg1 34"));
    // Refused calls are logged too, with the result appended after an arrow, so the log shows
    // failures as well as successes.
    EXPECT_TRUE(GfxRecordingLog().Has("SetRenderState DestBlend 14 -> InvalidArg"));
}

// Draws and EndScene outside a scene report SceneNotInScene, and a second BeginScene reports
// SceneInScene.
TEST_F(GfxRecording, SceneRules)
{
    auto quad = Quad(0, 0, 10, 10, 0xFFFFFFFF);
    EXPECT_EQ(device->DrawPrimitive(GfxPrimitive::TriangleFan, GfxFvf::Screen, quad.data(), 4),
              GfxResult::SceneNotInScene);
    EXPECT_EQ(device->EndScene(), GfxResult::SceneNotInScene);
    EXPECT_EQ(device->BeginScene(), GfxResult::Ok);
    EXPECT_EQ(device->BeginScene(), GfxResult::SceneInScene);
    EXPECT_TRUE(device->InScene());
    // A failed end still closes the scene.
    GfxInjectResult(GfxOp::EndScene, GfxResult::SceneEndFailed);
    // The injected failure is what EndScene returns, yet InScene() is false afterwards, so the
    // next BeginScene succeeds.
    EXPECT_EQ(device->EndScene(), GfxResult::SceneEndFailed);
    EXPECT_FALSE(device->InScene());
    EXPECT_EQ(device->BeginScene(), GfxResult::Ok);
    // Clear is allowed outside a scene too; here it is inside.
    EXPECT_EQ(device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF102030, 1.0f), GfxResult::Ok);
    // No clear flags, or a depth outside 0..1, is refused.
    EXPECT_EQ(device->Clear(0, 0, 1.0f), GfxResult::InvalidArg);
    EXPECT_EQ(device->Clear(GfxClear::ZBuffer, 0, 1.5f), GfxResult::InvalidArg);
    EXPECT_EQ(device->EndScene(), GfxResult::Ok);
    // The only draw in this test was refused outside the scene, so nothing was recorded.
    EXPECT_TRUE(GfxRecordingLog().draws.empty());
}

// Each accepted draw is stored with a copy of the state current at that moment: render states,
// bound texture, primitive, format and vertex bytes.
TEST_F(GfxRecording, DrawsAreRecordedWithTheirState)
{
    ASSERT_EQ(device->BeginScene(), GfxResult::Ok);
    auto tex = Make(16, 16);
    ASSERT_EQ(device->SetTexture(0, tex.get()), GfxResult::Ok);
    ASSERT_EQ(device->SetRenderState(GfxRs::AlphaBlendEnable, 1), GfxResult::Ok);
    ASSERT_EQ(device->SetRenderState(GfxRs::SrcBlend, GfxBlend::SrcAlpha), GfxResult::Ok);
    ASSERT_EQ(device->SetRenderState(GfxRs::DestBlend, GfxBlend::InvSrcAlpha), GfxResult::Ok);
    auto quad = Quad(10, 20, 30, 40, 0x80FF0000);
    ASSERT_EQ(device->DrawPrimitive(GfxPrimitive::TriangleFan, GfxFvf::Screen, quad.data(), 4), GfxResult::Ok);
    // The state at the time of the draw is kept, not the later one.
    ASSERT_EQ(device->SetRenderState(GfxRs::DestBlend, GfxBlend::One), GfxResult::Ok);
    // Five vertices of a list make one whole triangle.
    ASSERT_EQ(device->DrawPrimitive(GfxPrimitive::TriangleList, GfxFvf::Screen, quad.data(), 4), GfxResult::Ok);
    // Two vertices of a fan make nothing (and no record).
    ASSERT_EQ(device->DrawPrimitive(GfxPrimitive::TriangleFan, GfxFvf::Screen, quad.data(), 2), GfxResult::Ok);

    const auto& draws = GfxRecordingLog().draws;
    // Three draws were issued and two recorded, because the two-vertex fan forms no triangle.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitive, GfxPrimitive::TriangleFan);
    EXPECT_EQ(draws[0].fvf, GfxFvf::Screen);
    EXPECT_EQ(draws[0].vertexCount, 4u);
    // These values come from the state recorded with the first draw. DestBlend was changed to One
    // afterwards.
    EXPECT_EQ(draws[0].Get(GfxRs::SrcBlend), GfxBlend::SrcAlpha);
    EXPECT_EQ(draws[0].Get(GfxRs::DestBlend), GfxBlend::InvSrcAlpha);
    EXPECT_EQ(draws[0].state.texture, tex.get());
    // Float(vertex, byteOffset) and Word(vertex, byteOffset) read the recorded vertex bytes.
    // Vertex 2 gives x 30 at offset 0 and y 40 at offset 4, and vertex 1 gives its diffuse colour
    // at offset 16.
    EXPECT_FLOAT_EQ(draws[0].Float(2, 0), 30.0f);
    EXPECT_FLOAT_EQ(draws[0].Float(2, 4), 40.0f);
    EXPECT_EQ(draws[0].Word(1, 16), 0x80FF0000u);
    // The list draw passed 4 vertices and is recorded with 3, the largest multiple of three, so
    // the leftover vertex is dropped.
    EXPECT_EQ(draws[1].vertexCount, 3u);
    EXPECT_EQ(draws[1].Get(GfxRs::DestBlend), GfxBlend::One);
    // The log prints the fvf in lowercase hex and the vertex count in decimal.
    EXPECT_TRUE(GfxRecordingLog().Has("DrawPrimitive TriangleFan 0x1c4 4"));
}

// Every index is checked against the vertex count. With 4 vertices, index 4 is out of range and
// the whole draw is refused.
TEST_F(GfxRecording, IndexedDrawsCheckEveryIndex)
{
    ASSERT_EQ(device->BeginScene(), GfxResult::Ok);
    auto quad = Quad(0, 0, 10, 10, 0xFFFFFFFF);
    const uint16_t good[] = {0, 1, 2, 0, 2, 3};
    const uint16_t bad[] = {0, 1, 2, 0, 2, 4};
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, GfxFvf::Screen, quad.data(), 4, bad, 6),
              GfxResult::InvalidArg);
    // Missing indices give InvalidPointer rather than InvalidArg.
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, GfxFvf::Screen, quad.data(), 4, nullptr, 6),
              GfxResult::InvalidPointer);
    // 0x1000 is a flag set GfxFvfStride refuses, so the format check fails the draw.
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0x1000, quad.data(), 4, good, 6),
              GfxResult::InvalidArg);
    EXPECT_TRUE(GfxRecordingLog().draws.empty());
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, GfxFvf::Screen, quad.data(), 4, good, 6),
              GfxResult::Ok);
    ASSERT_EQ(GfxRecordingLog().draws.size(), 1u);
    // The accepted draw keeps its index list alongside the vertices.
    EXPECT_EQ(GfxRecordingLog().draws[0].indices, std::vector<uint16_t>(good, good + 6));
}

// A viewport is accepted only if x and y are not negative, width and height are non-zero, x +
// width ≤ 800, y + height ≤ 600, and minZ ≤ maxZ with both in 0..1. For example, x = 1 with width
// 800 reaches 801 and is refused. Min 0.5 with max 0.25 is refused.
TEST_F(GfxRecording, ViewportMustLieInsideTheBackBuffer)
{
    struct Case {
        GfxViewport v;
        GfxResult r;
    } cases[] = {
        {{0, 0, 800, 600, 0, 1}, GfxResult::Ok},
        {{100, 50, 200, 100, 0, 1}, GfxResult::Ok},
        {{0, 0, 0, 600, 0, 1}, GfxResult::InvalidArg},
        {{0, 0, 800, 0, 0, 1}, GfxResult::InvalidArg},
        {{1, 0, 800, 600, 0, 1}, GfxResult::InvalidArg},
        {{-1, 0, 10, 10, 0, 1}, GfxResult::InvalidArg},
        {{0, 0, 10, 10, 0.5f, 0.25f}, GfxResult::InvalidArg},
        {{0, 0, 10, 10, 0, 1.5f}, GfxResult::InvalidArg},
    };
    for (const Case& c : cases) {
        GfxViewport before = device->GetViewport();
        EXPECT_EQ(device->SetViewport(c.v), c.r) << c.v.x << "," << c.v.y << " " << c.v.width << "x" << c.v.height;
        // Refused viewports leave the previous one in place, and accepted ones read back
        // unchanged.
        EXPECT_EQ(device->GetViewport(), c.r == GfxResult::Ok ? c.v : before);
    }
}

// The viewport at (100, 50) sized 20×10 covers columns 100..119 and rows 50..59, and Clear writes
// only there.
TEST_F(GfxRecording, ClearFillsOnlyTheViewportAndTheBackBufferKeepsAlpha)
{
    ASSERT_EQ(device->SetViewport({100, 50, 20, 10, 0, 1}), GfxResult::Ok);
    ASSERT_EQ(device->Clear(GfxClear::Target, 0x00336699, 1.0f), GfxResult::Ok);
    std::vector<uint32_t> px;
    // The read rectangle runs from 99 to 121 across and from 49 to 61 down, so it is 22×12 pixels,
    // row-major with 22 per row. Index 1·22+1 is (100, 50), 10·22+20 is (119, 59), and 11·22+21 is
    // (120, 60), just outside the viewport.
    ASSERT_EQ(display->ReadBack({99, 49, 121, 61}, &px), GfxResult::Ok);
    ASSERT_EQ(px.size(), 22u * 12u);
    EXPECT_EQ(px[0], 0xFF000000u);                      // outside: black
    EXPECT_EQ(px[1 * 22 + 1], 0xFF336699u);             // (100, 50), alpha forced
    EXPECT_EQ(px[10 * 22 + 20], 0xFF336699u);           // (119, 59)
    EXPECT_EQ(px[11 * 22 + 21], 0xFF000000u);           // (120, 60)
    // A read rectangle reaching column 801 lies beyond the 800-wide back buffer and is refused.
    EXPECT_EQ(display->ReadBack({0, 0, 801, 1}, &px), GfxResult::InvalidArg);
}

// Only render-target surfaces made by this display can be bound as targets. Binding one resizes
// the viewport to the target, and destroying a bound target returns rendering to the back buffer.
TEST_F(GfxRecording, RenderTargetsTakeClearsAndTheWholeViewport)
{
    auto target = Make(64, 32, true, true);
    auto plain = Make(64, 32);
    auto other = GfxCreateRecordingDisplay();
    ASSERT_EQ(other->Create(nullptr, {64, 64, 32, false}), GfxResult::Ok);
    std::unique_ptr<GfxSurface> foreign;
    ASSERT_EQ(other->CreateSurface(Desc(64, 32, true, true), &foreign), GfxResult::Ok);

    // Only this display's back buffer and render-target textures.
    for (GfxSurface* refused : {static_cast<GfxSurface*>(nullptr), plain.get(), foreign.get()}) {
        EXPECT_EQ(device->SetRenderTarget(refused), GfxResult::InvalidArg);
        // GetRenderTarget is null while the back buffer is the target.
        EXPECT_EQ(device->GetRenderTarget(), nullptr);
    }
    ASSERT_EQ(device->SetViewport({100, 100, 50, 50, 0, 1}), GfxResult::Ok);
    ASSERT_EQ(device->SetRenderTarget(target.get()), GfxResult::Ok);
    EXPECT_EQ(device->GetRenderTarget(), target.get());
    // The viewport set just before binding, (100, 100) sized 50×50, is replaced by the target's
    // full 64×32.
    EXPECT_EQ(device->GetViewport(), (GfxViewport{0, 0, 64, 32, 0, 1}));
    // Viewports are checked against the target, not the back buffer.
    EXPECT_EQ(device->SetViewport({0, 0, 65, 32, 0, 1}), GfxResult::InvalidArg);
    // This viewport covers columns 60..63 and rows 30..31, the bottom-right corner of the target.
    ASSERT_EQ(device->SetViewport({60, 30, 4, 2, 0, 1}), GfxResult::Ok);
    ASSERT_EQ(device->Clear(GfxClear::Target, 0x80336699, 1.0f), GfxResult::Ok);
    GfxLocked locked;
    ASSERT_EQ(target->Lock(nullptr, GfxLock::ReadOnly, &locked), GfxResult::Ok);
    // Lock pitch counts pixels, so (63, 31) is index 31·pitch + 63. The target has alpha, so 0x80
    // survives, unlike in the back buffer. Row 29 lies outside the viewport and still reads 0.
    EXPECT_EQ(locked.pixels[31 * locked.pitch + 63], 0x80336699u);   // alpha kept
    EXPECT_EQ(locked.pixels[29 * locked.pitch + 63], 0u);
    ASSERT_EQ(target->Unlock(), GfxResult::Ok);
    std::vector<uint32_t> px;
    ASSERT_EQ(display->ReadBack({60, 30, 64, 32}, &px), GfxResult::Ok);
    EXPECT_EQ(px[0], 0xFF000000u);   // the back buffer is untouched

    // Back to the back buffer; an injected refusal changes nothing.
    GfxInjectResult(GfxOp::SetRenderTarget, GfxResult::CurrentlyNotAvailable);
    // The injected result is returned and the target stays bound. The next call succeeds, so the
    // injection covers a single call.
    EXPECT_EQ(device->SetRenderTarget(display->GetBackBuffer()), GfxResult::CurrentlyNotAvailable);
    EXPECT_EQ(device->GetRenderTarget(), target.get());
    ASSERT_EQ(device->SetRenderTarget(display->GetBackBuffer()), GfxResult::Ok);
    EXPECT_EQ(device->GetRenderTarget(), nullptr);
    // Going back to the back buffer also restores its full 800x600 viewport.
    EXPECT_EQ(device->GetViewport(), (GfxViewport{0, 0, 800, 600, 0, 1}));

    // A lost target is refused; a destroyed one gives the back buffer back.
    GfxInjectLoseSurfaces();
    // After surfaces are lost, binding one reports SurfaceLost. The test restores both the target
    // and the back buffer before the target is accepted again.
    EXPECT_EQ(device->SetRenderTarget(target.get()), GfxResult::SurfaceLost);
    ASSERT_EQ(target->Restore(), GfxResult::Ok);
    ASSERT_EQ(display->GetBackBuffer()->Restore(), GfxResult::Ok);
    ASSERT_EQ(device->SetRenderTarget(target.get()), GfxResult::Ok);
    target.reset();
    // Destroying the bound target unbinds it and restores the back-buffer viewport. The following
    // Clear then lands in the back buffer at (0, 0).
    EXPECT_EQ(device->GetRenderTarget(), nullptr);
    EXPECT_EQ(device->GetViewport(), (GfxViewport{0, 0, 800, 600, 0, 1}));
    EXPECT_EQ(device->Clear(GfxClear::Target, 0xFF102030, 1.0f), GfxResult::Ok);
    ASSERT_EQ(display->ReadBack({0, 0, 1, 1}, &px), GfxResult::Ok);
    EXPECT_EQ(px[0], 0xFF102030u);
}

// PixelFormat reports the depth that was requested for the back buffer and for surfaces, while the
// masks still describe 8 bits per channel.
TEST_F(GfxRecording, PixelFormatsTellTheDepthAskedFor)
{
    EXPECT_EQ(display->GetBackBuffer()->PixelFormat().bitCount, 32u);
    auto low = GfxCreateRecordingDisplay();
    ASSERT_EQ(low->Create(nullptr, {64, 64, 16, false}), GfxResult::Ok);
    EXPECT_EQ(low->GetBackBuffer()->PixelFormat().bitCount, 16u);
    GfxSurfaceDesc d = Desc(8, 8, false);
    d.depth = 16;
    std::unique_ptr<GfxSurface> s;
    ASSERT_EQ(low->CreateSurface(d, &s), GfxResult::Ok);
    EXPECT_EQ(s->PixelFormat().bitCount, 16u);
    EXPECT_EQ(s->PixelFormat().redMask, 0x00FF0000u);   // stored at 32 bits all the same
}

// Light indices 0..7 are accepted and 8 is refused. GetLight on an index never set or enabled is
// refused.
TEST_F(GfxRecording, LightsAndMaterial)
{
    GfxLight l;
    EXPECT_EQ(device->GetLight(0, &l), GfxResult::InvalidArg);   // never set
    // Enabling an unset light enables the default one.
    EXPECT_EQ(device->LightEnable(2, true), GfxResult::Ok);
    EXPECT_TRUE(device->IsLightEnabled(2));
    ASSERT_EQ(device->GetLight(2, &l), GfxResult::Ok);
    EXPECT_EQ(l, GfxDefaultLight());
    EXPECT_EQ(l.type, GfxLightType::Directional);
    EXPECT_EQ(l.direction, (GfxVector{0, 0, 1}));

    GfxLight spot;
    spot.type = GfxLightType::Spot;
    spot.diffuse = {1, 0.5f, 0.25f, 1};
    spot.position = {1, 2, 3};
    spot.phi = 1.0f;
    // SetLight stores the light unchanged but does not enable it.
    EXPECT_EQ(device->SetLight(7, spot), GfxResult::Ok);
    ASSERT_EQ(device->GetLight(7, &l), GfxResult::Ok);
    EXPECT_EQ(l, spot);
    EXPECT_FALSE(device->IsLightEnabled(7));
    EXPECT_EQ(device->SetLight(8, spot), GfxResult::InvalidArg);
    EXPECT_EQ(device->LightEnable(8, true), GfxResult::InvalidArg);
    // Type 0 is not a known light type, so SetLight refuses it.
    spot.type = 0;
    EXPECT_EQ(device->SetLight(1, spot), GfxResult::InvalidArg);

    GfxMaterial m;
    m.diffuse = {1, 1, 1, 1};
    m.power = 5;
    EXPECT_EQ(device->SetMaterial(m), GfxResult::Ok);
    EXPECT_EQ(device->GetMaterial(), m);
}

// A texture must be an ordinary surface of this display. Surfaces from another display and the
// back buffer are refused, while unbinding with null is accepted even on stage 1.
TEST_F(GfxRecording, TexturesMustBeThisDisplaysAndAreUnboundWhenDestroyed)
{
    auto other = GfxCreateRecordingDisplay();
    ASSERT_EQ(other->Create(nullptr, {64, 64, 32, false}), GfxResult::Ok);
    GfxSurfaceDesc d;
    d.width = d.height = 8;
    std::unique_ptr<GfxSurface> foreign;
    ASSERT_EQ(other->CreateSurface(d, &foreign), GfxResult::Ok);
    EXPECT_EQ(device->SetTexture(0, foreign.get()), GfxResult::InvalidArg);
    EXPECT_EQ(device->SetTexture(0, display->GetBackBuffer()), GfxResult::InvalidArg);
    EXPECT_EQ(device->SetTexture(1, nullptr), GfxResult::Ok);

    auto tex = Make(8, 8);
    ASSERT_EQ(device->SetTexture(0, tex.get()), GfxResult::Ok);
    EXPECT_EQ(device->GetTexture(), tex.get());
    // Destroying the bound surface clears the binding, so GetTexture never returns a pointer to a
    // freed surface.
    tex.reset();
    EXPECT_EQ(device->GetTexture(), nullptr);
}

// Upload takes a source pitch in pixels. With pitch 5 and width 4, the fifth 0xDEAD column of each
// row is skipped.
TEST_F(GfxRecording, UploadAndLockRoundTrip)
{
    auto s = Make(4, 3);
    const uint32_t pixels[] = {
        0x11000001, 0x22000002, 0x33000003, 0x44000004, 0xDEAD,
        0x55000005, 0x66000006, 0x77000007, 0x88000008, 0xDEAD,
        0x99000009, 0xAA00000A, 0xBB00000B, 0xCC00000C, 0xDEAD,
    };
    ASSERT_EQ(s->Upload(pixels, 5, 4, 3), GfxResult::Ok);   // rows 5 pixels apart
    GfxLocked lk;
    ASSERT_EQ(s->Lock(nullptr, GfxLock::ReadWrite, &lk), GfxResult::Ok);
    // Stored rows are packed at the surface width, so pitch is 4 and (3, 2) is index 2·4+3.
    EXPECT_EQ(lk.pitch, 4u);
    EXPECT_EQ(lk.pixels[0], 0x11000001u);
    EXPECT_EQ(lk.pixels[2 * 4 + 3], 0xCC00000Cu);
    // Written through a read-write lock, so (1, 1) keeps this value after Unlock.
    lk.pixels[1 * 4 + 1] = 0x12345678;
    // Only one lock at a time. Fill and a second Unlock also fail until the state is consistent
    // again.
    EXPECT_EQ(s->Lock(nullptr, 0, &lk), GfxResult::Failed);     // already locked
    EXPECT_EQ(s->Fill(nullptr, 0), GfxResult::Failed);          // busy while locked
    ASSERT_EQ(s->Unlock(), GfxResult::Ok);
    EXPECT_EQ(s->Unlock(), GfxResult::Failed);

    // A rectangle lock points at its corner and keeps the surface's pitch.
    GfxRect r{1, 1, 3, 3};
    // For the rectangle starting at (1, 1), pixels[0] is (1, 1) and pixels[4+1] is (2, 2), which
    // is 0xBB00000B.
    ASSERT_EQ(s->Lock(&r, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    EXPECT_EQ(lk.pitch, 4u);
    EXPECT_EQ(lk.pixels[0], 0x12345678u);
    EXPECT_EQ(lk.pixels[4 + 1], 0xBB00000Bu);
    lk.pixels[0] = 0;                                           // read-only: not written back
    ASSERT_EQ(s->Unlock(), GfxResult::Ok);
    std::vector<uint32_t> out(12);
    ASSERT_EQ(s->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    // Index 5 is (1, 1) again, and the earlier read-only write of 0 is not there.
    EXPECT_EQ(lk.pixels[5], 0x12345678u);
    s->Unlock();

    GfxRect outside{3, 0, 5, 1};
    // Right edge 5 is past width 4.
    EXPECT_EQ(s->Lock(&outside, 0, &lk), GfxResult::InvalidArg);
    EXPECT_EQ(s->Upload(nullptr, 4, 4, 3), GfxResult::InvalidPointer);
    // A source pitch of 3 is narrower than the width of 4, so the upload is refused.
    EXPECT_EQ(s->Upload(pixels, 3, 4, 3), GfxResult::InvalidArg);
}

// A surface made without alpha reports no alpha mask and reads back alpha 0xFF on every pixel.
// This holds after Upload and after Fill with 0 alike, so 0x01010101 at index 3 becomes 0xFF000000
// once filled.
TEST_F(GfxRecording, SurfacesWithoutAlphaReadOpaque)
{
    auto s = Make(2, 2, false);
    EXPECT_FALSE(s->HasAlpha());
    EXPECT_EQ(s->PixelFormat().alphaMask, 0u);
    const uint32_t pixels[] = {0x00112233, 0x7F445566, 0x00000000, 0x01010101};
    ASSERT_EQ(s->Upload(pixels, 2, 2, 2), GfxResult::Ok);
    GfxLocked lk;
    ASSERT_EQ(s->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    EXPECT_EQ(lk.pixels[0], 0xFF112233u);
    EXPECT_EQ(lk.pixels[1], 0xFF445566u);
    EXPECT_EQ(lk.pixels[2], 0xFF000000u);
    s->Unlock();
    ASSERT_EQ(s->Fill(nullptr, 0), GfxResult::Ok);
    ASSERT_EQ(s->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    EXPECT_EQ(lk.pixels[3], 0xFF000000u);
    s->Unlock();
    // The display format reports no alpha mask.
    EXPECT_EQ(display->GetPixelFormat().alphaMask, 0u);
}

// Rectangles are half-open. {2, 3, 5, 4} covers columns 2..4 of row 3, three pixels. A right edge
// of 9 on an 8-wide surface, or zero width, is refused.
TEST_F(GfxRecording, FillAndBlitRectangles)
{
    auto a = Make(8, 8);
    auto b = Make(8, 8);
    ASSERT_EQ(a->Fill(nullptr, 0), GfxResult::Ok);
    GfxRect r{2, 3, 5, 4};
    ASSERT_EQ(a->Fill(&r, 0x80FF00FF), GfxResult::Ok);
    GfxRect bad{2, 3, 9, 4};
    EXPECT_EQ(a->Fill(&bad, 0), GfxResult::InvalidArg);
    GfxRect empty{2, 3, 2, 4};
    EXPECT_EQ(a->Fill(&empty, 0), GfxResult::InvalidArg);

    ASSERT_EQ(b->Fill(nullptr, 0xFF000000), GfxResult::Ok);
    // BltFast places the 3×1 source at (0, 0) of b. Index 3 and row 1 (index 8) keep b's fill.
    ASSERT_EQ(b->BltFast(0, 0, a.get(), &r), GfxResult::Ok);   // 3x1 to the corner
    GfxLocked lk;
    ASSERT_EQ(b->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    EXPECT_EQ(lk.pixels[0], 0x80FF00FFu);
    EXPECT_EQ(lk.pixels[2], 0x80FF00FFu);
    EXPECT_EQ(lk.pixels[3], 0xFF000000u);
    EXPECT_EQ(lk.pixels[8], 0xFF000000u);
    b->Unlock();

    // Overlapping copy within one surface reads the source before writing.
    const uint32_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(b->Upload(row, 8, 8, 1), GfxResult::Ok);
    GfxRect src{0, 0, 6, 1};
    // Copying columns 0..5 onto 2..7 of the same row gives 1,2,1,2,3,4,5,6. A left-to-right copy
    // that read after writing would repeat 1,2 across the row.
    ASSERT_EQ(b->BltFast(2, 0, b.get(), &src), GfxResult::Ok);
    ASSERT_EQ(b->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    const uint32_t expected[8] = {1, 2, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::vector<uint32_t>(lk.pixels, lk.pixels + 8), std::vector<uint32_t>(expected, expected + 8));
    b->Unlock();

    // Stretching a flat colour keeps it; rectangles outside fail.
    GfxRect whole{0, 0, 8, 8};
    GfxRect corner{0, 0, 2, 2};
    ASSERT_EQ(a->Fill(&corner, 0xFF204060), GfxResult::Ok);
    // The 2×2 source is flat, so linear stretching to 8×8 gives the same colour everywhere,
    // including the far corner (7, 7).
    ASSERT_EQ(b->Blt(&whole, a.get(), &corner), GfxResult::Ok);
    ASSERT_EQ(b->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    EXPECT_EQ(lk.pixels[7 * 8 + 7], 0xFF204060u);
    EXPECT_EQ(lk.pixels[3 * 8 + 4], 0xFF204060u);
    b->Unlock();
    GfxRect beyond{4, 4, 9, 9};
    EXPECT_EQ(b->Blt(&beyond, a.get(), nullptr), GfxResult::InvalidArg);
    // A null source gives InvalidPointer before any rectangle is checked.
    EXPECT_EQ(b->Blt(nullptr, nullptr, nullptr), GfxResult::InvalidPointer);

    // The back buffer takes a texture but keeps alpha 255.
    GfxSurface* back = display->GetBackBuffer();
    // The source alpha 0x80 reads back from the back buffer as 0xFF.
    ASSERT_EQ(back->BltFast(10, 10, a.get(), &r), GfxResult::Ok);
    std::vector<uint32_t> px;
    ASSERT_EQ(display->ReadBack({10, 10, 13, 11}, &px), GfxResult::Ok);
    EXPECT_EQ(px[0], 0xFFFF00FFu);
}

// Each destination centre maps to source position (i + 0.5)·2/4 − 0.5, clamped at the edges. i = 0
// gives −0.25, clamped to black. i = 1 gives 0.25, so 0.25·255 = 63.75 rounds to 0x40. i = 2 gives
// 191.25, rounding to 0xBF. i = 3 gives 1.25, clamped to white.
TEST_F(GfxRecording, StretchBlitFiltersLinearly)
{
    auto a = Make(2, 1);
    auto b = Make(4, 1);
    const uint32_t two[] = {0xFF000000, 0xFFFFFFFF};
    ASSERT_EQ(a->Upload(two, 2, 2, 1), GfxResult::Ok);
    ASSERT_EQ(b->Blt(nullptr, a.get(), nullptr), GfxResult::Ok);
    GfxLocked lk;
    ASSERT_EQ(b->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    // Centres at 0.25/0.75 of a texel from the edges: 0, 1/4, 3/4, 1.
    EXPECT_EQ(lk.pixels[0], 0xFF000000u);
    EXPECT_EQ(lk.pixels[1], 0xFF404040u);
    EXPECT_EQ(lk.pixels[2], 0xFFBFBFBFu);
    EXPECT_EQ(lk.pixels[3], 0xFFFFFFFFu);
    b->Unlock();
}

// A surface may outlive its display. Its operations then report NotCreated, and destroying it must
// still work.
TEST_F(GfxRecording, SurfaceOutlivingItsDisplayAnswersNotCreated)
{
    auto s = Make(4, 4);
    display.reset();
    // device points into the destroyed display, so it is cleared to keep it from being used later
    // in the test.
    device = nullptr;
    GfxLocked lk;
    EXPECT_EQ(s->Lock(nullptr, 0, &lk), GfxResult::NotCreated);
    EXPECT_EQ(s->Fill(nullptr, 0), GfxResult::NotCreated);
    EXPECT_EQ(s->Restore(), GfxResult::NotCreated);
    s.reset();   // no crash
}

// Release drops the device and the back buffer but not surfaces, which stay usable. Create can
// then bring the display back with a new mode.
TEST_F(GfxRecording, ReleaseDropsTheDeviceButKeepsSurfaces)
{
    auto s = Make(4, 4);
    display->Release();
    EXPECT_FALSE(display->IsCreated());
    EXPECT_EQ(display->GetDevice(), nullptr);
    EXPECT_EQ(display->GetBackBuffer(), nullptr);
    EXPECT_EQ(display->Present(), GfxResult::NotCreated);
    EXPECT_EQ(display->CopyFrontToBack(), GfxResult::NotCreated);
    EXPECT_EQ(s->Fill(nullptr, 0x12345678), GfxResult::Ok);
    ASSERT_EQ(display->Create(nullptr, {640, 480, 32, true}), GfxResult::Ok);
    // The new device's default viewport follows the new 640-wide mode.
    EXPECT_EQ(display->GetDevice()->GetViewport().width, 640);
    EXPECT_TRUE(display->GetMode().fullScreen);
}

// The injected desktop makes full-screen Create letterbox 800x600 into 1280×1024 at scale 1.6 with
// 32-row bars. WindowToLogical subtracts the offset, divides by 1.6 and truncates. (1279, 991)
// gives 799.4 and 599.4, hence 799 and 599. (2, 35) gives 1.25 and 1.875, hence 1 and 1.
TEST_F(GfxRecording, FullScreenMapsTheMouseThroughTheLetterbox)
{
    GfxDesktop desk{-1, 1280, 1024};
    GfxInjectDesktop(&desk);
    ASSERT_EQ(display->Create(nullptr, {800, 600, 32, true}), GfxResult::Ok);
    EXPECT_EQ(display->GetPresentRect(), (GfxRect{0, 32, 1280, 992}));
    struct Case {
        int32_t wx, wy, x, y;
        bool inside;
    } cases[] = {
        {0, 32, 0, 0, true},
        {1279, 991, 799, 599, true},
        {640, 512, 400, 300, true},
        {1, 33, 0, 0, true},
        {2, 35, 1, 1, true},
        {640, 10, 400, 0, false},      // the bar above: clamped to the top row
        {640, 1000, 400, 599, false},
    };
    for (const Case& c : cases) {
        int32_t x = -1, y = -1;
        // Points in the bars return false but are still clamped to the nearest logical row, so
        // callers get a usable position.
        EXPECT_EQ(display->WindowToLogical(c.wx, c.wy, &x, &y), c.inside) << c.wx << "," << c.wy;
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // Back and forth lands on the same logical pixel.
    for (int32_t lx : {0, 1, 2, 399, 798, 799}) {
        int32_t wx, wy, x, y;
        // Using lx % 600 for y keeps y within the 600 rows while varying it with x.
        display->LogicalToWindow(lx, lx % 600, &wx, &wy);
        EXPECT_TRUE(display->WindowToLogical(wx, wy, &x, &y));
        EXPECT_EQ(x, lx);
        EXPECT_EQ(y, lx % 600);
    }
    // Windowed: the identity.
    ASSERT_EQ(display->Create(nullptr, {800, 600, 32, false}), GfxResult::Ok);
    int32_t x, y;
    EXPECT_TRUE(display->WindowToLogical(123, 456, &x, &y));
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
}

TEST_F(GfxRecording, PresentCountsAndCursorCalls)
{
    // PresentOnly before any Present shows nothing new and does not count. After a Present it is
    // logged, but PresentCount and the log's presents still read 1, so only Present is counted.
    EXPECT_EQ(display->PresentOnly(), GfxResult::Ok);   // nothing shown yet: no-op
    EXPECT_EQ(display->PresentCount(), 0u);
    EXPECT_EQ(display->Present(), GfxResult::Ok);
    EXPECT_EQ(display->PresentOnly(), GfxResult::Ok);
    EXPECT_EQ(display->PresentCount(), 1u);
    EXPECT_EQ(GfxRecordingLog().presents, 1u);
    EXPECT_TRUE(GfxRecordingLog().Has("PresentOnly"));
    auto img = Make(4, 4);
    EXPECT_EQ(display->SetCursorImage(img.get(), 2, 2, true), GfxResult::Ok);
    // The cursor call is logged with the image size, hot spot and "keyed" for the colour-key flag.
    EXPECT_TRUE(GfxRecordingLog().Has("SetCursorImage 4x4 hot 2,2 keyed"));
    EXPECT_TRUE(display->IsFlipDone());
    EXPECT_EQ(display->FlipToGdiSurface(), GfxResult::Ok);
    EXPECT_EQ(display->CopyFrontToBack(), GfxResult::Ok);
    std::vector<uint32_t> px;
    // Reading the front buffer is refused by the recording display, unlike ReadBack of the back
    // buffer.
    EXPECT_EQ(display->ReadFront({0, 0, 1, 1}, &px), GfxResult::Failed);
}

// A plain test with no fixture, so it clears the shared log itself. GfxSetBackend picks which
// display GfxCreateDisplay returns from then on.
TEST(GfxBackendChoice, CreateDisplayFollowsTheSelectedBackend)
{
    GfxRecordingLog().Clear();
    GfxSetBackend(GfxBackend::Recording);
    auto d = GfxCreateDisplay();
    EXPECT_EQ(d->GetIdentifier().renderer, "Recording device");
    GfxSetBackend(GfxBackend::Gl);
    EXPECT_EQ(GfxGetBackend(), GfxBackend::Gl);
    // The GL display cannot be made on a window without an SDL window.
    auto gl = GfxCreateDisplay();
    // With no window, the GL display's Create fails and leaves it not created.
    EXPECT_EQ(gl->Create(nullptr, {800, 600, 32, false}), GfxResult::Failed);
    EXPECT_FALSE(gl->IsCreated());
}

} // namespace
