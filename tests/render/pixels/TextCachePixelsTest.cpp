// A text layout drawn from its cached texture on the GL device under Xvfb
// against the same layout drawn directly: the same pixels over a coloured
// background for several faces, sizes, colours and alphas; any change to
// the layout shows at once; the cases a texture cannot show are left to the
// direct draw; a texture lost with the device is drawn again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "render/pixels/PlatformScreen.h"
#include "render/BuiltinFontData.h"
#include "render/FontCache.h"
#include "render/MiniVecDraw.h"
#include "render/TextLayout.h"
#include "render/TextLayoutCache.h"
#include "render/TextServices.h"

namespace {

const TRect kBox(120, 90, 520, 330);

class TextCachePixels : public PlatformScreenTest {
protected:
    TextCachePixels() : PlatformScreenTest("textcachepixels") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenScreen("Text cache", true));
        std::ifstream in(std::string(QUILLORY_FONT_DIR) + "/chalk.mvec", std::ios::binary);
        mChalk.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(mChalk.empty());
        RegisterMemoryFile("chalk.mvec", mChalk.data(), uint32_t(mChalk.size()));
        mDraw = std::make_unique<TDnMiniVecDraw>();
        mDraw->Calibrate();
        SetTextServices(&mFonts, mDraw.get());
        ASSERT_NE(mFonts.Lookup("chalk.mvec"), nullptr);
    }

    void TearDown() override
    {
        SetTextServices(nullptr, nullptr);
        mDraw.reset();
        CloseScreen();
    }

    // Fills the screen with a dark teal (so that wrong alpha shows), draws,
    // reads the screen back.
    template <class F>
    std::vector<uint32_t> Frame(F draw)
    {
        const float back[4] = {0.1f, 0.35f, 0.4f, 1};
        TRenderer& r = *TRenderer::Get();
        EXPECT_TRUE(r.BeginDraw(false));
        r.FillRect(TRect(0, 0, kWidth, kHeight), back);
        EXPECT_TRUE(r.Begin2d());
        draw();
        r.End2d();
        r.EndDraw(false);
        ReadScreen();
        return mScreen;
    }

    std::vector<uint32_t> Direct(TTextLayout& layout, float alpha, int32_t spacing = 0)
    {
        return Frame([&] { layout.Draw(kBox, 1, spacing, alpha, TTextureRef()); });
    }

    // Draws through the cache; drawn tells whether it drew from the texture.
    std::vector<uint32_t> Cached(TTextLayoutCache& cache, TTextLayout& layout, float alpha, bool& drawn,
                                 int32_t spacing = 0)
    {
        return Frame([&] {
            drawn = cache.Draw(layout, kBox, 1, spacing, alpha);
            if (!drawn)
                layout.Draw(kBox, 1, spacing, alpha, TTextureRef());
        });
    }

    // Draws through the cache until it draws from the texture (at most a
    // few frames); the last frame.
    std::vector<uint32_t> Settled(TTextLayoutCache& cache, TTextLayout& layout, float alpha, int32_t spacing = 0)
    {
        bool drawn = false;
        std::vector<uint32_t> frame;
        for (int i = 0; i < 3 && !drawn; ++i)
            frame = Cached(cache, layout, alpha, drawn, spacing);
        EXPECT_TRUE(drawn) << "never drawn from the texture";
        return frame;
    }

    struct Diff {
        int32_t worst = 0;   // largest channel difference
        int32_t pixels = 0;  // pixels that differ by more than one step
        int32_t ink = 0;     // pixels of a that differ from the background
    };
    static Diff Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        Diff d;
        const uint32_t background = a[0] & 0xFFFFFFu;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            int32_t worst = 0;
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int32_t((a[i] >> shift) & 0xFF) - int32_t((b[i] >> shift) & 0xFF)));
            d.worst = std::max(d.worst, worst);
            d.pixels += worst > 1;
            d.ink += (a[i] & 0xFFFFFFu) != background;
        }
        return d;
    }

    std::unique_ptr<TDnMiniVecDraw> mDraw;
    TFontCache mFonts{kBuiltinFontData, sizeof kBuiltinFontData};
    std::vector<uint8_t> mChalk;
};

struct TCase {
    const char* text;
    const char* font;
    int32_t size;
    float colour[4];
    float alpha;
};

} // namespace

TEST_F(TextCachePixels, TextureDrawMatchesTheDirectDraw)
{
    const TCase cases[] = {
        {"Quiz night", nullptr, 24, {1, 1, 1, 1}, 1},
        {"<b>Bold</b> <i>lean</i> <u>under</u>\nsecond line Wg", nullptr, 18, {1, 0.8f, 0.1f, 1}, 1},
        {"<outline size='3' color='00ff00'>Outlined</outline> and <font size='40'>big</font>", nullptr, 20,
         {0.9f, 0.1f, 0.2f, 1}, 1},
        {"Half seen, half colour", nullptr, 30, {0.2f, 0.4f, 1, 0.6f}, 0.5f},
        {"Chalk face\n<b>bold chalk</b> 1234", "chalk.mvec", 28, {1, 1, 1, 1}, 1},
        {"<font size='10'>tiny words in a long line that wraps in the box</font>", "chalk.mvec", 10,
         {0.9f, 0.9f, 0.5f, 0.8f}, 0.7f},
        {"<font color='ff000080'>see-through red</font> over <outline size='3'>ink</outline>", nullptr, 36,
         {1, 1, 1, 1}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto layout = TTextLayout::Create(TString(c.text), kBox.Width(), kBox.Height(), TTextLayout::kCentre,
                                          c.font, c.size, c.colour);
        const std::vector<uint32_t> direct = Direct(*layout, c.alpha);
        TTextLayoutCache cache;
        const std::vector<uint32_t> cached = Settled(cache, *layout, c.alpha);
        const Diff d = Compare(direct, cached);
        EXPECT_GT(d.ink, 100);
        // rounding of the composited texels: one step, rarely two
        EXPECT_LE(d.worst, 2);
        EXPECT_LE(d.pixels, d.ink / 50);
        // and again from the same texture
        bool drawn = false;
        EXPECT_LE(Compare(direct, Cached(cache, *layout, c.alpha, drawn)).worst, 2);
        EXPECT_TRUE(drawn);
        EXPECT_EQ(cache.GetBuildCount(), 1u);
    }
}

// Every change to the layout or the draw after the texture was made shows in
// the next frame.
TEST_F(TextCachePixels, ChangesShowAtOnce)
{
    const float white[4] = {1, 1, 1, 1};
    struct TChange {
        const char* name;
        void (*apply)(TTextLayout& layout, float& alpha, int32_t& spacing);
    };
    const TChange changes[] = {
        {"text", [](TTextLayout& l, float&, int32_t&) { l.SetText(TString("Other words\nnow")); }},
        {"colour",
         [](TTextLayout& l, float&, int32_t&) {
             const float red[4] = {1, 0, 0, 1};
             l.SetColor(red);
         }},
        {"hover link",
         [](TTextLayout& l, float&, int32_t&) {
             const int32_t over[2] = {200, 12};
             l.IsOverLink(over, 0);
         }},
        {"scroll", [](TTextLayout& l, float&, int32_t&) { l.SetFirstVisibleLine(1); }},
        {"alpha", [](TTextLayout&, float& alpha, int32_t&) { alpha = 0.4f; }},
        {"line spacing", [](TTextLayout&, float&, int32_t& spacing) { spacing = 9; }},
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.name);
        auto layout = TTextLayout::Create(TString("<a id='go' color='0000ff'>WWWWWWWW</a>\nQuiz\nnight"),
                                          kBox.Width(), kBox.Height(), TTextLayout::kCentre, nullptr, 24, white);
        float alpha = 1;
        int32_t spacing = 0;
        TTextLayoutCache cache;
        const std::vector<uint32_t> before = Settled(cache, *layout, alpha, spacing);
        change.apply(*layout, alpha, spacing);
        const std::vector<uint32_t> direct = Direct(*layout, alpha, spacing);
        ASSERT_GT(Compare(before, direct).pixels, 20) << "the change does not show at all";
        bool drawn = true;
        EXPECT_LE(Compare(direct, Cached(cache, *layout, alpha, drawn, spacing)).worst, 2);
        EXPECT_FALSE(drawn) << "a changing picture is drawn directly";
        EXPECT_LE(Compare(direct, Settled(cache, *layout, alpha, spacing)).worst, 2);
        EXPECT_EQ(cache.GetBuildCount(), 2u);
    }
}

TEST_F(TextCachePixels, RotationAndScaleDrawDirectly)
{
    const float white[4] = {1, 1, 1, 1};
    auto layout = TTextLayout::Create(TString("Turned"), kBox.Width(), kBox.Height(), 0, nullptr, 24, white);
    TTextLayoutCache cache;
    for (int i = 0; i < 3; ++i)
        Frame([&] { EXPECT_FALSE(cache.Draw(*layout, kBox, 0.5f, 0, 1)); });
    layout->SetRotation(30, 0, 0);
    for (int i = 0; i < 3; ++i)
        Frame([&] { EXPECT_FALSE(cache.Draw(*layout, kBox, 1, 0, 1)); });
    EXPECT_EQ(cache.GetBuildCount(), 0u);
}

// Ink that would not fit a texture of the largest size stays direct, and so
// does nothing outside a 2D pass.
TEST_F(TextCachePixels, OversizeTextDrawsDirectly)
{
    const float white[4] = {1, 1, 1, 1};
    auto layout = TTextLayout::Create(TString("<font size='1000'>WW</font>"), 3000, 500, 0, nullptr, 24, white);
    TTextLayoutCache cache;
    const TRect wide(0, 0, 3000, 500);
    for (int i = 0; i < 3; ++i)
        Frame([&] { EXPECT_FALSE(cache.Draw(*layout, wide, 1, 0, 1)); });
    EXPECT_EQ(cache.GetBuildCount(), 0u);
    EXPECT_FALSE(cache.Draw(*layout, kBox, 1, 0, 1));
}

TEST_F(TextCachePixels, LostTextureIsDrawnAgain)
{
    const float white[4] = {1, 1, 1, 1};
    auto layout = TTextLayout::Create(TString("Still here"), kBox.Width(), kBox.Height(), 0, nullptr, 30, white);
    const std::vector<uint32_t> direct = Direct(*layout, 1);
    TTextLayoutCache cache;
    Settled(cache, *layout, 1);
    mAssets.ReleaseAll();
    mAssets.RestoreAll();
    bool drawn = false;
    EXPECT_LE(Compare(direct, Cached(cache, *layout, 1, drawn)).worst, 2);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(cache.GetBuildCount(), 2u);
}

// As a window draws it: inside its own viewport and clip rectangle, the ink
// reaching past the clip on the left and at the bottom. The line spans of
// the direct draw sit on the lower edge of their row, so the clip's last row
// loses them there while the texture keeps it; that row is left out.
TEST_F(TextCachePixels, MatchesInsideAWindowViewport)
{
    const float white[4] = {1, 1, 1, 1};
    auto layout = TTextLayout::Create(TString("<font size='40'>Wide words</font>\n<i>Wg</i> jolly"), 200, 70,
                                      TTextLayout::kRight, nullptr, 30, white);
    const TRect window(233, 171, 433, 241), client(0, 0, 200, 70);
    const TRect clip(window.left + 20, window.top, window.right, window.bottom - 10);
    TTextLayoutCache cache;
    bool drawn = false;
    auto frame = [&](bool cached) {
        return Frame([&] {
            TRenderer& r = *TRenderer::Get();
            r.PushViewport(window);
            r.PushClipRect(clip);
            drawn = cached && cache.Draw(*layout, client, 1, 0, 0.9f);
            if (!drawn)
                layout->Draw(client, 1, 0, 0.9f, TTextureRef());
            r.PopClipRect();
            r.PopViewport();
        });
    };
    std::vector<uint32_t> direct = frame(false);
    frame(true);
    std::vector<uint32_t> cached = frame(true);
    ASSERT_TRUE(drawn);
    const size_t lastRow = size_t(clip.bottom - 1) * kWidth;
    std::fill(direct.begin() + lastRow, direct.begin() + lastRow + kWidth, direct[0]);
    std::fill(cached.begin() + lastRow, cached.begin() + lastRow + kWidth, cached[0]);
    const Diff d = Compare(direct, cached);
    EXPECT_GT(d.ink, 100);
    EXPECT_LE(d.worst, 2);
    EXPECT_LE(d.pixels, d.ink / 50);
    // nothing outside the clip
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) {
                ASSERT_EQ(cached[size_t(y) * kWidth + size_t(x)], cached[0]) << x << ", " << y;
            }
        }
    }
}
