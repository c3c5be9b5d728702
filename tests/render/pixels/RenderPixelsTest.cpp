// The renderer on the GL device under Xvfb: what lands in the 800x600 back
// buffer, read back pixel by pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "os/gfx/GfxDisplay.h"
#include "os/gfx/GfxInject.h"
#include "os/gfx/GfxMessageBox.h"
#include "os/window/Window.h"
#include "render/GfxRenderDevice.h"
#include "render/Renderer.h"
#include "render/VertexList.h"
#include "support/Patience.h"

namespace {

// The largest difference over the blue, green and red bytes at shifts 0, 8 and 16; alpha is
// ignored.
int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

// An ARGB value with alpha forced to 0xFF, for comparing with whole read-back pixels.
uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class RenderPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        GfxInjectReset();
        GfxSetMessageBoxMode(GfxBoxMode::LogOnly);
        ASSERT_TRUE(OsInitVideo()) << SDL_GetError();
        OsWindowParams p;
        p.title = "Render";
        p.width = 800;
        p.height = 600;
        mWindow = OsCreateWindow(p);
        ASSERT_NE(mWindow, nullptr) << SDL_GetError();
        OsShowWindow(mWindow, OsShow::Show);
        mDisplay = GfxCreateGlDisplay();
        // 32-bit colour, windowed; the full-screen test creates it again with the last field true.
        ASSERT_EQ(mDisplay->Create(mWindow, {800, 600, 32, false}), GfxResult::Ok);
        mDisplay->SetSwapInterval(0);
        mHost = std::make_unique<TGfxFrameHost>(mDisplay.get());
        // Shutdown comes before Get, so the renderer used here is given this test's device.
        TRenderer::Shutdown();
        mRenderer = TRenderer::Get();
        auto device = std::make_unique<TGfxRenderDevice>(mHost.get());
        // Kept before the device is moved into the renderer, which owns it from here on; it is
        // used only until TearDown's Shutdown.
        mDevice = device.get();
        mRenderer->SetDevice(std::move(device));
        // A clip of the whole 800x600 buffer, inside which the tests' own clips are pushed.
        mRenderer->PushClipRect(TRect(0, 0, 800, 600));
        Clear();
    }

    void TearDown() override
    {
        // The renderer goes first because its device was built on mHost, then the host, then the
        // display it was made from.
        TRenderer::Shutdown();
        mHost.reset();
        mDisplay.reset();
        if (OsIsWindow(mWindow))
            OsDestroyWindow(mWindow);
        // Video stays up until the process ends: shutting it down unloads the
        // GL driver, whose allocations would then show as leaks of no module.
        GfxInjectReset();
    }

    // The whole back buffer black (a colour fill outside a frame).
    void Clear()
    {
        const float black[4] = {0, 0, 0, 1};
        mRenderer->FillRect(TRect(0, 0, 800, 600), black);
    }

    uint32_t Pixel(int32_t x, int32_t y)
    {
        std::vector<uint32_t> px;
        EXPECT_EQ(mDisplay->ReadBack({x, y, x + 1, y + 1}, &px), GfxResult::Ok);
        // 0 when nothing came back; the EXPECT above has already recorded the failure.
        return px.empty() ? 0 : px[0];
    }

    std::vector<uint32_t> Screen()
    {
        std::vector<uint32_t> px;
        // Row-major 800 × 600 pixels, indexed y * 800 + x by the callers.
        EXPECT_EQ(mDisplay->ReadBack({0, 0, 800, 600}, &px), GfxResult::Ok);
        return px;
    }

    // Bounding box of the pixels that are not black.
    TRect Covered()
    {
        std::vector<uint32_t> px = Screen();
        // Starts inverted so the first lit pixel sets all four edges; right and bottom end one
        // past the last lit pixel.
        TRect box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        for (int32_t y = 0; y < 600; ++y) {
            for (int32_t x = 0; x < 800; ++x) {
                // Only the colour bytes decide, so black with any alpha counts as empty.
                if ((px[size_t(y) * 800 + x] & 0xFFFFFF) == 0)
                    continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
        // With no lit pixel at all, an empty TRect instead of the inverted box.
        return box.left == INT32_MAX ? TRect() : box;
    }

    // Every pixel of rect has colour.
    int CountOf(const TRect& rect, uint32_t colour)
    {
        std::vector<uint32_t> px = Screen();
        int n = 0;
        // Compares all 32 bits, alpha included, so colour should be built with Rgb.
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x)
                n += px[size_t(y) * 800 + x] == colour;
        return n;
    }

    // A pre-lit quad in the 2D pass's coordinates.
    void Quad2d(float l, float t, float r, float b, uint32_t argb, float u0 = 0, float v0 = 0, float u1 = 1,
                float v1 = 1)
    {
        TLitVertex v[4];
        // Corners go clockwise from the top left for the fan, and the texture corners match, so
        // (u0, v0) lands at (l, t).
        const float xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].z = 0.1f;
            v[i].diffuse = TColor(argb);
            v[i].specular = TColor(0xFF000000u);
            v[i].u = us[i];
            v[i].v = vs[i];
        }
        mRenderer->DrawVertices(kPrimitiveTriangleFan, TVertexList(kVertexSprite, v, 4));
    }

    // The scene compared between window and full screen.
    void DrawScene()
    {
        // Cleared before BeginDraw, as a fill outside a frame, so both displays start from the
        // same black.
        Clear();
        ASSERT_TRUE(mRenderer->BeginDraw(false));
        ASSERT_TRUE(mRenderer->Begin2d());
        const float red[4] = {1, 0, 0, 1};
        mRenderer->FillRect(TRect(10, 20, 30, 25), red);
        mRenderer->SetBlendMode(kBlendAdditive);
        // Half-alpha green, added over the black.
        Quad2d(100, 100, 300, 200, 0x8000FF00u);
        mRenderer->PushClipRect(TRect(400, 300, 500, 400));
        // The quad spans 350..450 × 250..350, but the clip keeps only 400..450 × 300..350.
        Quad2d(350, 250, 450, 350, 0xFF0000FFu);
        mRenderer->PopClipRect();
        mRenderer->End2d();
        DrawLitQuad(0.0f);
        mRenderer->EndDraw(true);
    }

    // A unit quad facing the camera at z = 5 in a 3D pass, lit by a white
    // directional light turned by angle from the view direction.
    void DrawLitQuad(float angle)
    {
        ASSERT_TRUE(mRenderer->Begin3d());
        TMat4 identity;
        mRenderer->SetWorldTransform(identity);
        mRenderer->SetViewTransform(identity);
        // Near 0.1 and far 1000 with a quarter-pi field of view keep the quad at z = 5 in view.
        mRenderer->SetPerspective(0.1f, 1000.0f, float(M_PI) / 4, 0.0f);
        const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
        mDevice->SetAmbient(ambient);
        TMaterial material;
        material.diffuse = {1.0f, 0.5f, 0.25f, 1};
        // A white ambient material, so the 0.2 ambient adds 0.2 to each channel.
        material.ambient = {1, 1, 1, 1};
        material.specular = {0, 0, 0, 1};
        material.emissive = {0, 0, 0, 1};
        material.power = 1;
        mRenderer->SetMaterial(material);
        TLight light;
        light.kind = kLightDirectional;
        light.diffuse = {1, 1, 1, 1};
        // The direction turns in the x-z plane: angle 0 lies along +z, and pi/3 gives a cosine of
        // 0.5 against the quad's normal axis.
        light.direction[0] = std::sin(angle);
        light.direction[1] = 0;
        light.direction[2] = std::cos(angle);
        mRenderer->SetLight(0, &light);
        TMeshVertex v[4];
        const float xs[4] = {-1, 1, 1, -1}, ys[4] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].z = 5;
            // Normals point back toward the camera along -z.
            v[i].nz = -1;
        }
        // Triangles 0-1-2 and 0-2-3 split the quad along one diagonal.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mRenderer->DrawIndexedVertices(kPrimitiveTriangleList, TVertexList(kVertexMesh, v, 4), indices, 6);
        // The light is cleared so later passes do not keep it.
        mRenderer->SetLight(0, nullptr);
        mRenderer->End3d();
    }

    OsWindow mWindow = nullptr;
    std::unique_ptr<GfxDisplay> mDisplay;
    std::unique_ptr<TGfxFrameHost> mHost;
    TRenderer* mRenderer = nullptr;
    TGfxRenderDevice* mDevice = nullptr;
};

TEST_F(RenderPixels, FilledRectanglesLandOnTheExactPixels)
{
    const uint32_t red = Rgb(255, 0, 0);
    const float colour[4] = {1, 0, 0, 1};
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    mRenderer->FillRect(TRect(10, 20, 30, 25), colour);
    mRenderer->End2d();
    mRenderer->EndDraw(true);
    EXPECT_EQ(Covered(), TRect(10, 20, 30, 25));
    // 20 × 5 = 100 pixels, and Covered shows nothing lit outside them.
    EXPECT_EQ(CountOf(TRect(10, 20, 30, 25), red), 20 * 5);

    // Relative to a viewport at (100, 50), cut at its edges.
    Clear();
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    // Fills are placed relative to the viewport: (0, 0, 10, 10) lands on 100..110 × 50..60, and
    // (95, 45, 150, 80) is cut to 195..200 × 95..100, which is 25 pixels.
    mRenderer->PushViewport(TRect(100, 50, 200, 100));
    ASSERT_TRUE(mRenderer->Begin2d());
    mRenderer->FillRect(TRect(0, 0, 10, 10), colour);
    mRenderer->FillRect(TRect(95, 45, 150, 80), colour);
    mRenderer->End2d();
    mRenderer->PopViewport();
    mRenderer->EndDraw(true);
    EXPECT_EQ(CountOf(TRect(100, 50, 110, 60), red), 100);
    EXPECT_EQ(CountOf(TRect(195, 95, 200, 100), red), 25);
    EXPECT_EQ(Covered(), TRect(100, 50, 200, 100));
    // Right and bottom edges are exclusive, so (110, 60) and (200, 100) stay black.
    EXPECT_EQ(Pixel(110, 60), Rgb(0, 0, 0));
    EXPECT_EQ(Pixel(200, 100), Rgb(0, 0, 0));

    // Outside a 2D pass (window borders) the fill lands the same way.
    Clear();
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->PushViewport(TRect(300, 200, 400, 300));
    // Outside Begin2d the viewport still shifts the fill: (1, 2, 4, 6) lands at (301, 202, 304,
    // 206).
    mRenderer->FillRect(TRect(1, 2, 4, 6), colour);
    mRenderer->PopViewport();
    mRenderer->EndDraw(true);
    EXPECT_EQ(Covered(), TRect(301, 202, 304, 206));
}

TEST_F(RenderPixels, TexelsLandOnPixelsWithTheDefaultOffset)
{
    // A 4x4 texture of distinct colours drawn 1:1 with point filtering.
    std::vector<uint32_t> texels(16);
    // Red rises and green falls with i while blue stays 0x40, so every texel differs and a shift
    // by one texel would show.
    for (uint32_t i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | (i * 16 + 15) << 16 | (255 - i * 16) << 8 | 0x40;
    GfxSurfaceDesc desc;
    desc.width = 4;
    desc.height = 4;
    desc.alpha = true;
    std::unique_ptr<GfxSurface> surface;
    ASSERT_EQ(mDisplay->CreateSurface(desc, &surface), GfxResult::Ok);
    ASSERT_EQ(surface->Upload(texels.data(), 4, 4, 4), GfxResult::Ok);
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    mRenderer->SetTextureFilter(0);
    mDevice->SetSurface(surface.get());
    // An opaque white vertex colour lets the texels through unchanged; a 4 × 4 quad maps one texel
    // to each pixel.
    Quad2d(200, 100, 204, 104, 0xFFFFFFFFu);
    mRenderer->End2d();
    mRenderer->EndDraw(true);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(200 + x, 100 + y), texels[size_t(y) * 4 + x]) << x << "," << y;
    EXPECT_EQ(Covered(), TRect(200, 100, 204, 104));
}

TEST_F(RenderPixels, BlendModesGiveTheExpectedColours)
{
    // Destination (200, 100, 50); source (100, 200, 0) at alpha 128.
    struct Row {
        int32_t mode;
        int r, g, b;
    };
    // The source 0x8064C800 is alpha 128 over (100, 200, 0). Normal: 200 + (100 - 200) × 128/255 ≈
    // 150. Additive adds the source times its alpha: 200 + 50 = 250. Darken scales the destination
    // by one minus the source colour, without alpha: 200 × (1 - 100/255) ≈ 122, 100 × (1 -
    // 200/255) ≈ 22, and blue 50 unchanged.
    const Row rows[] = {
        {kBlendNormal, 150, 150, 25},
        {kBlendOpaque, 100, 200, 0},
        {kBlendAdditive, 250, 200, 50},
        {kBlendDarken, 122, 22, 50},
    };
    const float dest[4] = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1};
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    for (int i = 0; i < 4; ++i) {
        float x = float(100 * i);
        // Each mode gets its own 50-pixel square, 100 pixels apart, which is filled with the
        // destination colour first.
        mRenderer->FillRect(TRect(int32_t(x), 0, int32_t(x) + 50, 50), dest);
        mRenderer->SetBlendMode(rows[i].mode);
        Quad2d(x, 0, x + 50, 50, 0x8064C800u);
    }
    mRenderer->End2d();
    mRenderer->EndDraw(true);
    for (int i = 0; i < 4; ++i) {
        const Row& row = rows[i];
        // The centre of the square, away from its edges.
        uint32_t got = Pixel(100 * i + 25, 25);
        EXPECT_LE(Distance(got, Rgb(row.r, row.g, row.b)), 2)
            << "mode " << row.mode << " got " << std::hex << got;
    }
}

TEST_F(RenderPixels, AClipRectangleClipsFillsAndQuads)
{
    const float white[4] = {1, 1, 1, 1};
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    // A whole-screen fill clipped to 100..200 leaves exactly 100 × 100 white pixels.
    mRenderer->PushClipRect(TRect(100, 100, 200, 200));
    mRenderer->FillRect(TRect(0, 0, 800, 600), white);
    mRenderer->PopClipRect();
    mRenderer->End2d();
    mRenderer->EndDraw(true);
    EXPECT_EQ(Covered(), TRect(100, 100, 200, 200));
    EXPECT_EQ(CountOf(TRect(100, 100, 200, 200), Rgb(255, 255, 255)), 100 * 100);

    // A quad across the clip's corner keeps its place: only the part inside shows.
    Clear();
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin2d());
    mRenderer->PushClipRect(TRect(100, 100, 200, 200));
    Quad2d(150, 170, 260, 260, 0xFF00FF00u);
    mRenderer->PopClipRect();
    mRenderer->End2d();
    mRenderer->EndDraw(true);
    // Left and top come from the quad, right and bottom from the clip.
    EXPECT_EQ(Covered(), TRect(150, 170, 200, 200));
}

TEST_F(RenderPixels, TwoDQuadsStillDrawAfterAThreeDPassMovedTheNearPlane)
{
    // The 2D projection takes the last perspective's near and far planes,
    // which leave z 0 in front of the near plane; 2D passes draw with
    // clipping off, so the quad shows all the same.
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    ASSERT_TRUE(mRenderer->Begin3d());
    mRenderer->SetPerspective(1.0f, 32.0f, 0.7f, 0.0f);
    mRenderer->End3d();
    ASSERT_TRUE(mRenderer->Begin2d());
    Quad2d(100, 100, 200, 150, 0xFF00FF00u);
    mRenderer->End2d();
    mRenderer->EndDraw(true);
    // Every pixel of the quad is drawn, not just part of it.
    EXPECT_EQ(Covered(), TRect(100, 100, 200, 150));
    EXPECT_EQ(Pixel(150, 125), Rgb(0, 255, 0));
}

TEST_F(RenderPixels, ALitQuadIsLit)
{
    // Ambient 0.2 on a white ambient material, diffuse (1, 0.5, 0.25) under
    // a white light: head on N.L = 1, at 60 degrees N.L = 0.5.
    struct Row {
        float angle;
        float r, g, b;
    };
    // Head on, red is 0.2 + 1 = 1.2, read as 1, green 0.2 + 0.5 = 0.7 and blue 0.2 + 0.25 = 0.45;
    // at 60 degrees, 0.2 + 0.5 × (1, 0.5, 0.25) gives (0.7, 0.45, 0.325).
    const Row rows[] = {{0.0f, 1.0f, 0.7f, 0.45f}, {float(M_PI) / 3, 0.7f, 0.45f, 0.325f}};
    for (const Row& row : rows) {
        // Each angle starts from black.
        Clear();
        ASSERT_TRUE(mRenderer->BeginDraw(false));
        DrawLitQuad(row.angle);
        mRenderer->EndDraw(true);
        uint32_t want = Rgb(int(std::lround(row.r * 255)), int(std::lround(row.g * 255)),
                            int(std::lround(row.b * 255)));
        // The centre of the screen, which the quad at z = 5 covers.
        uint32_t got = Pixel(400, 300);
        EXPECT_LE(Distance(got, want), 3) << "angle " << row.angle << " got " << std::hex << got;
    }
    // The quad covers the middle of the screen only.
    EXPECT_EQ(Pixel(10, 10), Rgb(0, 0, 0));
}

TEST_F(RenderPixels, WindowAndFullScreenGiveTheSamePicture)
{
    DrawScene();
    std::vector<uint32_t> windowed = Screen();
    // (15, 22) lies inside the red fill at 10..30 × 20..25, which shows the scene was drawn.
    EXPECT_EQ(windowed[size_t(22) * 800 + 15], Rgb(255, 0, 0));

    // The same display is created again on the same window, now with the full-screen flag.
    ASSERT_EQ(mDisplay->Create(mWindow, {800, 600, 32, true}), GfxResult::Ok);
    // The X server answers the mode change in its own time: SDL's events
    // until the window fills the screen.
    ASSERT_TRUE(WaitUntil(
        [&] {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            int32_t w = 0, h = 0;
            // 1280 × 1024 is the screen size the window is expected to grow to.
            return mDisplay->GetWindowSize(&w, &h) && w == 1280 && h == 1024;
        },
        std::chrono::seconds(1)));
    DrawScene();
    std::vector<uint32_t> full = Screen();
    // The read-back is still the 800 × 600 asked for, so the two pictures compare pixel by pixel.
    ASSERT_EQ(full.size(), windowed.size());
    size_t differ = 0;
    for (size_t i = 0; i < full.size(); ++i)
        differ += full[i] != windowed[i];
    EXPECT_EQ(differ, 0u);
    // And back to the window.
    ASSERT_EQ(mDisplay->Create(mWindow, {800, 600, 32, false}), GfxResult::Ok);
    DrawScene();
    // Going back to the window reproduces the first picture exactly.
    EXPECT_EQ(Screen(), windowed);
}

} // namespace
