// Surfaces, read-back and presentation of the GL display under Xvfb.
#include "GfxPixelSupport.h"

namespace {

TEST_F(GfxPixels, CapsAndIdentifier)
{
    GfxCaps caps = display->GetCaps();
    EXPECT_GE(caps.maxTextureWidth, 1024u);
    EXPECT_GE(caps.maxTextureHeight, 1024u);
    EXPECT_TRUE(caps.hardware);   // a software GL renderer is accepted
    EXPECT_FALSE(caps.squareOnly);
    GfxIdentifier id = display->GetIdentifier();
    EXPECT_FALSE(id.vendor.empty());
    EXPECT_FALSE(id.renderer.empty());
    EXPECT_FALSE(id.version.empty());
    GfxDesktop desk = display->GetDesktop();
    // Under Xvfb the desktop must report 1280 by 1024, with -1 in the first field.
    EXPECT_EQ(desk, (GfxDesktop{-1, 1280, 1024}));
    GfxSurfaceDesc d;
    // A width one past the limit, with a small height, makes CreateSurface refuse the size instead
    // of clamping it.
    d.width = caps.maxTextureWidth + 1;
    d.height = 4;
    std::unique_ptr<GfxSurface> s;
    EXPECT_EQ(display->CreateSurface(d, &s), GfxResult::InvalidArg);
}

TEST_F(GfxPixels, ReadBackRectanglesAreInBackBufferCoordinates)
{
    GfxSurface* back = display->GetBackBuffer();
    GfxRect a{10, 20, 13, 22};
    // The fill's alpha is 0, yet the pixels read back as 0xFFFF0000: the back buffer keeps no
    // alpha.
    ASSERT_EQ(back->Fill(&a, 0x00FF0000), GfxResult::Ok);   // alpha of the fill is not kept
    GfxRect b{12, 21, 14, 23};
    ASSERT_EQ(back->Fill(&b, 0xFF00FF00), GfxResult::Ok);
    std::vector<uint32_t> px;
    ASSERT_EQ(display->ReadBack({10, 20, 14, 23}, &px), GfxResult::Ok);
    const uint32_t R = 0xFFFF0000, G = 0xFF00FF00, K = 0xFF000000;
    // Rectangles are {left, top, right, bottom} with right and bottom excluded. So a covers x
    // 10..12 and y 20..21, and b covers x 12..13 and y 21..22, drawn over a. Row 20 reads R R R K,
    // row 21 reads R R G G, and row 22 reads K K G G.
    const std::vector<uint32_t> expected = {R, R, R, K,
                                            R, R, G, G,
                                            K, K, G, G};
    EXPECT_EQ(px, expected);
    // Lock of the back buffer: the same rows, the surface's pitch.
    GfxLocked lk;
    GfxRect r{10, 20, 14, 23};
    ASSERT_EQ(back->Lock(&r, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    // The pitch counts pixels, not bytes, and equals the back buffer width. Index 0 is the lock's
    // corner (10,20), so 800+2 is (12,21) and 2*800+3 is (13,22).
    EXPECT_EQ(lk.pitch, 800u);
    EXPECT_EQ(lk.pixels[0], R);
    EXPECT_EQ(lk.pixels[800 + 2], G);
    EXPECT_EQ(lk.pixels[2 * 800 + 3], G);
    ASSERT_EQ(back->Unlock(), GfxResult::Ok);
    // Writing through a lock works on the back buffer too (alpha kept 255).
    GfxRect one{400, 300, 401, 301};
    ASSERT_EQ(back->Lock(&one, GfxLock::Discard, &lk), GfxResult::Ok);
    // A one-pixel Discard lock writes only (400,300): alpha 0 becomes 255 and the neighbour stays
    // black.
    lk.pixels[0] = 0x00ABCDEF;
    ASSERT_EQ(back->Unlock(), GfxResult::Ok);
    EXPECT_EQ(Pixel(400, 300), 0xFFABCDEFu);
    EXPECT_EQ(Pixel(401, 300), K);
}

TEST_F(GfxPixels, TextureSurfacesFillLockAndBlit)
{
    auto tex = Texture(8, 4, {});
    // New surfaces are transparent black.
    GfxLocked lk;
    // A null rectangle locks the whole surface, and pixels[3 * pitch + 7] is its last pixel,
    // (7,3).
    ASSERT_EQ(tex->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    EXPECT_EQ(lk.pixels[0], 0u);
    EXPECT_EQ(lk.pixels[3 * lk.pitch + 7], 0u);
    tex->Unlock();
    GfxRect r{1, 1, 3, 2};
    // The fill covers (1,1) and (2,1) only. A texture keeps the alpha of 0x80, unlike the back
    // buffer.
    ASSERT_EQ(tex->Fill(&r, 0x80123456), GfxResult::Ok);
    ASSERT_EQ(tex->Lock(nullptr, GfxLock::ReadWrite, &lk), GfxResult::Ok);
    EXPECT_EQ(lk.pixels[lk.pitch + 1], 0x80123456u);
    EXPECT_EQ(lk.pixels[lk.pitch + 3], 0u);
    lk.pixels[3 * lk.pitch] = 0xFF0000FF;
    ASSERT_EQ(tex->Unlock(), GfxResult::Ok);

    // Texture to back buffer, unstretched; alpha becomes 255 there.
    GfxSurface* back = display->GetBackBuffer();
    // Texel (1,1) lands at (101,201) and (0,3) at (100,203). The transparent (0,0) becomes opaque
    // black, so the copy does not blend.
    ASSERT_EQ(back->BltFast(100, 200, tex.get(), nullptr), GfxResult::Ok);
    EXPECT_EQ(Pixel(101, 201), 0xFF123456u);
    EXPECT_EQ(Pixel(100, 203), 0xFF0000FFu);
    EXPECT_EQ(Pixel(100, 200), 0xFF000000u);

    // Back buffer to texture (the end of a render-to-texture pass).
    back->Fill(nullptr, 0xFF00FF00);
    GfxRect area{0, 0, 8, 4};
    // A null destination rectangle fills the whole texture with the 8 by 4 green area of the back
    // buffer.
    ASSERT_EQ(tex->Blt(nullptr, back, &area), GfxResult::Ok);
    ASSERT_EQ(tex->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    EXPECT_EQ(lk.pixels[0], 0xFF00FF00u);
    EXPECT_EQ(lk.pixels[3 * lk.pitch + 7], 0xFF00FF00u);
    tex->Unlock();

    // Overlapping copy within one texture.
    const uint32_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Puts the values 1..8 into row 0.
    ASSERT_EQ(tex->Upload(row, 8, 8, 1), GfxResult::Ok);
    GfxRect src{0, 0, 6, 1};
    ASSERT_EQ(tex->BltFast(2, 0, tex.get(), &src), GfxResult::Ok);
    ASSERT_EQ(tex->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    // Columns 0..5 copied to x=2 must give 1,2,1,2,3,4,5,6. A copy that reread pixels it had just
    // written would repeat 1,2 across the row.
    const uint32_t want[8] = {1, 2, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::vector<uint32_t>(lk.pixels, lk.pixels + 8), std::vector<uint32_t>(want, want + 8));
    tex->Unlock();

    // A surface without alpha reads 255.
    auto opaque = Texture(2, 1, {0x00112233, 0x80445566}, false);
    ASSERT_EQ(opaque->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    EXPECT_EQ(lk.pixels[0], 0xFF112233u);
    EXPECT_EQ(lk.pixels[1], 0xFF445566u);
    opaque->Unlock();
}

TEST_F(GfxPixels, WindowedPresentShowsTheBackBufferAsIs)
{
    // Ends the scene left open on entry before the surfaces are filled and presented.
    ASSERT_EQ(device->EndScene(), GfxResult::Ok);
    GfxSurface* back = display->GetBackBuffer();
    GfxRect tl{0, 0, 10, 10}, br{790, 590, 800, 600};
    back->Fill(nullptr, 0xFF202020);
    back->Fill(&tl, 0xFFFF0000);
    back->Fill(&br, 0xFF0000FF);
    // Waits until the window really is 800 by 600, so the front buffer has the size being read.
    ASSERT_TRUE(PumpUntilSize(800, 600));
    ASSERT_EQ(display->Present(), GfxResult::Ok);
    // In a window the picture fills the whole client area unscaled.
    EXPECT_EQ(display->GetPresentRect(), (GfxRect{0, 0, 800, 600}));
    std::vector<uint32_t> front;
    ASSERT_EQ(display->ReadFront({0, 0, 800, 600}, &front), GfxResult::Ok);
    // The red block must stay at the top-left. A vertical flip would put grey or blue here.
    EXPECT_EQ(front[0], 0xFFFF0000u);                    // the top-left stays on top
    EXPECT_EQ(front[9 * 800 + 9], 0xFFFF0000u);
    EXPECT_EQ(front[10 * 800 + 10], 0xFF202020u);
    EXPECT_EQ(front[599 * 800 + 799], 0xFF0000FFu);
    std::vector<uint32_t> backPx;
    ASSERT_EQ(display->ReadBack({0, 0, 800, 600}, &backPx), GfxResult::Ok);
    EXPECT_EQ(front, backPx);
}

TEST_F(GfxPixels, FullScreenLetterboxesAndMapsTheMouse)
{
    ASSERT_EQ(device->EndScene(), GfxResult::Ok);
    // The final true asks for full screen, so the window takes the desktop size while the back
    // buffer stays 800 by 600.
    ASSERT_EQ(display->Create(window, {800, 600, 32, true}), GfxResult::Ok);
    ASSERT_TRUE(PumpUntilSize(1280, 1024));
    int32_t w = 0, h = 0;
    ASSERT_TRUE(display->GetWindowSize(&w, &h));
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 1024);
    GfxRect picture = display->GetPresentRect();
    // The scale is min(1280/800, 1024/600), which is 1.6. The picture is 1280 by 960, and the
    // remaining 64 rows split into 32-row bars above and below.
    EXPECT_EQ(picture, (GfxRect{0, 32, 1280, 992}));

    GfxSurface* back = display->GetBackBuffer();
    back->Fill(nullptr, 0xFF808080);
    GfxRect tl{0, 0, 100, 100}, br{700, 500, 800, 600};
    back->Fill(&tl, 0xFFFF0000);
    back->Fill(&br, 0xFF0000FF);
    ASSERT_EQ(display->Present(), GfxResult::Ok);
    std::vector<uint32_t> front;
    ASSERT_EQ(display->ReadFront({0, 0, 1280, 1024}, &front), GfxResult::Ok);
    auto at = [&](int32_t x, int32_t y) { return front[size_t(y) * 1280 + x]; };
    EXPECT_EQ(at(640, 0), 0xFF000000u);       // bar above
    EXPECT_EQ(at(640, 31), 0xFF000000u);
    EXPECT_EQ(at(640, 992), 0xFF000000u);     // bar below
    EXPECT_EQ(at(640, 1023), 0xFF000000u);
    EXPECT_EQ(at(0, 32), 0xFFFF0000u);        // the picture's corners
    EXPECT_EQ(at(1279, 991), 0xFF0000FFu);
    EXPECT_EQ(at(640, 512), 0xFF808080u);
    // The red block (100 back-buffer pixels) spans 160 window pixels.
    EXPECT_EQ(at(155, 32 + 155), 0xFFFF0000u);
    EXPECT_EQ(at(165, 32 + 50), 0xFF808080u);

    // The mouse mapping agrees with what is shown.
    int32_t x = 0, y = 0;
    // The mapping removes the bar and divides by 1.6, so 155 gives 96.875, below 100. (1279,991)
    // gives 1279/1.6 = 799.375 and (991-32)/1.6 = 599.375, which truncate to 799 and 599.
    EXPECT_TRUE(display->WindowToLogical(155, 32 + 155, &x, &y));
    EXPECT_LT(x, 100);
    EXPECT_LT(y, 100);
    EXPECT_TRUE(display->WindowToLogical(1279, 991, &x, &y));
    EXPECT_EQ(x, 799);
    EXPECT_EQ(y, 599);
    // Points in a bar map to no logical pixel.
    EXPECT_FALSE(display->WindowToLogical(640, 5, &x, &y));

    // Back to a window: the picture is unscaled again.
    ASSERT_EQ(display->Create(window, {800, 600, 32, false}), GfxResult::Ok);
    ASSERT_TRUE(PumpUntilSize(800, 600));
    ASSERT_TRUE(display->GetWindowSize(&w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(display->GetPresentRect(), (GfxRect{0, 0, 800, 600}));
}

TEST_F(GfxPixels, FullScreenShowsTheSamePictureAsAWindow)
{
    // With lighting off the quad takes its vertex colour, so the two renders can match pixel for
    // pixel.
    ASSERT_EQ(device->SetRenderState(GfxRs::Lighting, 0), GfxResult::Ok);
    Quad(99.5f, 99.5f, 299.5f, 199.5f, 0xFF00FF00);
    ASSERT_EQ(device->EndScene(), GfxResult::Ok);
    std::vector<uint32_t> windowed;
    ASSERT_EQ(display->ReadBack({0, 0, 800, 600}, &windowed), GfxResult::Ok);
    ASSERT_EQ(display->Create(window, {800, 600, 32, true}), GfxResult::Ok);
    ASSERT_TRUE(PumpUntilSize(1280, 1024));
    // Create may hand out a new device, so the pointer is fetched again.
    device = display->GetDevice();
    ASSERT_EQ(device->BeginScene(), GfxResult::Ok);
    // The second render starts from a black target and a depth of 1.0, so only the window size
    // differs between the two renders.
    ASSERT_EQ(device->Clear(GfxClear::Target | GfxClear::ZBuffer, 0xFF000000, 1.0f), GfxResult::Ok);
    ASSERT_EQ(device->SetRenderState(GfxRs::Lighting, 0), GfxResult::Ok);
    Quad(99.5f, 99.5f, 299.5f, 199.5f, 0xFF00FF00);
    ASSERT_EQ(device->EndScene(), GfxResult::Ok);
    std::vector<uint32_t> full;
    ASSERT_EQ(display->ReadBack({0, 0, 800, 600}, &full), GfxResult::Ok);
    // The back buffer keeps its 800 by 600 size in full screen, so drawing must not depend on the
    // window.
    EXPECT_EQ(full, windowed);
}

TEST_F(GfxPixels, CursorIsDrawnOverThePictureNeverIntoTheBackBuffer)
{
    ASSERT_EQ(device->EndScene(), GfxResult::Ok);
    GfxSurface* back = display->GetBackBuffer();
    back->Fill(nullptr, 0xFF204060);
    // 4x4 cursor: white, with a magenta column that must show the picture.
    std::vector<uint32_t> img(16, 0xFFFFFFFF);
    for (int y = 0; y < 4; ++y)
        img[y * 4 + 3] = 0xFFFF00FF;
    auto cursor = Texture(4, 4, img);
    // The hot spot is (2,2) in the 4 by 4 image.
    ASSERT_EQ(display->SetCursorImage(cursor.get(), 2, 2, true), GfxResult::Ok);
    // The image's top-left is (98,48), so it covers x 98..101 and y 48..51. The magenta column is
    // x 101.
    display->SetCursorPosition(100, 50, true);
    ASSERT_EQ(display->Present(), GfxResult::Ok);
    std::vector<uint32_t> front;
    ASSERT_EQ(display->ReadFront({96, 46, 104, 54}, &front), GfxResult::Ok);
    // Maps window coordinates into the 8 by 8 read starting at (96,46).
    auto at = [&](int32_t x, int32_t y) { return front[size_t(y - 46) * 8 + (x - 96)]; };
    EXPECT_EQ(at(98, 48), 0xFFFFFFFFu);   // the image's top-left: position - hot spot
    EXPECT_EQ(at(100, 50), 0xFFFFFFFFu);
    EXPECT_EQ(at(101, 51), 0xFF204060u);  // the magenta column is see-through
    // (97,48) lies left of the image and (98,52) lies below it.
    EXPECT_EQ(at(97, 48), 0xFF204060u);
    EXPECT_EQ(at(98, 52), 0xFF204060u);
    EXPECT_EQ(Pixel(100, 50), 0xFF204060u);   // back buffer untouched

    // A cursor move between frames shows the same frame with the cursor moved.
    display->SetCursorPosition(300, 200, true);
    // PresentOnly shows the last frame again with the cursor at its new place, and the old place
    // shows the picture.
    ASSERT_EQ(display->PresentOnly(), GfxResult::Ok);
    ASSERT_EQ(display->ReadFront({96, 46, 104, 54}, &front), GfxResult::Ok);
    EXPECT_EQ(at(100, 50), 0xFF204060u);
    ASSERT_EQ(display->ReadFront({298, 198, 302, 202}, &front), GfxResult::Ok);
    // front[0] is (298,198), the new position minus the hot spot.
    EXPECT_EQ(front[0], 0xFFFFFFFFu);
    // Hidden, or no image: nothing drawn.
    display->SetCursorPosition(300, 200, false);
    ASSERT_EQ(display->PresentOnly(), GfxResult::Ok);
    ASSERT_EQ(display->ReadFront({298, 198, 302, 202}, &front), GfxResult::Ok);
    EXPECT_EQ(front[0], 0xFF204060u);
    // The image is copied: the texture may go.
    cursor.reset();
    display->SetCursorPosition(300, 200, true);
    ASSERT_EQ(display->PresentOnly(), GfxResult::Ok);
    ASSERT_EQ(display->ReadFront({298, 198, 302, 202}, &front), GfxResult::Ok);
    EXPECT_EQ(front[0], 0xFFFFFFFFu);
    // A null image removes the cursor even when it is set visible.
    ASSERT_EQ(display->SetCursorImage(nullptr, 0, 0, false), GfxResult::Ok);
    ASSERT_EQ(display->PresentOnly(), GfxResult::Ok);
    ASSERT_EQ(display->ReadFront({298, 198, 302, 202}, &front), GfxResult::Ok);
    EXPECT_EQ(front[0], 0xFF204060u);
}

TEST_F(GfxPixels, CursorScalesWithTheLetterboxedPicture)
{
    ASSERT_EQ(device->EndScene(), GfxResult::Ok);
    ASSERT_EQ(display->Create(window, {800, 600, 32, true}), GfxResult::Ok);
    ASSERT_TRUE(PumpUntilSize(1280, 1024));
    display->GetBackBuffer()->Fill(nullptr, 0xFF000000);
    auto cursor = Texture(10, 10, std::vector<uint32_t>(100, 0xFFFFFFFF));
    ASSERT_EQ(display->SetCursorImage(cursor.get(), 0, 0, true), GfxResult::Ok);
    display->SetCursorPosition(400, 300, true);
    ASSERT_EQ(display->Present(), GfxResult::Ok);
    int32_t wx, wy;
    // In full screen the logical point (400,300) maps to window (640,512).
    display->LogicalToWindow(400, 300, &wx, &wy);
    std::vector<uint32_t> front;
    ASSERT_EQ(display->ReadFront({wx, wy, wx + 20, wy + 20}, &front), GfxResult::Ok);
    EXPECT_EQ(front[0], 0xFFFFFFFFu);
    // With a scale of 1.6 the 10-pixel cursor covers 16 window pixels: (14,14) is white and
    // (19,19) is background.
    EXPECT_EQ(front[14 * 20 + 14], 0xFFFFFFFFu);   // 10 pixels become 16
    EXPECT_EQ(front[19 * 20 + 19], 0xFF000000u);
}

TEST_F(GfxPixels, DisplayModeChangesKeepTheContextAndSurfaces)
{
    auto tex = Texture(2, 2, {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C});
    ASSERT_EQ(device->EndScene(), GfxResult::Ok);
    // Recreating at 640 by 480 resizes the back buffer and the viewport but keeps the existing
    // texture's content.
    ASSERT_EQ(display->Create(window, {640, 480, 32, false}), GfxResult::Ok);
    ASSERT_TRUE(PumpUntilSize(640, 480));
    EXPECT_EQ(display->GetBackBuffer()->Width(), 640u);
    EXPECT_EQ(display->GetDevice()->GetViewport().height, 480);
    GfxLocked lk;
    ASSERT_EQ(tex->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::Ok);
    // pitch + 1 is texel (1,1), the fourth value uploaded.
    EXPECT_EQ(lk.pixels[lk.pitch + 1], 0xFF0A0B0Cu);
    tex->Unlock();
    // Releasing the display and destroying it before the surface is safe.
    display.reset();
    // Once the display is gone, a surface that outlives it reports NotCreated, and it can still be
    // destroyed afterwards.
    EXPECT_EQ(tex->Lock(nullptr, GfxLock::ReadOnly, &lk), GfxResult::NotCreated);
    tex.reset();
}

TEST_F(GfxPixels, InjectedLossReachesTheGlDisplayToo)
{
    ASSERT_EQ(device->EndScene(), GfxResult::Ok);
    // After the loss, BeginScene and Present both report SurfaceLost until RestoreAllSurfaces
    // succeeds.
    GfxInjectLoseSurfaces();
    EXPECT_EQ(device->BeginScene(), GfxResult::SurfaceLost);
    EXPECT_EQ(display->Present(), GfxResult::SurfaceLost);
    ASSERT_EQ(display->RestoreAllSurfaces(), GfxResult::Ok);
    EXPECT_EQ(device->BeginScene(), GfxResult::Ok);
    // Injects one OutOfVideoMemory failure for the next draw. EndScene must still succeed
    // afterwards.
    GfxInjectResult(GfxOp::Draw, GfxResult::OutOfVideoMemory);
    GfxScreenVertex v[3] = {};
    EXPECT_EQ(device->DrawPrimitive(GfxPrimitive::TriangleList, GfxFvf::Screen, v, 3), GfxResult::OutOfVideoMemory);
    EXPECT_EQ(device->EndScene(), GfxResult::Ok);
}

} // namespace

namespace {

TEST_F(GfxPixels, DestroyedWindowLeavesTheDisplayInert)
{
    auto tex = Texture(2, 2, {});
    ASSERT_EQ(device->EndScene(), GfxResult::Ok);
    // Destroying the window under the display makes it report NotCreated instead of failing. The
    // desktop size is still known, and BeginScene still succeeds, but drawing and surface work
    // report NotCreated.
    ASSERT_TRUE(OsDestroyWindow(window));
    EXPECT_EQ(display->Present(), GfxResult::NotCreated);
    EXPECT_EQ(tex->Fill(nullptr, 0), GfxResult::NotCreated);
    int32_t w, h;
    EXPECT_FALSE(display->GetWindowSize(&w, &h));
    EXPECT_EQ(display->GetDesktop().width, 1280);
    ASSERT_EQ(device->BeginScene(), GfxResult::Ok);
    GfxScreenVertex v[3] = {};
    EXPECT_EQ(device->DrawPrimitive(GfxPrimitive::TriangleList, GfxFvf::Screen, v, 3), GfxResult::NotCreated);
    tex.reset();
    display.reset();
}

} // namespace
