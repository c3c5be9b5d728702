/*
 * Keeps one picture of a text layout in an alpha render-target texture and draws it as a single
 * quad instead of drawing every glyph. Draw first checks that the draw is cacheable. It then
 * compares a key made of the layout pointer, its change number, the box size, the line spacing and
 * the alpha. A matching held texture is simply drawn. Otherwise a build happens only when the same
 * key arrived on two calls in a row (mLast), so text that changes every frame is never cached. A
 * failed build marks the key as refused, and a changed texture release count forces a rebuild.
 */
#include "render/TextLayoutCache.h"

#include <algorithm>
#include <cmath>

#include "render/DisplayHost.h"
#include "render/DrawParams.h"
#include "render/MiniVecDraw.h"
#include "render/Renderer.h"
#include "render/TextLayout.h"
#include "render/TextServices.h"
#include "render/Texture.h"

namespace {

// Room around the box for ink past it: the largest run's size, its
// outline and a little more for italic lean and anti-aliasing.
int32_t InkPad(const TTextLayout& layout)
{
    float pad = 0;
    for (const auto& line : layout.GetLines())
        for (const TTextRun& run : line->runs)
            pad = std::max(pad, float(run.size) + 2 * run.outlineSize);
    // The pad is capped at kMaxSide, then 4 is added for italic lean and anti-aliasing.
    return int32_t(std::min(pad, float(TTextLayoutCache::kMaxSide))) + 4;
}

} // namespace

bool TTextLayoutCache::Cacheable(const TTextLayout& layout, float scale)
{
    float factor = 1;
    // A host scale factor other than 1 would blur or misplace the picture, so caching is refused.
    if (GetDisplayHost().GetScaleFactor(factor) && factor != 1)
        return false;
    return scale == 1 && layout.GetRotationSin() == 0 && layout.GetRotationCos() == 1 && !layout.GetOverwrite() &&
           GetVecDraw() != nullptr && TRenderer::Get()->IsIn2d();
}

bool TTextLayoutCache::Draw(TTextLayout& layout, const TRect& rect, float scale, int32_t lineSpacing, float alpha)
{
    if (!Cacheable(layout, scale))
        return false;
    const TKey key{&layout, layout.GetChangeCount(), rect.Width(), rect.Height(), lineSpacing, alpha};
    const bool lost = mTexture && mTexture->GetReleaseCount() != mReleases;
    // A refused key returns false without trying to build again until the key changes.
    if (key == mKey && (mRefused || (mHeld && !lost))) {
        if (mRefused)
            return false;
        DrawQuad(rect);
        return true;
    }
    // The first call with a new key only records it and the text is drawn directly; the second
    // call with the same key builds the texture.
    const bool steady = key == mLast;
    mLast = key;
    if (!steady)
        return false;
    if (!Build(layout, key, lineSpacing, alpha))
        return false;
    DrawQuad(rect);
    return true;
}

void TTextLayoutCache::Reset()
{
    mTexture.reset();
    mKey = TKey();
    mLast = TKey();
    mHeld = false;
    mRefused = false;
}

bool TTextLayoutCache::Build(TTextLayout& layout, const TKey& key, int32_t lineSpacing, float alpha)
{
    mKey = key;
    mHeld = false;
    // The key is marked refused up front, so every early return below leaves it refused. Only the
    // success path clears the flag.
    mRefused = true;
    if (key.width <= 0 || key.height <= 0)
        return false;
    TRect bounds;
    layout.GetBounds(bounds);
    const int32_t pad = InkPad(layout);
    // The texture covers the box plus the ink bounds and the pad on the left, right and top, but
    // only the box plus the pad at the bottom. For example, bounds -3..120, box width 100 and pad
    // 24 give -27..144, so the texture is 171 wide.
    const int64_t left = int64_t(std::min(bounds.left, 0)) - pad;
    const int64_t right = int64_t(std::max(bounds.right, key.width)) + pad;
    const int64_t top = int64_t(std::min(bounds.top, 0)) - pad;
    const int64_t bottom = int64_t(key.height) + pad;
    if (right - left > kMaxSide || bottom - top > kMaxSide)
        return false;
    const uint32_t width = uint32_t(right - left), height = uint32_t(bottom - top);
    // The texture is recreated only when its size changes; otherwise it is cleared and reused.
    if (!mTexture || mTexture->GetWidth() != width || mTexture->GetHeight() != height)
        mTexture = TTexture::CreateRenderTarget(width, height, true);
    if (!mTexture || !mTexture->HasAlpha() || !mTexture->Clear())
        return false;
    mReleases = mTexture->GetReleaseCount();

    TDnMiniVecDraw& draw = *GetVecDraw();
    // The clip count is read before drawing so any new clipping during this build can be detected.
    const uint32_t clipped = draw.GetStats().clipped;
    draw.SetComposite(true);
    // The box is moved by (-left, -top) so that the texture's top-left corner holds the pad.
    const TRect inside(int32_t(-left), int32_t(-top), int32_t(-left) + key.width, int32_t(-top) + key.height);
    layout.Draw(inside, 1, lineSpacing, alpha, mTexture);
    draw.SetComposite(false);
    ++mBuilds;
    // The texture corner's offset from the box; DrawQuad adds it to the box position.
    mLeft = int32_t(left);
    mTop = int32_t(top);
    // Ink cut at the texture's edge would be missing from the picture.
    if (draw.GetStats().clipped != clipped)
        return false;
    mHeld = true;
    mRefused = false;
    return true;
}

void TTextLayoutCache::DrawQuad(const TRect& rect) const
{
    TDrawParams params(TVec2(float(rect.left + mLeft), float(rect.top + mTop)), 1, 1, kDrawAtOrigin);
    TRenderer* renderer = TRenderer::Get();
    // Texels fall on pixels one to one; point sampling keeps them sharp
    // even where the quad lands between pixel centres.
    renderer->SetTextureFilter(0);
    mTexture->Draw(params);
    // The filter is set back to linear (1) whatever it was before the quad was drawn.
    renderer->SetTextureFilter(1);
}
